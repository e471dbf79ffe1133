// Payroll set-up over HTTP: employees and their keys, paths without a portfolio (another
// business's employee is never reached), leave counted in working days, accrual and
// carry-over, the atomic allowance set, and paid entries that no longer change.
#include "support/fixture.hpp"

namespace vessra::test {
namespace {

// These tests prepare employees, leave, allowances, overtime and commissions over HTTP and check
// both the stored figures and the refusals. The helpers register a business and create employees
// in it, and each test then builds on the ids, versions and entries its earlier calls returned, so
// the order of calls within a test matters. Two tests also open the service's own database while
// it runs, to set up a second membership or paid entries directly. Refusals are told apart by
// status: 400 for unreadable JSON, 404 for records out of reach, 409 for conflicts with stored
// state and 422 for bad values.
class PayrollSetupTest : public ServiceTest {};

// An empty number leaves employee_id out of the body, and the service then assigns one. The salary
// of 20 000 is also the base for the percentage allowance checked further down.
json employeeBody(const std::string& number, const std::string& first) {
  json body = {{"first_name", first},        {"last_name", "Dlamini"}, {"email", first + "@example.co.za"},
               {"phone", "+27 82 555 0101"}, {"position", "Clerk"},    {"department", "Finance"},
               {"start_date", "2024-01-15"}, {"salary", 20000},        {"status", "active"}};
  if (!number.empty()) body["employee_id"] = number;
  return body;
}

// Holds just the token and portfolio id, so the service is passed separately to each helper.
struct Business {
  std::string token, portfolio;
  std::string base() const { return "/portfolios/" + portfolio; }
};

Business business(ServiceProcess& s, const std::string& email, const std::string& name) {
  json r = registerUser(s, email, name);
  return {accessToken(r), r["portfolio"]["id"].dump()};
}

// Returns the employee as the service stored it, with its record id in "id" and the business's own
// number in "employee_id". Paths accept either one, which is why the tests need both.
json createEmployee(ServiceProcess& s, const Business& b, const json& body) {
  auto r = s.post(b.base() + "/employees", body, b.token);
  EXPECT_EQ(r.status, 201) << r.raw;
  return r.body["data"]["employee"];
}

TEST_F(PayrollSetupTest, EmployeeKeysNeverReachAnotherBusiness) {
  ServiceProcess s;
  // Both businesses get an employee numbered E1. The number alone therefore cannot identify a
  // person, and the record id, unlike the number, belongs to one business.
  Business a = business(s, "alice@example.com", "Alice Co"), b = business(s, "bob@example.com", "Bob Co");
  json bobs = createEmployee(s, b, employeeBody("E1", "Bongani"));
  json alices = createEmployee(s, a, employeeBody("E1", "Ayanda"));
  std::string bobsId = bobs["id"].dump();

  // The same number in two businesses: without a portfolio, Alice reaches only her own.
  auto own = s.get("/employees/E1/leave/requests", a.token);
  ASSERT_EQ(own.status, 200) << own.raw;
  auto summary = s.get("/employees/E1/leave/summary", a.token);
  ASSERT_EQ(summary.status, 200) << summary.raw;

  // Bob's employee by record id, by his number inside Alice's portfolio, or in Bob's portfolio.
  for (const auto& path :
       {"/employees/" + bobsId + "/leave/summary", "/employees/" + bobsId + "/leave/requests",
        "/employees/E1/leave/summary?portfolio_id=" + b.portfolio, "/employer-contributions/employee/" + bobsId,
        "/employer-contributions/employee/" + bobsId + "?portfolio_id=" + a.portfolio}) {
    auto r = s.get(path, a.token);
    EXPECT_EQ(r.status, 404) << path << " " << r.raw;
    // Besides the status, the reply must carry no data, so a refusal cannot leak the employee's
    // details.
    EXPECT_TRUE(!r.body.contains("data") || r.body["data"].is_null()) << path;
  }
  // The pair list needs its type spelled out, because a nested braced list has no type that the
  // loop could deduce.
  for (const auto& [method, path] :
       std::initializer_list<std::pair<std::string, std::string>>{{"POST", "/employees/" + bobsId + "/leave/requests"},
                                                                  {"PATCH", "/employees/" + bobsId + "/deductions"},
                                                                  {"POST", "/employees/" + bobsId + "/allowances"},
                                                                  {"PATCH", "/employees/" + bobsId + "/allowances"}}) {
    // One body serves all four calls. It has no dates for a leave request, yet 404 is expected and
    // not 422: an employee out of reach is reported as not found, whatever the body holds.
    auto r = s.send(method, path, R"({"items": [], "allowance_type_id": 1, "deduction_type_id": 1})", a.token);
    EXPECT_EQ(r.status, 404) << method << " " << path << " " << r.raw;
  }
  EXPECT_EQ(alices["employee_id"], "E1");

  // Once Alice also works for Bob, the shared number is ambiguous until she names the business.
  Store store(s.database(), 1);
  store.write([&](soci::session& sql) {
    long long portfolio = std::stoll(b.portfolio), user = 0;
    // The query runs at the end of this statement, so user is filled before the insert below binds
    // it.
    sql << "SELECT id FROM users WHERE email = 'alice@example.com'", soci::into(user);
    // The values bind by position, portfolio first and then user. The text 'x' merely fills the
    // created_at column.
    sql << "INSERT INTO portfolio_members (portfolio_id, user_id, role, created_at) VALUES (:p, :u, 'editor', 'x')",
        soci::use(portfolio), soci::use(user);
  });
  auto ambiguous = s.get("/employees/E1/leave/requests", a.token);
  // Two employees now match E1 for Alice, and the service asks for a choice with 422 instead of
  // picking one of them.
  EXPECT_EQ(ambiguous.status, 422) << ambiguous.raw;
  // Naming Bob's portfolio settles it, and as a member Alice is now let in, where the same query
  // parameter gave 404 before.
  EXPECT_EQ(s.get("/employees/E1/leave/requests?portfolio_id=" + b.portfolio, a.token).status, 200);
}

TEST_F(PayrollSetupTest, EmployeesKeepTheirPayBasisAndNumbers) {
  ServiceProcess s;
  Business a = business(s, "carol@example.com", "Carol Co");
  json first = createEmployee(s, a, employeeBody("", "Thabo"));
  EXPECT_EQ(first["employee_id"], "EMP-0001");  // a number is always given
  EXPECT_EQ(first["salary"], 20000);

  auto dup = s.post(a.base() + "/employees", employeeBody("EMP-0001", "Zanele"), a.token);
  EXPECT_EQ(dup.status, 409) << dup.raw;
  // Numbers are used as a path segment, as in /employees/E1/leave, so one that contains a slash
  // could not be addressed.
  auto badNumber = s.post(a.base() + "/employees", employeeBody("A/B", "Zanele"), a.token);
  EXPECT_EQ(badNumber.status, 422) << badNumber.raw;
  auto negative = employeeBody("", "Zanele");
  negative["salary"] = -1;
  EXPECT_EQ(s.post(a.base() + "/employees", negative, a.token).status, 422);
  auto wrongType = employeeBody("", "Zanele");
  // An array is valid JSON of the wrong type, so it is answered with 422 like a bad value, not
  // with 400.
  wrongType["salary"] = json::array();
  EXPECT_EQ(s.post(a.base() + "/employees", wrongType, a.token).status, 422);
  EXPECT_EQ(s.send("POST", a.base() + "/employees", "{not json", a.token).status, 400);

  std::string path = a.base() + "/employees/" + first["id"].dump();
  // Moves the employee from a salary to an hourly basis by clearing one figure and setting the
  // other. The rate is sent as text and read back as the number 125.5. A new employee has version
  // 1, and each accepted edit needs the next number.
  auto hourly = s.patch(
      path, {{"salary_type", "hourly"}, {"base_salary", nullptr}, {"hourly_rate", "125.50"}, {"version", 1}}, a.token);
  ASSERT_EQ(hourly.status, 200) << hourly.raw;
  EXPECT_EQ(hourly.body["data"]["employee"]["salary_type"], "hourly");
  EXPECT_EQ(hourly.body["data"]["employee"]["hourly_rate"], 125.5);
  // An edit that does not touch the basis keeps it; identity fields stay editable.
  auto edit = s.patch(
      path, {{"position", "Senior Clerk"}, {"tax_number", "0123456782"}, {"address", "2 Long St"}, {"version", 2}},
      a.token);
  ASSERT_EQ(edit.status, 200) << edit.raw;
  EXPECT_EQ(edit.body["data"]["employee"]["salary_type"], "hourly");
  EXPECT_EQ(edit.body["data"]["employee"]["hourly_rate"], 125.5);
  EXPECT_EQ(edit.body["data"]["employee"]["tax_number"], "0123456782");
  // Version 3 is current after two accepted edits, so the refusal comes from the missing end date
  // and not from a stale version.
  auto terminated = s.patch(path, {{"status", "terminated"}, {"version", 3}}, a.token);
  EXPECT_EQ(terminated.status, 422);  // needs an end date
  EXPECT_TRUE(terminated.body["errors"].contains("end_date")) << terminated.raw;
}

TEST_F(PayrollSetupTest, LeaveIsCountedInWorkingDaysAccruedAndCarriedOver) {
  ServiceProcess s;
  Business a = business(s, "dan@example.com", "Dan Co");
  createEmployee(s, a, employeeBody("D1", "Dumisani"));
  // This path has no portfolio segment, so the business is named in the query.
  auto type = s.post("/leave/types?portfolio_id=" + a.portfolio,
                     {{"name", "Annual Leave"},
                      {"code", "al"},
                      {"days_per_year", 15},
                      {"carry_over_limit", 5},
                      {"accrual_rule", "yearly"}},
                     a.token);
  ASSERT_EQ(type.status, 201) << type.raw;
  // The code was sent as "al": it is stored in upper case.
  EXPECT_EQ(type.body["data"]["leave_type"]["code"], "AL");
  auto typeId = type.body["data"]["leave_type"]["id"];

  // Thursday 20 to Tuesday 25 March 2025: Friday is Human Rights Day, then a weekend. The
  // client's own figure is ignored.
  auto request = s.post("/employees/D1/leave/requests",
                        {{"start_date", "2025-03-20"},
                         {"end_date", "2025-03-25"},
                         {"unit", "day"},
                         {"leave_type_id", typeId},
                         {"total_days", 6}},
                        a.token);
  ASSERT_EQ(request.status, 201) << request.raw;
  // Thursday 20, Monday 24 and Tuesday 25 March count. The client's 6 is the number of calendar
  // days.
  EXPECT_EQ(request.body["data"]["request"]["total_days"], 3);
  auto backwards =
      s.post("/employees/D1/leave/requests",
             {{"start_date", "2025-05-10"}, {"end_date", "2025-05-01"}, {"leave_type_id", typeId}}, a.token);
  EXPECT_EQ(backwards.status, 422) << backwards.raw;
  // 24 March lies inside the first request, which is still undecided at this point: a pending
  // request already blocks its days.
  auto overlap = s.post("/employees/D1/leave/requests",
                        {{"start_date", "2025-03-24"}, {"end_date", "2025-03-24"}, {"leave_type_id", typeId}}, a.token);
  EXPECT_EQ(overlap.status, 409) << overlap.raw;

  std::string requestPath = a.base() + "/leave/requests/" + request.body["data"]["request"]["id"].dump();
  // Approval must come before the balances are read, since they count these 3 days as used.
  ASSERT_EQ(s.post(requestPath + "/approve", json::object(), a.token).status, 200);
  EXPECT_EQ(s.post(requestPath + "/reject", json::object(), a.token).status, 409);  // decided already

  // Employed since January 2024: 2024 earned 15 days (from the start month), none used, so 5
  // carry into 2025. 2025 earns 15, 3 were used: 17 available, and 12 left, of which 5 carry
  // into 2026. Balances are worked out when read: the accrual run only records them.
  ASSERT_EQ(s.post("/leave/accrue", {{"as_of", "2025-12-31"}}, a.token).status, 200);
  ASSERT_EQ(s.post("/leave/accrue", {{"as_of", "2026-03-31"}}, a.token).status, 200);
  // The same date is posted a second time on purpose; if accrual added days on each run, the 2026
  // figures below would be too high.
  ASSERT_EQ(s.post("/leave/accrue", {{"as_of", "2026-03-31"}}, a.token).status, 200);  // twice: no change
  auto y2025 = s.get("/employees/D1/leave/summary?year=2025", a.token);
  ASSERT_EQ(y2025.status, 200) << y2025.raw;
  json b25 = y2025.body["data"]["balances"][0];
  // Balances are sent as text with two decimals, so these comparisons are exact.
  EXPECT_EQ(b25["allocated"], "15.00");
  EXPECT_EQ(b25["used"], "3.00");
  EXPECT_EQ(b25["carried_forward"], "5.00");
  // Allocated plus carried forward less used: 15 + 5 − 3 = 17.
  EXPECT_EQ(b25["available"], "17.00");
  // A year other than this one is read as of its last day.
  json b26 = s.get("/employees/D1/leave/summary?year=2026", a.token).body["data"]["balances"][0];
  EXPECT_EQ(b26["carried_forward"], "5.00");
  EXPECT_EQ(b26["allocated"], "15.00");
  // No leave was taken in 2026, so the 15 days earned and the 5 carried over are available in
  // full.
  EXPECT_EQ(b26["available"], "20.00");
}

TEST_F(PayrollSetupTest, AllowanceSetChangesAtomically) {
  ServiceProcess s;
  Business a = business(s, "erin@example.com", "Erin Co"), b = business(s, "fred@example.com", "Fred Co");
  createEmployee(s, a, employeeBody("A1", "Amahle"));
  // Creates an allowance type in the given business and returns its id as JSON, ready to go into
  // an items list unchanged.
  auto typeIn = [&](const Business& who, const std::string& name, const std::string& type, double value) {
    auto r = s.post(who.base() + "/allowances/types", {{"name", name}, {"type", type}, {"value", value}}, who.token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["type"]["id"];
  };
  auto travel = typeIn(a, "Travel", "fixed", 1500), phone = typeIn(a, "Phone", "percent", 2);
  auto foreign = typeIn(b, "Bonus", "fixed", 100);
  EXPECT_EQ(
      s.post(a.base() + "/allowances/types", {{"name", "Too much"}, {"type", "percent"}, {"value", 100.5}}, a.token)
          .status,
      422);

  std::string base = a.base() + "/employees/A1/allowances";
  // The items sent become the employee's whole set. Travel names no value and uses the type's own,
  // while phone overrides its type's 2 with 5.
  auto set = s.patch(base, {{"items", {{{"allowance_type_id", travel}}, {{"allowance_type_id", phone}, {"value", 5}}}}},
                     a.token);
  ASSERT_EQ(set.status, 200) << set.raw;
  ASSERT_EQ(set.body["data"]["items"].size(), 2u);

  // A set with another business's type, or a percentage over 100, changes nothing.
  for (const json& items : {json::array({{{"allowance_type_id", travel}}, {{"allowance_type_id", foreign}}}),
                            json::array({{{"allowance_type_id", phone}, {"value", 250}}})}) {
    auto refused = s.patch(base, {{"items", items}}, a.token);
    // Either status will do here; what matters is that the set read back afterwards is unchanged.
    EXPECT_TRUE(refused.status == 404 || refused.status == 422) << refused.raw;
  }
  auto after = s.get(base, a.token);
  // Still two items: the first refused set did not replace the stored one, and neither did the
  // second, which held phone alone.
  ASSERT_EQ(after.body["data"]["items"].size(), 2u);
  // Phone overrides 2 % with 5 % of R20 000.
  for (const auto& item : after.body["data"]["items"])
    if (item["name"] == "Phone") {
      // 20 000 × 5 / 100 = 1 000. The type's own 2 % would give 400 and the refused 250 % would
      // give 50 000.
      EXPECT_EQ(item["amount"], 1000);
    }

  // Removing one keeps the other.
  auto removed = s.patch("/employees/A1/allowances", {{"items", {{{"allowance_type_id", travel}}}}}, a.token);
  ASSERT_EQ(removed.status, 200) << removed.raw;
  ASSERT_EQ(removed.body["data"]["items"].size(), 1u);
  EXPECT_EQ(removed.body["data"]["items"][0]["name"], "Travel");
}

TEST_F(PayrollSetupTest, OvertimeAndCommissionsNeedPositiveFiguresAndFreezeWhenPaid) {
  ServiceProcess s;
  Business a = business(s, "gail@example.com", "Gail Co");
  createEmployee(s, a, employeeBody("G1", "Gugu"));
  std::string ot = a.base() + "/employees/G1/overtime", cm = a.base() + "/employees/G1/commissions";
  // Zero, a negative figure and more than a day's 24 hours are refused alike.
  for (double hours : {0.0, -2.0, 25.0})
    EXPECT_EQ(s.post(ot, {{"date", "2025-03-03"}, {"hours", hours}}, a.token).status, 422) << hours;
  EXPECT_EQ(s.post(ot, {{"date", "2025-03-03"}, {"hours", "two"}}, a.token).status, 422);
  EXPECT_EQ(s.post(cm, {{"amount", 0}}, a.token).status, 422);

  auto entry = s.post(ot, {{"date", "2025-03-03"}, {"hours", 2}, {"rate_mode", "fixed"}, {"rate_value", 150}}, a.token);
  ASSERT_EQ(entry.status, 201) << entry.raw;
  std::string entryPath = ot + "/" + entry.body["data"]["entry"]["id"].dump();
  ASSERT_EQ(s.post(entryPath + "/approve", {{"approved", 1}}, a.token).status, 200);
  auto summary = s.get(ot + "/summary?from=2025-03-01&to=2025-03-31", a.token);
  // 2 hours × the fixed rate of 150 = 300, counted as approved because of the call above.
  EXPECT_EQ(summary.body["data"]["approved_amount"], 300);

  // No status is given, so the commission needs the approve call below before it counts in
  // approved_total.
  auto commission = s.post(cm, {{"amount", 1200.5}, {"date", "2025-03-10"}}, a.token);
  ASSERT_EQ(commission.status, 201) << commission.raw;
  std::string commissionPath = cm + "/" + commission.body["data"]["entry"]["id"].dump();
  ASSERT_EQ(s.post(commissionPath + "/approve", json::object(), a.token).status, 200);
  auto totals = s.get(cm + "/summary?from=2025-03-01&to=2025-03-31", a.token);
  EXPECT_EQ(totals.body["data"]["approved_total"], 1200.5);
  EXPECT_EQ(totals.body["data"]["count"], 1);

  // A payroll run marks entries paid; after that they are history.
  Store store(s.database(), 1);
  // Sets the paid flag directly instead of processing a run, which keeps this test to the freeze
  // itself. The updates have no WHERE, so each row in the two tables is marked.
  store.write([&](soci::session& sql) {
    sql << "UPDATE employee_overtime SET paid = 1";
    sql << "UPDATE employee_commissions SET paid = 1";
  });
  EXPECT_EQ(s.patch(entryPath, {{"hours", 3}}, a.token).status, 409);
  // Withdrawing approval is refused like an edit or a deletion; otherwise an amount already paid
  // out could drop from the approved totals.
  EXPECT_EQ(s.post(entryPath + "/approve", {{"approved", 0}}, a.token).status, 409);
  EXPECT_EQ(s.del(entryPath, a.token).status, 409);
  EXPECT_EQ(s.patch(commissionPath, {{"status", "pending"}}, a.token).status, 409);
}

TEST_F(PayrollSetupTest, PayrollFiguresStayWithinBoundsWithClearMessages) {
  ServiceProcess s;
  Business a = business(s, "bounds@example.com", "Bounds Co");
  createEmployee(s, a, employeeBody("B1", "Bongani"));
  const std::string ot = a.base() + "/employees/B1/overtime";
  json huge = employeeBody("B2", "Busi");
  // One cent over the limit, so the check tests the exact boundary.
  huge["salary"] = "100000000.01";
  // field is the key expected under "errors" and message is a fragment of its text, so a case
  // fails if the right status comes for the wrong reason.
  struct Case {
    const char* why;
    std::string method, path;
    json body;
    const char* field;
    const char* message;
  };
  // The first two cases give no rate_mode, and rate_value is then a multiplier held between 1 and
  // 3. The third sets fixed mode, where the same field is an amount in rand with a far higher
  // limit.
  const std::vector<Case> cases = {
      {"a multiplier of a million",
       "POST",
       ot,
       {{"date", "2025-03-03"}, {"hours", 2}, {"rate_value", 1000000}},
       "rate_value",
       "between 1 and 3"},
      {"a multiplier below 1",
       "POST",
       ot,
       {{"date", "2025-03-03"}, {"hours", 2}, {"rate_value", 0.5}},
       "rate_value",
       "between 1 and 3"},
      {"a fixed rate over R 100 000 000",
       "POST",
       ot,
       {{"date", "2025-03-03"}, {"hours", 2}, {"rate_mode", "fixed"}, {"rate_value", "100000000.01"}},
       "rate_value",
       "at most"},
      {"a commission over R 100 000 000",
       "POST",
       a.base() + "/employees/B1/commissions",
       {{"date", "2025-03-03"}, {"amount", "100000000.01"}},
       "amount",
       "at most R 100 000 000.00"},
      {"a salary over R 100 000 000", "POST", a.base() + "/employees", huge, "salary",
       "between 0 and R 100 000 000.00"},
      {"a fixed allowance over R 100 000 000",
       "POST",
       a.base() + "/allowances/types",
       {{"name", "Huge"}, {"type", "fixed"}, {"value", "100000000.01"}},
       "value",
       "between 0 and 100 000 000.00"},
      {"a percentage over 100",
       "POST",
       a.base() + "/deductions/types",
       {{"name", "Most"}, {"type", "percent"}, {"value", 100.01}},
       "value",
       "between 0 and 100"},
  };
  for (const auto& c : cases) {
    auto r = s.send(c.method, c.path, c.body.dump(), a.token);
    EXPECT_EQ(r.status, 422) << c.why << ": " << r.raw;
    // A missing field reads as null and dumps as "null", in which no message is found, so the case
    // fails with its description. Searching the dumped text works whether the errors are a string
    // or a list.
    EXPECT_NE(r.body["errors"][c.field].dump().find(c.message), std::string::npos) << c.why << ": " << r.raw;
  }

  // The ends of the ranges are accepted; a stored multiplier entry keeps to its range when edited.
  auto top = s.post(ot, {{"date", "2025-03-01"}, {"hours", 24}, {"rate_value", 3}}, a.token);
  ASSERT_EQ(top.status, 201) << top.raw;
  // The edit sends rate_value alone, so the range must come from the mode stored with the entry.
  EXPECT_EQ(s.patch(ot + "/" + top.body["data"]["entry"]["id"].dump(), {{"rate_value", 5}}, a.token).status, 422);
  // 31 days of 24 hours fill March; one more hour is refused.
  for (int day = 2; day <= 31; ++day) {
    // Pads single digits to keep the date well formed: day 2 becomes 2025-03-02.
    std::string date = "2025-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    // Each day must be stored or the month would fall short of its limit. The refused entries
    // dated 3 March above must have added no hours, or the limit would be reached too early.
    ASSERT_EQ(s.post(ot, {{"date", date}, {"hours", 24}}, a.token).status, 201) << date;
  }
  // 31 × 24 = 744 hours are already stored, so this hour would make 745.
  auto over = s.post(ot, {{"date", "2025-03-31"}, {"hours", 1}}, a.token);
  EXPECT_EQ(over.status, 422) << over.raw;
  // 31 March is itself already full, so the message is checked to show that the monthly limit is
  // the one reported.
  EXPECT_NE(over.raw.find("744 hours in a month"), std::string::npos) << over.raw;
  // April has its own count, so a full March does not block the next day.
  EXPECT_EQ(s.post(ot, {{"date", "2025-04-01"}, {"hours", 1}}, a.token).status, 201);
}

}  // namespace
}  // namespace vessra::test
