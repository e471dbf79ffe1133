// Bank rules: list, create, update, delete, move; what they propose for a page of unmatched
// lines, and confirming a proposal for one line or for every line of a page.
#include "domain/bank_rules.hpp"

#include "app.hpp"
#include "domain/bank_accounts.hpp"
#include "domain/money.hpp"
#include "domain/wire.hpp"
#include "http/page_query.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

// Reads and keeps bank rules, shows what they propose for unmatched lines, and confirms those
// proposals. Amounts and percentages in a body become integers in hundredths, and readFields
// gathers the problems of a whole rule before it reports them. The order of the rules matters,
// since the first one that fits a line makes its proposal, so moving a rule can change later
// proposals. applyRule confirms the rule the request names, while applyRules chooses the rule
// itself for each line and reports which lines it applied and which it skipped.
std::optional<std::int64_t> cents(const json& body, FieldReader& f, const std::string& key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  // Blank text counts as no limit, the same as null or a missing key, so an empty amount box is
  // not a failure.
  if (it->is_string() && it->get<std::string>().empty()) return std::nullopt;
  auto text = money::decimalText(*it);
  auto value = text ? money::parseScaled(*text, 2) : std::nullopt;
  // Scaled by 2, 12.50 becomes 1250. A negative amount is recorded as a failure but still
  // returned, so the caller has to run f.check() before it uses the value.
  if (!value || *value < 0) f.fail(key, "Give an amount of at least 0.00 with at most two decimals.");
  return value;
}

// Builds a complete rule, not a partial change: a field left out gets its default, such as active,
// direction "any" and split mode "amount". updateRule uses it too, so an update must send every
// field it wants to keep.
bank_rules::Fields readFields(RequestContext& ctx) {
  FieldReader f(ctx);
  const json& body = ctx.body();
  bank_rules::Fields r;
  r.name = f.text("name", {.required = true, .maxLength = 200}).value_or("");
  r.isActive = f.boolean("is_active").value_or(true);
  r.descriptionMatch =
      f.oneOf("description_match", std::span<const char* const>(bank_rules::kDescriptionMatches)).value_or("");
  r.descriptionText = f.text("description_text", {.maxLength = 200}).value_or("");
  r.referenceText = f.text("reference_text", {.maxLength = 100}).value_or("");
  r.minCents = cents(body, f, "min_amount");
  r.maxCents = cents(body, f, "max_amount");
  r.direction = f.oneOf("direction", std::span<const char* const>(bank_rules::kDirections)).value_or("any");
  r.action = f.oneOf("action", std::span<const char* const>(bank_rules::kActions), true).value_or("");
  r.accountId = f.integer("account_id");
  r.vatCode = f.text("vat_code", {.maxLength = 32}).value_or("");
  r.splitMode = f.oneOf("split_mode", std::span<const char* const>(bank_rules::kSplitModes)).value_or("amount");
  r.clientId = f.integer("client_id");
  auto splits = body.find("splits");
  // Null splits are the same as none and leave the list empty.
  if (splits != body.end() && !splits->is_null()) {
    if (!splits->is_array() || splits->size() > 20) {
      f.fail("splits", "Give the splits as a list of at most 20.");
    } else {
      for (const auto& s : *splits) {
        bank_rules::Split split;
        if (!s.is_object() || !s.contains("account_id") || !s["account_id"].is_number_integer()) {
          f.fail("splits", "Every split names its account.");
          // Reading stops at a split without a usable account id. The other problems in a split
          // are only recorded and the loop goes on; in either case f.check() below keeps the
          // partial list from being returned.
          break;
        }
        split.accountId = s["account_id"].get<std::int64_t>();
        // The amount and the percentage are read independently and neither is held against
        // split_mode here. One that is absent or null leaves the default in the split.
        if (s.contains("amount") && !s["amount"].is_null()) {
          auto text = money::decimalText(s["amount"]);
          auto v = text ? money::parseScaled(*text, 2) : std::nullopt;
          if (!v || *v < 0) f.fail("splits", "A split's amount has at most two decimals.");
          else split.amountCents = *v;
        }
        if (s.contains("percent") && !s["percent"].is_null()) {
          auto text = money::decimalText(s["percent"]);
          auto v = text ? money::parseScaled(*text, 2) : std::nullopt;
          // The share is held in hundredths of a percent: 12.5 becomes 1250 and 100 becomes 10000,
          // the highest value accepted. The shares are not added up here.
          if (!v || *v < 0 || *v > 10000) f.fail("splits", "A split's share is a percentage of 0 to 100.");
          else split.percentHundredths = *v;
        }
        if (s.contains("vat_code") && s["vat_code"].is_string()) split.vatCode = s["vat_code"].get<std::string>();
        if (split.vatCode.size() > 32) f.fail("splits", "A VAT code has at most 32 characters.");
        r.splits.push_back(split);
      }
    }
  }
  f.check();
  return r;
}

// Shared by listRules and moveRule, so a client gets the whole list in its new order after a move,
// in the shape it already knows.
json rulesReply(const std::vector<bank_rules::Rule>& rules) { return wire::listReply("rules", rules); }

void listRules(RequestContext& ctx) {
  json data =
      ctx.app.store->read([&](soci::session& sql) { return rulesReply(bank_rules::list(sql, ctx.portfolioId)); });
  ctx.ok(data, "Bank rules retrieved");
}

void createRule(RequestContext& ctx) {
  // The body is read before the write begins, so a bad one is refused without opening it.
  // updateRule reads it inside, because it must look for the rule first.
  auto fields = readFields(ctx);
  auto rule =
      ctx.app.store->write([&](soci::session& sql) { return bank_rules::create(sql, ctx.portfolioId, fields); });
  ctx.ok({{"rule", toJson(rule)}}, "Bank rule created", 201);
}

void getRule(RequestContext& ctx) {
  auto id = ctx.idParam("rule");
  auto rule = ctx.app.store->read([&](soci::session& sql) { return bank_rules::require(sql, ctx.portfolioId, id); });
  ctx.ok({{"rule", toJson(rule)}}, "Bank rule retrieved");
}

void updateRule(RequestContext& ctx) {
  auto id = ctx.idParam("rule");
  auto version = bodyVersion(ctx);
  auto rule = ctx.app.store->write([&](soci::session& sql) {
    bank_rules::require(sql, ctx.portfolioId, id);  // a stranger's rule is a 404 before the body
    return bank_rules::update(sql, ctx.portfolioId, id, version, readFields(ctx));
  });
  ctx.ok({{"rule", toJson(rule)}}, "Bank rule updated");
}

// Answers with an empty object, as there is no rule left to show, and takes no version from the
// body.
void deleteRule(RequestContext& ctx) {
  auto id = ctx.idParam("rule");
  ctx.app.store->write([&](soci::session& sql) { bank_rules::remove(sql, ctx.portfolioId, id); });
  ctx.ok(json::object(), "Bank rule deleted");
}

void moveRule(RequestContext& ctx) {
  auto id = ctx.idParam("rule");
  json data = ctx.app.store->write([&](soci::session& sql) {
    bank_rules::require(sql, ctx.portfolioId, id);
    FieldReader f(ctx);
    auto direction = f.oneOf("direction", {"up", "down"}, true);
    f.check();
    // f.check() must come first: the direction is required, and it is dereferenced here.
    return rulesReply(bank_rules::move(sql, ctx.portfolioId, id, *direction));
  });
  ctx.ok(data, "Bank rule moved");
}

// The unmatched lines of one page, each with what the first rule that meets it proposes.
void proposals(RequestContext& ctx) {
  bank_lines::Query q;
  q.bankAccountId = ctx.idParam("bankAccount");
  // The status is fixed and not taken from the request, so lines that are already matched do not
  // get proposals.
  q.status = "unmatched";
  q.page = paging::read(ctx, 50, 200);
  json data = ctx.app.store->read([&](soci::session& sql) {
    bank_accounts::require(sql, ctx.portfolioId, q.bankAccountId);
    json page = bank_lines::list(sql, ctx.portfolioId, q);
    // The rules are read once and used for the whole page, so every line is judged by the same
    // list in the same order.
    auto rules = bank_rules::list(sql, ctx.portfolioId);
    json out = json::array();
    // The list gives lines as JSON, while proposal takes a line object, so each one is read again
    // by its id. This costs a lookup for each line of the page.
    for (const auto& l : page["lines"])
      out.push_back(bank_rules::proposal(sql, ctx.portfolioId, rules,
                                         bank_lines::require(sql, ctx.portfolioId, l["id"].get<std::int64_t>())));
    // The total and the pagination come unchanged from the list of lines, so they count unmatched
    // lines and not lines for which a rule was found.
    return json{{"proposals", out}, {"total", page["total"]}, {"pagination", page["pagination"]}};
  });
  ctx.ok(data, "Bank rule proposals");
}

void applyRule(RequestContext& ctx) {
  auto lineId = ctx.idParam("line");
  json data = ctx.app.store->write([&](soci::session& sql) {
    bank_lines::require(sql, ctx.portfolioId, lineId);
    FieldReader f(ctx);
    auto ruleId = f.integer("rule_id", true);
    f.check();
    // The rule comes from the request and need not be the first that fits the line. It is looked
    // up in the portfolio, so a rule id from another portfolio is refused.
    auto rule = bank_rules::require(sql, ctx.portfolioId, *ruleId);
    return json{{"line", bank_lines::toJson(bank_rules::confirm(sql, ctx.portfolioId, ctx.userId, lineId, rule))}};
  });
  ctx.ok(data, "Bank rule applied");
}

// "Confirm all": each named line of the account takes its first rule's proposal; lines without
// one, and lines a client rule sends to matching, are left as they are.
void applyRules(RequestContext& ctx) {
  auto accountId = ctx.idParam("bankAccount");
  json data = ctx.app.store->write([&](soci::session& sql) {
    bank_accounts::require(sql, ctx.portfolioId, accountId);
    const json& body = ctx.body();
    auto ids = body.find("line_ids");
    // An empty list is accepted and gives two empty lists in the reply.
    if (ids == body.end() || !ids->is_array() || ids->size() > 500)
      throw invalidField("line_ids", "Name the lines to confirm, at most 500.");
    auto rules = bank_rules::list(sql, ctx.portfolioId);
    json applied = json::array(), skipped = json::array();
    for (const auto& id : *ids) {
      if (!id.is_number_integer()) throw invalidField("line_ids", "Line ids are whole numbers.");
      // Read afresh on each pass, so an id named twice is judged the second time by the status
      // that the first confirmation left.
      auto line = bank_lines::require(sql, ctx.portfolioId, id.get<std::int64_t>());
      // The lookup above checks only the portfolio, so a line of another bank account is refused
      // here. It gets the not-found reply, which says nothing of the line's existence elsewhere.
      if (line.bankAccountId != accountId) throw notFound("Statement line not found");
      auto rule = line.status == "unmatched" ? bank_rules::firstFor(rules, line) : std::nullopt;
      // Shares are worked out on the size of the amount, without its sign: -12550 gives 12550.
      const std::int64_t size = line.amountCents < 0 ? -line.amountCents : line.amountCents;
      // The tests run in this order because rule may be empty and must be checked before it is
      // dereferenced. A rule that yields no shares for this size is skipped like a missing one, so
      // one line that cannot be divided does not end the run.
      if (!rule || rule->action == "client" || bank_rules::sharesOf(*rule, size).empty()) {
        skipped.push_back(line.id);
        continue;
      }
      applied.push_back(bank_lines::toJson(bank_rules::confirm(sql, ctx.portfolioId, ctx.userId, line.id, *rule)));
    }
    return json{{"applied", applied}, {"skipped", skipped}};
  });
  ctx.ok(data, "Bank rules applied");
}

}  // namespace

// Confirming proposals has its own permission, BankRule.apply, so it can be granted without the
// right to edit rules. Moving a rule counts as an update.
void registerBankRuleRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/bank-rules";
  routes.portfolio("GET", base, "BankRule.view", listRules);
  routes.portfolio("POST", base, "BankRule.create", createRule,
                   {{"name", "Client receipts"}, {"direction", "in"}, {"action", "client"}, {"client_id", "{client}"}});
  routes.portfolio("GET", base + "/{rule}", "BankRule.view", getRule);
  routes.portfolio("PUT", base + "/{rule}", "BankRule.update", updateRule);
  routes.portfolio("DELETE", base + "/{rule}", "BankRule.delete", deleteRule);
  routes.portfolio("POST", base + "/{rule}/move", "BankRule.update", moveRule);
  routes.portfolio("GET", "/portfolios/{portfolio}/bank-accounts/{bankAccount}/rule-proposals", "BankRule.view",
                   proposals);
  routes.portfolio("POST", "/portfolios/{portfolio}/bank-accounts/{bankAccount}/apply-rules", "BankRule.apply",
                   applyRules);
  routes.portfolio("POST", "/portfolios/{portfolio}/bank-lines/{line}/apply-rule", "BankRule.apply", applyRule);
}

}  // namespace vessra
