#include "domain/statements.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "domain/financial_periods.hpp"
#include "domain/ledger_sums.hpp"
#include "domain/money.hpp"
#include "store/bound_query.hpp"

namespace vessra::statements {
namespace {

// Each line carries its transaction's date, so a statement sums one range of the lines' dated
// index (business, account, date, amounts) per account of the business: no visit to the
// transactions or the line rows, and no line read twice. Grouped by account id alone; the few
// accounts' names are joined afterwards.
const std::string kNet = "l.debit_cents - l.credit_cents";

// The business's accounts, as a condition on the line `l`; "a" + suffix names its placeholder.
std::string ofBusinessAccounts(const std::string& suffix, const std::string& typeCondition = "") {
  return "l.account_id IN (SELECT id FROM ledger_accounts WHERE portfolio_id = :a" + suffix + typeCondition + ")";
}

// Account id, `bucket` and the split net debit (debits − credits) of each account's lines meeting
// `dateCondition`; binds the business twice, then the condition's values. Placeholders are named
// after the bucket: those of one statement need distinct names.
std::string bucketSql(const std::string& dateCondition, const std::string& bucket) {
  return "SELECT l.account_id, " + bucket + " AS bucket, " + ledger::splitSumColumns(kNet, "net") +
         " FROM ledger_lines l WHERE l.portfolio_id = :p" + bucket + " AND " + ofBusinessAccounts(bucket) + " AND " +
         dateCondition + " GROUP BY l.account_id";
}

// Code, id, name, type, bucket and split net of `buckets` (bucketSql parts), by code, id, bucket.
std::string byAccountSql(const std::string& buckets) {
  return "SELECT a.account_code, a.id, a.account_name, a.account_type, s.bucket, s.net_high, s.net_low FROM (" +
         buckets + ") s JOIN ledger_accounts a ON a.id = s.account_id ORDER BY a.account_code, a.id, s.bucket";
}

struct SplitNet {
  AccountAmount account;                           // cents unset
  std::int64_t high[2] = {0, 0}, low[2] = {0, 0};  // per bucket
};

// Rows of a byAccountSql query, ordered by code, id and bucket, one entry per account.
std::vector<SplitNet> netByAccount(soci::session& sql, const std::string& sqlText, const SqlValues& values) {
  std::vector<SqlSlot> into(7);
  for (std::size_t i : {1, 4, 5, 6}) into[i].kind = SqlSlot::Kind::Number;
  std::vector<SplitNet> rows;
  selectInto(sql, sqlText, values, into, [&] {
    if (rows.empty() || *rows.back().account.accountId != into[1].number)
      rows.push_back({{into[1].number, into[0].text, into[2].text, into[3].text, 0}});
    const auto bucket = static_cast<std::size_t>(into[4].number);
    rows.back().high[bucket] = into[5].number;
    rows.back().low[bucket] = into[6].number;
  });
  return rows;
}

// Each account's postings before the year (bucket 0) and within it up to the date (bucket 1).
// Without a year start everything to the date is this year's.
std::vector<SplitNet> netByYear(soci::session& sql, std::int64_t portfolioId, const std::string& yearStart,
                                const std::string& asOf) {
  if (yearStart.empty())
    return netByAccount(sql, byAccountSql(bucketSql("l.transaction_date <= :t", "1")),
                        {portfolioId, portfolioId, asOf});
  const std::string sqlText = byAccountSql(bucketSql("l.transaction_date < :y", "0") + " UNION ALL " +
                                           bucketSql("l.transaction_date >= :y1 AND l.transaction_date <= :t", "1"));
  return netByAccount(sql, sqlText, {portfolioId, portfolioId, yearStart, portfolioId, portfolioId, yearStart, asOf});
}

bool creditNatured(const std::string& type) { return type == "liability" || type == "equity" || type == "revenue"; }
bool incomeType(const std::string& type) { return type == "revenue" || type == "cost_of_sales" || type == "expense"; }

void add(Section& section, AccountAmount row) {
  if (creditNatured(row.type)) row.cents = ledger::clampedSub(0, row.cents);
  if (row.cents == 0) return;
  section.totalCents = ledger::clampedAdd(section.totalCents, row.cents);
  section.accounts.push_back(std::move(row));
}

json toJson(const Section& s) {
  json accounts = json::array();
  for (const auto& a : s.accounts)
    accounts.push_back({{"account_id", a.accountId ? json(*a.accountId) : json(nullptr)},
                        {"account_code", a.code},
                        {"account_name", a.name},
                        {"account_type", a.type},
                        {"amount", money::scaledNumber(a.cents, 2)}});
  return {{"accounts", accounts}, {"total", money::scaledNumber(s.totalCents, 2)}};
}

// Takes the year-end closing entries dated in the range back out of the months they fall in.
// They are few (one a closed year), so they are read from their transactions rather than
// kept out of the dated index.
void removeClosingEntries(soci::session& sql, std::int64_t portfolioId, ProfitLoss& p,
                          const std::map<std::string, std::size_t>& index) {
  std::vector<SqlSlot> into(6);
  for (std::size_t i : {1, 5}) into[i].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT a.account_code, a.id, a.account_name, a.account_type, SUBSTR(t.transaction_date, 1, 7), "
             "l.debit_cents - l.credit_cents FROM ledger_transactions t "
             "JOIN ledger_lines l ON l.transaction_id = t.id JOIN ledger_accounts a ON a.id = l.account_id "
             "WHERE t.portfolio_id = :p AND t.source_type = 'year_end_close' AND t.transaction_date >= :f "
             "AND t.transaction_date <= :t AND a.account_type IN ('revenue', 'cost_of_sales', 'expense')",
             {portfolioId, p.startDate, p.endDate}, into, [&] {
               auto& month = p.months[index.at(into[4].text)];
               Section& section = into[3].text == "revenue"   ? month.revenue
                                  : into[3].text == "expense" ? month.expenses
                                                              : month.costOfSales;
               std::int64_t undo = ledger::clampedSub(0, into[5].number);
               if (creditNatured(into[3].text)) undo = ledger::clampedSub(0, undo);
               section.totalCents = ledger::clampedAdd(section.totalCents, undo);
               for (auto it = section.accounts.begin(); it != section.accounts.end(); ++it) {
                 if (it->accountId != into[1].number) continue;
                 it->cents = ledger::clampedAdd(it->cents, undo);
                 if (it->cents == 0) section.accounts.erase(it);
                 return;
               }
               // The month's other postings and the closing line cancelled: the row was left out.
               section.accounts.push_back({into[1].number, into[0].text, into[2].text, into[3].text, undo});
               std::sort(section.accounts.begin(), section.accounts.end(), [](const auto& x, const auto& y) {
                 return std::tie(x.code, *x.accountId) < std::tie(y.code, *y.accountId);
               });
             });
}

}  // namespace

// The shape and the digits are checked first, so the conversions to int below cannot throw.
bool isCalendarDate(const std::string& d) {
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  for (std::size_t i = 0; i < d.size(); ++i)
    if (i != 4 && i != 7 && (d[i] < '0' || d[i] > '9')) return false;
  int y = std::stoi(d.substr(0, 4)), m = std::stoi(d.substr(5, 2)), day = std::stoi(d.substr(8, 2));
  // February is listed with 29 days and the last condition takes the 29th away outside leap years:
  // 2000-02-29 passes, 1900-02-29 does not. The month range is tested before it is used as an
  // index.
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return y >= 1900 && y <= 2100 && m >= 1 && m <= 12 && day >= 1 && day <= days[m - 1] &&
         !(m == 2 && day == 29 && !leap);
}

std::string yearStartFor(soci::session& sql, std::int64_t portfolioId, const std::string& asOf) {
  if (auto period = financial_periods::covering(sql, portfolioId, asOf)) return period->startDate;
  std::string lastEnd;
  std::vector<SqlSlot> into(1);
  into[0].kind = SqlSlot::Kind::Text;
  selectInto(sql,
             "SELECT end_date FROM financial_periods WHERE portfolio_id = :p AND end_date < :d "
             "ORDER BY end_date DESC LIMIT 1",
             {portfolioId, asOf}, into, [&] { lastEnd = into[0].text; });
  return lastEnd.empty() ? "" : calendar::daysBefore(lastEnd, -1);
}

TrialBalance trialBalance(soci::session& sql, std::int64_t portfolioId, const std::string& asOf) {
  TrialBalance t;
  t.asOf = asOf;
  t.yearStart = yearStartFor(sql, portfolioId, asOf);
  std::int64_t earlierNet = 0;  // net debit of the income and expense accounts before the year
  auto addRow = [&](TrialBalanceRow row, std::int64_t net) {
    if (net == 0) return;
    row.debitCents = net > 0 ? net : 0;
    row.creditCents = net < 0 ? ledger::clampedSub(0, net) : 0;
    t.totalDebitCents = ledger::clampedAdd(t.totalDebitCents, row.debitCents);
    t.totalCreditCents = ledger::clampedAdd(t.totalCreditCents, row.creditCents);
    t.rows.push_back(std::move(row));
  };
  for (auto& r : netByYear(sql, portfolioId, t.yearStart, asOf)) {
    AccountAmount& a = r.account;
    const std::int64_t before = ledger::joinSplitSum(r.high[0], r.low[0]);
    const std::int64_t net = incomeType(a.type) ? ledger::joinSplitSum(r.high[1], r.low[1])
                                                : ledger::joinSplitSum(r.high[0] + r.high[1], r.low[0] + r.low[1]);
    if (incomeType(a.type)) earlierNet = ledger::clampedAdd(earlierNet, before);
    addRow({a.accountId, a.code, a.name, a.type, 0, 0}, net);
  }
  addRow({std::nullopt, "", "Retained Earnings (prior years)", "equity", 0, 0}, earlierNet);
  return t;
}

BalanceSheet balanceSheet(soci::session& sql, std::int64_t portfolioId, const std::string& asOf) {
  BalanceSheet b;
  b.asOf = asOf;
  // The financial year holding the date, never a calendar year the books do not keep.
  b.yearStart = yearStartFor(sql, portfolioId, asOf);

  std::int64_t earlierEarnings = 0;  // credit-positive result of the years before
  for (auto& r : netByYear(sql, portfolioId, b.yearStart, asOf)) {
    AccountAmount& a = r.account;
    if (incomeType(a.type)) {
      earlierEarnings = ledger::clampedSub(earlierEarnings, ledger::joinSplitSum(r.high[0], r.low[0]));
      b.netIncomeCents = ledger::clampedSub(b.netIncomeCents, ledger::joinSplitSum(r.high[1], r.low[1]));
      continue;
    }
    // A balance account's figure is everything to the date: the parts are joined before the
    // 64-bit hold, as one sum over both would be.
    a.cents = ledger::joinSplitSum(r.high[0] + r.high[1], r.low[0] + r.low[1]);
    if (a.type == "asset") add(b.assets, std::move(a));
    else if (a.type == "liability") add(b.liabilities, std::move(a));
    else if (a.type == "equity") add(b.equity, std::move(a));
  }
  // Earlier years' results are equity. A closed year's closing entry carries them into a real
  // account; what no closing entry carried yet is shown as one computed row.
  if (earlierEarnings != 0) {
    b.equity.accounts.push_back({std::nullopt, "", "Retained Earnings (prior years)", "equity", earlierEarnings});
    b.equity.totalCents = ledger::clampedAdd(b.equity.totalCents, earlierEarnings);
  }
  return b;
}

ProfitLoss profitLoss(soci::session& sql, std::int64_t portfolioId, const std::string& startDate,
                      const std::string& endDate) {
  if (endDate < startDate) throw invalidField("end_date", "The end date must be on or after the start date.");
  int y = std::stoi(startDate.substr(0, 4)), m = std::stoi(startDate.substr(5, 2));
  const int endY = std::stoi(endDate.substr(0, 4)), endM = std::stoi(endDate.substr(5, 2));
  if ((endY - y) * 12 + endM - m >= 120) throw invalidField("end_date", "The period may span at most ten years.");
  ProfitLoss p{startDate, endDate, {}};
  std::map<std::string, std::size_t> index;
  for (; y < endY || (y == endY && m <= endM); m == 12 ? (m = 1, ++y) : ++m) {
    char month[8];
    std::snprintf(month, sizeof month, "%04d-%02d", y, m);
    index[month] = p.months.size();
    p.months.push_back({month, {}, {}, {}});
  }
  std::vector<SqlSlot> into(7);
  for (std::size_t i : {1, 5, 6}) into[i].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT a.account_code, a.id, a.account_name, a.account_type, s.month, s.net_high, s.net_low FROM "
             "(SELECT l.account_id, SUBSTR(l.transaction_date, 1, 7) AS month, " +
                 ledger::splitSumColumns(kNet, "net") + " FROM ledger_lines l WHERE l.portfolio_id = :p AND " +
                 ofBusinessAccounts("", " AND account_type IN ('revenue', 'cost_of_sales', 'expense')") +
                 " AND l.transaction_date >= :f AND l.transaction_date <= :t "
                 "GROUP BY l.account_id, SUBSTR(l.transaction_date, 1, 7)) s "
                 "JOIN ledger_accounts a ON a.id = s.account_id ORDER BY a.account_code, a.id",
             {portfolioId, portfolioId, startDate, endDate}, into, [&] {
               auto& month = p.months[index.at(into[4].text)];
               AccountAmount row{into[1].number, into[0].text, into[2].text, into[3].text,
                                 ledger::joinSplitSum(into[5].number, into[6].number)};
               // Choose the section before handing the row over: the argument may be moved first.
               Section& section = row.type == "revenue"   ? month.revenue
                                  : row.type == "expense" ? month.expenses
                                                          : month.costOfSales;
               add(section, std::move(row));
             });
  removeClosingEntries(sql, portfolioId, p, index);
  return p;
}

json toJson(const TrialBalance& t) {
  json accounts = json::array();
  for (const auto& r : t.rows)
    accounts.push_back({{"account_id", r.accountId ? json(*r.accountId) : json(nullptr)},
                        {"account_code", r.code},
                        {"account_name", r.name},
                        {"account_type", r.type},
                        {"debit_balance", money::scaledNumber(r.debitCents, 2)},
                        {"credit_balance", money::scaledNumber(r.creditCents, 2)}});
  return {{"as_of_date", t.asOf},
          {"financial_year_start", t.yearStart.empty() ? json(nullptr) : json(t.yearStart)},
          {"accounts", accounts},
          {"totals",
           {{"total_debits", money::scaledNumber(t.totalDebitCents, 2)},
            {"total_credits", money::scaledNumber(t.totalCreditCents, 2)},
            {"difference", money::scaledNumber(ledger::clampedSub(t.totalDebitCents, t.totalCreditCents), 2)}}}};
}

json toJson(const BalanceSheet& b) {
  return {{"as_of_date", b.asOf},
          {"financial_year_start", b.yearStart.empty() ? json(nullptr) : json(b.yearStart)},
          {"assets", toJson(b.assets)},
          {"liabilities", toJson(b.liabilities)},
          {"equity", toJson(b.equity)},
          {"net_income", money::scaledNumber(b.netIncomeCents, 2)},
          {"total_liabilities_and_equity", money::scaledNumber(b.liabilitiesAndEquityCents(), 2)},
          {"is_balanced", b.assets.totalCents == b.liabilitiesAndEquityCents()}};
}

json toJson(const ProfitLoss& p) {
  json months = json::array();
  std::int64_t revenue = 0, cost = 0, expenses = 0;
  for (const auto& m : p.months) {
    months.push_back({{"month", m.month},
                      {"revenue", toJson(m.revenue)},
                      {"cost_of_sales", toJson(m.costOfSales)},
                      {"expenses", toJson(m.expenses)},
                      {"net_income", money::scaledNumber(m.netIncomeCents(), 2)}});
    revenue = ledger::clampedAdd(revenue, m.revenue.totalCents);
    cost = ledger::clampedAdd(cost, m.costOfSales.totalCents);
    expenses = ledger::clampedAdd(expenses, m.expenses.totalCents);
  }
  return {{"start_date", p.startDate},
          {"end_date", p.endDate},
          {"months", months},
          {"revenue", money::scaledNumber(revenue, 2)},
          {"cost_of_sales", money::scaledNumber(cost, 2)},
          {"expenses", money::scaledNumber(ledger::clampedAdd(cost, expenses), 2)},
          {"gross_profit", money::scaledNumber(ledger::clampedSub(revenue, cost), 2)},
          {"net_income", money::scaledNumber(ledger::clampedSub(ledger::clampedSub(revenue, cost), expenses), 2)}};
}

}  // namespace vessra::statements
