// The control accounts against their documents: what the ledger holds on the receivable, the
// client credit and the payroll liabilities, and what the documents say is owed.
#include <map>
#include <set>

#include "domain/money.hpp"
#include "domain/posting_settings.hpp"
#include "domain/postings.hpp"
#include "store/bound_query.hpp"

namespace vessra::postings {
namespace {

using Sums = std::map<std::int64_t, std::int64_t>;

Sums sums(soci::session& sql, const std::string& query, const SqlValues& values) {
  Sums out;
  std::vector<SqlSlot> into(2);
  into[0].kind = into[1].kind = SqlSlot::Kind::Number;
  selectInto(sql, query, values, into, [&] { out[into[0].number] += into[1].number; });
  return out;
}

std::string inList(const std::vector<std::int64_t>& accounts) {
  std::string list;
  for (auto a : accounts) list += (list.empty() ? "" : ", ") + std::to_string(a);  // ids from the store
  return list;
}

// Σ (debit − credit) on the accounts of the entries of `sourceType`, keyed by `keyExpr`.
Sums postedBy(soci::session& sql, std::int64_t portfolioId, const std::vector<std::int64_t>& accounts,
              const std::string& sourceType, const std::string& join, const std::string& keyExpr) {
  return sums(sql,
              "SELECT " + keyExpr +
                  ", CAST(SUM(l.debit_cents - l.credit_cents) AS BIGINT) FROM ledger_lines l JOIN ledger_transactions t"
                  " ON t.id = l.transaction_id " +
                  join + " WHERE t.portfolio_id = :p AND t.source_type = :s AND l.account_id IN (" + inList(accounts) +
                  ") GROUP BY " + keyExpr,
              {portfolioId, sourceType});
}

std::int64_t balanceOf(soci::session& sql, std::int64_t portfolioId, const std::vector<std::int64_t>& accounts) {
  return selectNumber(sql,
                      "SELECT CAST(COALESCE(SUM(debit_cents - credit_cents), 0) AS BIGINT) FROM ledger_lines WHERE "
                      "portfolio_id = :p AND account_id IN (" +
                          inList(accounts) + ")",
                      {portfolioId});
}

std::map<std::int64_t, std::string> names(soci::session& sql, const std::string& query, std::int64_t portfolioId) {
  std::map<std::int64_t, std::string> out;
  std::vector<SqlSlot> into(2);
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql, query, {portfolioId}, into, [&] { out[into[0].number] = into[1].text; });
  return out;
}

// `sign` turns the ledger's debit-positive figure into the side the documents count.
json check(const std::string& key, const std::string& label, const std::string& type, std::int64_t balance,
           const Sums& expected, const Sums& posted, const std::map<std::int64_t, std::string>& numbers, int sign) {
  std::int64_t documents = 0;
  std::set<std::int64_t> keys;
  for (const auto& [k, v] : expected) {
    documents += v;
    keys.insert(k);
  }
  for (const auto& [k, v] : posted) keys.insert(k);
  json differing = json::array();
  for (auto k : keys) {
    std::int64_t want = expected.count(k) ? expected.at(k) : 0;
    std::int64_t have = posted.count(k) ? sign * posted.at(k) : 0;
    if (want == have || differing.size() >= 100) continue;
    differing.push_back({{"type", type},
                         {"id", k},
                         {"number", numbers.count(k) ? numbers.at(k) : ""},
                         {"expected", money::centsText(want)},
                         {"posted", money::centsText(have)},
                         {"difference", money::centsText(have - want)}});
  }
  const std::int64_t inBooks = sign * balance;
  return {{"key", key},
          {"label", label},
          {"available", true},
          {"account_balance", money::centsText(inBooks)},
          {"documents_total", money::centsText(documents)},
          {"difference", money::centsText(inBooks - documents)},
          {"balanced", inBooks == documents},
          {"documents", std::move(differing)}};
}

json unavailable(const std::string& key, const std::string& label, const std::vector<std::string>& missing) {
  return {{"key", key}, {"label", label}, {"available", false}, {"missing", missing}, {"documents", json::array()}};
}

}  // namespace

json controlChecks(soci::session& sql, std::int64_t portfolioId) {
  const auto settings = posting_settings::read(sql, portfolioId);
  auto accountsFor = [&](const std::vector<std::string>& roles, std::vector<std::string>& missing) {
    std::vector<std::int64_t> out;
    for (const auto& r : roles) {
      if (auto it = settings.accounts.find(r); it != settings.accounts.end()) out.push_back(it->second);
      else missing.push_back(r);
    }
    return out;
  };
  json checks = json::array();

  std::vector<std::string> missing;
  auto receivable = accountsFor({"receivable"}, missing);
  if (!missing.empty()) {
    checks.push_back(unavailable("receivable", "Accounts receivable", missing));
  } else {
    Sums expected = sums(sql,
                         "SELECT id, total_cents - paid_cents FROM invoices WHERE portfolio_id = :p AND status NOT IN "
                         "('draft', 'void') AND total_cents <> paid_cents",
                         {portfolioId});
    Sums posted = postedBy(sql, portfolioId, receivable, "invoice", "", "CAST(t.source_id AS BIGINT)");
    for (const auto& [k, v] :
         postedBy(sql, portfolioId, receivable, "opening_receivable", "", "CAST(t.source_id AS BIGINT)"))
      posted[k] += v;
    for (const auto& [k, v] :
         postedBy(sql, portfolioId, receivable, "payment",
                  "JOIN invoice_payments pay ON pay.portfolio_id = t.portfolio_id AND CAST(pay.id AS VARCHAR(100)) = "
                  "t.source_id",
                  "pay.invoice_id"))
      posted[k] += v;
    for (const auto& [k, v] :
         postedBy(sql, portfolioId, receivable, "credit_note",
                  "JOIN credit_notes cn ON cn.portfolio_id = t.portfolio_id AND CAST(cn.id AS VARCHAR(100)) = "
                  "t.source_id",
                  "cn.invoice_id"))
      posted[k] += v;
    checks.push_back(
        check("receivable", "Accounts receivable", "invoice", balanceOf(sql, portfolioId, receivable), expected, posted,
              names(sql, "SELECT id, invoice_number FROM invoices WHERE portfolio_id = :p", portfolioId), 1));
  }

  missing.clear();
  auto credit = accountsFor({"client_credit"}, missing);
  if (!missing.empty()) {
    checks.push_back(unavailable("client_credit", "Client credit", missing));
  } else {
    Sums expected = sums(sql,
                         "SELECT client_id, CAST(SUM(change_cents) AS BIGINT) FROM client_credits WHERE portfolio_id = "
                         ":p GROUP BY client_id",
                         {portfolioId});
    Sums posted = postedBy(sql, portfolioId, credit, "credit",
                           "JOIN client_credits c ON c.portfolio_id = t.portfolio_id AND CAST(c.id AS VARCHAR(100)) = "
                           "t.source_id",
                           "c.client_id");
    for (const auto& [k, v] :
         postedBy(sql, portfolioId, credit, "payment",
                  "JOIN invoice_payments pay ON pay.portfolio_id = t.portfolio_id AND CAST(pay.id AS VARCHAR(100)) = "
                  "t.source_id JOIN invoices i ON i.id = pay.invoice_id",
                  "i.client_id"))
      posted[k] += v;
    for (const auto& [k, v] :
         postedBy(sql, portfolioId, credit, "credit_note",
                  "JOIN credit_notes cn ON cn.portfolio_id = t.portfolio_id AND CAST(cn.id AS VARCHAR(100)) = "
                  "t.source_id",
                  "cn.client_id"))
      posted[k] += v;
    checks.push_back(check("client_credit", "Client credit", "client", balanceOf(sql, portfolioId, credit), expected,
                           posted,
                           names(sql,
                                 "SELECT id, TRIM(COALESCE(first_name, '') || ' ' || COALESCE(last_name, '')) FROM "
                                 "clients WHERE portfolio_id = :p",
                                 portfolioId),
                           -1));
  }

  missing.clear();
  auto payroll = accountsFor({"paye_payable", "uif_payable", "sdl_payable", "pension_payable", "medical_aid_payable",
                              "other_deductions_payable", "employer_contributions_payable", "net_salaries_payable"},
                             missing);
  if (!missing.empty()) {
    checks.push_back(unavailable("payroll", "Payroll liabilities", missing));
  } else {
    // What a run owes: every deduction, the employer's share and the net pay, less the net paid.
    Sums expected = sums(sql,
                         "SELECT s.payroll_run_id, CAST(SUM(s.total_deductions_cents + s.employer_total_cents + "
                         "s.net_cents) AS BIGINT) FROM payslips s JOIN payroll_runs r ON r.id = s.payroll_run_id WHERE "
                         "s.portfolio_id = :p AND r.status = 'processed' GROUP BY s.payroll_run_id",
                         {portfolioId});
    for (const auto& [k, v] :
         sums(sql,
              "SELECT payroll_run_id, amount_cents FROM payroll_run_payments WHERE portfolio_id = :p AND "
              "reversed_at IS NULL",
              {portfolioId}))
      expected[k] -= v;
    Sums posted = postedBy(sql, portfolioId, payroll, "payroll_run", "", "CAST(t.source_id AS BIGINT)");
    for (const auto& [k, v] :
         postedBy(sql, portfolioId, payroll, "payroll_payment",
                  "JOIN payroll_run_payments rp ON rp.portfolio_id = t.portfolio_id AND CAST(rp.id AS VARCHAR(100)) "
                  "= t.source_id AND rp.reversed_at IS NULL",
                  "rp.payroll_run_id"))
      posted[k] += v;
    // The monthly returns settle PAYE, UIF and SDL for many runs at once: each return is its
    // own document, keyed by its negated id, owing back the incentive used and what was paid.
    for (const auto& [k, v] :
         sums(sql, "SELECT -id, -eti_used_cents FROM emp201_returns WHERE portfolio_id = :p", {portfolioId}))
      expected[k] += v;
    for (const auto& [k, v] :
         sums(sql, "SELECT -return_id, -amount_cents FROM emp201_payments WHERE portfolio_id = :p", {portfolioId}))
      expected[k] += v;
    for (const auto& [k, v] : postedBy(sql, portfolioId, payroll, "emp201", "", "-CAST(t.source_id AS BIGINT)"))
      posted[k] += v;
    for (const auto& [k, v] :
         postedBy(sql, portfolioId, payroll, "emp201_payment",
                  "JOIN emp201_payments ep ON ep.portfolio_id = t.portfolio_id AND CAST(ep.id AS VARCHAR(100)) "
                  "= t.source_id",
                  "-ep.return_id"))
      posted[k] += v;
    auto numbers = names(sql, "SELECT id, run_number FROM payroll_runs WHERE portfolio_id = :p", portfolioId);
    for (const auto& [k, v] :
         names(sql, "SELECT -id, 'EMP201 ' || period FROM emp201_returns WHERE portfolio_id = :p", portfolioId))
      numbers[k] = v;
    checks.push_back(check("payroll", "Payroll liabilities", "payroll_run", balanceOf(sql, portfolioId, payroll),
                           expected, posted, numbers, -1));
  }
  return {{"checks", std::move(checks)}};
}

}  // namespace vessra::postings
