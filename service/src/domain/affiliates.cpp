/*
 * Keeps referral links, referrals, earnings and payouts in SQL tables and turns their rows into
 * structs and JSON. Each column list pairs a selected expression with the struct member it fills,
 * and the queries add their own FROM and WHERE text to it. Money flows in one direction:
 * recordConversion ties an account to a link, recordCharge finds that tie and writes an earning,
 * and requestPayout draws on the sum. The balance is not stored but worked out from earnings and
 * payouts whenever it is needed. Apart from the click limiters, which live in process memory, the
 * functions share state through the database.
 */
#include "domain/affiliates.hpp"

#include <chrono>

#include "domain/money.hpp"
#include "domain/repository.hpp"
#include "security/crypto.hpp"
#include "security/throttle.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::affiliates {
namespace {

// The conversions subquery refers to affiliate_links by its full name, so a query using these
// columns must select from that table without an alias.
const RecordColumns<Link>& linkColumns() {
  static const RecordColumns<Link> c = {
      {"id", &Link::id},
      {"user_id", &Link::userId},
      {"code", &Link::code},
      {"destination_url", &Link::destinationUrl},
      {"active", &Link::active},
      {"clicks", &Link::clicks},
      {"(SELECT COUNT(*) FROM affiliate_referrals r WHERE r.link_id = affiliate_links.id)", &Link::conversions},
      {"created_at", &Link::createdAt}};
  return c;
}

// The prefixes e, u and l are the aliases set in kEarningsFrom, so the two must be used together.
// TRIM removes the stray space left when either name is empty.
const RecordColumns<Earning>& earningColumns() {
  static const RecordColumns<Earning> c = {
      {"e.id", &Earning::id},           {"e.created_at", &Earning::createdAt},
      {"e.type", &Earning::type},       {"e.amount_cents", &Earning::amountCents},
      {"e.status", &Earning::status},   {"TRIM(u.first_name || ' ' || u.last_name)", &Earning::userName},
      {"u.email", &Earning::userEmail}, {"l.code", &Earning::linkCode}};
  return c;
}

// Reaches the link and the user through the referral, so u is the referred account whose charge
// earned the commission, not the affiliate who receives it. The leading space lets the text follow
// a column list directly.
const char* kEarningsFrom =
    " FROM affiliate_earnings e"
    " JOIN affiliate_referrals r ON r.id = e.referral_id"
    " JOIN affiliate_links l ON l.id = r.link_id"
    " JOIN users u ON u.id = r.referred_user_id";

// Relies on the aliases p and u from kPayoutsFrom. Here u is the user being paid, unlike in the
// earnings query.
const RecordColumns<Payout>& payoutColumns() {
  static const RecordColumns<Payout> c = {{"p.id", &Payout::id},
                                          {"p.user_id", &Payout::userId},
                                          {"u.email", &Payout::userEmail},
                                          {"p.amount_cents", &Payout::amountCents},
                                          {"p.currency", &Payout::currency},
                                          {"p.method", &Payout::method},
                                          {"p.destination", &Payout::destination},
                                          {"p.status", &Payout::status},
                                          {"p.requested_at", &Payout::requestedAt},
                                          {"p.processed_at", &Payout::processedAt},
                                          {"p.created_at", &Payout::createdAt}};
  return c;
}

const char* kPayoutsFrom = " FROM affiliate_payouts p JOIN users u ON u.id = p.user_id";

// The share address is not a column, so rows fresh from the database have an empty publicUrl until
// they pass through here.
std::vector<Link> withShareUrls(std::vector<Link> list, const Settings& settings) {
  for (auto& l : list) l.publicUrl = shareUrl(settings.linkBase, l.code);
  return list;
}

}  // namespace

json toJson(const Link& l) {
  return {{"id", l.id},
          {"code", l.code},
          {"destination_url", l.destinationUrl ? json(*l.destinationUrl) : json(nullptr)},
          {"public_url", l.publicUrl},
          {"clicks", l.clicks},
          {"conversions", l.conversions},
          {"active", l.active},
          {"created_at", l.createdAt}};
}

json toJson(const Earning& e) {
  return {{"id", e.id},
          {"created_at", e.createdAt},
          {"type", e.type},
          {"amount_cents", e.amountCents},
          {"status", e.status},
          {"user_name", e.userName},
          {"user_email", e.userEmail},
          {"link_code", e.linkCode}};
}

// The owner's id and email are left out of the JSON. processed_at is written as an explicit null
// while the payout has no processing time, so the key is present either way.
json toJson(const Payout& p) {
  return {{"id", p.id},
          {"requested_at", p.requestedAt},
          {"created_at", p.createdAt},
          {"amount_cents", p.amountCents},
          {"currency", p.currency},
          {"method", p.method},
          {"destination", p.destination},
          {"status", p.status},
          {"processed_at", p.processedAt ? json(*p.processedAt) : json(nullptr)}};
}

// With the code ab, the base "go/{code}/in" gives "go/ab/in"; the 6 skips the length of "{code}".
// Just the first placeholder is replaced.
std::string shareUrl(const std::string& linkBase, const std::string& code) {
  // Codes are letters, digits, "_" and "-": nothing in them needs encoding.
  if (auto at = linkBase.find("{code}"); at != std::string::npos)
    return linkBase.substr(0, at) + code + linkBase.substr(at + 6);
  // The size test has to come first: size() is unsigned, so subtracting 4 from a shorter length
  // would wrap around to a huge position.
  if (linkBase.size() >= 4 && linkBase.compare(linkBase.size() - 4, 4, "aff=") == 0) return linkBase + code;
  // "join" becomes "join?aff=ab", while "join?x=1" already has a query and becomes
  // "join?x=1&aff=ab".
  return linkBase + (linkBase.find('?') == std::string::npos ? "?" : "&") + "aff=" + code;
}

Link createLink(soci::session& sql, std::int64_t userId, const Settings& settings) {
  // 96 random bits: unguessable, and a collision is practically impossible; the UNIQUE
  // column still has the last word.
  std::string code = crypto::randomToken(12);
  std::int64_t id = insertRecord(sql, "affiliate_links",
                                 Columns().set("user_id", userId).set("code", code).set("active", std::int64_t{1}));
  // The row is read back instead of being assembled here, so columns the insert does not name,
  // such as created_at, are returned as the database holds them.
  auto link = requireRow(linkColumns().one(sql, " FROM affiliate_links WHERE id = :id AND user_id = :u", {id, userId}),
                         "Link not found");
  link.publicUrl = shareUrl(settings.linkBase, link.code);
  return link;
}

std::vector<Link> links(soci::session& sql, std::int64_t userId, const Settings& settings) {
  return withShareUrls(
      linkColumns().all(sql, " FROM affiliate_links WHERE user_id = :u ORDER BY created_at DESC, id DESC", {userId}),
      settings);
}

// Pending payouts are subtracted as well as paid ones, so money already asked for cannot be
// requested again. Earnings of 5000 with payouts of 1000 pending, 2000 paid and 700 rejected leave
// 2000. COALESCE gives a user without rows 0 instead of null, and the cast is there because
// PostgreSQL sums BIGINT values as NUMERIC.
std::int64_t balanceCents(soci::session& sql, std::int64_t userId) {
  std::int64_t earned = selectNumber(
      sql, "SELECT CAST(COALESCE(SUM(amount_cents), 0) AS BIGINT) FROM affiliate_earnings WHERE user_id = :u",
      {userId});
  std::int64_t committed = selectNumber(sql,
                                        "SELECT CAST(COALESCE(SUM(amount_cents), 0) AS BIGINT) FROM affiliate_payouts "
                                        "WHERE user_id = :u AND status IN ('pending', 'paid')",
                                        {userId});
  return earned - committed;
}

// Basis points are hundredths of a percent, so 1250 is shown as 12.5; the cast to double keeps
// that fraction.
json balance(soci::session& sql, std::int64_t userId, const Settings& settings) {
  return {{"balance_cents", balanceCents(sql, userId)},
          {"commission_percent", static_cast<double>(settings.commissionBasisPoints) / 100.0},
          {"currency", kCurrency}};
}

// Extends the JSON from balance, so both answers carry the same balance figure. Clicks and links
// count inactive links too, since neither query filters on active.
json stats(soci::session& sql, std::int64_t userId, const Settings& settings) {
  json s = balance(sql, userId, settings);
  s["clicks"] = selectNumber(
      sql, "SELECT CAST(COALESCE(SUM(clicks), 0) AS BIGINT) FROM affiliate_links WHERE user_id = :u", {userId});
  s["conversions"] =
      selectNumber(sql, "SELECT COUNT(*) FROM affiliate_referrals WHERE referrer_user_id = :u", {userId});
  s["links"] = selectNumber(sql, "SELECT COUNT(*) FROM affiliate_links WHERE user_id = :u", {userId});
  s["link_base"] = settings.linkBase;
  s["marketing_asset_base"] = settings.assetBase;
  return s;
}

// The page holds at most limit rows, while total and totalCents describe the user's earnings as a
// whole, whichever page is asked for. The id in the ordering settles equal timestamps, so rows do
// not shift between pages.
EarningsPage earnings(soci::session& sql, std::int64_t userId, std::int64_t limit, std::int64_t offset) {
  EarningsPage page;
  page.earnings = earningColumns().all(
      sql,
      std::string(kEarningsFrom) +
          " WHERE e.user_id = :u AND e.amount_cents <> 0 ORDER BY e.created_at DESC, e.id DESC LIMIT :l OFFSET :o",
      {userId, limit, offset});
  // Rows of nothing written before the rule above are not listed either.
  page.total =
      selectNumber(sql, "SELECT COUNT(*) FROM affiliate_earnings WHERE user_id = :u AND amount_cents <> 0", {userId});
  // No filter on zero amounts is needed here, as they add nothing to a sum.
  page.totalCents = selectNumber(
      sql, "SELECT CAST(COALESCE(SUM(amount_cents), 0) AS BIGINT) FROM affiliate_earnings WHERE user_id = :u",
      {userId});
  return page;
}

std::vector<Payout> payouts(soci::session& sql, std::int64_t userId) {
  return payoutColumns().all(
      sql, std::string(kPayoutsFrom) + " WHERE p.user_id = :u ORDER BY p.requested_at DESC, p.id DESC", {userId});
}

// The order of steps matters: lock the user's row, look for a pending request, read the balance,
// then insert. The lock lasts until the surrounding transaction ends, so all of these steps must
// run in the same one.
Payout requestPayout(soci::session& sql, std::int64_t userId, const PayoutRequest& request) {
  if (request.amountCents <= 0) throw invalidField("amount_cents", "The payout amount must be above zero.");
  // A write to the user's row locks it until commit (PostgreSQL); SQLite writers are serial.
  execute(sql, "UPDATE users SET updated_at = updated_at WHERE id = :u", {userId});
  if (selectNumber(sql, "SELECT COUNT(*) FROM affiliate_payouts WHERE user_id = :u AND status = 'pending'", {userId}) >
      0)
    throw ApiError(409, "You already have a payout request waiting to be processed.");
  // Read after the lock, so under PostgreSQL's default isolation it includes a payout committed by
  // a request that held the lock just before.
  std::int64_t available = balanceCents(sql, userId);
  // The whole balance may be withdrawn: with 5000 available, a request for 5000 passes and one for
  // 5001 is refused.
  if (request.amountCents > available)
    throw invalidField("amount_cents", "The payout amount is more than your available balance of " +
                                           money::centsText(available) + " " + kCurrency + ".");
  std::string now = nowIso();
  std::int64_t id = insertRecord(sql, "affiliate_payouts",
                                 Columns()
                                     .set("user_id", userId)
                                     .set("amount_cents", request.amountCents)
                                     .set("currency", std::string(kCurrency))
                                     .set("method", request.method)
                                     .set("destination", request.destination)
                                     .set("status", std::string("pending"))
                                     .set("requested_at", now));
  return requireRow(
      payoutColumns().one(sql, std::string(kPayoutsFrom) + " WHERE p.id = :id AND p.user_id = :u", {id, userId}),
      "Payout not found");
}

// The addition happens inside the UPDATE, so parallel clicks do not overwrite each other's count.
// The number of changed rows tells whether an active link matched.
bool recordClick(soci::session& sql, const std::string& code) {
  return execute(sql, "UPDATE affiliate_links SET clicks = clicks + 1 WHERE code = :c AND active = 1", {code}) > 0;
}

bool admitClick(const std::string& code, const std::string& address, const std::string& visitor) {
  // A visitor session: the same browser on the same address within half an hour.
  static AttemptLimiter perVisitor(1, std::chrono::minutes(30));
  // Keyed by address alone, so this allowance is shared by all codes and visitors behind one
  // address.
  static AttemptLimiter perAddress(30, std::chrono::hours(1));
  // Hashing gives the visitor text a fixed length however long it was sent, and the line breaks
  // keep neighbouring parts from running together into the key of another combination.
  std::string visitorKey = code + "\n" + address + "\n" + crypto::sha256Hex(visitor);
  // Both limits are checked before either is recorded, so a click refused by one does not use up
  // the other's allowance.
  if (perVisitor.secondsUntilAllowed(visitorKey) > 0 || perAddress.secondsUntilAllowed(address) > 0) return false;
  perVisitor.record(visitorKey);
  perAddress.record(address);
  return true;
}

// Cases that do not qualify return quietly instead of throwing, so a stale or mistyped code does
// not turn into an error for the caller.
void recordConversion(soci::session& sql, std::int64_t referredUserId, const std::string& code) {
  if (code.empty()) return;
  auto link = linkColumns().one(sql, " FROM affiliate_links WHERE code = :c AND active = 1", {code});
  if (!link || link->userId == referredUserId) return;
  // The first referral stands: a later code for the same account does not move it to another
  // affiliate.
  if (selectNumber(sql, "SELECT COUNT(*) FROM affiliate_referrals WHERE referred_user_id = :u", {referredUserId}) > 0)
    return;
  // The referrer is stored beside the link, which lets stats and recordCharge find the affiliate
  // without joining to the link.
  insertRecord(
      sql, "affiliate_referrals",
      Columns().set("link_id", link->id).set("referrer_user_id", link->userId).set("referred_user_id", referredUserId));
}

// Multiplying before dividing keeps the fraction until the last step: 999 cents at 2000 basis
// points is 1998000 / 10000, which gives 199, and 4 cents gives 0. The product must fit in 64
// bits.
std::int64_t commissionOn(std::int64_t amountCents, std::int64_t basisPoints) {
  return amountCents * basisPoints / 10000;
}

// Stores the charge first, whether or not anyone earns from it, because the earning row needs the
// charge's id.
ChargeResult recordCharge(soci::session& sql, const std::string& email, std::int64_t amountCents,
                          const std::string& description, std::int64_t commissionBasisPoints) {
  if (amountCents <= 0) throw invalidField("amount", "The amount must be above zero.");
  // A result of 0 is taken to mean that no account matched, which relies on real ids not being 0.
  std::int64_t userId = selectNumber(sql, "SELECT id FROM users WHERE email = :e", {email});
  if (userId == 0) throw notFound("No account with the address " + email);
  ChargeResult result;
  result.chargeId = insertRecord(sql, "account_charges",
                                 Columns()
                                     .set("user_id", userId)
                                     .set("amount_cents", amountCents)
                                     .set("currency", std::string(kCurrency))
                                     .set("description", description));
  // Both stay 0 unless the query finds a row and runs the callback, so a referralId of 0 means the
  // account was not referred.
  std::int64_t referralId = 0, referrerId = 0;
  std::vector<SqlSlot> into(2);
  into[0].kind = into[1].kind = SqlSlot::Kind::Number;
  selectInto(sql, "SELECT id, referrer_user_id FROM affiliate_referrals WHERE referred_user_id = :u", {userId}, into,
             [&] { referralId = into[0].number, referrerId = into[1].number; });
  // Here, and on the zero commission return below, commissionCents stays empty and referrerEmail
  // blank, while the charge remains recorded.
  if (referralId == 0) return result;
  std::int64_t commission = commissionOn(amountCents, commissionBasisPoints);
  // A charge too small to earn a cent earns nothing: no row of R 0,00 for the affiliate to read.
  if (commission == 0) return result;
  // The earning belongs to the referrer, not to the account charged; charge_id ties it to the
  // charge it came from.
  insertRecord(sql, "affiliate_earnings",
               Columns()
                   .set("user_id", referrerId)
                   .set("referral_id", referralId)
                   .set("charge_id", result.chargeId)
                   .set("type", std::string("commission"))
                   .set("amount_cents", commission)
                   .set("status", std::string("credited")));
  result.commissionCents = commission;
  std::vector<SqlSlot> emailSlot(1);
  selectInto(sql, "SELECT email FROM users WHERE id = :u", {referrerId}, emailSlot,
             [&] { result.referrerEmail = emailSlot[0].text; });
  return result;
}

// Lists the oldest request first, the reverse of a user's own list, and covers all users. An empty
// status means no filter.
std::vector<Payout> allPayouts(soci::session& sql, const std::string& status) {
  if (status.empty()) return payoutColumns().all(sql, std::string(kPayoutsFrom) + " ORDER BY p.requested_at, p.id", {});
  return payoutColumns().all(sql, std::string(kPayoutsFrom) + " WHERE p.status = :s ORDER BY p.requested_at, p.id",
                             {status});
}

// Updates first and reads afterwards, so the row can explain a failed move: no row means an
// unknown id, and an unmoved row reports the status it already has. A payout set to rejected drops
// out of the sum in balanceCents, which gives the amount back without a further write.
Payout settlePayout(soci::session& sql, std::int64_t payoutId, const std::string& status) {
  std::string now = nowIso();
  // Only a pending payout moves, once: a second --pay or a --reject after --pay changes nothing.
  long long moved = execute(sql,
                            "UPDATE affiliate_payouts SET status = :s, processed_at = :t, updated_at = :t2"
                            " WHERE id = :id AND status = 'pending'",
                            {status, now, now, payoutId});
  auto payout = payoutColumns().one(sql, std::string(kPayoutsFrom) + " WHERE p.id = :id", {payoutId});
  if (!payout) throw notFound("No payout with the id " + std::to_string(payoutId));
  if (moved == 0) throw ApiError(409, "Payout " + std::to_string(payoutId) + " is already " + payout->status);
  return *payout;
}

}  // namespace vessra::affiliates
