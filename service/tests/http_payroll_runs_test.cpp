// Payroll runs over HTTP: processing works out PAYE, UIF and SDL from the tax tables, takes
// approved overtime and commissions once, refuses a second processing; payslips are reached
// only within their business and employee; sending leaves one mail per payslip, its PDF attached; a run killed
// while processing is either a draft without payslips or processed with all of them.
#include <signal.h>
#include <sys/wait.h>

#include <thread>

#include "store/bound_query.hpp"
#include "support/fixture.hpp"
#include "support/outbox.hpp"

namespace vessra::test {
namespace {

// Each test starts its own service process, registers one or two businesses and drives payroll
// through HTTP, then judges the replies, the outbox files or the database. Business carries the
// service, token and portfolio id that the calls need, and its helpers follow a fixed order:
// employees first, then a draft run, then processing, which creates the payslips that payslipOf
// reads back. The first test is one long sequence whose later counts depend on earlier steps, so
// another employee or run there changes the expected totals. The last test kills the service and
// reads its store directly.
class PayrollRunsTest : public ServiceTest {};

// Holds the service by reference, so the ServiceProcess must outlive it; the tests declare the
// service first. open() fills the members by position, so their order matters.
struct Business {
  ServiceProcess& s;
  std::string token, portfolio;
  std::string base() const { return "/portfolios/" + portfolio; }
  // The salary is a monthly amount. Failures are recorded with EXPECT because ASSERT does not
  // compile in a function that returns a value, so the caller carries on after a failed creation.
  json employee(const std::string& number, double salary, const std::string& idNumber) {
    json body = {{"employee_id", number},      {"first_name", "Staff " + number},
                 {"last_name", "Mokoena"},     {"email", number + "@example.co.za"},
                 {"phone", "+27 82 555 0101"}, {"position", "Clerk"},
                 {"department", "Finance"},    {"start_date", "2024-01-15"},
                 {"salary", salary},           {"id_number", idNumber},
                 {"status", "active"}};
    auto r = s.post(base() + "/employees", body, token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["employee"];
  }
  // Creates a draft and leaves processing to the caller. The body names a false creator on
  // purpose, so that a test can check that the service takes the creator from the token.
  json run(const std::string& start, const std::string& end, const std::string& pay) {
    auto r =
        s.post(base() + "/payroll/runs",
               {{"pay_period_start", start}, {"pay_period_end", end}, {"payment_date", pay}, {"created_by", "mallory"}},
               token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["run"];
  }
  // Returns the reply unchecked, because callers expect 200, 409 or 404 depending on the run's
  // state and owner. The id is a number, so dump() gives bare digits that fit the path.
  Reply process(const json& run) {
    return s.post(base() + "/payroll/runs/" + run["id"].dump() + "/process", json::object(), token);
  }
};

Business open(ServiceProcess& s, const std::string& email) {
  json r = registerUser(s, email, "Payroll Co");
  return {s, accessToken(r), r["portfolio"]["id"].dump()};
}

// Amounts may arrive as JSON numbers or as decimal text; both become a double, so the checks do
// not depend on which form a field uses.
double num(const json& j) { return j.is_string() ? std::stod(j.get<std::string>()) : j.get<double>(); }

// Expects exactly one payslip, so it fits an employee who has been through a single processed run.
// After a second run the list must be read directly, as the first test does for B2.
json payslipOf(Business& b, const std::string& employee) {
  auto r = b.s.get(b.base() + "/employees/" + employee + "/payslips", b.token);
  EXPECT_EQ(r.status, 200) << r.raw;
  EXPECT_EQ(r.body["data"]["payslips"].size(), 1u) << r.raw;
  return r.body["data"]["payslips"][0];
}

std::size_t outboxFiles(const ServiceProcess& s) {
  std::size_t n = 0;
  // With the error code, an outbox directory that does not exist yet gives an empty iteration and
  // a count of 0 instead of an exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(s.dataDir() / "outbox", ec))
    if (entry.path().extension() == ".eml") ++n;
  return n;
}

TEST_F(PayrollRunsTest, ProcessingComputesStatutoryFiguresOnceAndTakesEntries) {
  ServiceProcess s;
  Business b = open(s, "payroll@example.com");
  b.employee("A1", 20000, "8501015800088");  // the worked check: under 65
  b.employee("B2", 10000, "4501015800082");  // 80 on the last day of the tax year
  b.employee("C3", 30000, "");               // unknown age: under 65; above the UIF ceiling
  // Fixed mode pays hours times the rate: 2 × 100 = R200. The date lies inside the June period and
  // the entry is already approved, so the June run can take it.
  auto ot = s.post(
      b.base() + "/employees/B2/overtime",
      {{"date", "2025-06-10"}, {"hours", 2}, {"rate_mode", "fixed"}, {"rate_value", 100}, {"approved", true}}, b.token);
  ASSERT_EQ(ot.status, 201) << ot.raw;
  auto cm = s.post(b.base() + "/employees/B2/commissions",
                   {{"date", "2025-06-15"}, {"amount", 1000}, {"status", "approved"}, {"description", "June sales"}},
                   b.token);
  ASSERT_EQ(cm.status, 201) << cm.raw;

  // The pay date of 25 June 2025 falls in the tax year from March 2025 to February 2026, hence the
  // 2025/26 expected below.
  json run = b.run("2025-06-01", "2025-06-30", "2025-06-25");
  EXPECT_EQ(run["status"], "draft");
  EXPECT_EQ(run["created_by_name"], "Thandi Mokoena") << "the creator is the signed-in user, never the body's";
  EXPECT_TRUE(run["created_by"].is_number_integer());
  auto processed = b.process(run);
  ASSERT_EQ(processed.status, 200) << processed.raw;
  json done = processed.body["data"]["run"];
  EXPECT_EQ(done["status"], "processed");
  EXPECT_EQ(done["tax_year"], "2025/26");
  EXPECT_EQ(done["tax_notice"], "");
  // Gross is 20 000 + 11 200 + 30 000, where B2's figure includes the overtime and the commission.
  EXPECT_NEAR(num(done["total_gross"]), 61200, 1e-9);
  // The employees' PAYE and UIF together: A1 2 360.20, B2 112.00 and C3 4 960.20. SDL is not part
  // of it, since the employer bears it.
  EXPECT_NEAR(num(done["total_deductions"]), 7432.40, 1e-9);
  EXPECT_NEAR(num(done["total_net"]), 53767.60, 1e-9);

  EXPECT_EQ(b.process(run).status, 409) << "a run is processed once";

  json a = payslipOf(b, "A1");
  // A year's pay of 240 000 gives tax of 43 432 less the rebate of 17 235, which is 26 197, or 2
  // 183.08 a month.
  EXPECT_NEAR(num(a["tax_deduction"]), 2183.08, 1e-9);
  // UIF is 1 % of pay up to a ceiling of 17 712 a month, so A1 and C3 both pay 177.12 although
  // their salaries differ.
  EXPECT_NEAR(num(a["uif_deduction"]), 177.12, 1e-9);
  EXPECT_NEAR(num(a["net_salary"]), 17639.80, 1e-9);
  EXPECT_EQ(a["deductions"][0]["name"], "PAYE");
  EXPECT_EQ(a["deductions"][1]["name"], "UIF");
  // Payroll of R61 200 a month exceeds R500 000 a year: SDL of 1 % for the employer.
  EXPECT_NEAR(num(a["sdl"]), 200.00, 1e-9);

  json bb = payslipOf(b, "B2");
  EXPECT_NEAR(num(bb["gross_salary"]), 11200, 1e-9);  // 10 000 + R200 overtime + R1 000 commission
  EXPECT_NEAR(num(bb["tax_deduction"]), 0, 1e-9);     // below the 75+ threshold
  EXPECT_NEAR(num(bb["uif_deduction"]), 112, 1e-9);
  EXPECT_EQ(bb["commissions"].size(), 1u);
  json c = payslipOf(b, "C3");
  // A year's pay of 360 000 gives 74 632 − 17 235 = 57 397, or 4 783.08 a month.
  EXPECT_NEAR(num(c["tax_deduction"]), 4783.08, 1e-9);
  EXPECT_NEAR(num(c["uif_deduction"]), 177.12, 1e-9);

  // Taken entries are paid: they change no more, and a second run does not take them again.
  std::string otPath = b.base() + "/employees/B2/overtime/" + ot.body["data"]["entry"]["id"].dump();
  EXPECT_EQ(s.patch(otPath, {{"hours", 3}}, b.token).status, 409);
  // A second regular run for a period already paid is refused, and leaves nothing behind.
  json twice = b.run("2025-06-01", "2025-06-30", "2025-06-30");
  auto refused = b.process(twice);
  EXPECT_EQ(refused.status, 409) << refused.raw;
  // The refused run must still be a draft; had it kept payslips, the count of pending payslips
  // further down would exceed six.
  EXPECT_EQ(s.get(b.base() + "/payroll/runs/" + twice["id"].dump(), b.token).body["data"]["run"]["status"], "draft");
  json july = b.run("2025-07-01", "2025-07-31", "2025-07-25");
  ASSERT_EQ(b.process(july).status, 200);
  auto again = s.get(b.base() + "/employees/B2/payslips", b.token).body["data"]["payslips"];
  ASSERT_EQ(again.size(), 2u);
  for (const auto& p : again) {
    // The list holds both the June and the July payslip, so the run number picks out July. Its
    // gross is the bare salary: the June entries would have made it 11 200 again.
    if (p["run_number"] == july["run_number"]) {
      EXPECT_NEAR(num(p["gross_salary"]), 10000, 1e-9);
    }
  }

  // Every payslip is pending; sending each leaves one mail apiece and empties the queue.
  auto drafts = s.get(b.base() + "/payslips/drafts", b.token);
  ASSERT_EQ(drafts.status, 200);
  // Three employees in two processed runs, June and July, make six.
  ASSERT_EQ(drafts.body["data"]["items"].size(), 6u);
  // Counting before sending makes the check independent of mail already in the outbox.
  std::size_t before = outboxFiles(s);
  for (const auto& p : drafts.body["data"]["items"]) {
    auto sent =
        s.post(b.base() + "/payslips/" + p["id"].dump() + "/send?portfolio_id=" + b.portfolio, json::object(), b.token);
    EXPECT_EQ(sent.status, 200) << sent.raw;
    EXPECT_EQ(sent.body["success"], true);
  }
  EXPECT_EQ(outboxFiles(s), before + 6);
  // Each mail carries its employee's payslip PDF, named by the payslip number.
  const auto& firstSlip = drafts.body["data"]["items"][0];
  std::string number = firstSlip["payslip_number"].get<std::string>();
  auto toEmployee = outboxMessagesTo(s, firstSlip["email"].get<std::string>());
  ASSERT_FALSE(toEmployee.empty());
  std::string attached;
  // The employee has been sent both a June and a July mail, so the messages are searched for the
  // one whose attachment bears this payslip's number.
  for (const auto& m : toEmployee)
    if (attached.empty()) attached = attachment(m, "payslip-" + number + ".pdf");
  // rfind with position 0 matches at the very start only, so this tests that the attachment begins
  // with the PDF signature.
  EXPECT_EQ(attached.rfind("%PDF-", 0), 0u) << toEmployee.front().substr(0, 800);
  EXPECT_EQ(s.get(b.base() + "/payslips/drafts", b.token).body["data"]["items"].size(), 0u);

  auto pdf = s.get(b.base() + "/payslips/" + a["id"].dump() + "/pdf", b.token);
  ASSERT_EQ(pdf.status, 200);
  EXPECT_EQ(pdf.contentType, "application/pdf");
  EXPECT_EQ(pdf.raw.rfind("%PDF", 0), 0u);
}

TEST_F(PayrollRunsTest, APayDateWithoutItsTableUsesTheLatestAndSaysSo) {
  ServiceProcess s;
  Business b = open(s, "later@example.com");
  b.employee("A1", 20000, "8501015800088");
  // A pay date of 31 March 2027 is in the tax year that began on 1 March 2027, one year past the
  // latest table.
  json run = b.run("2027-03-01", "2027-03-31", "2027-03-31");
  auto r = b.process(run);
  ASSERT_EQ(r.status, 200) << r.raw;
  const std::string notice = "PAYE calculated with the 2026/27 tables: tables for 2027/28 are not installed";
  EXPECT_EQ(r.body["data"]["run"]["tax_notice"], notice);
  EXPECT_EQ(r.body["data"]["run"]["tax_year"], "2027/28");
  // tax_year follows the pay date while tax_table names the table really used, so the two differ
  // here.
  EXPECT_EQ(r.body["data"]["run"]["tax_table"], "2026/27");
  json p = payslipOf(b, "A1");
  EXPECT_EQ(p["tax_notice"], notice);
  // 240 000 a year: 43 200 − 17 820 = 25 380 → 2 115.00.
  EXPECT_NEAR(num(p["tax_deduction"]), 2115.00, 1e-9);
}

TEST_F(PayrollRunsTest, BadInputAndOtherBusinessesRecordsAreRefused) {
  ServiceProcess s;
  // Both businesses get an employee numbered E1, so a lookup by number that ignored the portfolio
  // could return the wrong person's records.
  Business a = open(s, "alice@example.com"), b = open(s, "bob@example.com");
  b.employee("E1", 20000, "");
  a.employee("E1", 15000, "");
  json bobsRun = b.run("2025-06-01", "2025-06-30", "2025-06-30");
  ASSERT_EQ(b.process(bobsRun).status, 200);
  std::string bobsPayslip = payslipOf(b, "E1")["id"].dump();

  // Cut-off JSON cannot be parsed and gives 400, whereas the well-formed bodies below carry bad
  // values and give 422.
  EXPECT_EQ(s.send("POST", a.base() + "/payroll/runs", "{\"pay_period_start\": ", a.token).status, 400);
  // In turn: a period that ends before it starts, a missing end date, a number in place of a date
  // string, and a day that is not in the calendar.
  const json refused[] = {
      {{"pay_period_start", "2025-06-30"}, {"pay_period_end", "2025-06-01"}, {"payment_date", "2025-06-30"}},
      {{"pay_period_start", "2025-06-01"}, {"payment_date", "2025-06-30"}},
      {{"pay_period_start", 20250601}, {"pay_period_end", "2025-06-30"}, {"payment_date", "2025-06-30"}},
      {{"pay_period_start", "2025-02-30"}, {"pay_period_end", "2025-06-30"}, {"payment_date", "2025-06-30"}},
  };
  for (const auto& body : refused) EXPECT_EQ(s.post(a.base() + "/payroll/runs", body, a.token).status, 422) << body;
  EXPECT_EQ(s.get(a.base() + "/payroll/runs", a.token).body["data"]["items"].size(), 0u) << "nothing was stored";

  // Bob's run and payslip by id inside Alice's portfolio are not found; her lists hold none of his.
  EXPECT_EQ(a.process(bobsRun).status, 404);
  for (const auto& path : {"/payslips/" + bobsPayslip, "/payslips/" + bobsPayslip + "/pdf"})
    EXPECT_EQ(s.get(a.base() + path, a.token).status, 404) << path;
  EXPECT_EQ(s.post(a.base() + "/payslips/" + bobsPayslip + "/send", json::object(), a.token).status, 404);
  EXPECT_EQ(s.get(a.base() + "/employees/E1/payslips", a.token).body["data"]["payslips"].size(), 0u);
  EXPECT_EQ(s.get(a.base() + "/payslips/drafts", a.token).body["data"]["items"].size(), 0u);
  // Bob's run is still his to process no more, and still processed.
  EXPECT_EQ(s.get(b.base() + "/payroll/runs/" + bobsRun["id"].dump(), b.token).body["data"]["run"]["status"],
            "processed");
}

TEST_F(PayrollRunsTest, KilledWhileProcessingTheRunIsWholeOrUntouched) {
  ServiceProcess s;
  Business b = open(s, "crash@example.com");
  // A large staff makes processing take longer, which gives the kill a better chance of landing in
  // the middle of it.
  const int staff = 120;
  for (int i = 0; i < staff; ++i) b.employee("K" + std::to_string(i), 15000 + i * 100, "");
  json run = b.run("2025-06-01", "2025-06-30", "2025-06-30");
  // The request may fail when the service dies under it. The exception is swallowed because one
  // that escaped a thread would end the whole test program.
  std::thread processing([&] {
    try {
      b.process(run);
    } catch (...) {
    }
  });
  // The delay lets the request reach the service. The exact moment does not matter, since the
  // check below accepts a run that has not started as well as one that has finished.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ::kill(s.pid(), SIGKILL);
  // Waits until the service has really exited before its database is opened. WNOWAIT leaves the
  // exit status uncollected, so a later wait on the same process still works.
  siginfo_t info{};
  ::waitid(P_PID, static_cast<id_t>(s.pid()), &info, WEXITED | WNOWAIT);
  // The thread uses b and run by reference, so it must end before they go out of scope.
  processing.join();

  Store store(s.database(), 1);
  store.read([&](soci::session& sql) {
    std::int64_t id = run["id"].get<std::int64_t>();
    std::int64_t processed =
        selectNumber(sql, "SELECT COUNT(*) FROM payroll_runs WHERE id = :id AND status = 'processed'", {id});
    std::int64_t payslips = selectNumber(sql, "SELECT COUNT(*) FROM payslips WHERE payroll_run_id = :id", {id});
    // Either the status and all 120 payslips were stored or neither was; a draft with some
    // payslips, or a processed run with fewer, fails here.
    EXPECT_EQ(payslips, processed ? staff : 0) << "processed: " << processed;
  });
}

}  // namespace
}  // namespace vessra::test
