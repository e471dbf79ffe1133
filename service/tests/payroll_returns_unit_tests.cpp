// The payroll returns' files: registration numbers, source codes of payslip lines, the tax
// certificate file (golden, and its trailer recomputed from the records), the UIF
// declaration (golden) and the bank payment file (golden).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/api_error.hpp"
#include "domain/bank_payments.hpp"
#include "domain/certificate_file.hpp"
#include "domain/role_templates.hpp"
#include "domain/tax_references.hpp"
#include "domain/uif_declaration.hpp"

namespace vessra {
namespace {

// Compares the employer's payroll files with stored copies, and tests the reference checks and
// source codes behind them. Shared helpers build one employer and two certificates from payslip
// lines, so the same figures run through amounts, records and written bytes. Stored copies are
// read in binary, which keeps CRLF and single-byte letters intact; one that cannot be opened reads
// as an empty string and so differs from any real output. The trailer test parses the written file
// instead and recomputes its totals.
std::string golden(const std::string& name) {
  std::ifstream in(std::string(VESSRA_FIXTURE_DIR) + "/returns/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Rewrite a golden file with VESSRA_GOLDEN_WRITE=1 after a deliberate change of layout.
void expectGolden(const std::string& name, const std::string& actual) {
  // Only the variable's presence is tested, so even a value of 0 rewrites the file. The temporary
  // stream closes at the end of its statement, so the comparison below reads back what was just
  // written and a rewriting run proves nothing about the layout.
  if (std::getenv("VESSRA_GOLDEN_WRITE")) {
    std::ofstream(std::string(VESSRA_FIXTURE_DIR) + "/returns/" + name, std::ios::binary) << actual;
  }
  EXPECT_EQ(actual, golden(name));
}

payroll_employer::Employer employer() {
  payroll_employer::Employer e;
  e.tradingName = "Karoo Kitchens";
  e.payeReference = "7123456789";
  // Must stay L plus the nine digits after the leading 7 of the PAYE reference, because the
  // problems test expects this employer to raise no complaint.
  e.sdlReference = "L123456789";
  e.uifReference = "U123456789";
  e.sicCode = "56101";
  e.contactName = "Thandi van der Merwe";
  e.contactPhone = "0215550101";
  e.contactEmail = "payroll@karoo.example";
  e.address = {"Unit 4", "12", "Long Street", "Gardens", "Cape Town", "8001"};
  return e;
}

payslips::Line line(const char* type, const char* kind, std::int64_t cents) {
  payslips::Line l;
  l.type = type;
  l.kind = kind;
  l.amountCents = cents;
  return l;
}

// Sequence 1 has an ID number and a bank account; any other sequence gives a passport holder paid
// in cash. The sequence is also the employee id, by which the problems test tells the two people
// apart.
tax_certificates::Certificate certificate(std::int64_t seq, const std::vector<payslips::Line>& lines) {
  tax_certificates::Certificate c;
  auto p = tax_certificates::period(2027, "interim");
  c.employeeId = seq;
  c.year = 2027;
  c.period = "interim";
  c.sequence = seq;
  // Repeats the PAYE reference from employer(), so the two must change together.
  c.number = tax_certificates::certificateNumber("7123456789", p, seq);
  c.amounts = tax_certificates::amountsOf(lines);
  // Works from the amounts, so they must be filled first.
  std::tie(c.kind, c.reasonCode) = tax_certificates::kindOf(c.amounts);
  auto& e = c.employee;
  e.employeeNumber = "EMP-000" + std::to_string(seq);
  e.surname = seq == 1 ? "Dlamini" : "Müller";
  e.firstNames = seq == 1 ? "Sipho Peter" : "Anna";
  e.initials = seq == 1 ? "SP" : "A";
  if (seq == 1) e.idNumber = "9001015009086";
  else e.passportNumber = "X1234567";
  e.dateOfBirth = seq == 1 ? "1990-01-01" : "1985-06-15";
  e.taxNumber = seq == 1 ? "0123456782" : "9876543217";
  e.periodStart = "2026-03-01";
  e.periodEnd = "2026-08-31";
  e.periodsWorked = 6;
  if (seq == 1) {
    e.accountType = "current";
    e.accountNumber = "62001234567";
    e.branchCode = "250655";
    e.bankName = "First Bank";
    e.accountHolder = "S P Dlamini";
  } else {
    e.paymentMethod = "cash";
  }
  return c;
}

// The first certificate's 106272 cents of UIF is six months of 17712, the contribution at the
// ceiling. The second has no paye line, which sets it apart when its kind is decided.
std::vector<tax_certificates::Certificate> twoCertificates() {
  return {certificate(1, {line("earning", "basic", 15000000), line("earning", "overtime", 123456),
                          line("earning", "travel_allowance", 1200099), line("deduction", "paye", 2103015),
                          line("deduction", "uif", 106272), line("employer", "uif_employer", 106272),
                          line("employer", "sdl", 163235), line("deduction", "pension_fund", 900050),
                          line("deduction", "medical_aid", 600000), line("employer", "medical_aid", 300000),
                          line("credit", "medical_credit", 436800), line("earning", "reimbursement", 45000)}),
          certificate(2, {line("earning", "basic", 3600000), line("deduction", "uif", 36000),
                          line("employer", "uif_employer", 36000)})};
}

TEST(TaxReferences, Checks) {
  struct Case {
    std::string (*check)(const std::string&);
    const char* value;
    bool valid;
  };
  const Case cases[] = {
      {tax_references::payeProblem, "7123456789", true},       {tax_references::payeProblem, "6123456789", false},
      {tax_references::payeProblem, "712345678", false},       {tax_references::payeProblem, "71234567a9", false},
      {tax_references::uifProblem, "U123456789", true},        {tax_references::uifProblem, "U12345678", false},
      {tax_references::uifProblem, "1234567890", false},       {tax_references::incomeTaxProblem, "0123456782", true},
      {tax_references::incomeTaxProblem, "9876543217", true},  {tax_references::incomeTaxProblem, "0123456789", false},
      {tax_references::incomeTaxProblem, "4123456780", false}, {tax_references::incomeTaxProblem, "012345678", false},
  };
  // A check returns the problem as text, empty when the value is good. The two accepted income tax
  // numbers pass the Luhn sum: 0123456782 adds up to 40, while the same digits ending in 9 give 47
  // and are refused.
  for (const auto& c : cases) EXPECT_EQ(c.check(c.value).empty(), c.valid) << c.value;
  EXPECT_EQ(tax_references::sdlProblem("L123456789", "7123456789"), "");
  EXPECT_NE(tax_references::sdlProblem("L999999999", "7123456789"), "");  // not the PAYE reference's digits
  EXPECT_EQ(tax_references::sdlFromPaye("7123456789"), "L123456789");
}

TEST(TaxCertificates, SourceCodesAndTotalsFromLines) {
  // Copies the amounts, since the vector they come from dies with this statement. Indexing a
  // missing code would add it with zero, so an absent code has to be tested with count, as 4115 is
  // below.
  auto a = twoCertificates()[0].amounts;
  EXPECT_EQ(a["3601"], 15000000);
  EXPECT_EQ(a["3607"], 123456);
  EXPECT_EQ(a["3701"], 1200099);
  EXPECT_EQ(a["3810"], 300000);  // the employer's medical contribution is a fringe benefit...
  EXPECT_EQ(a["4474"], 300000);  // ...and reported as the employer's contribution
  // 16623555 cents in all: the employer's medical contribution counts, the 45000 reimbursement
  // does not.
  EXPECT_EQ(a["3699"], 15000000 + 123456 + 1200099 + 300000);
  EXPECT_EQ(a["3696"], 45000);  // reimbursements are not taxable remuneration
  EXPECT_EQ(a["4001"], 900050);
  EXPECT_EQ(a["4005"], 600000);
  EXPECT_EQ(a["4497"], 900050 + 600000 + 300000);
  EXPECT_EQ(a["4102"], 2103015);
  EXPECT_EQ(a["4141"], 106272 * 2);  // employee and employer UIF together
  EXPECT_EQ(a["4142"], 163235);
  EXPECT_EQ(a["4116"], 436800);
  // 2103015 + 212544 + 163235 = 2478794. The medical credit of 436800 under 4116 stays out of this
  // total.
  EXPECT_EQ(a["4149"], 2103015 + 106272 * 2 + 163235);
  EXPECT_EQ(a.count("4115"), 0u);  // zero codes are left out

  EXPECT_EQ(tax_certificates::kindOf(a), std::make_pair(std::string("IRP5"), std::string()));
  EXPECT_EQ(tax_certificates::kindOf(twoCertificates()[1].amounts),
            std::make_pair(std::string("IT3(a)"), std::string("02")));
  // A reversal in the period nets out what it reverses.
  EXPECT_TRUE(
      tax_certificates::amountsOf({line("earning", "basic", 500000), line("earning", "basic", -500000)}).empty());
}

TEST(TaxCertificates, NumbersAndPeriods) {
  // A tax year is named after the calendar year it ends in, so 2027 starts in March 2026.
  auto interim = tax_certificates::period(2027, "interim");
  EXPECT_EQ(interim.start(), "2026-03-01");
  EXPECT_EQ(interim.end(), "2026-08-31");
  EXPECT_EQ(interim.reconciliationMonth(), "202608");
  EXPECT_EQ(tax_certificates::period(2028, "annual").end(), "2028-02-29");
  std::string n = tax_certificates::certificateNumber("7123456789", interim, 42);
  EXPECT_EQ(n.size(), 30u);
  // Ten digits of PAYE reference, the tax year 2027, the month 08, then the sequence padded to
  // fourteen digits. The year here is the tax year, whereas the reconciliation month above uses
  // the calendar year 2026.
  EXPECT_EQ(n, "712345678920270800000000000042");
  EXPECT_THROW(tax_certificates::period(2027, "quarterly"), ApiError);
}

TEST(CertificateFile, Golden) {
  auto records = certificate_file::records(employer(), tax_certificates::period(2027, "interim"), twoCertificates(),
                                           {.test = true});
  expectGolden("certificates-202608.txt", certificate_file::write(records));
}

TEST(CertificateFile, TrailerAgreesWithTheRecords) {
  std::string file = certificate_file::write(
      certificate_file::records(employer(), tax_certificates::period(2027, "interim"), twoCertificates(), {}));
  // Split into lines by CRLF, then into "code,value" pairs, outside quotes.
  std::vector<std::vector<std::pair<int, std::string>>> lines;
  // The position moves only at the bottom of the body, past the CRLF just found.
  for (std::size_t at = 0; at < file.size();) {
    auto end = file.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every line ends with CRLF";
    std::string text = file.substr(at, end - at);
    std::vector<std::string> fields;
    std::string cur;
    bool quoted = false;
    for (char c : text) {
      // Quotes only switch the state and are dropped from the field. A doubled quote switches
      // twice, so a comma after it is still read as quoted.
      if (c == '"') quoted = !quoted;
      else if (c == ',' && !quoted) {
        fields.push_back(cur);
        cur.clear();
      } else cur += c;
    }
    fields.push_back(cur);
    // Each line closes with a lone 9999 that has no value, leaving an odd number of fields. The
    // pair loop below therefore stops before it: 3601,150000,9999 would give one pair.
    ASSERT_EQ(fields.back(), "9999");
    std::vector<std::pair<int, std::string>> pairs;
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) pairs.emplace_back(std::stoi(fields[i]), fields[i + 1]);
    lines.push_back(pairs);
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 4u);  // header, two certificates, trailer
  long long codes = 0;
  double amounts = 0;
  // Stops before the trailer, which does not count itself.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    for (const auto& [code, value] : lines[i]) {
      codes += code;
      // Totals such as 3699, 4149 and 4497 fall in this range, so they are added on top of the
      // codes they already sum up. 4150 lies inside the range but is not an amount to add.
      if (code >= 3601 && code <= 4497 && code != 4150) {
        EXPECT_EQ(value.find('-'), std::string::npos);
        // Whole rands for income and deductions, cents for the tax codes.
        EXPECT_EQ(value.find('.') != std::string::npos, code >= 4101 && code <= 4149) << code << " " << value;
        amounts += std::stod(value);
      }
    }
    // The closing 9999 was left out of the pairs, yet the trailer counts it as a code on every
    // line.
    codes += 9999;
  }
  // Each certificate's gross taxable income is the sum of its income codes as written.
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    // Starting at -1 makes a certificate without 3699 fail, as the income sum here cannot be
    // negative.
    long long income = 0, gross = -1;
    for (const auto& [code, value] : lines[i]) {
      // Whole rands make the order of rounding matter. Cutting the cents of each code of the first
      // certificate would give 150000 + 1234 + 12000 + 3000 = 166234, but cutting the total of
      // 16623555 cents once gives 166235, so the gross has to be built from the written values.
      if (code >= 3601 && code <= 3810 && code != 3696 && code != 3699) income += std::stoll(value);
      if (code == 3699) gross = std::stoll(value);
    }
    EXPECT_EQ(gross, income) << "certificate " << i;
  }
  const auto& trailer = lines.back();
  ASSERT_EQ(trailer.size(), 3u);
  // Three records: the header and two certificates, without the trailer.
  EXPECT_EQ(trailer[0], std::make_pair(6010, std::string("3")));
  EXPECT_EQ(trailer[1].second, std::to_string(codes));
  // The sum is in floating point, so a tolerance well under one cent absorbs its error without
  // hiding a wrong amount.
  EXPECT_NEAR(std::stod(trailer[2].second), amounts, 0.001);
}

TEST(CertificateFile, ProblemsNamedPerEmployeeAndEmployer) {
  auto certs = twoCertificates();
  certs[0].employee.taxNumber = "";
  // This employee has no ID number either, so the problem is reported under id_number.
  certs[1].employee.passportNumber = "";
  certs[1].amounts["3601"] = -100;
  auto e = employer();
  e.uifReference = "";  // UIF was paid, so the reference is needed
  e.sdlReference = "L000000000";
  auto problems = certificate_file::problems(e, certs);
  auto has = [&](std::int64_t who, const std::string& field) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const auto& p) { return p.employeeId == who && p.field == field; });
  };
  EXPECT_TRUE(has(0, "uif_reference"));
  EXPECT_TRUE(has(0, "sdl_reference"));
  EXPECT_TRUE(has(1, "tax_number"));
  EXPECT_TRUE(has(2, "id_number"));
  EXPECT_TRUE(has(2, "amounts"));
  // The exact count shows that nothing else is reported. Employer problems carry employee id 0 and
  // come first, which makes index 2 the first employee's missing tax number.
  EXPECT_EQ(problems.size(), 5u);
  EXPECT_NE(problems[2].message.find("Sipho Peter Dlamini"), std::string::npos);
  EXPECT_TRUE(certificate_file::problems(employer(), twoCertificates()).empty());
}

TEST(UifDeclaration, GoldenLatin1) {
  // The rows are filled by position, so a new or moved field in EmployeeMonth shifts every value
  // after it. Only the second person has an end date, inside the declared month.
  std::vector<uif_declaration::EmployeeMonth> staff(3);
  staff[0] = {1,  "EMP-0001", "Dlamini", "Sipho", "9001015009086", "", "1990-01-01", "2024-02-01",
              "", "01",       2500000,   true};  // above the ceiling
  staff[1] = {2,    "EMP-0002", "Müller", "Anna", "", "X1234567", "1985-06-15", "2025-07-01", "2026-06-20",
              "06", 1234567,    true};
  staff[2] = {3,  "EMP-0003", "Nkosi", "Lerato", "0203045009081", "", "2002-03-04", "2026-01-10",
              "", "01",       150000,  false};  // under 24 hours a month
  auto file = uif_declaration::write(uif_declaration::records(employer(), "2026-06", staff, true));
  // The hex escape ends at the l because that is not a hex digit; a letter from a to f there would
  // be swallowed into it.
  EXPECT_NE(file.find("\"M\xFCller\""), std::string::npos);  // ü as one ISO-8859-1 byte
  expectGolden("U123456789.001", file);
  // One per cent of 1234567 cents is 12345.67, which rounds to 12346.
  EXPECT_EQ(uif_declaration::contributionCents(1234567), 12346);  // 123.4567 half up
  EXPECT_EQ(uif_declaration::contributionCents(uif_declaration::kCeilingCents), 17712);
}

TEST(BankPayments, GoldenCsv) {
  bank_payments::RunPayments p;
  p.run.runNumber = "PR-0007";
  p.run.periodStart = "2026-06-01";
  p.run.periodEnd = "2026-06-30";
  bank_payments::Payment a;
  a.name = "Sipho Dlamini";
  a.accountHolder = "S P Dlamini";
  a.accountNumber = "62001234567";
  a.branchCode = "250655";
  a.accountType = "current";
  a.netCents = 1834567;
  // Starts from the first payment, so fields not set below, the name among them, are the same in
  // both.
  bank_payments::Payment b = a;
  // A comma and quotes in one name make the writer quote the field and handle the quotes inside
  // it.
  b.accountHolder = "Smith, \"Jo\"";
  b.accountNumber = "1002003004";
  b.branchCode = "198765";
  b.accountType = "savings";
  // R5 000.05: the cents need their leading zero.
  b.netCents = 500005;
  p.eft = {a, b};
  expectGolden("salaries-PR-0007.csv", bank_payments::csv(p));
  // One incomplete payment refuses the whole file rather than being skipped. The golden comparison
  // has to come before this change.
  p.eft[1].complete = false;
  EXPECT_THROW(bank_payments::csv(p), ApiError);
}

}  // namespace
}  // namespace vessra

namespace vessra {
namespace {

TEST(PayrollReturns, PayrollAdministratorHoldsTheReturnsKeys) {
  const std::vector<std::string> keys = {
      "PayrollSettings.view", "PayrollSettings.update", "Certificate.read", "Certificate.create", "Certificate.export",
      "Uif.export",           "Payroll.export",         "Invoice.view"};
  auto held = role_templates::keysOf("payroll_administrator", keys);
  // Everything but the last key is expected, in the order given, so Invoice.view must stay at the
  // end of the list.
  EXPECT_EQ(held, std::vector<std::string>(keys.begin(), keys.end() - 1));
  EXPECT_TRUE(role_templates::keysOf("sales", {"Certificate.read", "Uif.export"}).empty());
}

}  // namespace
}  // namespace vessra
