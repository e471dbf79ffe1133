// Runs by pay frequency, one regular run per period, supplementary and reversed runs, hours of
// hourly staff, payslip lines as rows with kinds, and payslips issued before lines were rows.
#include "domain/payslip_lines.hpp"
#include "store/bound_query.hpp"
#include "store/store.hpp"
#include "support/fixture.hpp"

namespace vessra::test {
namespace {

// Drives a running service over HTTP and compares its payroll results with amounts worked out by
// hand. Each test starts its own service, registers a user and passes the token and portfolio id
// to a helper that adds employees, creates draft runs, processes them and reads the payslips back.
// Order matters: employees, deductions and hours have to be in place before a run is processed,
// because the payslips read by the assertions come from that step. One test also writes to the
// service's database directly, to plant data in the older format.
class PayRunsTest : public ServiceTest {};

// Initialised as an aggregate with service, token and portfolio id, so those fields must keep
// their order and the counter must stay behind them. The service is held by reference and has to
// outlive the helper. The portfolio id arrives as dumped JSON; for a number that is just its
// digits, which fits a URL path.
struct Payroll {
  ServiceProcess& s;
  std::string token, portfolio;
  std::string base() const { return "/portfolios/" + portfolio; }
  int made = 0;
  // A valid SA identity number of its own for each employee (born 1 January 1985): twelve
  // digits and the Luhn check digit.
  static std::string idNumber(int n) {
    // Adding 100 and dropping the first character pads n to two digits: 1 becomes 101, then "01",
    // giving 850101501008. Values 1 to 100 give distinct pairs; 101 gives "01" again and would
    // repeat the first employee's number.
    std::string digits = "8501015" + std::to_string(100 + n).substr(1) + "008";
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
      int d = digits[digits.size() - 1 - i] - '0';
      // Doubling starts at the last of the twelve digits, because the check digit will be appended
      // to its right. Taking 9 off a double above 9 equals adding its two digits: 8 gives 16, then
      // 7.
      if (i % 2 == 0) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
      sum += d;
    }
    // For n = 1 the sum is 26, so the check digit is 10 − 6 = 4 and the number 8501015010084. The
    // outer remainder turns 10 into 0 when the sum is already a multiple of ten.
    return digits + std::to_string((10 - sum % 10) % 10);
  }
  // Fields in extra replace defaults of the same name or are added to them, which is how a test
  // sets salary, frequency or a passport. A failed ASSERT leaves only this helper: the failure is
  // recorded, but the calling test carries on.
  void employee(const std::string& number, json extra) {
    json body = {{"employee_id", number},        {"first_name", "Staff"},
                 {"last_name", number},          {"email", number + "@example.co.za"},
                 {"phone", "+27 82 555 0101"},   {"position", "Clerk"},
                 {"department", "Finance"},      {"start_date", "2024-01-15"},
                 {"id_number", idNumber(++made)}};
    body.update(extra);
    auto r = s.post(base() + "/employees", body, token);
    ASSERT_EQ(r.status, 201) << r.raw;
  }
  // Creates the run but does not process it, so hours can still be entered in between. It uses
  // EXPECT because GoogleTest's ASSERT macros need a function returning void. Since it expects
  // 201, a request meant to be refused at creation is posted directly instead.
  json run(const std::string& start, const std::string& end, const std::string& pay, json extra = json::object()) {
    json body = {{"pay_period_start", start}, {"pay_period_end", end}, {"payment_date", pay}};
    body.update(extra);
    auto r = s.post(base() + "/payroll/runs", body, token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["run"];
  }
  // Leaves the status unchecked, because callers expect either 200 or a refusal with 409.
  Reply process(const json& run) {
    return s.post(base() + "/payroll/runs/" + run["id"].dump() + "/process", json::object(), token);
  }
  // Takes the staff number, such as "M1", not the numeric id that the hours request needs.
  json payslips(const std::string& employee) {
    return s.get(base() + "/employees/" + employee + "/payslips", token).body["data"]["payslips"];
  }
};

// Accepts an amount as a JSON string or a JSON number, so comparisons do not depend on which of
// the two a field uses.
double num(const json& j) { return j.is_string() ? std::stod(j.get<std::string>()) : j.get<double>(); }

// Returns the first match as a pointer into the payslip passed in, so that payslip must outlive
// the pointer; null means there is no such line. Tests that keep the pointer hold the payslip in a
// local variable.
const json* line(const json& payslip, const std::string& type, const std::string& kind) {
  for (const auto& l : payslip["lines"])
    if (l["type"] == type && l["kind"] == kind) return &l;
  return nullptr;
}

}  // namespace

// One continuous scenario: later steps rely on the runs and payslips left by earlier ones, so
// moving a step changes what the following ones see.
TEST_F(PayRunsTest, FrequenciesOneRunPerPeriodSupplementaryAndReversal) {
  ServiceProcess s;
  json reg = registerUser(s, "runs@example.com", "Runs Co");
  Payroll p{s, accessToken(reg), reg["portfolio"]["id"].dump()};
  p.employee("M1", {{"salary", 25000}});
  p.employee("W1", {{"salary", 5000}, {"pay_frequency", "weekly"}});
  p.employee("Z0", {{"salary", 0}});
  ASSERT_EQ(
      s.send("PUT", p.base() + "/employees/M1/tax-profile", json({{"medical_aid_members", 3}}).dump(), p.token).status,
      200);
  auto pension =
      s.post(p.base() + "/deductions/types",
             {{"name", "Retirement"}, {"type", "fixed"}, {"value", 1000}, {"tax_kind", "pension_fund"}}, p.token);
  ASSERT_EQ(pension.status, 201) << pension.raw;
  EXPECT_EQ(pension.body["data"]["type"]["tax_kind"], "pension_fund");
  auto badKind = s.post(p.base() + "/deductions/types", {{"name", "X"}, {"value", 1}, {"tax_kind", "bonus"}}, p.token);
  EXPECT_EQ(badKind.status, 422) << badKind.raw;
  ASSERT_EQ(s.post(p.base() + "/employees/M1/deductions", {{"deduction_type_id", pension.body["data"]["type"]["id"]}},
                   p.token)
                .status,
            201);

  // December 2026, 2026/27. M1: 288 000 a year after the pension: 44 118 + 26 % × 42 900 −
  // 17 820 = 37 452 → 3 121.00, less credits 376 + 376 + 254 → PAYE 2 115.00; UIF 177.12;
  // net 25 000 − 2 115 − 177.12 − 1 000 = 21 707.88. W1 is weekly; Z0 has nothing to pay.
  json december = p.run("2026-12-01", "2026-12-31", "2026-12-24");
  EXPECT_EQ(december["tax_year"], "2026/27");
  auto done = p.process(december);
  ASSERT_EQ(done.status, 200) << done.raw;
  EXPECT_EQ(done.body["data"]["run"]["payslip_count"], 1);
  EXPECT_EQ(done.body["data"]["run"]["tax_table"], "2026/27");
  // Index 0 is enough while M1 has a single payslip. This copy also keeps the id that the sending
  // checks at the end use.
  json slip = p.payslips("M1")[0];
  EXPECT_NEAR(num(slip["tax_deduction"]), 2115.00, 1e-9);
  EXPECT_NEAR(num(slip["net_salary"]), 21707.88, 1e-9);
  EXPECT_EQ(slip["status"], "issued");
  EXPECT_EQ(slip["occupation"], "Clerk");
  ASSERT_NE(line(slip, "credit", "medical_credit"), nullptr) << slip["lines"].dump();
  EXPECT_EQ((*line(slip, "credit", "medical_credit"))["amount"], "1006.00");
  ASSERT_NE(line(slip, "deduction", "pension_fund"), nullptr);
  EXPECT_EQ((*line(slip, "deduction", "pension_fund"))["source_code"], "4001");
  EXPECT_TRUE(p.payslips("Z0").empty()) << "no R0 payslip";
  EXPECT_TRUE(p.payslips("W1").empty()) << "a monthly run pays monthly staff only";

  // The same period again: refused, the run stays a draft.
  json again = p.run("2026-12-01", "2026-12-31", "2026-12-31");
  // Creating the second run succeeded; the clash is found only on processing, and the reply names
  // the employee concerned.
  auto refused = p.process(again);
  EXPECT_EQ(refused.status, 409) << refused.raw;
  EXPECT_NE(refused.raw.find("M1"), std::string::npos) << refused.raw;

  // Weekly: 260 000 a year → 30 172 ÷ 52 = 580.23; UIF on the weekly ceiling 4 087.38 → 40.87.
  json week = p.run("2026-12-07", "2026-12-13", "2026-12-11", {{"pay_frequency", "weekly"}});
  ASSERT_EQ(p.process(week).status, 200);
  json weekly = p.payslips("W1")[0];
  EXPECT_NEAR(num(weekly["tax_deduction"]), 580.23, 1e-9);
  // The weekly ceiling is the monthly one spread over the year: 17 712 × 12 ÷ 52 = 4 087.38. W1
  // earns 5 000, so the 1 % is taken on the ceiling.
  EXPECT_NEAR(num(weekly["uif_deduction"]), 40.87, 1e-9);
  // A period of 31 days does not fit a weekly run and is refused at creation, unlike the duplicate
  // period above.
  auto tooLong = s.post(p.base() + "/payroll/runs",
                        {{"pay_period_start", "2026-12-01"},
                         {"pay_period_end", "2026-12-31"},
                         {"payment_date", "2026-12-24"},
                         {"pay_frequency", "weekly"}},
                        p.token);
  EXPECT_EQ(tooLong.status, 422) << tooLong.raw;

  // A supplementary run pays other earnings: a R25 000 bonus by the annual-payment method,
  // tax on 325 000 less tax on 300 000 = 6 500.00; no UIF beyond the ceiling already used.
  auto bonus = s.post(p.base() + "/allowances/types",
                      {{"name", "Annual bonus"}, {"type", "fixed"}, {"value", 25000}, {"tax_kind", "bonus"}}, p.token);
  ASSERT_EQ(bonus.status, 201) << bonus.raw;
  ASSERT_EQ(
      s.post(p.base() + "/employees/M1/allowances", {{"allowance_type_id", bonus.body["data"]["type"]["id"]}}, p.token)
          .status,
      200);
  // Same dates as the processed regular run, but the supplementary type is not refused as a
  // duplicate.
  json extra = p.run("2026-12-01", "2026-12-31", "2026-12-24", {{"run_type", "supplementary"}});
  ASSERT_EQ(p.process(extra).status, 200);
  for (const auto& ps : p.payslips("M1"))
    if (ps["run_type"] == "supplementary") {
      // The gross is the bonus alone; the salary is not paid a second time.
      EXPECT_NEAR(num(ps["gross_salary"]), 25000, 1e-9);
      EXPECT_NEAR(num(ps["tax_deduction"]), 6500, 1e-9);
      EXPECT_NEAR(num(ps["uif_deduction"]), 0, 1e-9);
    }

  // Reversing: negative payslips with the reason, the run marked reversed, nothing deleted;
  // a corrected run for the period may follow.
  std::string runPath = p.base() + "/payroll/runs/" + december["id"].dump();
  EXPECT_EQ(s.post(runPath + "/reverse", json::object(), p.token).status, 422) << "a reason is required";
  auto reversed = s.post(runPath + "/reverse", {{"reason", "Wrong pension amount"}}, p.token);
  ASSERT_EQ(reversed.status, 201) << reversed.raw;
  json reversal = reversed.body["data"]["run"];
  EXPECT_EQ(reversal["run_type"], "reversal");
  // The run held only M1's payslip, so its total is that payslip's net with the sign turned.
  EXPECT_NEAR(num(reversal["total_net"]), -21707.88, 1e-9);
  EXPECT_EQ(s.get(runPath, p.token).body["data"]["run"]["status"], "reversed");
  EXPECT_EQ(s.post(runPath + "/reverse", {{"reason", "again"}}, p.token).status, 409);
  // The dates that were refused before are accepted now, because the run that paid them has been
  // reversed.
  json corrected = p.run("2026-12-01", "2026-12-31", "2026-12-24");
  EXPECT_EQ(p.process(corrected).status, 200);
  auto all = p.payslips("M1");
  // The refused duplicate run left no payslip behind; one from it would make this five.
  ASSERT_EQ(all.size(), 4u) << "regular, supplementary, reversal and corrected all kept";
  for (const auto& ps : all)
    if (ps["run_type"] == "reversal") {
      EXPECT_EQ(ps["reason"], "Wrong pension amount");
      EXPECT_EQ((*line(ps, "deduction", "paye"))["amount"], "-2115.00");
    }
  // Reversals are not mailed.
  auto drafts = s.get(p.base() + "/payslips/drafts", p.token);
  for (const auto& d : drafts.body["data"]["items"]) EXPECT_NE(d["run_type"], "reversal");

  // Sending a payslip twice needs the sender's say-so.
  std::string send = p.base() + "/payslips/" + slip["id"].dump() + "/send";
  ASSERT_EQ(s.post(send, json::object(), p.token).status, 200);
  auto twice = s.post(send, json::object(), p.token);
  EXPECT_EQ(twice.status, 409) << twice.raw;
  EXPECT_NE(twice.raw.find("already sent"), std::string::npos) << twice.raw;
  EXPECT_EQ(s.post(send, {{"resend", true}}, p.token).status, 200);
}

TEST_F(PayRunsTest, HourlyStaffArePaidTheHoursEnteredAndPublicHolidays) {
  ServiceProcess s;
  json reg = registerUser(s, "hours@example.com", "Hours Co");
  Payroll p{s, accessToken(reg), reg["portfolio"]["id"].dump()};
  p.employee("H1", {{"salary_type", "hourly"}, {"hourly_rate", 100}});
  auto employees = s.get(p.base() + "/employees", p.token).body["data"]["employees"];
  // The hours request identifies staff by numeric id, so it is looked up here; H1 is the only
  // employee.
  std::int64_t id = employees[0]["id"].get<std::int64_t>();
  // April 2026: 22 weekdays, three of them public holidays: 152 normal hours, 24 holiday hours.
  json april = p.run("2026-04-01", "2026-04-30", "2026-04-25");
  std::string hours = p.base() + "/payroll/runs/" + april["id"].dump() + "/hours";
  auto listed = s.get(hours, p.token);
  ASSERT_EQ(listed.status, 200) << listed.raw;
  EXPECT_EQ(listed.body["data"]["hours"][0]["normal_hours"], "152.00");
  // Replaces the 152 normal hours, (22 − 3) × 8, offered by default. Holiday hours are not part of
  // the entered figure: the 24, 3 × 8, are paid on top. This must come before processing, which
  // closes the hours.
  auto set = s.send("PUT", hours, json({{"employee_id", id}, {"hours", 140}}).dump(), p.token);
  ASSERT_EQ(set.status, 200) << set.raw;
  EXPECT_EQ(set.body["data"]["hours"][0]["hours"], "140.00");
  ASSERT_EQ(p.process(april).status, 200);
  // 140 + 24 hours at R100: R16 400; 196 800 × 18 % − 17 820 = 17 604 → 1 467.00.
  json slip = p.payslips("H1")[0];
  EXPECT_NEAR(num(slip["gross_salary"]), 16400, 1e-9);
  EXPECT_NEAR(num(slip["tax_deduction"]), 1467, 1e-9);
  const json* holiday = line(slip, "earning", "public_holiday");
  ASSERT_NE(holiday, nullptr) << slip["lines"].dump();
  EXPECT_EQ((*holiday)["hours"], "24.00");
  EXPECT_EQ((*holiday)["rate"], "100.00");
  EXPECT_EQ(s.send("PUT", hours, json({{"employee_id", id}, {"hours", 150}}).dump(), p.token).status, 409)
      << "processed: no more hours";
}

TEST_F(PayRunsTest, PayslipsIssuedBeforeLinesWereRowsKeepTheirLines) {
  ServiceProcess s;
  json reg = registerUser(s, "old@example.com", "Old Co");
  Payroll p{s, accessToken(reg), reg["portfolio"]["id"].dump()};
  p.employee("A1", {{"salary", 20000}});
  json june = p.run("2025-06-01", "2025-06-30", "2025-06-25");
  ASSERT_EQ(p.process(june).status, 200);
  // As an earlier service stored it: the lines as JSON, no rows.
  {
    // Opens the same database the running service uses. The inner block ends the store's life
    // before the payslip is read over HTTP.
    Store store(s.database(), 1);
    store.write([&](soci::session& sql) {
      // Without the rows written by processing, the lines checked below can only come from the
      // upgrade. Neither statement has a WHERE clause, which suits a test that made just one
      // payslip.
      execute(sql, "DELETE FROM payslip_lines", {});
      // The raw strings need the delimiter j because the text "UIF (employer)" contains a bracket
      // followed by a quote, which would end a plain raw string early.
      execute(sql, "UPDATE payslips SET lines = :l",
              {std::string(R"j({"allowances":[{"name":"Travel","amount":500.0}],)j"
                           R"j("deductions":[{"name":"PAYE","amount":2183.08},{"name":"UIF","amount":177.12},)j"
                           R"j({"name":"RA contribution","amount":300.0}],)j"
                           R"j("employer_contributions":[{"name":"UIF (employer)","amount":177.12}],)j"
                           R"j("overtime":[],"commissions":[]})j")});
      // Turns the stored JSON into rows, deriving each kind from the line's name: "Travel" becomes
      // travel_allowance and "RA contribution" retirement_annuity. Numbers come back as text with
      // two decimals, so 500.0 reads "500.00".
      payslip_lines::upgradeStored(sql);
    });
  }
  json slip = p.payslips("A1")[0];
  ASSERT_NE(line(slip, "earning", "travel_allowance"), nullptr) << slip["lines"].dump();
  EXPECT_EQ((*line(slip, "earning", "travel_allowance"))["amount"], "500.00");
  EXPECT_EQ((*line(slip, "deduction", "paye"))["amount"], "2183.08");
  EXPECT_EQ((*line(slip, "deduction", "retirement_annuity"))["amount"], "300.00");
  EXPECT_EQ((*line(slip, "employer", "uif_employer"))["amount"], "177.12");
}

// A passport holder's age rebates come from the date of birth entered with the passport.
// 2026/27, R 30 000 a month: the secondary rebate of a 71-year-old (born 1 June 1955) lowers
// the month's PAYE against a 41-year-old's (born 1 January 1985, from the ID number).
TEST_F(PayRunsTest, APassportHoldersAgeComesFromTheEnteredDateOfBirth) {
  ServiceProcess s;
  json reg = registerUser(s, "ages@example.com", "Ages Co");
  Payroll p{s, accessToken(reg), reg["portfolio"]["id"].dump()};
  p.employee("Y1", {{"salary", 30000}});
  // The empty id_number overrides the helper's generated one; otherwise this employee would carry
  // a 1985 birth date as well.
  p.employee("O1", {{"salary", 30000},
                    {"id_number", ""},
                    {"id_type", "passport"},
                    {"passport_number", "A12345678"},
                    {"date_of_birth", "1955-06-01"}});
  json run = p.run("2026-12-01", "2026-12-31", "2026-12-25");
  ASSERT_EQ(p.process(run).status, 200);
  // The temporary payslip lasts until the end of the return statement, so the amount is converted
  // to a number before the line pointer goes stale.
  auto paye = [&](const std::string& number) {
    return std::stod((*line(p.payslips(number)[0], "deduction", "paye"))["amount"].get<std::string>());
  };
  // Salary and run are the same for both, so age is what separates the two amounts. Comparing them
  // avoids fixing exact figures.
  EXPECT_LT(paye("O1"), paye("Y1"));
}

}  // namespace vessra::test
