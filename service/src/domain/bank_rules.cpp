/*
 * Stores a business's rules for bank statement lines, tests lines against them and works out what
 * a matching rule would post. Writes pass through check, then valuesOf and writeSplits, and end
 * with a fresh read through require. Reads go through list, whose order by position decides in
 * firstFor which rule wins. proposal and confirm both take their amounts from sharesOf, so what
 * the user is shown and what is posted come from the same arithmetic. The SQL here names the
 * portfolio as well as the row, so an id from another business finds nothing.
 */
#include "domain/bank_rules.hpp"

#include <algorithm>

#include "core/api_error.hpp"
#include "domain/bank_matching.hpp"
#include "domain/money.hpp"
#include "domain/repository.hpp"
#include "store/bound_query.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::bank_rules {
namespace {

// The rounding in sharesOf multiplies cents by up to 20000 before it divides, which passes 64 bits
// once a line is above roughly 4.6e14 cents, so the product is taken in 128 bits. __extension__
// lets the non-standard type through under pedantic warnings.
__extension__ typedef __int128 Wide;

// Ties the bank_rules columns to their Rule members, built once on the first call. splits is not
// among them: it has its own table, so a rule read through columns() alone comes without any until
// loadSplits has run.
const RecordColumns<Rule>& columns() {
  static const RecordColumns<Rule> c = {{"id", &Rule::id},
                                        {"name", &Rule::name},
                                        {"position", &Rule::position},
                                        {"is_active", &Rule::isActive},
                                        {"description_match", &Rule::descriptionMatch},
                                        {"description_text", &Rule::descriptionText},
                                        {"reference_text", &Rule::referenceText},
                                        {"min_cents", &Rule::minCents},
                                        {"max_cents", &Rule::maxCents},
                                        {"direction", &Rule::direction},
                                        {"action", &Rule::action},
                                        {"account_id", &Rule::accountId},
                                        {"vat_code", &Rule::vatCode},
                                        {"split_mode", &Rule::splitMode},
                                        {"client_id", &Rule::clientId},
                                        {"version", &Rule::version},
                                        {"created_at", &Rule::createdAt},
                                        {"updated_at", &Rule::updatedAt}};
  return c;
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Uses one query for the whole portfolio rather than one per rule. A row whose rule is not in the
// vector is passed over. Splits are appended, so the rules must come in with theirs empty.
void loadSplits(soci::session& sql, std::int64_t portfolioId, std::vector<Rule>& rules) {
  // The slots follow the SELECT's column order, four numbers and then vat_code as text, and the
  // callback reads them by index: the query, the kinds and the callback must change together.
  std::vector<SqlSlot> into(5);
  for (auto& s : into) s.kind = SqlSlot::Kind::Number;
  into[4].kind = SqlSlot::Kind::Text;
  // The order by line_no matters beyond display: sharesOf gives the remainder to the last split,
  // so another order would change the amounts.
  selectInto(sql,
             "SELECT rule_id, account_id, amount_cents, percent_hundredths, vat_code FROM bank_rule_splits WHERE "
             "portfolio_id = :p ORDER BY rule_id, line_no",
             {portfolioId}, into, [&] {
               for (auto& r : rules)
                 if (r.id == into[0].number)
                   r.splits.push_back({into[1].number, into[2].number, into[3].number, into[4].text});
             });
}

// The caller names the form field to blame, so one test serves both account_id and splits. A
// missing account, an inactive one and one of another business all count as zero and get the same
// message.
void requireAccount(soci::session& sql, std::int64_t portfolioId, std::int64_t accountId, const std::string& field) {
  if (selectNumber(sql, "SELECT COUNT(*) FROM ledger_accounts WHERE id = :a AND portfolio_id = :p AND is_active = 1",
                   {accountId, portfolioId}) == 0)
    throw invalidField(field, "Choose one of this business's active accounts.");
}

void check(soci::session& sql, std::int64_t portfolioId, const Fields& f) {
  if (f.name.empty()) throw invalidField("name", "The rule needs a name.");
  // A match kind and its text count as a condition only together. A bound of zero does count,
  // because the optional is tested and not its value. A rule with nothing set would give meets no
  // reason to refuse, and it would take whatever line reached it.
  const bool anyCondition = (!f.descriptionMatch.empty() && !f.descriptionText.empty()) || !f.referenceText.empty() ||
                            f.minCents || f.maxCents || f.direction != "any";
  if (!anyCondition) throw invalidField("conditions", "Give the rule at least one condition.");
  if (!f.descriptionMatch.empty() && f.descriptionText.empty())
    throw invalidField("description_text", "Say what the description contains or starts with.");
  if ((f.minCents && *f.minCents < 0) || (f.maxCents && *f.maxCents < 0))
    throw invalidField("min_amount", "Amounts are sizes of the line and cannot be negative.");
  // Equal bounds pass, which makes a rule for one exact size.
  if (f.minCents && f.maxCents && *f.minCents > *f.maxCents)
    throw invalidField("max_amount", "The highest amount cannot be below the lowest.");
  if (f.action == "allocate") {
    if (!f.accountId) throw invalidField("account_id", "Choose the account the line is allocated to.");
    requireAccount(sql, portfolioId, *f.accountId, "account_id");
  } else if (f.action == "split") {
    if (f.splits.size() < 2) throw invalidField("splits", "A split needs at least two accounts.");
    std::int64_t percent = 0;
    for (std::size_t i = 0; i < f.splits.size(); ++i) {
      requireAccount(sql, portfolioId, f.splits[i].accountId, "splits");
      // A last split with a fixed amount is not tested for it, since sharesOf gives that split
      // whatever is left. In percent mode the last share is tested like the others, because the
      // total needs it.
      const bool last = i + 1 == f.splits.size();
      if (f.splitMode == "percent") {
        if (f.splits[i].percentHundredths <= 0) throw invalidField("splits", "Every share must be above 0%.");
        percent += f.splits[i].percentHundredths;
      } else if (!last && f.splits[i].amountCents <= 0) {
        throw invalidField("splits", "Every fixed amount must be more than zero; the last split takes the rest.");
      }
    }
    // Shares are summed as whole hundredths of a percent, so the total is compared exactly: 3333 +
    // 3333 + 3334 makes 10000 and passes, three times 3333 makes 9999 and does not.
    if (f.splitMode == "percent" && percent != 10000) throw invalidField("splits", "The shares must make 100%.");
  } else if (f.action == "client") {
    if (!f.clientId || selectNumber(sql, "SELECT COUNT(*) FROM clients WHERE id = :c AND portfolio_id = :p",
                                    {*f.clientId, portfolioId}) == 0)
      throw invalidField("client_id", "Choose one of this business's clients.");
  }
}

// Keeps the row in line with its action: values that belong to another action are blanked or
// nulled, so a rule switched from allocate to client keeps no old account. A description kind and
// its text are stored only as a pair. position is left out, which is why an update keeps the
// rule's place while create adds one.
Columns valuesOf(const Fields& f) {
  const bool split = f.action == "split";
  return Columns()
      .set("name", f.name)
      .set("is_active", std::int64_t{f.isActive ? 1 : 0})
      .set("description_match", f.descriptionText.empty() ? std::string() : f.descriptionMatch)
      .set("description_text", f.descriptionMatch.empty() ? std::string() : f.descriptionText)
      .set("reference_text", f.referenceText)
      .set("min_cents", nullable(f.minCents))
      .set("max_cents", nullable(f.maxCents))
      .set("direction", f.direction)
      .set("action", f.action)
      .set("account_id", nullable(f.action == "allocate" ? f.accountId : std::nullopt))
      .set("vat_code", f.action == "allocate" ? f.vatCode : std::string())
      .set("split_mode", split ? f.splitMode : std::string())
      .set("client_id", nullable(f.action == "client" ? f.clientId : std::nullopt));
}

// Replaces the splits as a whole. The delete runs for the other actions too, so a rule that stops
// being a split loses its old rows.
void writeSplits(soci::session& sql, std::int64_t portfolioId, std::int64_t ruleId, const Fields& f) {
  execute(sql, "DELETE FROM bank_rule_splits WHERE rule_id = :r AND portfolio_id = :p", {ruleId, portfolioId});
  if (f.action != "split") return;
  std::int64_t no = 0;
  for (const auto& s : f.splits)
    insertRecord(sql, "bank_rule_splits",
                 Columns()
                     .set("portfolio_id", portfolioId)
                     .set("rule_id", ruleId)
                     .set("line_no", ++no)
                     .set("account_id", s.accountId)
                     .set("amount_cents", f.splitMode == "amount" ? s.amountCents : 0)
                     .set("percent_hundredths", f.splitMode == "percent" ? s.percentHundredths : 0)
                     .set("vat_code", s.vatCode));
}

// Null when the portfolio has no such account. is_active is not asked for, so an account made
// inactive after the rule was written still shows its code and name.
json accountOf(soci::session& sql, std::int64_t portfolioId, std::int64_t accountId) {
  json out = nullptr;
  std::vector<SqlSlot> into(2);
  selectInto(sql, "SELECT account_code, account_name FROM ledger_accounts WHERE id = :a AND portfolio_id = :p",
             {accountId, portfolioId}, into, [&] {
               out = {{"id", accountId}, {"code", into[0].text}, {"name", into[1].text}};
             });
  return out;
}

}  // namespace

// A condition left unset is passed over, and the first one that fails ends the test.
bool meets(const Rule& rule, const bank_lines::Line& line) {
  const std::string description = lower(line.description);
  const std::string text = lower(rule.descriptionText);
  if (rule.descriptionMatch == "contains" && description.find(text) == std::string::npos) return false;
  // rfind from position 0 can match nowhere but at the start, so the rest of the description is
  // not searched.
  if (rule.descriptionMatch == "starts_with" && description.rfind(text, 0) != 0) return false;
  if (!rule.referenceText.empty() && lower(line.reference).find(lower(rule.referenceText)) == std::string::npos)
    return false;
  // Bounds apply to the size without its sign and include their ends: with a minimum of 5000, a
  // line of -5000 meets the rule and one of -4999 does not.
  const std::int64_t cents = line.amountCents < 0 ? -line.amountCents : line.amountCents;
  if (rule.minCents && cents < *rule.minCents) return false;
  if (rule.maxCents && cents > *rule.maxCents) return false;
  // A line of zero is neither in nor out, so a rule with either direction refuses it.
  if (rule.direction == "in" && line.amountCents <= 0) return false;
  if (rule.direction == "out" && line.amountCents >= 0) return false;
  return true;
}

std::vector<Share> sharesOf(const Rule& rule, std::int64_t cents) {
  if (rule.action == "allocate" && rule.accountId) return {{*rule.accountId, cents, rule.vatCode}};
  if (rule.action != "split" || rule.splits.empty()) return {};
  std::vector<Share> out;
  // What is left shrinks with each share, and the last split takes it whole, so the shares add up
  // to cents whatever the rounding did.
  std::int64_t left = cents;
  for (std::size_t i = 0; i + 1 < rule.splits.size(); ++i) {
    const auto& s = rule.splits[i];
    std::int64_t part = s.amountCents;
    // Doubling and adding 10000 before dividing by 20000 rounds half a cent up: 101 cents at 5000
    // gives (1010000 + 10000) / 20000 = 51, and the other half gets 50.
    if (rule.splitMode == "percent")
      part = static_cast<std::int64_t>((static_cast<Wide>(cents) * s.percentHundredths * 2 + 10000) / 20000);
    out.push_back({s.accountId, part, s.vatCode});
    left -= part;
  }
  out.push_back({rule.splits.back().accountId, left, rule.splits.back().vatCode});
  // One share of zero or less drops the whole division rather than that share alone. A fixed 3000
  // on a line of 3000 leaves 0 for the last split; a line of 1 cent halved by percent ends the
  // same way, as the first half rounds up to 1.
  for (const auto& s : out)
    if (s.cents <= 0) return {};
  return out;
}

json toJson(const Rule& r) {
  json splits = json::array();
  for (const auto& s : r.splits)
    splits.push_back({{"account_id", s.accountId},
                      {"amount", money::centsText(s.amountCents)},
                      {"percent", money::formatScaled(s.percentHundredths, 2)},
                      {"vat_code", s.vatCode}});
  // Null keeps an unset bound apart from a bound of zero.
  auto amount = [](const std::optional<std::int64_t>& c) { return c ? json(money::centsText(*c)) : json(nullptr); };
  return {{"id", r.id},
          {"name", r.name},
          {"position", r.position},
          {"is_active", r.isActive},
          {"description_match", r.descriptionMatch},
          {"description_text", r.descriptionText},
          {"reference_text", r.referenceText},
          {"min_amount", amount(r.minCents)},
          {"max_amount", amount(r.maxCents)},
          {"direction", r.direction},
          {"action", r.action},
          {"account_id", r.accountId ? json(*r.accountId) : json(nullptr)},
          {"vat_code", r.vatCode},
          {"split_mode", r.splitMode},
          {"splits", splits},
          {"client_id", r.clientId ? json(*r.clientId) : json(nullptr)},
          {"version", r.version},
          {"created_at", r.createdAt},
          {"updated_at", r.updatedAt}};
}

// id breaks the tie between rules that share a position, so their order does not vary between
// reads.
std::vector<Rule> list(soci::session& sql, std::int64_t portfolioId) {
  auto rules = columns().all(sql, " FROM bank_rules WHERE portfolio_id = :p ORDER BY position, id", {portfolioId});
  loadSplits(sql, portfolioId, rules);
  return rules;
}

// Picks from the full list instead of selecting one row, so the rule arrives with its splits
// loaded.
Rule require(soci::session& sql, std::int64_t portfolioId, std::int64_t ruleId) {
  auto rules = list(sql, portfolioId);
  for (auto& r : rules)
    if (r.id == ruleId) return r;
  throw notFound("Bank rule not found");
}

Rule create(soci::session& sql, std::int64_t portfolioId, const Fields& fields) {
  check(sql, portfolioId, fields);
  // One past the highest position in use; the first rule of a business gets 1.
  const std::int64_t position =
      selectNumber(sql, "SELECT COALESCE(MAX(position), 0) FROM bank_rules WHERE portfolio_id = :p", {portfolioId}) + 1;
  const std::int64_t id =
      insertRecord(sql, "bank_rules", valuesOf(fields).set("portfolio_id", portfolioId).set("position", position));
  // The insert has to come first, because the split rows carry the new rule's id.
  writeSplits(sql, portfolioId, id, fields);
  return require(sql, portfolioId, id);
}

Rule update(soci::session& sql, std::int64_t portfolioId, std::int64_t ruleId, std::optional<std::int64_t> version,
            const Fields& fields) {
  Rule before = require(sql, portfolioId, ruleId);
  checkVersion(before.version, version, "bank rule");
  check(sql, portfolioId, fields);
  applyVersionedPatch(sql, RowRef{"bank_rules", ruleId, portfolioId, "Bank rule not found"}, valuesOf(fields), *version,
                      "bank rule");
  // Comes after the versioned patch, so a patch that throws leaves the old splits as they were.
  writeSplits(sql, portfolioId, ruleId, fields);
  return require(sql, portfolioId, ruleId);
}

void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t ruleId) {
  // Throws for an unknown rule before anything is deleted. The splits then go ahead of the rule
  // they refer to.
  require(sql, portfolioId, ruleId);
  execute(sql, "DELETE FROM bank_rule_splits WHERE rule_id = :r AND portfolio_id = :p", {ruleId, portfolioId});
  deleteRecord(sql, RowRef{"bank_rules", ruleId, portfolioId, "Bank rule not found"});
}

std::vector<Rule> move(soci::session& sql, std::int64_t portfolioId, std::int64_t ruleId,
                       const std::string& direction) {
  auto rules = list(sql, portfolioId);
  auto it = std::find_if(rules.begin(), rules.end(), [&](const Rule& r) { return r.id == ruleId; });
  if (it == rules.end()) throw notFound("Bank rule not found");
  const auto at = static_cast<std::size_t>(it - rules.begin());
  // Anything other than "up" counts as down. At either end the neighbour is the rule itself, and
  // the list goes back without a write.
  const std::size_t other = direction == "up" ? (at == 0 ? at : at - 1) : (at + 1 < rules.size() ? at + 1 : at);
  if (other == at) return rules;
  std::swap(rules[at], rules[other]);
  // Positions are rewritten 1..n, so rules that once shared a position come apart too.
  std::int64_t position = 0;
  // Rules that kept their place are written too and get a new updated_at; this statement does not
  // set version.
  for (const auto& r : rules)
    execute(sql, "UPDATE bank_rules SET position = :n, updated_at = :u WHERE id = :id AND portfolio_id = :p",
            {++position, nowIso(), r.id, portfolioId});
  return list(sql, portfolioId);
}

// Nothing is sorted here: the caller passes the rules in the order list gives them, or another
// rule could win.
std::optional<Rule> firstFor(const std::vector<Rule>& rules, const bank_lines::Line& line) {
  for (const auto& r : rules)
    if (r.isActive && meets(r, line)) return r;
  return std::nullopt;
}

json proposal(soci::session& sql, std::int64_t portfolioId, const std::vector<Rule>& rules,
              const bank_lines::Line& line) {
  // The keys are all set up front, so a line that no rule meets gives the same shape as one with a
  // proposal.
  json out = {{"line", bank_lines::toJson(line)},
              {"rule", nullptr},
              {"shares", json::array()},
              {"client", nullptr},
              {"invoices", json::array()}};
  auto rule = firstFor(rules, line);
  if (!rule) return out;
  out["rule"] = {{"id", rule->id}, {"name", rule->name}, {"action", rule->action}};
  const std::int64_t cents = line.amountCents < 0 ? -line.amountCents : line.amountCents;
  for (const auto& s : sharesOf(*rule, cents)) {
    json account = accountOf(sql, portfolioId, s.accountId);
    out["shares"].push_back({{"account_id", s.accountId},
                             {"account_code", account.is_null() ? "" : account["code"]},
                             {"account_name", account.is_null() ? "" : account["name"]},
                             {"amount", money::centsText(s.cents)},
                             {"vat_code", s.vatCode}});
  }
  if (rule->action == "client" && rule->clientId) {
    std::vector<SqlSlot> into(1);
    selectInto(sql,
               "SELECT CASE WHEN company <> '' THEN company ELSE first_name || ' ' || last_name END FROM clients WHERE "
               "id = :c AND portfolio_id = :p",
               {*rule->clientId, portfolioId}, into, [&] {
                 out["client"] = {{"id", *rule->clientId}, {"name", into[0].text}};
               });
    // Invoices are offered for money coming in; an outgoing line still names the client but keeps
    // an empty list.
    if (line.amountCents > 0)
      for (auto c : bank_matching::openInvoices(sql, portfolioId, rule->clientId)) {
        c.score = bank_matching::score(line, c);
        out["invoices"].push_back(bank_matching::toJson(c));
      }
  }
  return out;
}

bank_lines::Line confirm(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t lineId,
                         const Rule& rule) {
  bank_lines::Line line = bank_lines::require(sql, portfolioId, lineId);
  if (rule.action == "client") throw ApiError(409, "A client rule's line is matched to the client's invoices.");
  // The rule is tested again on the line as it is stored now, since either may have changed after
  // the proposal was shown.
  if (!meets(rule, line)) throw invalidField("rule_id", "This rule does not fit the line.");
  const std::int64_t cents = line.amountCents < 0 ? -line.amountCents : line.amountCents;
  auto shares = sharesOf(rule, cents);
  if (shares.empty()) throw invalidField("rule_id", "The rule's fixed amounts leave nothing for its last split.");
  return bank_allocation::post(sql, portfolioId, userId, lineId, shares, line.description);
}

}  // namespace vessra::bank_rules
