/*
 * Settles which ledger account each posting role of a business uses, and keeps those choices with
 * the cut-over date. read() gives the picture the rest works from: it prefers the saved choices,
 * matches the other roles to accounts by default name and type, and lists the roles left without
 * one. require() turns such gaps into an error before a posting, save() writes choices and then
 * reads them back before it accepts a cut-over date, and createMissing() fills the gaps with new
 * accounts. The version on the settings row keeps one save from overwriting another.
 */
#include "domain/posting_settings.hpp"

#include <algorithm>

#include "core/calendar.hpp"
#include "domain/financial_periods.hpp"
#include "domain/repository.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::posting_settings {
namespace {

// The account columns needed to match a role to an account and to show the result.
struct AccountRow {
  std::int64_t id = 0;
  std::string code, name, type;
  bool active = false;
};

// Built once, on first use. Callers supply the text from FROM onwards, so each must filter by
// portfolio itself.
const RecordColumns<AccountRow>& accountColumns() {
  static const RecordColumns<AccountRow> c = {{"id", &AccountRow::id},
                                              {"account_code", &AccountRow::code},
                                              {"account_name", &AccountRow::name},
                                              {"account_type", &AccountRow::type},
                                              {"is_active", &AccountRow::active}};
  return c;
}

// Goes through unsigned char because std::tolower is undefined for negative values, which the
// bytes of accented UTF-8 letters are where char is signed.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The business's chosen accounts, role -> account id, whatever their state.
std::map<std::string, std::int64_t> chosen(soci::session& sql, std::int64_t portfolioId) {
  std::map<std::string, std::int64_t> out;
  // The same two slots are filled again for each row, so the callback copies the values out.
  std::vector<SqlSlot> into(2);
  into[1].kind = SqlSlot::Kind::Number;
  selectInto(sql, "SELECT role, account_id FROM posting_accounts WHERE portfolio_id = :p", {portfolioId}, into,
             [&] { out[into[0].text] = into[1].number; });
  return out;
}

// Names a role by its default account name, since that is the account to create. A key that is not
// in roles(), such as "service:12", appears as it stands.
std::string missingMessage(const std::vector<std::string>& missing) {
  std::string names;
  for (std::size_t i = 0; i < missing.size(); ++i) {
    const Role* r = findRole(missing[i]);
    names += (i == 0 ? "" : ", ") + std::string(r ? r->defaultName : missing[i].c_str());
  }
  return "Posting needs accounts this business does not have yet: " + names +
         ". Create them under Bookkeeping, Posting settings.";
}

}  // namespace

// The keys are stored in posting_accounts and written out in the posting code, so renaming one
// cuts off the choices saved under it. Two bank roles share code 1000 and the name "Bank Account",
// so by default one account serves both. The list lives until the program ends, which keeps the
// pointers findRole() hands out valid.
const std::vector<Role>& roles() {
  static const std::vector<Role> list = {
      {"receivable", "Accounts receivable", "sales", "1100", "Accounts Receivable", "asset"},
      {"sales_income", "Sales income", "sales", "4100", "Sales Revenue", "revenue"},
      {"vat_output", "VAT output", "sales", "2110", "VAT Output", "liability"},
      {"vat_output_not_due", "VAT output — not yet due", "sales", "2115", "VAT Output Not Yet Due", "liability"},
      {"vat_input", "VAT input", "sales", "1160", "VAT Input", "asset"},
      {"client_credit", "Client credit", "sales", "2120", "Client Credit", "liability"},
      {"bank_eft", "Bank for EFT payments", "payments", "1000", "Bank Account", "asset"},
      {"bank_cash", "Bank for cash payments", "payments", "1010", "Petty Cash", "asset"},
      {"bank_credit_card", "Bank for card payments", "payments", "1000", "Bank Account", "asset"},
      {"gateway_clearing", "Payment gateway clearing", "payments", "1020", "Payment Gateway Clearing", "asset"},
      {"gateway_fees", "Payment gateway fees", "payments", "6150", "Payment Gateway Fees", "expense"},
      {"salaries_wages", "Salaries and wages expense", "payroll", "6200", "Salaries And Wages Expense", "expense"},
      {"employer_uif_sdl", "Employer UIF and SDL expense", "payroll", "6210", "Employer UIF And SDL Expense",
       "expense"},
      {"employer_contributions", "Employer fund contributions expense", "payroll", "6220",
       "Employer Fund Contributions Expense", "expense"},
      {"paye_payable", "PAYE payable", "payroll", "2210", "PAYE Payable", "liability"},
      {"uif_payable", "UIF payable", "payroll", "2220", "UIF Payable", "liability"},
      {"sdl_payable", "SDL payable", "payroll", "2230", "SDL Payable", "liability"},
      {"pension_payable", "Pension fund payable", "payroll", "2240", "Pension Fund Payable", "liability"},
      {"provident_payable", "Provident fund payable", "payroll", "2241", "Provident Fund Payable", "liability"},
      {"retirement_annuity_payable", "Retirement annuity payable", "payroll", "2242", "Retirement Annuity Payable",
       "liability"},
      {"medical_aid_payable", "Medical aid payable", "payroll", "2243", "Medical Aid Payable", "liability"},
      {"union_payable", "Union fees payable", "payroll", "2244", "Union Fees Payable", "liability"},
      {"garnishee_payable", "Garnishee orders payable", "payroll", "2245", "Garnishee Orders Payable", "liability"},
      {"other_deductions_payable", "Other deductions payable", "payroll", "2246", "Other Deductions Payable",
       "liability"},
      {"employer_contributions_payable", "Employer contributions payable", "payroll", "2250",
       "Employer Contributions Payable", "liability"},
      {"net_salaries_payable", "Net salaries payable", "payroll", "2260", "Net Salaries Payable", "liability"},
      {"staff_loans", "Staff loans", "payroll", "1300", "Staff Loans", "asset"},
      {"eti_income", "Employment tax incentive", "payroll", "4300", "ETI Income", "revenue"},
      {"retained_earnings", "Retained earnings", "equity", "3200", "Retained Earnings", "equity"},
      {"opening_balance_equity", "Opening balance equity", "equity", "3900", "Opening Balance Equity", "equity"},
  };
  return list;
}

// Keys for roles that belong to one record: id 12 gives "service:12". ownServiceRole() takes the
// same prefixes apart again, so the two must change together.
std::string serviceRole(std::int64_t serviceId) { return "service:" + std::to_string(serviceId); }
std::string serviceGroupRole(std::int64_t categoryId) { return "service_group:" + std::to_string(categoryId); }
std::string gatewayRole(std::int64_t gatewayId) { return "gateway:" + std::to_string(gatewayId); }

namespace {

// The product, category or gateway a per-record role names, if it is this business's.
bool ownServiceRole(soci::session& sql, std::int64_t portfolioId, const std::string& role) {
  // The table name goes into the SQL as text, so it must come from this fixed list and never from
  // the role. The colon keeps "service:" from matching "service_group:12".
  for (auto [prefix, table] : {std::pair{"service:", "products"}, std::pair{"service_group:", "product_categories"},
                               std::pair{"gateway:", "payment_gateways"}}) {
    const std::string p = prefix;
    if (role.rfind(p, 0) != 0) continue;
    const std::string digits = role.substr(p.size());
    // Eighteen digits fit in a signed 64-bit integer, whose largest value has nineteen, so
    // std::stoll cannot overflow. Signs, spaces and an empty id are refused here too.
    if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    // The portfolio condition makes another business's record count as unknown.
    return selectNumber(sql, std::string("SELECT COUNT(*) FROM ") + table + " WHERE id = :id AND portfolio_id = :p",
                        {std::stoll(digits), portfolioId}) > 0;
  }
  return false;
}

// Looks at the prefix alone; ownServiceRole() checked the record itself when save() stored the
// choice.
bool isPerRecordRole(const std::string& role) {
  return role.rfind("service:", 0) == 0 || role.rfind("service_group:", 0) == 0 || role.rfind("gateway:", 0) == 0;
}

}  // namespace

// Returns null for a key outside the fixed list. Per-record keys give null too, which is why
// save() tries ownServiceRole() next.
const Role* findRole(const std::string& key) {
  for (const auto& r : roles())
    if (key == r.key) return &r;
  return nullptr;
}

// Sorts each fixed role into accounts or missing. A saved choice is final: if that account has
// been deactivated the role counts as missing and does not fall back to the default, so postings
// never move to another account unnoticed.
Settings read(soci::session& sql, std::int64_t portfolioId) {
  Settings s;
  std::vector<SqlSlot> into(2);
  into[1].kind = SqlSlot::Kind::Number;
  // Without a settings row the callback does not run, which leaves version 0 and an empty date.
  // save() takes version 0 to mean that the row has to be inserted.
  selectInto(sql, "SELECT cutover_date, version FROM posting_settings WHERE portfolio_id = :p", {portfolioId}, into,
             [&] {
               s.cutoverDate = into[0].text;
               s.version = into[1].number;
             });
  // The order makes the default match repeatable: when two active accounts fit a role, the first
  // by code and then by id is taken.
  auto accounts = accountColumns().all(sql, " FROM ledger_accounts WHERE portfolio_id = :p ORDER BY account_code, id",
                                       {portfolioId});
  auto picked = chosen(sql, portfolioId);
  for (const auto& role : roles()) {
    std::optional<std::int64_t> found;
    if (auto it = picked.find(role.key); it != picked.end()) {
      for (const auto& a : accounts)
        if (a.id == it->second && a.active) found = a.id;
    } else {
      // The default code plays no part here. An active asset account called "petty cash" serves
      // bank_cash whatever its number is.
      for (const auto& a : accounts)
        if (!found && a.active && a.type == role.defaultType && lower(a.name) == lower(role.defaultName)) found = a.id;
    }
    if (found) s.accounts[role.key] = *found;
    else s.missing.push_back(role.key);
  }
  // Per-record roles have no default and are not reported as missing. One whose account is gone or
  // inactive is left out, so the posting falls back to the group or shared role instead of being
  // refused.
  for (const auto& [role, account] : picked)
    if (isPerRecordRole(role))
      for (const auto& a : accounts)
        if (a.id == account && a.active) s.accounts[role] = a.id;
  return s;
}

// Only a suggestion: toJson() offers it, and nothing is stored until save() receives a date.
std::string defaultCutover(soci::session& sql, std::int64_t portfolioId) {
  const std::string today = calendar::today();
  if (auto period = financial_periods::covering(sql, portfolioId, today)) return period->startDate;
  int year = std::stoi(today.substr(0, 4));
  // Months are zero-padded, so they compare correctly as text. On 2025-02-10 "02" is below "03"
  // and the result is 2024-03-01; on 2025-03-01 it is 2025-03-01.
  if (today.substr(5, 2) < "03") --year;
  return std::to_string(year) + "-03-01";
}

// at() throws std::out_of_range for a role that was not resolved, so pass require() every role
// that will be looked up.
std::int64_t Accounts::operator[](const std::string& role) const { return byRole.at(role); }

// Gathers all the gaps before throwing, so the user can mend them in one go; the error carries the
// role keys beside the message. The result holds every resolved role, not just the needed ones.
Accounts require(soci::session& sql, std::int64_t portfolioId, const std::vector<std::string>& needed) {
  Settings s = read(sql, portfolioId);
  std::vector<std::string> missing;
  for (const auto& role : needed)
    if (!s.accounts.count(role)) missing.push_back(role);
  if (!missing.empty()) throw ApiError(409, missingMessage(missing), {{"missing_accounts", missing}});
  return {s.accounts};
}

// Checks that come later can throw after earlier statements have run, so undoing those depends on
// a transaction around the call.
Settings save(soci::session& sql, std::int64_t portfolioId, std::optional<std::int64_t> version,
              const SettingsInput& input) {
  Settings before = read(sql, portfolioId);
  // The first save has no stored version to compare with. After that the caller's version is
  // checked before anything is written.
  if (before.version > 0) checkVersion(before.version, version, "posting settings");
  // Roles absent from the input keep the choice they have.
  for (const auto& [role, account] : input.accounts) {
    if (!findRole(role) && !ownServiceRole(sql, portfolioId, role))
      throw invalidField("accounts." + role, "There is no posting called " + role + ".");
    // Deleting first serves both cases: a null account stops after this and leaves the role to its
    // fallback, while a given one is inserted anew without a duplicate row.
    execute(sql, "DELETE FROM posting_accounts WHERE portfolio_id = :p AND role = :r", {portfolioId, role});
    if (!account) continue;
    if (selectNumber(sql, "SELECT COUNT(*) FROM ledger_accounts WHERE id = :a AND portfolio_id = :p AND is_active = 1",
                     {*account, portfolioId}) == 0)
      throw invalidField("accounts." + role, "Choose one of this business's active accounts.");
    insertRecord(sql, "posting_accounts",
                 Columns().set("portfolio_id", portfolioId).set("role", role).set("account_id", *account));
  }
  // No date in the input keeps the stored one. An empty string clears it, which stops further
  // posting.
  std::string cutover = input.cutoverDate.value_or(before.cutoverDate);
  if (!cutover.empty()) {
    if (!calendar::parse(cutover)) throw invalidField("cutover_date", "The cut-over date must be a date.");
    // Reads again so that the choices written above count: one request can supply the last missing
    // account and confirm the date. The check also runs when the date itself is unchanged, so
    // while a cut-over stands a choice cannot be cleared if that leaves a role without an account.
    Settings after = read(sql, portfolioId);
    if (!after.missing.empty())
      throw ApiError(
          422, missingMessage(after.missing),
          {{"cutover_date", json::array({missingMessage(after.missing)})}, {"missing_accounts", after.missing}});
  }
  // read() reports 0 when there is no row, so a stored row must have a version above 0 for this
  // test to hold.
  if (before.version == 0) {
    insertRecord(sql, "posting_settings", Columns().set("portfolio_id", portfolioId).set("cutover_date", cutover));
  } else {
    // Repeating the version in the WHERE clause covers the time since the check above: if another
    // save came in between, no row matches and the zero count becomes the stale error.
    if (execute(sql,
                "UPDATE posting_settings SET cutover_date = :c, version = version + 1, updated_at = :u "
                "WHERE portfolio_id = :p AND version = :v",
                {cutover, nowIso(), portfolioId, *version}) == 0)
      throw staleVersion("posting settings");
  }
  return read(sql, portfolioId);
}

// Leaves each missing role with a saved choice rather than a match by name, so renaming the
// account later does not lose it. Per-record roles are never in the missing list and are not
// touched. With nothing missing it changes nothing and returns an empty list.
std::vector<std::string> createMissing(soci::session& sql, std::int64_t portfolioId) {
  std::vector<std::string> created;
  Settings s = read(sql, portfolioId);
  for (const auto& key : s.missing) {
    // Missing keys come from roles(), so findRole() cannot return null here.
    const Role& role = *findRole(key);
    // Two roles may share a default account (the bank): the first creates it, the next finds it.
    auto existing = accountColumns().one(
        sql, " FROM ledger_accounts WHERE portfolio_id = :p AND LOWER(account_name) = LOWER(:n) AND account_type = :t",
        {portfolioId, std::string(role.defaultName), std::string(role.defaultType)});
    std::int64_t accountId = 0;
    // An active match can exist although the role is missing, for instance when its chosen account
    // was deactivated. An inactive match is not revived; a new account is added instead.
    if (existing && existing->active) {
      accountId = existing->id;
    } else {
      // Counts up from the default code to the first free one: with 2110 and 2111 taken the
      // account gets 2112. Inactive accounts keep their codes, since the query does not look at
      // is_active.
      std::int64_t code = std::stoll(role.defaultCode);
      while (selectNumber(sql, "SELECT COUNT(*) FROM ledger_accounts WHERE portfolio_id = :p AND account_code = :c",
                          {portfolioId, std::to_string(code)}) > 0)
        ++code;
      accountId = insertRecord(sql, "ledger_accounts",
                               Columns()
                                   .set("portfolio_id", portfolioId)
                                   .set("account_code", std::to_string(code))
                                   .set("account_name", std::string(role.defaultName))
                                   .set("account_type", std::string(role.defaultType))
                                   .set("description", std::string("Used by the ") + role.label + " postings"));
      created.push_back(role.defaultName);
    }
    // The role may still point to a deactivated account, and that old choice has to go first.
    execute(sql, "DELETE FROM posting_accounts WHERE portfolio_id = :p AND role = :r", {portfolioId, key});
    insertRecord(sql, "posting_accounts",
                 Columns().set("portfolio_id", portfolioId).set("role", key).set("account_id", accountId));
  }
  return created;
}

// Each fixed role gets a row even when it has no account; its account fields then stay null, so
// the view can show what is still to be chosen.
json toJson(soci::session& sql, std::int64_t portfolioId, const Settings& s) {
  auto accounts = accountColumns().all(sql, " FROM ledger_accounts WHERE portfolio_id = :p", {portfolioId});
  json list = json::array();
  for (const auto& role : roles()) {
    json row = {{"role", role.key},
                {"label", role.label},
                {"group", role.group},
                {"default_name", role.defaultName},
                {"default_type", role.defaultType},
                {"account_id", nullptr},
                {"account_code", nullptr},
                {"account_name", nullptr}};
    if (auto it = s.accounts.find(role.key); it != s.accounts.end())
      for (const auto& a : accounts)
        if (a.id == it->second) {
          row["account_id"] = a.id;
          row["account_code"] = a.code;
          row["account_name"] = a.name;
        }
    list.push_back(std::move(row));
  }
  json income = json::array();
  // Both queries return id and name in the same order, so one loop body serves both. The kind is
  // also the prefix of the role key.
  for (auto [kindName, query] :
       {std::pair{"service", "SELECT id, name FROM products WHERE portfolio_id = :p ORDER BY name, id LIMIT 200"},
        std::pair{"service_group",
                  "SELECT id, name FROM product_categories WHERE portfolio_id = :p ORDER BY name, id LIMIT 200"}}) {
    const std::string kind = kindName;  // a copy: clang 14 cannot capture a structured binding
    std::vector<SqlSlot> into(2);
    into[0].kind = SqlSlot::Kind::Number;
    selectInto(sql, query, {portfolioId}, into, [&] {
      const std::string role = kind + ":" + std::to_string(into[0].number);
      auto it = s.accounts.find(role);
      // A null account_id means that the record has no account of its own and uses the fallback.
      income.push_back({{"role", role},
                        {"kind", kind},
                        {"id", into[0].number},
                        {"name", into[1].text},
                        {"account_id", it == s.accounts.end() ? json(nullptr) : json(it->second)}});
    });
  }
  json clearing = json::array();
  {
    std::vector<SqlSlot> into(3);
    into[0].kind = SqlSlot::Kind::Number;
    selectInto(sql,
               "SELECT id, gateway_name, gateway_type FROM payment_gateways WHERE portfolio_id = :p ORDER BY "
               "gateway_name, id LIMIT 200",
               {portfolioId}, into, [&] {
                 const std::string role = gatewayRole(into[0].number);
                 auto it = s.accounts.find(role);
                 clearing.push_back({{"role", role},
                                     {"id", into[0].number},
                                     {"name", into[1].text},
                                     {"gateway_type", into[2].text},
                                     {"account_id", it == s.accounts.end() ? json(nullptr) : json(it->second)}});
               });
  }
  // The empty date kept in storage goes out as null, and cutover_confirmed follows from it rather
  // than being stored.
  return {{"settings",
           {{"income_by_service", std::move(income)},
            {"clearing_by_gateway", std::move(clearing)},
            {"cutover_date", s.cutoverDate.empty() ? json(nullptr) : json(s.cutoverDate)},
            {"cutover_confirmed", !s.cutoverDate.empty()},
            {"default_cutover", defaultCutover(sql, portfolioId)},
            {"version", s.version},
            {"accounts", std::move(list)},
            {"missing", s.missing}}}};
}

}  // namespace vessra::posting_settings
