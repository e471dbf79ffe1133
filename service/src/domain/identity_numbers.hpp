#pragma once
// South African identity numbers: YYMMDD SSSS C A Z, thirteen digits. The first six are the
// date of birth, C is 0 (citizen), 1 (permanent resident) or 2 (refugee), and Z is the Luhn
// check digit over the other twelve.
#include <optional>
#include <string>

namespace vessra::identity_numbers {

struct Reading {
  std::optional<std::string> dateOfBirth;  // "YYYY-MM-DD" when the number is valid
  std::string problem;                     // why it is not, in words for the user
};

// `today` ("YYYY-MM-DD") settles the century: the one that does not put the birth after today.
Reading read(const std::string& number, const std::string& today);

}  // namespace vessra::identity_numbers
