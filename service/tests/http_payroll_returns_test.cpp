// The employer's registration details, employees' bank accounts, the tax certificates and
// their file, the UIF declaration, the UI-19 and the bank payment file, over HTTP.
#include "support/fixture.hpp"

namespace vessra::test {
namespace {

// Takes a business through a payroll season: register, save employer and bank details, process
// runs, then ask for the documents built from them. The Business helper carries the service,
// access token and portfolio path, and the tests put employees and runs in place through it.
// Documents are asked for too early on purpose, so that a refusal is seen before the missing
// detail is supplied and the same request succeeds. Amounts in the results follow from the two
// salaries, 30000 and 4000 a month.
class PayrollReturnsTest : public ServiceTest {};

// Some values are written loosely so that the tests can see them tidied: the UIF reference has a
// small u and the phone number has spaces. There is no SDL reference, as it is derived, and no
// version, which is accepted while nothing has been saved yet.
const json kEmployer = {{"trading_name", "Karoo Kitchens"},
                        {"paye_reference", "7123456789"},
                        {"uif_reference", "u123456789"},
                        {"sic_code", "56101"},
                        {"contact_name", "Thandi Mokoena"},
                        {"contact_phone", "021 555 0101"},
                        {"contact_email", "payroll@karoo.example"},
                        {"address",
                         {{"unit", "Unit 4"},
                          {"street_number", "12"},
                          {"street", "Long Street"},
                          {"suburb", "Gardens"},
                          {"city", "Cape Town"},
                          {"postal_code", "8001"}}}};

const json kBank = {{"payment_method", "eft"}, {"account_holder", "S Dlamini"},   {"bank_name", "First Bank"},
                    {"branch_code", "250655"}, {"account_number", "62001234567"}, {"account_type", "current"}};

// Holds a reference to the service, so the ServiceProcess must outlive it; the tests declare the
// service first.
struct Business {
  ServiceProcess& s;
  std::string token, base;
  // Adds an employee with working defaults and returns the stored record, whose id and version
  // later requests need. number is the business's own code, as in /employees/E1/payroll-details,
  // while updates and termination use the record's id.
  json employee(const std::string& number, const std::string& last, const std::string& idNumber, json extra) {
    json body = {{"employee_id", number},        {"first_name", "Staff"},      {"last_name", last},
                 {"email", number + "@x.co.za"}, {"phone", "+27 82 555 0101"}, {"position", "Cook"},
                 {"department", "Operations"},   {"start_date", "2025-01-15"}, {"id_number", idNumber}};
    // update replaces keys that exist and adds the rest, so a test can override a default as well
    // as supply a salary or tax number.
    body.update(extra);
    auto r = s.post(base + "/employees", body, token);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns one.
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["employee"];
  }
  // Creates a run and processes it, which is what gives the month its payslips. A failed ASSERT
  // leaves this function but not the calling test, which carries on and fails further down.
  void processedRun(const std::string& start, const std::string& end, const std::string& pay) {
    auto r = s.post(base + "/payroll/runs",
                    {{"pay_period_start", start}, {"pay_period_end", end}, {"payment_date", pay}}, token);
    ASSERT_EQ(r.status, 201) << r.raw;
    auto p = s.post(base + "/payroll/runs/" + r.body["data"]["run"]["id"].dump() + "/process", json::object(), token);
    ASSERT_EQ(p.status, 200) << p.raw;
  }
  Reply put(const std::string& path, const json& body) { return s.send("PUT", base + path, body.dump(), token); }
};

Business business(ServiceProcess& s, const char* email) {
  json reg = registerUser(s, email, "Karoo Kitchens (Pty) Ltd");
  return {s, accessToken(reg), "/portfolios/" + reg["portfolio"]["id"].dump()};
}

}  // namespace

TEST_F(PayrollReturnsTest, EmployerDetailsAreCheckedPerFieldAndVersioned) {
  ServiceProcess s;
  auto b = business(s, "employer@example.com");
  auto fresh = s.get(b.base + "/payroll/settings", b.token);
  ASSERT_EQ(fresh.status, 200) << fresh.raw;
  // Version 0 means nothing has been saved; the trading name is filled in from the name given at
  // registration.
  EXPECT_EQ(fresh.body["data"]["employer"]["version"], 0);
  EXPECT_EQ(fresh.body["data"]["employer"]["trading_name"], "Karoo Kitchens (Pty) Ltd");

  // Six fields, one fault in each, in one request: the reply has to name them all, with a nested
  // field under its dotted path. The postal code, for example, has five digits instead of four.
  auto bad = b.put("/payroll/settings", {{"paye_reference", "6123456789"},
                                         {"sdl_reference", "X12"},
                                         {"uif_reference", "U12"},
                                         {"contact_email", "not-mail"},
                                         {"sic_code", "ABC"},
                                         {"address", {{"postal_code", "80011"}}}});
  ASSERT_EQ(bad.status, 422) << bad.raw;
  for (const char* field :
       {"paye_reference", "sdl_reference", "uif_reference", "contact_email", "sic_code", "address.postal_code"})
    EXPECT_TRUE(bad.body["errors"].contains(field)) << field << " " << bad.raw;
  // The refused save stored nothing, or the version would have moved to 1.
  EXPECT_EQ(s.get(b.base + "/payroll/settings", b.token).body["data"]["employer"]["version"], 0);

  auto saved = b.put("/payroll/settings", kEmployer);
  ASSERT_EQ(saved.status, 200) << saved.raw;
  const json& e = saved.body["data"]["employer"];
  // 7123456789 becomes L123456789: the leading 7 gives way to an L and the other nine digits are
  // kept.
  EXPECT_EQ(e["sdl_reference"], "L123456789");  // follows the PAYE reference
  EXPECT_EQ(e["uif_reference"], "U123456789");
  EXPECT_EQ(e["contact_phone"], "0215550101");
  EXPECT_EQ(e["address"]["suburb"], "Gardens");
  EXPECT_EQ(e["version"], 1);

  // The stored version is 1. Naming 2 is a conflict, naming none is an incomplete request, and
  // naming 1 saves.
  EXPECT_EQ(b.put("/payroll/settings", {{"sic_code", "56102"}, {"version", 2}}).status, 409);
  EXPECT_EQ(b.put("/payroll/settings", {{"sic_code", "56102"}}).status, 422);  // no version named
  EXPECT_EQ(b.put("/payroll/settings", {{"sic_code", "56102"}, {"version", 1}}).status, 200);
}

TEST_F(PayrollReturnsTest, CertificatesRefuseTheFileUntilEveryProblemIsFixed) {
  ServiceProcess s;
  auto b = business(s, "certs@example.com");
  ASSERT_EQ(b.put("/payroll/settings", kEmployer).status, 200);
  auto sipho = b.employee("E1", "Dlamini", "9001015009086", {{"salary", 30000}, {"tax_number", "0123456782"}});
  // Created without a tax number on purpose: this is the one problem that holds back the
  // certificate file later.
  auto anna = b.employee("E2", "Botha", "8501015009086", {{"salary", 4000}});
  // Differs from the number accepted for Dlamini, 0123456782, in the last digit alone.
  EXPECT_EQ(s.patch(b.base + "/employees/" + anna["id"].dump(),
                    {{"tax_number", "0123456789"}, {"version", anna["version"]}}, b.token)
                .status,
            422);  // the check digit is wrong
  // Two faults at once, a missing branch code and too short an account number, and both must be
  // reported.
  auto noBranch = b.put("/employees/E1/payroll-details", {{"payment_method", "eft"}, {"account_number", "123"}});
  ASSERT_EQ(noBranch.status, 422) << noBranch.raw;
  EXPECT_TRUE(noBranch.body["errors"].contains("branch_code"));
  EXPECT_TRUE(noBranch.body["errors"].contains("account_number"));
  ASSERT_EQ(b.put("/employees/E1/payroll-details", kBank).status, 200);
  ASSERT_EQ(b.put("/employees/E2/payroll-details", {{"payment_method", "cash"}}).status, 200);
  b.processedRun("2026-06-01", "2026-06-30", "2026-06-25");
  b.processedRun("2026-07-01", "2026-07-31", "2026-07-25");
  // Tax year 2027 runs from March 2026 to February 2027 and its interim period ends in August, so
  // this run must stay out of the totals. It also gets no finalised return, and the file must not
  // wait for one.
  b.processedRun("2026-09-01", "2026-09-30", "2026-09-25");  // outside the interim period

  EXPECT_EQ(s.post(b.base + "/payroll/certificates", {{"year", 2027}, {"period", "monthly"}}, b.token).status, 422);
  // Issued with 201 although Botha has no tax number: problems hold back the file, not the
  // certificates.
  auto first = s.post(b.base + "/payroll/certificates", {{"year", 2027}, {"period", "interim"}}, b.token);
  ASSERT_EQ(first.status, 201) << first.raw << s.log();
  const json& certs = first.body["data"]["certificates"];
  ASSERT_EQ(certs.size(), 2u);
  // Sorted by surname, not by employee number, so index 0 is Botha (E2) and index 1 is Dlamini
  // (E1).
  EXPECT_EQ(certs[0]["employee"]["surname"], "Botha");
  EXPECT_EQ(certs[0]["kind"], "IT3(a)");  // R4 000 a month is below the threshold
  EXPECT_EQ(certs[0]["reason_code"], "02");
  EXPECT_EQ(certs[1]["kind"], "IRP5");
  // Two months at 30000; September would have made it 90000.00.
  EXPECT_EQ(certs[1]["amounts"]["3601"], "60000.00");  // June and July, not September
  EXPECT_EQ(certs[1]["employee"]["periods_worked"], 2);
  EXPECT_EQ(certs[1]["certificate_number"].get<std::string>().size(), 30u);
  const std::string oldNumber = certs[1]["certificate_number"];

  // The file waits for the period's returns: months with payslips but no finalised return are named.
  auto unreconciled = s.get(b.base + "/payroll/certificates/file?year=2027&period=interim", b.token);
  ASSERT_EQ(unreconciled.status, 422) << unreconciled.raw;
  EXPECT_NE(unreconciled.raw.find("No return finalised for 2026-06"), std::string::npos) << unreconciled.raw;
  // Finalises each month and pays exactly the payable figure that the finalised return reports, so
  // that nothing about the returns is left open when the file is asked for again.
  for (const std::string month : {"2026-06", "2026-07"}) {
    auto finalised = s.post(b.base + "/payroll/emp201/" + month + "/finalise", json::object(), b.token);
    ASSERT_EQ(finalised.status, 200) << finalised.raw;
    auto paid = s.post(
        b.base + "/payroll/emp201/" + month + "/payments",
        {{"payment_date", month + "-28"}, {"amount", finalised.body["data"]["return"]["figures"]["payable"]}}, b.token);
    ASSERT_EQ(paid.status, 201) << paid.raw;
  }

  auto refused = s.get(b.base + "/payroll/certificates/file?year=2027&period=interim", b.token);
  ASSERT_EQ(refused.status, 422) << refused.raw;
  // With the returns settled one problem is left, which shows that the earlier refusal came from
  // the returns and this one from the employee.
  ASSERT_EQ(refused.body["errors"]["problems"].size(), 1u) << refused.raw;
  EXPECT_EQ(refused.body["errors"]["problems"][0]["employee_id"], anna["id"]);
  EXPECT_NE(refused.raw.find("Staff Botha has no income tax number"), std::string::npos);

  // Uses the version from her creation: the refused update above did not raise it, nor did the
  // payroll details or the runs since.
  ASSERT_EQ(s.patch(b.base + "/employees/" + anna["id"].dump(),
                    {{"tax_number", "9876543217"}, {"version", anna["version"]}}, b.token)
                .status,
            200);
  auto again = s.post(b.base + "/payroll/certificates", {{"year", 2027}, {"period", "interim"}}, b.token);
  ASSERT_EQ(again.status, 201) << again.raw;
  EXPECT_TRUE(again.body["data"]["problems"].empty()) << again.raw;
  const json& reissued = again.body["data"]["certificates"];
  ASSERT_EQ(reissued.size(), 2u);
  // Numbers are never given twice.
  for (const auto& c : reissued)
    for (const auto& old : certs) EXPECT_NE(c["certificate_number"], old["certificate_number"]);

  auto file = s.get(b.base + "/payroll/certificates/file?year=2027&period=interim&test=1", b.token);
  ASSERT_EQ(file.status, 200) << file.raw;
  EXPECT_EQ(file.raw.rfind("2010,\"Karoo Kitchens\",2015,\"TEST\",2020,7123456789,", 0), 0u) << file.raw;
  EXPECT_NE(file.raw.find("3100,9876543217,"), std::string::npos);
  // The file holds the reissued certificates alone; the replaced number must not reach it.
  EXPECT_EQ(file.raw.find(oldNumber), std::string::npos);
  EXPECT_NE(file.raw.find("\r\n6010,3,"), std::string::npos);
  EXPECT_TRUE(file.raw.ends_with("9999\r\n"));

  auto pdf = s.get(b.base + "/payroll/certificates/" + reissued[1]["id"].dump() + "/pdf", b.token);
  ASSERT_EQ(pdf.status, 200);
  EXPECT_EQ(pdf.raw.rfind("%PDF", 0), 0u);
  // A replaced certificate can still be opened, as it may already have been handed out.
  EXPECT_EQ(s.get(b.base + "/payroll/certificates/" + certs[1]["id"].dump() + "/pdf", b.token).status, 200);
}

TEST_F(PayrollReturnsTest, UifDeclarationBankFileAndUi19) {
  ServiceProcess s;
  auto b = business(s, "uif@example.com");
  auto sipho = b.employee("E1", "Dlamini", "9001015009086", {{"salary", 30000}, {"tax_number", "0123456782"}});
  b.employee("E2", "Botha", "8501015009086", {{"salary", 4000}});
  ASSERT_EQ(b.put("/employees/E1/payroll-details", kBank).status, 200);
  ASSERT_EQ(b.put("/employees/E2/payroll-details", {{"payment_method", "cash"}}).status, 200);
  b.processedRun("2026-06-01", "2026-06-30", "2026-06-25");

  // Without the employer's UIF reference the declaration has no name.
  EXPECT_EQ(s.post(b.base + "/payroll/uif-declarations", {{"month", "2026-06"}}, b.token).status, 422);
  ASSERT_EQ(b.put("/payroll/settings", kEmployer).status, 200);
  auto uif = s.post(b.base + "/payroll/uif-declarations", {{"month", "2026-06"}}, b.token);
  ASSERT_EQ(uif.status, 200) << uif.raw;
  EXPECT_NE(uif.headers.find("Content-Disposition")->second.find("U123456789.001"), std::string::npos);
  // The salary of 30000 is cut to the ceiling of 17712.00, and the contribution is 2% of that, 1%
  // each from employee and employer: 354.24. Without the ceiling it would be 600.00.
  EXPECT_NE(uif.raw.find("8310,17712.00,8320,354.24,"), std::string::npos) << uif.raw;  // capped
  EXPECT_NE(uif.raw.find("8150,2,9999\r\n"), std::string::npos);
  auto next = s.post(b.base + "/payroll/uif-declarations", {{"month", "2026-06"}}, b.token);
  // Asking again for the same month gives the next number, so two files never share a name here.
  EXPECT_NE(next.headers.find("Content-Disposition")->second.find("U123456789.002"), std::string::npos);
  // May has no payroll run, so there is nothing to declare.
  EXPECT_EQ(s.post(b.base + "/payroll/uif-declarations", {{"month", "2026-05"}}, b.token).status, 422);

  auto runs = s.get(b.base + "/payroll/runs", b.token).body["data"]["items"];
  const std::string run = b.base + "/payroll/runs/" + runs[0]["id"].dump();
  auto payments = s.get(run + "/bank-payments", b.token);
  ASSERT_EQ(payments.status, 200) << payments.raw;
  // Splits the run by payment method: Dlamini is paid by bank transfer, Botha in cash.
  EXPECT_EQ(payments.body["data"]["payments"]["eft"].size(), 1u);
  EXPECT_EQ(payments.body["data"]["payments"]["cash"][0]["name"], "Staff Botha");
  auto csv = s.get(run + "/bank-file", b.token);
  ASSERT_EQ(csv.status, 200) << csv.raw;
  // A third line would mean that the cash payment had slipped into the file for the bank.
  EXPECT_EQ(std::count(csv.raw.begin(), csv.raw.end(), '\n'), 2);  // header and one EFT payment
  EXPECT_NE(csv.raw.find("S Dlamini,62001234567,250655,current,"), std::string::npos) << csv.raw;
  // The references name the run, PR-0001 being this business's first, and the month of its pay
  // period.
  EXPECT_NE(csv.raw.find(",Salaries PR-0001,Salary Jun 2026\r\n"), std::string::npos) << csv.raw;

  EXPECT_EQ(s.get(b.base + "/employees/E1/ui19", b.token).status, 409);  // still employed
  // Termination is what opens the way to the UI-19, refused with 409 just before and granted just
  // after.
  auto ended =
      s.post(b.base + "/employees/" + sipho["id"].dump() + "/terminate",
             {{"last_day_worked", "2026-06-30"}, {"reason", "Resigned to study"}, {"uif_status_code", "06"}}, b.token);
  ASSERT_EQ(ended.status, 200) << ended.raw;
  auto ui19 = s.get(b.base + "/employees/E1/ui19", b.token);
  ASSERT_EQ(ui19.status, 200) << ui19.raw;
  EXPECT_EQ(ui19.raw.rfind("%PDF", 0), 0u);
}

}  // namespace vessra::test
