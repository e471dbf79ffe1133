/*
 * Checks the data for a payroll certificate file and then builds it. problems() gathers messages
 * about the employer and the employees, and the overload with a session adds the differences found
 * by the reconciliation. records() turns the same employer and certificates into code and value
 * pairs: a header, the certificates, then a trailer computed from the records already built.
 * write() joins those records into text and fileName() names the result. Nothing is kept between
 * calls, so the caller must pass the same employer, period and certificates to each step.
 */
#include "domain/certificate_file.hpp"

#include <map>

#include "domain/emp501.hpp"
#include "domain/tax_references.hpp"

namespace vessra::certificate_file {
namespace {

// Drops the dashes, so "2027-02-28" becomes "20270228"; an empty date stays empty.
std::string compactDate(const std::string& iso) {
  std::string out;
  for (char c : iso)
    if (c != '-') out += c;
  return out;
}

// Splits at the first space, so "Payroll Help Desk" gives "Payroll" and "Help Desk". A single word
// leaves the second part empty.
std::pair<std::string, std::string> splitName(const std::string& name) {
  auto space = name.find(' ');
  if (space == std::string::npos) return {name, ""};
  return {name.substr(0, space), name.substr(space + 1)};
}

// The values as the file writes them: whole rands or rands and cents.
std::string valueText(int code, std::int64_t cents) {
  return centsCode(code) ? code_records::randsAndCents(cents) : code_records::rands(cents);
}

}  // namespace

// This list decides two things: valueText() writes these codes with cents, and records() leaves
// them out of the totals 3699 and 4497. Adding a code here changes both.
bool centsCode(int code) {
  return code == 4101 || code == 4102 || code == 4115 || code == 4116 || code == 4141 || code == 4142 || code == 4149;
}

// Header and personal codes (2010 to 3245) lie below the range. 4150 lies inside it but carries a
// reason code, so it must not be added to the trailer's amount.
bool amountCode(int code) { return code >= 3601 && code <= 4497 && code != 4150; }

std::vector<Problem> problems(const payroll_employer::Employer& e,
                              const std::vector<tax_certificates::Certificate>& certificates) {
  std::vector<Problem> out;
  // Used in messages, so that a missing trading name still leaves a readable subject.
  const std::string who = e.tradingName.empty() ? "The employer" : e.tradingName;
  // An empty message means no problem, so the result of a check can be passed straight in.
  // Employer problems carry employee id 0.
  auto employer = [&](const std::string& field, const std::string& message) {
    if (!message.empty()) out.push_back({0, who, field, message});
  };
  if (certificates.empty())
    employer("certificates", "No certificates have been generated for this period: generate them first.");
  employer("trading_name", e.tradingName.empty() ? "Enter the trading name in Payroll settings." : "");
  employer("paye_reference", tax_references::payeProblem(e.payeReference));
  employer("sdl_reference", tax_references::sdlProblem(e.sdlReference, e.payeReference));
  // The UIF reference is checked when a certificate carries code 4141 or when a reference has been
  // entered. An employer with neither may leave it blank.
  bool uifPaid = false;
  for (const auto& c : certificates) uifPaid = uifPaid || c.amounts.count("4141");
  if (uifPaid || !e.uifReference.empty()) employer("uif_reference", tax_references::uifProblem(e.uifReference));
  employer("contact_name", e.contactName.empty() ? "Enter the payroll contact's name in Payroll settings." : "");
  employer("contact_phone", e.contactPhone.empty() ? "Enter the payroll contact's phone number." : "");
  employer("contact_email", e.contactEmail.empty() ? "Enter the payroll contact's e-mail address." : "");
  for (const auto& c : certificates) {
    const auto& p = c.employee;
    const std::string name = p.firstNames + " " + p.surname;
    auto add = [&](const std::string& field, const std::string& message) {
      if (!message.empty()) out.push_back({c.employeeId, name, field, message});
    };
    // A missing number and a malformed one are separate branches, so an employee gets one tax
    // number message at most.
    if (p.taxNumber.empty())
      add("tax_number",
          name + " has no income tax number: add it to the employee and generate the certificates again.");
    else if (auto problem = tax_references::incomeTaxProblem(p.taxNumber); !problem.empty())
      add("tax_number", name + ": " + problem);
    if (p.idNumber.empty() && p.passportNumber.empty())
      add("id_number", name + " has neither an identity number nor a passport number.");
    if (p.dateOfBirth.empty()) add("date_of_birth", name + " has no date of birth.");
    if (p.paymentMethod == "eft" && (p.accountNumber.empty() || p.branchCode.empty()))
      add("bank_account", name + " is paid by EFT but has no bank account details (or mark them as paid in cash).");
    // A negative code gets its own message, with the amount in whole rands: -12345 cents shows as
    // -123. records() depends on this check, because its trailer sum cannot handle a minus sign.
    for (const auto& [code, cents] : c.amounts)
      if (cents < 0)
        add("amounts", name + ": code " + code + " is negative (" + std::to_string(cents / 100) +
                           "), more was reversed than paid in the period.");
  }
  return out;
}

std::vector<code_records::Record> records(const payroll_employer::Employer& e, const tax_certificates::Period& period,
                                          const std::vector<tax_certificates::Certificate>& certificates,
                                          const Options& o) {
  std::vector<code_records::Record> out;
  auto [contactFirst, contactLast] = splitName(e.contactName);
  code_records::Record header;
  header.text(2010, e.tradingName)
      .text(2015, o.test ? "TEST" : "LIVE")
      .number(2020, e.payeReference)
      .text(2022, e.sdlReference)
      .text(2024, e.uifReference)
      .text(2025, contactFirst)
      .text(2036, contactLast)
      .number(2026, e.contactPhone)
      .text(2027, e.contactEmail)
      .text(2028, o.softwareName)
      .text(2029, o.softwareVersion)
      .number(2030, std::to_string(period.year))
      .number(2031, period.reconciliationMonth())
      .text(2035, e.sicCode)
      .text(2061, e.address.unit)
      .text(2063, e.address.streetNumber)
      .text(2064, e.address.street)
      .text(2065, e.address.suburb)
      .text(2066, e.address.city)
      .number(2080, e.address.postalCode);
  // The header goes in first, so the trailer's count and sums below include it.
  out.push_back(header);
  for (const auto& c : certificates) {
    const auto& p = c.employee;
    code_records::Record r;
    r.text(3010, c.number)
        .text(3015, c.kind)
        .text(3020, "A")
        .number(3025, std::to_string(c.year))
        .text(3030, p.surname)
        .text(3040, p.firstNames)
        .text(3050, p.initials)
        .number(3060, p.idNumber)
        .text(3070, p.passportNumber)
        .number(3080, compactDate(p.dateOfBirth))
        .number(3100, p.taxNumber)
        .text(3160, p.employeeNumber)
        .number(3170, compactDate(p.periodStart))
        .number(3180, compactDate(p.periodEnd))
        .number(3200, std::to_string(p.periodsInYear))
        .number(3210, std::to_string(p.periodsWorked))
        .text(3211, p.address.unit)
        .text(3213, p.address.streetNumber)
        .text(3214, p.address.street)
        .text(3215, p.address.suburb)
        .text(3216, p.address.city)
        .number(3217, p.address.postalCode);
    // Cash is written as 3240 with "0" and no bank codes; other payment methods get "1" and the
    // account details.
    if (p.paymentMethod == "cash") {
      r.number(3240, "0");
    } else {
      r.number(3240, "1")
          .text(3241, p.accountType)
          .number(3242, p.accountNumber)
          .number(3243, p.branchCode)
          .text(3244, p.bankName)
          .text(3245, p.accountHolder);
    }
    // The totals are the sums of the whole-rand values as written, so the file adds up.
    std::map<int, std::string> values;
    std::int64_t taxable = 0, deductions = 0;
    // The map is keyed by the numeric code, so values are written in ascending code order.
    // std::stoi throws if a code is not a number.
    for (const auto& [code, cents] : c.amounts) {
      int n = std::stoi(code);
      values[n] = valueText(n, cents);
      // The two totals must not be added into themselves, and the codes with cents belong to
      // neither sum. Of the rest, 4001 to 4496 count as deductions and everything else except 3696
      // as taxable.
      if (n == 3699 || n == 4497 || centsCode(n)) continue;
      if (n >= 4001 && n <= 4496) deductions += cents / 100;
      else if (n != 3696) taxable += cents / 100;
    }
    // Replaces a total the certificate already has and does not create one. With 100050 and 20060
    // cents under two income codes, the total is 1000 + 200 = 1200, whereas summing the cents
    // first would give 1201.
    if (values.count(3699)) values[3699] = std::to_string(taxable);
    if (values.count(4497)) values[4497] = std::to_string(deductions);
    // Zero amounts are left out, in either written form.
    for (const auto& [n, v] : values)
      if (v != "0" && v != "0.00") r.number(n, v);
    // Added after the amounts, so the zero filter above does not apply to it.
    if (c.kind != "IRP5") r.number(4150, c.reasonCode);
    out.push_back(r);
  }
  // The trailer sums what was written above, code by code.
  std::int64_t codes = 0, cents = 0;
  // The trailer is not in the list yet, so it does not count itself.
  for (const auto& r : out) {
    for (const auto& pair : r.pairs()) {
      // Adds the code of each pair, whether or not its value is an amount. A record holding just
      // 2010 and 2015 would add 2010 + 2015 + 9999 = 14024, the last part coming after the inner
      // loop.
      codes += pair.code;
      if (!amountCode(pair.code)) continue;
      // Reads the written text back into cents: "1234.56" gives 123400 + 56 = 123456, and "1234"
      // without a dot gives 123400. This needs two digits after the dot and no minus sign, which
      // would apply to the rand part alone.
      auto dot = pair.value.find('.');
      std::int64_t whole = std::stoll(pair.value.substr(0, dot)) * 100;
      cents += whole + (dot == std::string::npos ? 0 : std::stoll(pair.value.substr(dot + 1)));
    }
    codes += 9999;
  }
  code_records::Record trailer;
  // The size is taken before the trailer is added: three certificates and the header give 4.
  trailer.number(6010, std::to_string(out.size()))
      .number(6020, std::to_string(codes))
      .number(6030, code_records::randsAndCents(cents));
  out.push_back(trailer);
  return out;
}

std::string write(const std::vector<code_records::Record>& records) {
  std::string out;
  for (const auto& r : records) out += r.line() + "\r\n";
  return out;
}

// Takes the month from the same call as code 2031 in the header, so the name and the content
// agree.
std::string fileName(const payroll_employer::Employer& e, const tax_certificates::Period& period) {
  return e.payeReference + "_" + period.reconciliationMonth() + "_certificates.txt";
}

std::vector<Problem> problems(soci::session& sql, std::int64_t portfolioId, const payroll_employer::Employer& employer,
                              const tax_certificates::Period& period,
                              const std::vector<tax_certificates::Certificate>& certificates) {
  auto found = problems(employer, certificates);
  // The certificates' year is the one the tax year ends in; the reconciliation's the one it starts in.
  const emp501::Period reconciled{period.kind, static_cast<int>(period.year - 1)};
  // The differences follow the employer and employee problems in the list. Certificates of year
  // 2027 are compared with the reconciliation of year 2026.
  for (const auto& d : emp501::reconciliation(sql, portfolioId, reconciled).differences)
    found.push_back({0, employer.tradingName, "reconciliation", d.message});
  return found;
}

}  // namespace vessra::certificate_file
