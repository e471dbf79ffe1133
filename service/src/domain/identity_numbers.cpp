/*
 * Checks a thirteen-digit identity number and derives the date of birth from it, stopping at the
 * first rule that fails.
 */
#include "domain/identity_numbers.hpp"

#include <algorithm>

#include "core/calendar.hpp"

namespace vessra::identity_numbers {
namespace {

// Works from the right and doubles every second digit, beginning beside the check digit; a 7
// becomes 14 and counts as 14 - 9 = 5.
bool luhnHolds(const std::string& digits) {
  int sum = 0;
  bool doubled = false;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    int d = *it - '0';
    if (doubled) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
    sum += d;
    doubled = !doubled;
  }
  return sum % 10 == 0;
}

}  // namespace

Reading read(const std::string& number, const std::string& today) {
  if (number.size() != 13 || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {std::nullopt, "An identity number has 13 digits."};
  const std::string yymmdd = number.substr(0, 6);
  const std::string rest = "-" + yymmdd.substr(2, 2) + "-" + yymmdd.substr(4, 2);
  std::string birth = "20" + yymmdd.substr(0, 2) + rest;
  // ISO dates order correctly as text. With today 2025-06-01, 250701 first reads as 2025-07-01,
  // which lies ahead, so it becomes 1925-07-01.
  if (birth > today) birth = "19" + yymmdd.substr(0, 2) + rest;
  if (!calendar::parse(birth)) return {std::nullopt, "The identity number does not start with a real date of birth."};
  if (number[10] > '2') return {std::nullopt, "The identity number's citizenship digit must be 0, 1 or 2."};
  if (!luhnHolds(number))
    return {std::nullopt, "The identity number's check digit is wrong: check it for a typing error."};
  return {birth, ""};
}

}  // namespace vessra::identity_numbers
