/*
 * Checks reference numbers one rule at a time and returns the message of the first rule that
 * fails: emptiness, then length, leading character and digits. The order matters, since indexing
 * and digit arithmetic rely on the earlier tests. SDL and PAYE numbers are tied together by their
 * last nine digits.
 */
#include "domain/tax_references.hpp"

#include <algorithm>
#include <cctype>

namespace vessra::tax_references {
namespace {

bool digits(const std::string& s, std::size_t from = 0) {
  // all_of is true for an empty range, so the size test is what refuses a string with nothing
  // after `from`.
  return s.size() > from &&
         std::all_of(s.begin() + static_cast<long>(from), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Luhn: from the right, every second digit doubled (less 9 above 9); the sum ends in 0.
bool luhn(const std::string& s) {
  int sum = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    int d = s[s.size() - 1 - i] - '0';
    // A doubled 7 gives 14 and counts as 5, a doubled 4 counts as 8; the last digit, at i = 0, is
    // not doubled.
    if (i % 2 == 1) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
    sum += d;
  }
  return sum % 10 == 0;
}

}  // namespace

std::string payeProblem(const std::string& r) {
  if (r.empty()) return "Enter the PAYE reference number.";
  if (r.size() != 10 || !digits(r) || r[0] != '7')
    return "A PAYE reference number is 10 digits starting with 7 (7xxxxxxxxx).";
  return "";
}

std::string sdlFromPaye(const std::string& paye) { return payeProblem(paye).empty() ? "L" + paye.substr(1) : ""; }

std::string sdlProblem(const std::string& r, const std::string& paye) {
  if (r.empty()) return "Enter the SDL reference number.";
  if (r.size() != 10 || r[0] != 'L' || !digits(r, 1))
    return "An SDL reference number is L followed by 9 digits (Lxxxxxxxxx).";
  // Compared only when the PAYE number is itself valid, so its faults are not blamed on the SDL
  // number: 7123456789 asks for L123456789.
  if (payeProblem(paye).empty() && r.substr(1) != paye.substr(1))
    return "The SDL reference is L followed by the last 9 digits of the PAYE reference (" + sdlFromPaye(paye) + ").";
  return "";
}

std::string uifProblem(const std::string& r) {
  if (r.empty()) return "Enter the UIF reference number.";
  if (r.size() != 10 || r[0] != 'U' || !digits(r, 1))
    return "A UIF reference number is U followed by 9 digits (Uxxxxxxxxx).";
  return "";
}

std::string incomeTaxProblem(const std::string& n) {
  if (n.empty()) return "Enter the income tax number.";
  if (n.size() != 10 || !digits(n)) return "An income tax number is 10 digits.";
  if (std::string("01239").find(n[0]) == std::string::npos)
    return "An individual's income tax number starts with 0, 1, 2, 3 or 9.";
  if (!luhn(n)) return "This income tax number is not valid: check its digits.";
  return "";
}

}  // namespace vessra::tax_references
