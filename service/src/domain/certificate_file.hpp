#pragma once
// The file of a period's tax certificates the revenue service imports: an employer header
// record, one record per certificate and a trailer (number of records, sum of the codes used,
// sum of the amounts), "code,value" pairs, CRLF. The layout is that of the 2027 year of
// assessment; a later year's changes get their own writer. Everything the file needs is
// checked first, and every problem is reported at once: nothing is written half-way.
#include <cstdint>
#include <string>
#include <vector>

#include "store/soci.hpp"

#include "domain/code_records.hpp"
#include "domain/payroll_employer.hpp"
#include "domain/tax_certificates.hpp"

namespace vessra::certificate_file {

struct Problem {
  std::int64_t employeeId = 0;  // 0: the employer's details
  std::string who;              // the employer's trading name or the employee's name
  std::string field, message;
};

std::vector<Problem> problems(const payroll_employer::Employer& employer,
                              const std::vector<tax_certificates::Certificate>& certificates);
// Every problem above, and one per difference of the period's reconciliation (returns declared,
// their payments and the payslips): the file is only made once they agree.
std::vector<Problem> problems(soci::session& sql, std::int64_t portfolioId, const payroll_employer::Employer& employer,
                              const tax_certificates::Period& period,
                              const std::vector<tax_certificates::Certificate>& certificates);

struct Options {
  bool test = false;  // "TEST" or "LIVE" in the header
  std::string softwareName = "Vessra", softwareVersion = "1";
};

// The records, trailer last. Call only when problems() found none.
std::vector<code_records::Record> records(const payroll_employer::Employer& employer,
                                          const tax_certificates::Period& period,
                                          const std::vector<tax_certificates::Certificate>& certificates,
                                          const Options& options);
// The records joined with CRLF, the last line ended too.
std::string write(const std::vector<code_records::Record>& records);
// "<PAYE reference>_<CCYYMM>_certificates.txt".
std::string fileName(const payroll_employer::Employer& employer, const tax_certificates::Period& period);

// Income and deduction codes are whole rands; these carry cents.
bool centsCode(int code);
// The codes whose values are amounts (summed into the trailer).
bool amountCode(int code);

}  // namespace vessra::certificate_file
