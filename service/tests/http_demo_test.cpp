// The demo account that --demo seeds: the owner signs in, every area of the product has
// something to show, the ledger balances, and the seeding is one transaction of domain writes.
#include "store/bound_query.hpp"
#include "support/fixture.hpp"

namespace vessra::test {
namespace {

// Starts the service with its demo switch, signs in as the seeded owner and then checks the result
// from two sides. Row counts are read straight from the service's database through a Store, while
// the trial balance is fetched over HTTP. Finally a second service process is started on the same
// database and data folder, and the counts must not have grown.
class DemoTest : public ServiceTest {};

TEST_F(DemoTest, EveryAreaHasRowsAndTheLedgerBalances) {
  const std::string password = "Demo-pass-2025!";
  ServiceProcess::Options demo;
  // The demo owner's password comes from the environment, so the sign-in below works only if the
  // service took it from there.
  demo.env["VESSRA_DEMO_PASSWORD"] = password;
  demo.args = {"--demo"};
  ServiceProcess s(demo);
  auto login = s.post("/auth/login", {{"email", "demo@vessra.local"}, {"password", password}});
  // The service log is added to the failure message, because a failed seeding shows up here first
  // as a refused sign-in.
  ASSERT_EQ(login.status, 200) << login.raw << s.log();
  std::string token = accessToken(login.body["data"]);

  Store store(s.database(), 1);
  // The portfolio is looked up through the owner's membership and not assumed to have a particular
  // id. MIN reduces the result to one number even if the owner belonged to several.
  std::int64_t portfolio = store.read([&](soci::session& sql) {
    return selectNumber(sql,
                        "SELECT MIN(m.portfolio_id) FROM portfolio_members m JOIN users u ON u.id = m.user_id "
                        "WHERE u.email = 'demo@vessra.local'",
                        {});
  });
  // Stop here without a real portfolio, since the counts below would then all be about nothing.
  ASSERT_GT(portfolio, 0);

  // One expectation: a label for the failure message, a query giving a single number, and that
  // number. Each query takes the portfolio id as its only parameter.
  struct Area {
    const char* what;
    const char* sql;
    std::int64_t expected;
  };
  // The counts are exact, so adding or removing a row in the demo seeding means changing the
  // matching entry here. Entries that count distinct values check variety instead: four task
  // statuses need at least four tasks.
  const Area areas[] = {
      {"clients", "SELECT COUNT(*) FROM clients WHERE portfolio_id = :p", 2},
      {"invoices", "SELECT COUNT(*) FROM invoices WHERE portfolio_id = :p", 4},
      {"quote statuses", "SELECT COUNT(DISTINCT status) FROM quotes WHERE portfolio_id = :p", 3},
      {"accepted quotes", "SELECT COUNT(*) FROM quotes WHERE portfolio_id = :p AND status = 'accepted'", 1},
      {"ledger accounts", "SELECT COUNT(*) FROM ledger_accounts WHERE portfolio_id = :p", 15},
      {"ledger transactions", "SELECT COUNT(*) FROM ledger_transactions WHERE portfolio_id = :p", 12},
      {"unbalanced transactions",
       "SELECT COUNT(*) FROM (SELECT transaction_id FROM ledger_lines WHERE portfolio_id = :p "
       "GROUP BY transaction_id HAVING SUM(debit_cents) <> SUM(credit_cents)) unbalanced",
       0},
      {"employees", "SELECT COUNT(*) FROM employees WHERE portfolio_id = :p", 3},
      {"hourly employees", "SELECT COUNT(*) FROM employees WHERE portfolio_id = :p AND salary_type = 'hourly'", 1},
      {"pay item kinds", "SELECT COUNT(DISTINCT kind) FROM pay_item_types WHERE portfolio_id = :p", 2},
      {"pay items assigned", "SELECT COUNT(*) FROM employee_pay_items WHERE portfolio_id = :p", 3},
      {"leave types", "SELECT COUNT(*) FROM leave_types WHERE portfolio_id = :p", 1},
      {"approved leave", "SELECT COUNT(*) FROM leave_requests WHERE portfolio_id = :p AND status = 'approved'", 1},
      {"processed runs", "SELECT COUNT(*) FROM payroll_runs WHERE portfolio_id = :p AND status = 'processed'", 1},
      {"payslips", "SELECT COUNT(*) FROM payslips WHERE portfolio_id = :p AND net_cents > 0", 3},
      // The two on medical aid get the credit on their payslips.
      {"payslips with a medical credit",
       "SELECT COUNT(*) FROM payslip_lines WHERE portfolio_id = :p AND type = 'credit' AND kind = 'medical_credit'", 2},
      {"template kinds", "SELECT COUNT(DISTINCT kind) FROM document_templates WHERE portfolio_id = :p", 2},
      {"contracts", "SELECT COUNT(*) FROM contracts WHERE portfolio_id = :p AND template_id IS NOT NULL", 1},
      {"projects", "SELECT COUNT(*) FROM projects WHERE portfolio_id = :p", 1},
      {"task statuses", "SELECT COUNT(DISTINCT status) FROM tasks WHERE portfolio_id = :p AND project_id IS NOT NULL",
       4},
  };
  store.read([&](soci::session& sql) {
    // All entries are checked even if one fails, and the label tells which one it was.
    for (const auto& a : areas) EXPECT_EQ(selectNumber(sql, a.sql, {portfolio}), a.expected) << a.what;
  });

  // The statements the product shows agree: the trial balance has postings and no difference.
  auto tb = s.get("/portfolios/" + std::to_string(portfolio) + "/bookkeeping/trial-balance", token);
  ASSERT_EQ(tb.status, 200) << tb.raw;
  // An empty ledger would also show a difference of zero, so the debits must be above zero for the
  // next check to mean anything.
  EXPECT_GT(tb.body["data"]["totals"]["total_debits"].get<double>(), 0);
  EXPECT_EQ(tb.body["data"]["totals"]["difference"], 0);

  // Started again on the same books, the demo owner exists already and nothing is added.
  demo.args = {"--demo", "--db", s.database(), "--data", s.dataDir().string()};
  ServiceProcess again(demo);
  store.read([&](soci::session& sql) {
    // These queries have no portfolio filter, so a second demo portfolio would be noticed too. The
    // 12 ledger transactions match the count taken after the first start.
    EXPECT_EQ(selectNumber(sql, "SELECT COUNT(*) FROM portfolios", {}), 1);
    EXPECT_EQ(selectNumber(sql, "SELECT COUNT(*) FROM ledger_transactions", {}), 12);
    EXPECT_EQ(selectNumber(sql, "SELECT COUNT(*) FROM quotes", {}), 3);
    EXPECT_EQ(selectNumber(sql, "SELECT COUNT(*) FROM payroll_runs", {}), 1);
  });
}

}  // namespace
}  // namespace vessra::test
