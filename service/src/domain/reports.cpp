/*
 * Builds the business report and the tax report as JSON from SQL aggregates. A range or a pair of
 * dates is first resolved to an inclusive period; `build` then computes the invoice totals once
 * and hands them to the sections its kind calls for, with the risk flags last because they read
 * the finished sections. The tax report takes its dates directly and derives its totals from its
 * status groups. Queries share one pattern: a row of typed slots is filled for each result row and
 * a callback copies it into the JSON. Money stays in integer cents until it is written as text.
 */
#include "domain/reports.hpp"

#include "domain/dashboard.hpp"

#include <algorithm>
#include <ctime>
#include <optional>

#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "domain/invoices.hpp"
#include "domain/money.hpp"
#include "store/bound_query.hpp"
#include "store/store.hpp"

namespace vessra::reports {
namespace {

constexpr auto N = SqlSlot::Kind::Number;
constexpr auto T = SqlSlot::Kind::Text;
// These cap the lists only; the counts and totals beside them come from separate queries and cover
// every row.
constexpr int kTopClients = 10, kTopServices = 5, kServiceList = 200, kTaxItems = 1000;

// One slot per selected column, in the order of the SELECT and of the matching kind. The same
// slots are refilled for each row, so a callback has to copy what it wants to keep.
std::vector<SqlSlot> slots(std::initializer_list<SqlSlot::Kind> kinds) {
  std::vector<SqlSlot> s;
  for (auto k : kinds) {
    s.emplace_back();
    s.back().kind = k;
  }
  return s;
}

// Takes the day before the first of the next month, which spares a table of month lengths:
// February 2024 goes to "2024-03-01" and back to "2024-02-29". December rolls over to January of
// the next year.
std::string monthEnd(int year, int month) {
  int y = month == 12 ? year + 1 : year, m = month == 12 ? 1 : month + 1;
  char first[32];
  std::snprintf(first, sizeof first, "%04d-%02d-01", y, m);
  return calendar::daysBefore(first, 1);
}

// The zero padding keeps text order equal to date order, which the SQL date comparisons rely on.
std::string monthStart(int year, int month) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-01", year, month);
  return buf;
}

// The period just before, for "compared with the previous period": whole months (a month, a
// quarter, a year) step back by as many calendar months; any other range by its own length.
std::optional<Period> previousPeriod(const Period& period) {
  auto from = calendar::parse(period.start), to = calendar::parse(period.end);
  if (!from || !to) return std::nullopt;
  // The end is a month's last day exactly when the day after it is a first, whatever the month's
  // length.
  const bool wholeMonths = from->day == 1 && calendar::addDays(*to, 1).day == 1;
  if (wholeMonths) {
    // April to June 2024 counts 6 - 4 + 1 = 3 months. Both ends step back by 3 on a zero-based
    // month index, giving 2024-01-01 to 2024-03-31; the end is rebuilt from its month, so it lands
    // on the 31st although June has 30 days.
    const int months = (to->year * 12 + to->month) - (from->year * 12 + from->month) + 1;
    const int startIndex = from->year * 12 + (from->month - 1) - months;
    const int endIndex = to->year * 12 + (to->month - 1) - months;
    return Period{"", monthStart(startIndex / 12, startIndex % 12 + 1), monthEnd(endIndex / 12, endIndex % 12 + 1)};
  }
  // Both ends count, hence the 1. 10 to 19 March 2024 is 10 days, so the period before it is 29
  // February to 9 March, ending the day before this one starts.
  const int length = calendar::daysBetween(*from, *to) + 1;
  return Period{"", calendar::format(calendar::addDays(*from, -length)),
                calendar::format(calendar::addDays(*from, -1))};
}

// The status a reader sees (grouped by its alias: a bound value may appear only once): unpaid issued invoices past
// their due date are overdue.
const char* kShownStatus =
    "CASE WHEN status NOT IN ('paid', 'draft', 'void') AND due_date < :today THEN 'overdue' ELSE status END";
// Both dates are inclusive. Callers bind portfolio, start and end in that order, with any value
// used earlier in the statement placed ahead of them.
const char* kInPeriod = " FROM invoices WHERE portfolio_id = :p AND issue_date >= :s AND issue_date <= :e";

// Amounts are in cents. `billed` goes by the invoice's issue date and `paid` by the payment's
// date, so `paid` can exceed `billed` in a period that collects on older invoices.
struct InvoiceTotals {
  std::int64_t billed = 0, paid = 0, outstanding = 0, overdue = 0, overdueCount = 0;
};

InvoiceTotals invoiceTotals(soci::session& sql, std::int64_t portfolioId, const Period& period,
                            const std::string& today) {
  // An aggregate without GROUP BY yields one row even when nothing matches, and COALESCE turns its
  // null sum into 0. The callback can be empty because the slots still hold that row afterwards.
  auto into = slots({N, N});
  selectInto(sql,
             "SELECT CAST(COALESCE(SUM(total_cents), 0) AS BIGINT), CAST(COALESCE(SUM(paid_cents - credited_cents), 0) "
             "AS BIGINT)" +
                 std::string(kInPeriod) + " AND status NOT IN ('draft', 'void')",
             {portfolioId, period.start, period.end}, into, [] {});
  auto open = invoices::openBalances(sql, portfolioId, today, {std::nullopt, period.start, period.end});
  // Money collected is what was received in the period, by the payment's own date, whatever
  // period its invoice was issued in (reversed payments left out).
  const std::int64_t received =
      invoices::receivedBetween(sql, portfolioId, period.start, calendar::daysBefore(period.end, -1));
  return {into[0].number, received, open.outstandingCents, open.overdueCents, open.overdueCount};
}

// Rounds to the nearest whole percent by adding half the divisor first: 2 of 3 is (200 + 1) / 3 =
// 67. With nothing billed it answers 0 rather than dividing by zero.
std::int64_t ratioPct(std::int64_t part, std::int64_t whole) {
  return whole <= 0 ? 0 : (part * 100 + whole / 2) / whole;
}

// Used for the current and the previous period alike, so a reader can compare the two field by
// field.
json revenueSection(const InvoiceTotals& t) {
  return {{"total_billed", money::centsText(t.billed)},
          {"total_paid", money::centsText(t.paid)},
          {"outstanding", money::centsText(t.outstanding)},
          {"overdue", money::centsText(t.overdue)},
          {"outstanding_ratio_pct", ratioPct(t.outstanding, t.billed)}};
}

json invoicesSection(soci::session& sql, std::int64_t portfolioId, const Period& period, const std::string& today,
                     const InvoiceTotals& t) {
  // A status with no invoices in the period has no key here. Void invoices keep a group of their
  // own.
  json byStatus = json::object();
  // Both queries below return a text and two numbers, so they can share these slots.
  auto into = slots({T, N, N});
  selectInto(sql,
             // A draft is not billed: it counts in no figure of the report, as on the dashboard.
             "SELECT " + std::string(kShownStatus) + " AS shown, COUNT(*), CAST(SUM(total_cents) AS BIGINT)" +
                 kInPeriod + " AND status <> 'draft' GROUP BY shown ORDER BY shown",
             {today, portfolioId, period.start, period.end}, into, [&] {
               byStatus[into[0].text] = {{"count", into[1].number}, {"amount", money::centsText(into[2].number)}};
             });
  json months = json::array();
  // Sorting newest first lets LIMIT keep the latest 12 months of a longer period; inserting each
  // at the front then restores calendar order. A month without invoices gets no entry.
  selectInto(sql,
             "SELECT SUBSTR(issue_date, 1, 7) AS ym, COUNT(*), CAST(SUM(total_cents) AS BIGINT)" +
                 std::string(kInPeriod) + " AND status <> 'draft' GROUP BY ym ORDER BY ym DESC LIMIT 12",
             {portfolioId, period.start, period.end}, into, [&] {
               json month = {{"ym", into[0].text}, {"c", into[1].number}, {"amount", money::centsText(into[2].number)}};
               months.insert(months.begin(), month);  // oldest first
             });
  return {{"by_status", byStatus},
          {"overdue", {{"count", t.overdueCount}, {"amount", money::centsText(t.overdue)}}},
          {"monthly_last_12", months}};
}

json clientsSection(soci::session& sql, std::int64_t portfolioId, const Period& period, const std::string& today) {
  // The client count is of active clients now and ignores the period; the overdue count is limited
  // to invoices issued within it, and counts a client once however many are late.
  json section = {
      {"total_clients",
       selectNumber(sql, "SELECT COUNT(*) FROM clients WHERE portfolio_id = :p AND is_active = 1", {portfolioId})},
      {"clients_with_overdue_invoices",
       selectNumber(sql,
                    "SELECT COUNT(DISTINCT client_id)" + std::string(kInPeriod) +
                        " AND client_id IS NOT NULL AND status NOT IN ('paid', 'draft', 'void') AND due_date < :t",
                    {portfolioId, period.start, period.end, today})}};
  json top = json::array();
  auto into = slots({N, T, N});
  // Grouping is by client id, while the name comes from the invoices. MAX settles on one name when
  // a client's invoices carry different ones, and the id breaks ties in the amount so the order is
  // stable.
  selectInto(
      sql,
      "SELECT client_id, MAX(CASE WHEN client_company <> '' THEN client_company ELSE client_name END), "
      "CAST(SUM(total_cents) AS BIGINT) AS billed" +
          std::string(kInPeriod) + " AND client_id IS NOT NULL AND status <> 'draft' " +
          "GROUP BY client_id ORDER BY billed DESC, client_id LIMIT " + std::to_string(kTopClients),
      {portfolioId, period.start, period.end}, into, [&] {
        top.push_back({{"id", into[0].number}, {"name", into[1].text}, {"revenue", money::centsText(into[2].number)}});
      });
  section["top_clients"] = top;
  return section;
}

json servicesSection(soci::session& sql, std::int64_t portfolioId, const Period& period) {
  json list = json::array();
  auto row = slots({N, T, T, N, T, T, N});
  // The LEFT JOIN keeps services without a category, shown with an empty one. The list shows the
  // whole catalogue, inactive entries included, and does not depend on the period.
  selectInto(sql,
             "SELECT p.id, p.name, COALESCE(c.name, ''), p.unit_price_cents, p.billing_type, p.billing_period, "
             "p.is_active FROM products p LEFT JOIN product_categories c ON c.id = p.category_id AND c.portfolio_id = "
             "p.portfolio_id WHERE p.portfolio_id = :p ORDER BY p.name, p.id LIMIT " +
                 std::to_string(kServiceList),
             {portfolioId}, row, [&] {
               // `unit` is the billing period when there is one and the billing type otherwise.
               list.push_back({{"id", row[0].number},
                               {"name", row[1].text},
                               {"category", row[2].text},
                               {"rate", money::centsText(row[3].number)},
                               {"unit", row[5].text.empty() ? row[4].text : row[5].text},
                               {"is_active", row[6].number != 0}});
             });
  json top = json::array();
  auto into = slots({N, T, N});
  // Ranks by what invoice lines charged, not by the catalogue price. The inner join to products
  // drops lines that are not tied to a catalogue entry of this business.
  selectInto(
      sql,
      "SELECT it.service_id, MAX(p.name), CAST(SUM(it.total_cents) AS BIGINT) AS billed FROM invoice_items it "
      "JOIN invoices inv ON inv.id = it.invoice_id AND inv.portfolio_id = it.portfolio_id "
      "JOIN products p ON p.id = it.service_id AND p.portfolio_id = it.portfolio_id "
      "WHERE it.portfolio_id = :p AND inv.issue_date >= :s AND inv.issue_date <= :e AND inv.status <> 'draft' "
      "GROUP BY it.service_id ORDER BY billed DESC, it.service_id LIMIT " +
          std::to_string(kTopServices),
      {portfolioId, period.start, period.end}, into, [&] {
        top.push_back({{"id", into[0].number}, {"name", into[1].text}, {"revenue", money::centsText(into[2].number)}});
      });
  return {{"enabled", true},
          {"total_services", selectNumber(sql, "SELECT COUNT(*) FROM products WHERE portfolio_id = :p", {portfolioId})},
          {"list", list},
          {"top_services", top}};
}

json teamSection(soci::session& sql, std::int64_t portfolioId) {
  json byRole = json::object();
  std::int64_t total = 0;
  auto into = slots({T, N});
  // The total is added up from the groups, so it agrees with the roles shown without a second
  // query.
  selectInto(sql, "SELECT role, COUNT(*) FROM portfolio_members WHERE portfolio_id = :p GROUP BY role ORDER BY role",
             {portfolioId}, into, [&] {
               byRole[into[0].text] = into[1].number;
               total += into[1].number;
             });
  return {{"total_members", total}, {"by_role", byRole}};
}

json portfolioBasics(soci::session& sql, std::int64_t portfolioId) {
  json data = json::object();
  auto into = slots({N, T, T, T, T, T, T, T, T, T});
  // The id fills slot 0, so `keys[i]` pairs with slot i + 1. A change to the selected columns must
  // be made to the slots, the keys and the loop bound as well. Without a matching row `data` stays
  // an empty object.
  selectInto(sql,
             "SELECT id, name, trading_name, industry, company_type, status, currency, timezone, created_at, logo_url "
             "FROM portfolios WHERE id = :p",
             {portfolioId}, into, [&] {
               static const char* keys[] = {"name",     "trading_name", "industry",   "company_type", "status",
                                            "currency", "timezone",     "created_at", "logo_url"};
               data["id"] = into[0].number;
               for (std::size_t i = 0; i < 9; ++i) data[keys[i]] = into[i + 1].text;
             });
  return {{"data", data}};
}

json riskFlags(const InvoiceTotals& t, const json& sections) {
  json flags = json::array();
  const std::int64_t ratio = ratioPct(t.outstanding, t.billed);
  // Tests the rounded percentage, so 70.4 counts as 70 and raises nothing, while 70.5 becomes 71
  // and does.
  if (ratio > 70) flags.push_back(std::to_string(ratio) + "% of the amount billed in this range is still unpaid.");
  if (t.overdueCount > 0)
    flags.push_back(std::to_string(t.overdueCount) + (t.overdueCount == 1 ? " invoice is" : " invoices are") +
                    " overdue, " + money::centsText(t.overdue) + " in total.");
  // The section exists only in the full report; without this test the other kinds would look up a
  // key that is not there.
  if (sections.contains("services") && sections["services"]["total_services"] == 0)
    flags.push_back("No services are defined in the catalogue.");
  return flags;
}

}  // namespace

bool isCalendarDate(const std::string& text) { return calendar::parse(text).has_value(); }

std::string localDayStartIso(const std::string& date) { return calendar::dayStartUtc(date); }

Period resolvePeriod(const std::string& range, const std::string& from, const std::string& to,
                     const std::string& today) {
  // Custom dates win over `range`, even a wrong one, which is then not looked at. The returned
  // preset is empty, and `build` shows that as null.
  if (!from.empty() || !to.empty()) {
    if (from.empty()) throw invalidField("from", "Both from and to are needed for a custom period.");
    if (to.empty()) throw invalidField("to", "Both from and to are needed for a custom period.");
    if (!isCalendarDate(from)) throw invalidField("from", "The from date must be a date (YYYY-MM-DD).");
    if (!isCalendarDate(to)) throw invalidField("to", "The to date must be a date (YYYY-MM-DD).");
    // Comparing text works here because both have just passed as calendar dates, where text order
    // is date order.
    if (from > to) throw invalidField("to", "The to date may not be before the from date.");
    return {"", from, to};
  }
  // Expects `today` as YYYY-MM-DD: the year and month are read by position.
  const int year = std::stoi(today.substr(0, 4)), month = std::stoi(today.substr(5, 2));
  const std::string preset = range.empty() ? "last_30d" : range;
  // Today is itself one of the days, so 30 days reach back 29: from 30 January the range starts on
  // 1 January.
  if (preset == "last_30d") return {preset, calendar::daysBefore(today, 29), today};
  if (preset == "last_90d") return {preset, calendar::daysBefore(today, 89), today};
  // Runs to the month's last day, not to today, so invoices dated later this month are included.
  // `this_year` likewise runs to 31 December.
  if (preset == "this_month") return {preset, monthStart(year, month), monthEnd(year, month)};
  if (preset == "prev_month") {
    // In January the month before is December of the previous year.
    int y = month == 1 ? year - 1 : year, m = month == 1 ? 12 : month - 1;
    return {preset, monthStart(y, m), monthEnd(y, m)};
  }
  if (preset == "this_year") return {preset, monthStart(year, 1), monthEnd(year, 12)};
  throw invalidField("range", "The range must be last_30d, last_90d, this_month, prev_month or this_year.");
}

json build(soci::session& sql, std::int64_t portfolioId, Kind kind, const Period& period, const std::string& today) {
  // Computed for every kind, even one that shows no revenue, because the risk flags need it.
  const InvoiceTotals totals = invoiceTotals(sql, portfolioId, period, today);
  json sections = json::object();
  sections["portfolio_basics"] = portfolioBasics(sql, portfolioId);
  sections["date_filter"] = {{"preset", period.preset.empty() ? json(nullptr) : json(period.preset)},
                             {"start", period.start},
                             {"end", period.end}};
  // `Kind::Services` stands for the full report: it gets each section below, while the other kinds
  // get only their own.
  const bool all = kind == Kind::Services;
  if (kind == Kind::Revenue || all) {
    sections["revenue"] = revenueSection(totals);
    // The earlier period is measured with the same `today`, so its outstanding and overdue figures
    // are as they stand now, not as they stood when that period closed.
    if (auto previous = previousPeriod(period)) {
      sections["previous_period"] = {{"start", previous->start},
                                     {"end", previous->end},
                                     {"revenue", revenueSection(invoiceTotals(sql, portfolioId, *previous, today))}};
    }
  }
  if (kind == Kind::Revenue || kind == Kind::Invoices || all)
    sections["invoices"] = invoicesSection(sql, portfolioId, period, today, totals);
  if (kind == Kind::Clients || all) sections["clients"] = clientsSection(sql, portfolioId, period, today);
  if (all) {
    sections["services"] = servicesSection(sql, portfolioId, period);
    sections["team"] = teamSection(sql, portfolioId);
    sections["employees"] = {
        {"enabled", true},
        {"total_employees",
         selectNumber(sql, "SELECT COUNT(*) FROM employees WHERE portfolio_id = :p", {portfolioId})}};
    // One call supplies both the project and the task figures; `enabled` is added to the projects
    // afterwards.
    json work = dashboard::workFigures(sql, portfolioId, today);
    sections["projects"] = work["projects"];
    sections["projects"]["enabled"] = true;
    sections["tasks"] = work["tasks"];
    sections["bookkeeping_summary"] = {{"enabled", true}};
    sections["notifications"] = {{"enabled", true}};
  }
  // Has to come after the sections, since the flag about an empty catalogue is read from them.
  sections["risk_flags"] = riskFlags(totals, sections);
  return {{"generated_at", nowIso()}, {"sections", sections}};
}

json tax(soci::session& sql, std::int64_t portfolioId, const std::string& startDate, const std::string& endDate,
         const std::string& today) {
  // VAT falls in the period of the invoice's own date (a local calendar date), not of the moment
  // it was typed in.
  const SqlValues window = {portfolioId, startDate, endDate};
  // Shared by both queries, so the totals and the listed items cover the same invoices.
  const std::string from =
      " FROM invoices WHERE portfolio_id = :p AND issue_date >= :s AND issue_date <= :e AND status NOT IN ('draft', "
      "'void')";
  // An invoice due today is still unpaid; it turns overdue the day after. Every status other than
  // paid falls into one of these two, so the buckets do not overlap.
  const std::string bucket =
      "CASE WHEN status = 'paid' THEN 'paid' WHEN due_date < :today THEN 'overdue' ELSE 'unpaid' END";
  // GROUP BY returns no row for an empty bucket, so the zeros are set beforehand and all three
  // keys are present in the result.
  json byStatus = {{"paid", {{"count", 0}, {"subtotal", "0.00"}, {"tax", "0.00"}}},
                   {"unpaid", {{"count", 0}, {"subtotal", "0.00"}, {"tax", "0.00"}}},
                   {"overdue", {{"count", 0}, {"subtotal", "0.00"}, {"tax", "0.00"}}}};
  std::int64_t count = 0, subtotal = 0, taxCents = 0;
  auto into = slots({T, N, N, N});
  // `:today` stands in the SELECT list, ahead of the conditions, so its value goes first. The
  // items query has no such parameter and binds `window` alone.
  SqlValues values = {today};
  values.insert(values.end(), window.begin(), window.end());
  selectInto(sql,
             "SELECT " + bucket +
                 " AS bucket, COUNT(*), CAST(SUM(subtotal_cents) AS BIGINT), "
                 "CAST(SUM(tax_cents) AS BIGINT)" +
                 from + " GROUP BY bucket",
             values, into, [&] {
               byStatus[into[0].text] = {{"count", into[1].number},
                                         {"subtotal", money::centsText(into[2].number)},
                                         {"tax", money::centsText(into[3].number)}};
               // Summing the buckets keeps the totals whole even when the item list is cut at
               // `kTaxItems`; `items_truncated` compares this count with that limit, so exactly
               // 1000 invoices are not reported as cut.
               count += into[1].number;
               subtotal += into[2].number;
               taxCents += into[3].number;
             });
  json items = json::array();
  auto row = slots({N, T, T, T, T, N, N});
  // Oldest first, with the id settling equal dates, so a cut list keeps the earliest invoices. A
  // missing payment date arrives as empty text and is shown as null.
  selectInto(sql,
             "SELECT id, invoice_number, CASE WHEN client_company <> '' THEN client_company ELSE client_name END, "
             "issue_date, COALESCE(paid_at, ''), subtotal_cents, tax_cents" +
                 from + " ORDER BY issue_date, id LIMIT " + std::to_string(kTaxItems),
             window, row, [&] {
               items.push_back({{"invoice_id", row[0].number},
                                {"invoice_number", row[1].text},
                                {"client_name", row[2].text},
                                {"issue_date", row[3].text},
                                {"payment_date", row[4].text.empty() ? json(nullptr) : json(row[4].text)},
                                {"subtotal", money::centsText(row[5].number)},
                                {"tax", money::centsText(row[6].number)}});
             });
  // The fallback when the portfolio has no currency set or no row is found.
  std::string currency = "ZAR";
  auto cur = slots({T});
  selectInto(sql, "SELECT currency FROM portfolios WHERE id = :p", {portfolioId}, cur, [&] {
    if (!cur[0].text.empty()) currency = cur[0].text;
  });
  return {{"totals",
           {{"invoice_count", count}, {"subtotal", money::centsText(subtotal)}, {"tax", money::centsText(taxCents)}}},
          {"by_status", byStatus},
          {"items", items},
          {"items_truncated", count > kTaxItems},
          {"currency", currency},
          {"start_date", startDate},
          {"end_date", endDate}};
}

}  // namespace vessra::reports
