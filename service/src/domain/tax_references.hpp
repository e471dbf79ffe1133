#pragma once
// The numbers the revenue service and the UIF know a business and its staff by. Each check
// returns "" for a valid number, else why it is not, in words for the user.
#include <string>

namespace vessra::tax_references {

// Ten digits starting with 7.
std::string payeProblem(const std::string& reference);
// "L" followed by the last nine digits of the PAYE reference.
std::string sdlProblem(const std::string& reference, const std::string& payeReference);
// "U" followed by nine digits.
std::string uifProblem(const std::string& reference);
// An individual's income tax number: ten digits, starting 0, 1, 2, 3 or 9, whose last digit
// is the modulus-10 check digit of the first nine.
std::string incomeTaxProblem(const std::string& number);
// The SDL reference a PAYE reference implies ("" when the PAYE reference is not valid).
std::string sdlFromPaye(const std::string& payeReference);

}  // namespace vessra::tax_references
