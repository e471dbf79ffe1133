/*
 * Issues and redeems single-use links that prove an e-mail address. startVerification() and
 * startChange() check the account, then share start(), which applies the hourly limit, retires
 * earlier links and stores the hash of a new token. The plain token travels only in Started, from
 * which the mail builders compose messages without sending them. confirm() hashes the token it is
 * given, claims the matching row and then updates the user. Nothing here opens a transaction, so
 * the steps hold together only inside one held by the caller.
 */
#include "domain/email_links.hpp"

#include <vector>

#include "core/api_error.hpp"
#include "domain/audit_events.hpp"
#include "security/crypto.hpp"
#include "store/bound_query.hpp"
#include "store/store.hpp"

namespace vessra::email_links {
namespace {

struct Account {
  std::string email, firstName;
  bool verified = false;
};

// The slots follow the column order of the SELECT, and the third is read as a number. The flag
// tells a missing user, which throws, from one whose fields are empty.
Account account(soci::session& sql, std::int64_t userId) {
  Account a;
  bool found = false;
  std::vector<SqlSlot> into(3);
  into[2].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT email, first_name, CASE WHEN email_verified_at IS NULL THEN 0 ELSE 1 END FROM users "
             "WHERE id = :u",
             {userId}, into, [&] {
               found = true;
               a.email = into[0].text;
               a.firstName = into[1].text;
               a.verified = into[2].number != 0;
             });
  if (!found) throw notFound("User not found");
  return a;
}

// `email` is the address to be proved, while `a.email` is the current one; they differ for a
// change, and Started carries the current one. The lock must come before the count, and it lasts
// only until the transaction ends.
Started start(soci::session& sql, std::int64_t userId, const std::string& purpose, const std::string& email,
              const Account& a) {
  // The row lock (PostgreSQL) keeps two requests at once from both finding room under the limit.
  execute(sql, "UPDATE users SET updated_at = updated_at WHERE id = :u", {userId});
  // Links of both purposes count, used or not, so retiring one frees no room: with three in the
  // past hour, the fourth request gets a 429.
  const std::string hourAgo = isoAfter(std::chrono::seconds(-3600));
  if (selectNumber(sql, "SELECT COUNT(*) FROM email_links WHERE user_id = :u AND created_at > :s", {userId, hourAgo}) >=
      kPerHour)
    throw ApiError(429, "Too many confirmation e-mails were asked for. Please try again in an hour.");
  const std::string now = nowIso();
  // Must run before the insert, or it would retire the new link as well. Open links of the other
  // purpose stay valid.
  execute(sql, "UPDATE email_links SET used_at = :t WHERE user_id = :u AND purpose = :p AND used_at IS NULL",
          {now, userId, purpose});
  // The plain token cannot be recovered from the stored hash, so a lost mail needs a new link.
  Started s{crypto::randomToken(32), a.firstName, a.email};
  execute(sql,
          "INSERT INTO email_links (user_id, purpose, email, token_hash, expires_at, created_at, updated_at) "
          "VALUES (:u, :p, :e, :h, :x, :c, :c2)",
          {userId, purpose, email, crypto::sha256Hex(s.token), isoAfter(kLifetime), now, now});
  return s;
}

// Leaves out the account itself, so its own row never counts as a conflict.
bool taken(soci::session& sql, const std::string& email, std::int64_t exceptUser) {
  return selectNumber(sql, "SELECT COUNT(*) FROM users WHERE email = :e AND id <> :u", {email, exceptUser}) > 0;
}

std::string hello(const Started& s) { return "Hello" + (s.firstName.empty() ? std::string() : " " + s.firstName); }

}  // namespace

// The path is appended directly, so publicUrl must not end in a slash. The "24 hours" in the text
// is fixed wording: change it together with kLifetime.
MailMessage verificationMail(const Started& s, const std::string& publicUrl) {
  return {s.currentEmail, "Confirm your Vessra e-mail address",
          hello(s) +
              ",\n\nPlease confirm that this is your e-mail address by opening this link within the next 24 "
              "hours:\n\n" +
              publicUrl + "/verify-email?token=" + s.token +
              "\n\nIf you did not sign up for Vessra, you can ignore this e-mail.\n\nVessra\n",
          kLifetime};
}

// Goes to the new address, not the current one, because opening the link is what proves that the
// user can read mail there.
MailMessage changeMail(const Started& s, const std::string& newEmail, const std::string& publicUrl) {
  return {newEmail, "Confirm your new Vessra e-mail address",
          hello(s) +
              ",\n\nYou asked to sign in to Vessra with this e-mail address from now on. To confirm it, open this "
              "link within the next 24 hours:\n\n" +
              publicUrl + "/verify-email?token=" + s.token +
              "\n\nUntil then your account keeps its old address. If you did not ask for this, ignore this "
              "e-mail.\n\nVessra\n",
          kLifetime};
}

// Carries no link or token, so the old address can neither confirm the change nor complete it by
// accident.
MailMessage changeNotice(const Started& s, const std::string& newEmail) {
  return {s.currentEmail, "Your Vessra e-mail address is being changed",
          hello(s) + ",\n\nSomeone signed in to your Vessra account asked to change its e-mail address to " + newEmail +
              ". The change happens only once the link sent to that address is opened; until then this address "
              "stays.\n\nIf you did not ask for this, change your password at once and tell the owner of your "
              "business.\n\nVessra\n"};
}

// The check comes before start(), so a refused request does not use up the hourly limit.
Started startVerification(soci::session& sql, std::int64_t userId) {
  Account a = account(sql, userId);
  if (a.verified) throw ApiError(409, "Your e-mail address is already confirmed.");
  return start(sql, userId, "verify", a.email, a);
}

Started startChange(soci::session& sql, std::int64_t userId, const std::string& newEmail) {
  Account a = account(sql, userId);
  // Needs its own check, because taken() ignores this account's row and would let the same address
  // through.
  if (newEmail == a.email) throw invalidField("email", "That is already the address of your account.");
  // Asked of a signed-in account only, and after its password: what it tells is no more than
  // registering with the address would.
  if (taken(sql, newEmail, userId)) throw invalidField("email", "The email has already been taken.");
  return start(sql, userId, "change", newEmail, a);
}

// Looks the link up first, then claims it with a conditional update, and touches the user only if
// the claim succeeded.
std::optional<Confirmed> confirm(soci::session& sql, const std::string& token) {
  const std::string now = nowIso();
  Confirmed c;
  std::int64_t linkId = 0;
  std::vector<SqlSlot> into(4);
  into[0].kind = SqlSlot::Kind::Number;
  into[1].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT id, user_id, purpose, email FROM email_links WHERE token_hash = :h AND used_at IS NULL AND "
             "expires_at > :t",
             {crypto::sha256Hex(token), now}, into, [&] {
               linkId = into[0].number;
               c.userId = into[1].number;
               c.purpose = into[2].text;
               c.newEmail = into[3].text;
             });
  // Zero means no row matched. Unknown, used and expired links all end here, so the caller cannot
  // tell them apart.
  if (linkId == 0) return std::nullopt;
  // One use: of two requests with the same link, one finds it already used.
  if (execute(sql, "UPDATE email_links SET used_at = :t, updated_at = :t2 WHERE id = :i AND used_at IS NULL",
              {now, now, linkId}) == 0)
    return std::nullopt;
  // Read before the update below, which would otherwise leave the audit entry with the new address
  // in both places.
  c.oldEmail = account(sql, c.userId).email;
  if (c.purpose == "change") {
    // Checked again because another account may have taken the address since the link was sent.
    // The link is already claimed by now, so it becomes usable again only if the caller rolls
    // back.
    if (taken(sql, c.newEmail, c.userId)) throw invalidField("email", "The email has already been taken.");
    // Opening the link proved the new address, so the move and the confirmed mark are written
    // together.
    execute(sql, "UPDATE users SET email = :e, email_verified_at = :t, updated_at = :t2 WHERE id = :u",
            {c.newEmail, now, now, c.userId});
    // Other links of the account named the old address or another new one: none of them stands now.
    execute(sql, "UPDATE email_links SET used_at = :t WHERE user_id = :u AND used_at IS NULL", {now, c.userId});
    audit_events::account(sql, c.userId, "email_changed", {{"from", c.oldEmail}, {"to", c.newEmail}});
  } else {
    // The NULL condition keeps the time of the first confirmation.
    execute(sql, "UPDATE users SET email_verified_at = :t WHERE id = :u AND email_verified_at IS NULL",
            {now, c.userId});
    audit_events::account(sql, c.userId, "email_verified", {{"email", c.oldEmail}});
  }
  return c;
}

// Unlike account(), an unknown user does not throw: the reply stays unconfirmed with no pending
// address.
State state(soci::session& sql, std::int64_t userId) {
  State s;
  std::vector<SqlSlot> into(1);
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql, "SELECT CASE WHEN email_verified_at IS NULL THEN 0 ELSE 1 END FROM users WHERE id = :u", {userId},
             into, [&] { s.verified = into[0].number != 0; });
  std::vector<SqlSlot> pending(1);
  // Expired links are filtered out here, so a pending change disappears by itself once its time is
  // up.
  selectInto(sql,
             "SELECT email FROM email_links WHERE user_id = :u AND purpose = 'change' AND used_at IS NULL AND "
             "expires_at > :t ORDER BY id DESC LIMIT 1",
             {userId, nowIso()}, pending, [&] { s.pendingEmail = pending[0].text; });
  return s;
}

// Can be repeated without harm: an account already confirmed keeps its original time.
void markVerified(soci::session& sql, std::int64_t userId) {
  execute(sql, "UPDATE users SET email_verified_at = :t WHERE id = :u AND email_verified_at IS NULL",
          {nowIso(), userId});
}

}  // namespace vessra::email_links
