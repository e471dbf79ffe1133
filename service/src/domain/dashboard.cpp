/*
 * Collects a portfolio's dashboard figures into one JSON object: invoice totals, collections,
 * client counts, projects, tasks and the newest entries. The entry point runs the helpers one
 * after another, each with its own queries limited to the portfolio. The caller passes in the
 * current day as text, so overdue and collection figures agree on it; only the count of new
 * clients reads the clock. Amounts are summed as whole cents and turned into text only on output.
 */
#include "domain/dashboard.hpp"

#include <ctime>

#include "core/calendar.hpp"
#include "domain/invoices.hpp"
#include "domain/money.hpp"
#include "store/bound_query.hpp"
#include "store/store.hpp"

namespace vessra::dashboard {
namespace {

// Kinds must follow the order of the selected columns, because results are read by position. The
// same slots are refilled for each row, so a callback has to copy out what it wants to keep.
std::vector<SqlSlot> slots(std::initializer_list<SqlSlot::Kind> kinds) {
  std::vector<SqlSlot> s;
  for (auto k : kinds) {
    s.emplace_back();
    s.back().kind = k;
  }
  return s;
}
constexpr auto N = SqlSlot::Kind::Number;
constexpr auto T = SqlSlot::Kind::Text;
// Each list fetches this many, since the newest six overall could all be of one kind.
constexpr int kRecent = 6;  // the view shows the six newest entries of all kinds together

// Issued invoices only: a draft is neither billed nor owed.
json invoiceFigures(soci::session& sql, std::int64_t portfolioId, const std::string& today) {
  // One slot for each of the eight columns. Aggregates without GROUP BY return one row even when
  // no invoice matches, and COALESCE makes the empty sums 0. The callback can therefore be empty:
  // the row is read from the slots after the call. The paid total takes credited_cents off
  // paid_cents, so credit is not shown as money received: 7000 paid with 2000 credited counts as
  // 5000.
  auto into = slots({N, N, N, N, N, N, N, N});
  selectInto(
      sql,
      "SELECT COUNT(*), CAST(COALESCE(SUM(total_cents), 0) AS BIGINT), "
      "CAST(COALESCE(SUM(paid_cents - credited_cents), 0) AS BIGINT), "
      "CAST(COALESCE(SUM(CASE WHEN status NOT IN ('paid', 'void') THEN total_cents - paid_cents ELSE 0 END), 0) AS "
      "BIGINT), "
      "CAST(COALESCE(SUM(CASE WHEN status = 'paid' THEN 1 ELSE 0 END), 0) AS BIGINT), "
      "CAST(COALESCE(SUM(CASE WHEN status = 'paid' THEN total_cents ELSE 0 END), 0) AS BIGINT), "
      "CAST(COALESCE(SUM(CASE WHEN status NOT IN ('paid', 'void') AND due_date < :t THEN 1 ELSE 0 END), 0) AS BIGINT), "
      "CAST(COALESCE(SUM(CASE WHEN status NOT IN ('paid', 'void') AND due_date < :t2 THEN total_cents - paid_cents "
      "ELSE 0 END), "
      "0) AS BIGINT) FROM invoices WHERE portfolio_id = :p AND status NOT IN ('draft', 'void')",
      {today, today, portfolioId}, into, [] {});
  // The outstanding and overdue figures are taken from the invoices module, so the dashboard
  // follows its rule for what is open. The overdue amount appears twice below from this one value.
  const invoices::OpenBalances open = invoices::openBalances(sql, portfolioId, today);
  return {{"count", into[0].number},
          {"financials",
           {{"billed_total", money::centsText(into[1].number)},
            {"paid_total", money::centsText(into[2].number)},
            {"outstanding_total", money::centsText(open.outstandingCents)},
            {"overdue_amount", money::centsText(open.overdueCents)}}},
          {"by_status",
           {{"paid", {{"count", into[4].number}, {"amount", money::centsText(into[5].number)}}},
            {"overdue", {{"count", open.overdueCount}, {"amount", money::centsText(open.overdueCents)}}}}}};
}

// Collections by payment date: today, this month, this year, all time and each month of the year.
void addPayments(soci::session& sql, std::int64_t portfolioId, const std::string& today, json& out) {
  // Dates are matched by their leading text: 2024-05-17 gives the year 2024 and the month 2024-05.
  const std::string year = today.substr(0, 4), month = today.substr(0, 7);
  std::int64_t onDay = 0, inMonth = 0, inYear = 0, all = 0, byMonth[12] = {};
  auto into = slots({T, N});
  // One total per payment date is enough to fill every period below in a single pass. Reversed
  // payments are left out, so they count in no period.
  selectInto(sql,
             "SELECT payment_date, CAST(SUM(amount_cents) AS BIGINT) FROM invoice_payments WHERE portfolio_id = :p "
             "AND reversed_at IS NULL GROUP BY payment_date",
             {portfolioId}, into, [&] {
               const std::string& date = into[0].text;
               const std::int64_t cents = into[1].number;
               // Added before the date is looked at, so a payment of another year, or one whose
               // date is not ten characters long, still counts in the all-time total.
               all += cents;
               if (date.size() != 10 || date.compare(0, 4, year) != 0) return;
               inYear += cents;
               int m = std::stoi(date.substr(5, 2));
               // The range check keeps the index inside the twelve entries. With today 2024-05-17,
               // a payment of 2024-05-03 goes to index 4 and also counts for this month and this
               // year, but not for today.
               if (m >= 1 && m <= 12) byMonth[m - 1] += cents;
               if (date.compare(0, 7, month) == 0) inMonth += cents;
               if (date == today) onDay += cents;
             });
  json months = json::object();
  // All twelve months are written, with zero where nothing came in. The keys are text and the JSON
  // object sorts them as such, putting "10" before "2", so readers should look months up by key.
  for (int m = 0; m < 12; ++m) months[std::to_string(m + 1)] = money::centsText(byMonth[m]);
  out["payments"] = {{"this_month", money::centsText(inMonth)}, {"by_month_current_year", months}};
  out["revenue"] = {{"today", money::centsText(onDay)},
                    {"this_month", money::centsText(inMonth)},
                    {"this_year", money::centsText(inYear)},
                    {"all_time", money::centsText(all)}};
}

// Overdue is worked out while reading, not taken from the stored status. The comparison is strict,
// so an invoice due today is not yet overdue. The id settles the order of invoices created at the
// same moment.
json recentInvoices(soci::session& sql, std::int64_t portfolioId, const std::string& today) {
  json list = json::array();
  auto into = slots({T, T, T});
  selectInto(
      sql,
      "SELECT invoice_number, CASE WHEN status NOT IN ('paid', 'void') AND due_date < :t THEN 'overdue' ELSE status "
      "END, "
      "created_at FROM invoices WHERE portfolio_id = :p ORDER BY created_at DESC, id DESC LIMIT " +
          std::to_string(kRecent),
      {today, portfolioId}, into, [&] {
        list.push_back({{"invoice_number", into[0].text}, {"status", into[1].text}, {"created_at", into[2].text}});
      });
  return list;
}

// Money not yet received (a payment dated ahead, recorded before that was refused) is not activity.
json recentPayments(soci::session& sql, std::int64_t portfolioId, const std::string& today) {
  json list = json::array();
  auto into = slots({N, T, T, T});
  // Ordered by when the payment was recorded, not by its payment date, so a back-dated payment
  // entered just now comes first.
  selectInto(sql,
             "SELECT pay.amount_cents, inv.invoice_number, pay.payment_date, pay.created_at FROM invoice_payments pay "
             "JOIN invoices inv ON inv.id = pay.invoice_id AND inv.portfolio_id = pay.portfolio_id "
             "WHERE pay.portfolio_id = :p AND pay.payment_date <= :today ORDER BY pay.created_at DESC, pay.id DESC "
             "LIMIT " +
                 std::to_string(kRecent),
             {portfolioId, today}, into, [&] {
               list.push_back({{"amount", money::centsText(into[0].number)},
                               {"invoice_number", into[1].text},
                               {"payment_date", into[2].text},
                               {"created_at", into[3].text}});
             });
  return list;
}

// Inactive clients can appear here, whereas the client total in overview counts active ones only.
json recentClients(soci::session& sql, std::int64_t portfolioId) {
  json list = json::array();
  auto into = slots({T, T, T});
  selectInto(
      sql,
      "SELECT first_name, last_name, created_at FROM clients WHERE portfolio_id = :p "
      "ORDER BY created_at DESC, id DESC LIMIT " +
          std::to_string(kRecent),
      {portfolioId}, into, [&] {
        list.push_back({{"first_name", into[0].text}, {"last_name", into[1].text}, {"created_at", into[2].text}});
      });
  return list;
}

}  // namespace

// Can be called on its own; overview copies both of its parts into the dashboard.
json workFigures(soci::session& sql, std::int64_t portfolioId, const std::string& today) {
  json byStatus = json::object();
  std::int64_t projects = 0;
  std::vector<SqlSlot> into(2);
  into[1].kind = SqlSlot::Kind::Number;
  selectInto(sql, "SELECT status, COUNT(*) FROM projects WHERE portfolio_id = :p GROUP BY status ORDER BY status",
             {portfolioId}, into, [&] {
               // The total is added up from the groups, which saves a second query. A status
               // without projects has no key, which is why "active" is read below with a default
               // of 0.
               byStatus[into[0].text] = into[1].number;
               projects += into[1].number;
             });
  // Open work: neither completed nor put aside; overdue when its due date has passed.
  const std::string open = " FROM tasks WHERE portfolio_id = :p AND status NOT IN ('completed', 'cancelled')";
  // Counts tasks of every status: of 10 tasks with 2 completed and 1 cancelled, the total is 10
  // and pending is 7.
  const std::int64_t tasks = selectNumber(sql, "SELECT COUNT(*) FROM tasks WHERE portfolio_id = :p", {portfolioId});
  const std::int64_t pending = selectNumber(sql, "SELECT COUNT(*)" + open, {portfolioId});
  // A missing due date may be NULL or an empty string. The empty string has to be excluded by
  // name, because it sorts before any date and would count as overdue. The shared condition makes
  // overdue tasks a subset of the pending ones.
  const std::int64_t overdue =
      selectNumber(sql, "SELECT COUNT(*)" + open + " AND due_date IS NOT NULL AND due_date <> '' AND due_date < :t",
                   {portfolioId, today});
  return {
      {"projects",
       {{"total_projects", projects}, {"active", byStatus.value("active", std::int64_t{0})}, {"by_status", byStatus}}},
      {"tasks",
       {{"total", tasks},
        {"pending", pending},
        {"completed", selectNumber(sql, "SELECT COUNT(*) FROM tasks WHERE portfolio_id = :p AND status = 'completed'",
                                   {portfolioId})},
        {"overdue", overdue}}}};
}

json overview(soci::session& sql, std::int64_t portfolioId, const std::string& today) {
  json inv = invoiceFigures(sql, portfolioId, today);
  const std::int64_t clientCount =
      selectNumber(sql, "SELECT COUNT(*) FROM clients WHERE portfolio_id = :p AND is_active = 1", {portfolioId});
  // DISTINCT counts a client once however many invoices it has. Drafts do not make a client
  // active, and an invoice issued exactly 90 days ago still does.
  const std::int64_t active90 = selectNumber(sql,
                                             "SELECT COUNT(DISTINCT client_id) FROM invoices WHERE portfolio_id = :p "
                                             "AND status <> 'draft' AND issue_date >= :since",
                                             {portfolioId, calendar::daysBefore(today, 90)});
  // created_at is compared with a point in time, not a day, so the limit is 30 times 86400
  // seconds, or 2592000, before the present moment.
  const std::string monthAgo = isoFromTime(std::time(nullptr) - 30 * 86400);
  const std::int64_t new30 = selectNumber(
      sql, "SELECT COUNT(*) FROM clients WHERE portfolio_id = :p AND created_at >= :since", {portfolioId, monthAgo});

  json out = {{"totals", {{"invoices", inv["count"]}, {"clients", clientCount}}},
              {"financials", inv["financials"]},
              {"invoices", {{"by_status", inv["by_status"]}}},
              {"clients", {{"active_90d", active90}, {"new_30d", new30}}},
              {"as_of", today}};
  // Adds its "payments" and "revenue" keys to the object, so it needs one that has already been
  // set up.
  addPayments(sql, portfolioId, today, out);
  json work = workFigures(sql, portfolioId, today);
  out["projects"] = work["projects"];
  out["tasks"] = work["tasks"];
  out["recent"] = {{"invoices", recentInvoices(sql, portfolioId, today)},
                   {"payments", recentPayments(sql, portfolioId, today)},
                   {"clients", recentClients(sql, portfolioId)}};
  return out;
}

}  // namespace vessra::dashboard
