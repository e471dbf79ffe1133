// Staff records over HTTP: an employee with payslips is terminated and archived, never
// removed; identity documents are checked; leave beyond the balance needs a second word.
#include "support/fixture.hpp"

namespace vessra::test {
namespace {

class StaffRecordsTest : public ServiceTest {};

struct Business {
  ServiceProcess& s;
  std::string token, portfolio;
  std::string base() const { return "/portfolios/" + portfolio; }
  Reply hire(const std::string& number, json extra = json::object()) {
    json body = {{"employee_id", number},
                 {"first_name", "Staff " + number},
                 {"last_name", "Mokoena"},
                 {"email", number + "@example.co.za"},
                 {"phone", "+27 82 555 0101"},
                 {"position", "Clerk"},
                 {"department", "Finance"},
                 {"start_date", "2025-01-06"},
                 {"salary", 20000},
                 {"status", "active"}};
    body.update(extra);
    return s.post(base() + "/employees", body, token);
  }
  json hired(const std::string& number, json extra = json::object()) {
    auto r = hire(number, std::move(extra));
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["employee"];
  }
};

Business business(ServiceProcess& s, const std::string& email) {
  json r = registerUser(s, email, "Owner");
  return {s, accessToken(r), r["portfolio"]["id"].dump()};
}

TEST_F(StaffRecordsTest, AnEmployeeWithPayslipsIsArchivedWithThemNeverRemoved) {
  ServiceProcess s;
  Business b = business(s, "archive@example.com");
  json paid = b.hired("P1");
  b.hired("U1");  // a colleague on the same run, still employed
  auto run = s.post(
      b.base() + "/payroll/runs",
      {{"pay_period_start", "2025-06-01"}, {"pay_period_end", "2025-06-30"}, {"payment_date", "2025-06-25"}}, b.token);
  ASSERT_EQ(run.status, 201) << run.raw;
  std::string runPath = b.base() + "/payroll/runs/" + run.body["data"]["run"]["id"].dump();
  ASSERT_EQ(s.post(runPath + "/process", json::object(), b.token).status, 200);
  std::string paidPath = b.base() + "/employees/" + paid["id"].dump();

  auto removal = s.del(paidPath, b.token);
  EXPECT_EQ(removal.status, 409) << removal.raw;
  EXPECT_NE(removal.raw.find("terminate"), std::string::npos) << removal.raw;

  // The termination is judged before anything changes.
  for (const json& bad : {json{{"last_day_worked", "2025-07-31"}, {"reason", "Resigned"}, {"uif_status_code", "01"}},
                          json{{"last_day_worked", "2025-07-31"}, {"reason", "Resigned"}, {"uif_status_code", "15"}},
                          json{{"last_day_worked", "2025-07-31"}, {"reason", ""}, {"uif_status_code", "06"}},
                          json{{"last_day_worked", "2024-12-31"}, {"reason", "Resigned"}, {"uif_status_code", "06"}}}) {
    auto r = s.post(paidPath + "/terminate", bad, b.token);
    EXPECT_EQ(r.status, 422) << bad.dump() << " " << r.raw;
  }
  auto done =
      s.post(paidPath + "/terminate",
             {{"last_day_worked", "2025-07-31"}, {"reason", "Resigned to study"}, {"uif_status_code", "06"}}, b.token);
  ASSERT_EQ(done.status, 200) << done.raw;
  json employee = done.body["data"]["employee"];
  EXPECT_EQ(employee["status"], "terminated");
  EXPECT_EQ(employee["end_date"], "2025-07-31");
  EXPECT_EQ(employee["archived"], true);
  EXPECT_EQ(done.body["data"]["termination"]["uif_status"], "Resigned");
  EXPECT_EQ(done.body["data"]["termination"]["records_kept_until"], "2030-07-31");
  auto again = s.post(paidPath + "/terminate",
                      {{"last_day_worked", "2025-08-31"}, {"reason", "Again"}, {"uif_status_code", "04"}}, b.token);
  EXPECT_EQ(again.status, 409) << again.raw;
  EXPECT_EQ(s.del(paidPath, b.token).status, 409);  // archived, still kept

  // The payslip and the run stay as issued; the archive lists the employee, the current list does not.
  auto payslips = s.get(b.base() + "/employees/P1/payslips", b.token);
  ASSERT_EQ(payslips.status, 200) << payslips.raw;
  EXPECT_EQ(payslips.raw.find("\"payslips\":[]"), std::string::npos) << payslips.raw;
  EXPECT_EQ(s.get(runPath, b.token).body["data"]["run"]["payslip_count"], 2);
  auto archived = s.get(b.base() + "/employees?filter=archived", b.token).body["data"]["employees"];
  ASSERT_EQ(archived.size(), 1u);
  EXPECT_EQ(archived[0]["employee_id"], "P1");
  auto current = s.get(b.base() + "/employees?filter=current", b.token).body["data"]["employees"];
  ASSERT_EQ(current.size(), 1u);
  EXPECT_EQ(current[0]["employee_id"], "U1");
  EXPECT_EQ(s.get(paidPath, b.token).body["data"]["termination"]["reason"], "Resigned to study");

  // Without payroll history an employee may still be removed: one hired after the run.
  json late = b.hired("L1");
  EXPECT_EQ(s.del(b.base() + "/employees/" + late["id"].dump(), b.token).status, 200);
}

TEST_F(StaffRecordsTest, IdentityDocumentsAreCheckedAndUniqueInTheBusiness) {
  ServiceProcess s;
  Business b = business(s, "ids@example.com");
  // 8001015009087: 1 January 1980, citizen, check digit 7 (Luhn over the first twelve).
  json valid = b.hired("V1", {{"id_number", "8001015009087"}});
  EXPECT_EQ(valid["date_of_birth"], "1980-01-01");
  struct Case {
    const char* number;
    int status;
    const char* says;
  };
  for (const Case& c :
       {Case{"8001015009086", 422, "check digit"},                                   // last digit changed
        Case{"9002305009083", 422, "date of birth"},                                 // 30 February, check digit right
        Case{"0102295009082", 422, "date of birth"},                                 // 29 February 2001
        Case{"80010", 422, "13 digits"}, Case{"8001015009387", 422, "citizenship"},  // C = 3
        Case{"8001015009087", 409, "Another employee"}, Case{"0002295009084", 201, ""}}) {  // 29 February 2000
    auto r = b.hire(std::string("N") + c.number, {{"id_number", c.number}});
    EXPECT_EQ(r.status, c.status) << c.number << " " << r.raw;
    EXPECT_NE(r.raw.find(c.says), std::string::npos) << c.number << " " << r.raw;
  }
  // A passport instead: its number and the date of birth are then entered.
  EXPECT_EQ(b.hire("X1", {{"id_type", "passport"}, {"passport_number", "A1234567"}}).status, 422);
  json foreign =
      b.hired("X2", {{"id_type", "passport"}, {"passport_number", "A1234567"}, {"date_of_birth", "1990-05-17"}});
  EXPECT_EQ(foreign["date_of_birth"], "1990-05-17");
  EXPECT_EQ(foreign["id_number"], "");
  EXPECT_EQ(
      b.hire("X3", {{"id_type", "passport"}, {"passport_number", "A1234567"}, {"date_of_birth", "1991-01-01"}}).status,
      409);
  // Employee numbers differing only in case would be the same on every list.
  EXPECT_EQ(b.hire("v1").status, 409);
  // An edit that leaves the identity alone is not judged again; one that changes it is.
  std::string path = b.base() + "/employees/" + valid["id"].dump();
  auto bad = s.patch(path, {{"id_number", "8001015009086"}, {"version", valid["version"]}}, b.token);
  EXPECT_EQ(bad.status, 422) << bad.raw;
  auto ok = s.patch(path, {{"department", "Sales"}, {"version", valid["version"]}}, b.token);
  EXPECT_EQ(ok.status, 200) << ok.raw;
}

TEST_F(StaffRecordsTest, LeaveBeyondTheBalanceIsApprovedOnlyWhenConfirmed) {
  ServiceProcess s;
  Business b = business(s, "leave@example.com");
  b.hired("L1");  // started Monday 6 January 2025, salaried, five days a week
  auto type = s.post("/leave/types?portfolio_id=" + b.portfolio, {{"name", "Annual Leave"}, {"code", "AL"}}, b.token);
  ASSERT_EQ(type.status, 201) << type.raw;
  EXPECT_EQ(type.body["data"]["leave_type"]["accrual_rule"], "annual");
  auto typeId = type.body["data"]["leave_type"]["id"];
  // Monday 20 to Friday 24 January: five days. By the 20th the cycle from 6 January has run
  // 15 of its 365 days: 15 x 15 / 365 = 0.62 days earned.
  auto request = s.post("/employees/L1/leave/requests?portfolio_id=" + b.portfolio,
                        {{"start_date", "2025-01-20"}, {"end_date", "2025-01-24"}, {"leave_type_id", typeId}}, b.token);
  ASSERT_EQ(request.status, 201) << request.raw;
  std::string path = b.base() + "/leave/requests/" + request.body["data"]["request"]["id"].dump() + "/approve";
  auto refused = s.post(path, json::object(), b.token);
  ASSERT_EQ(refused.status, 409) << refused.raw;
  EXPECT_EQ(refused.body["errors"]["beyond_balance"]["available"], "0.62");
  EXPECT_EQ(refused.body["errors"]["beyond_balance"]["requested"], "5.00");
  auto confirmed = s.post(path, {{"beyond_balance_confirmed", true}}, b.token);
  ASSERT_EQ(confirmed.status, 200) << confirmed.raw;
  EXPECT_EQ(confirmed.body["data"]["request"]["status"], "approved");
}

}  // namespace
}  // namespace vessra::test
