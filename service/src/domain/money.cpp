#include "domain/money.hpp"

#include <cctype>
#include <cstdlib>

namespace vessra::money {

std::optional<std::int64_t> parseScaled(const std::string& text, int scale) {
  std::size_t i = 0;
  bool negative = false;
  // The sign is consumed here, so a second sign is left over and fails the end check.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::string whole, fraction;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) whole += text[i++];
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) fraction += text[i++];
  }
  // The whole text must be used up, so "1e5" and "12 " fail. One side of the point may be empty:
  // "5." and ".5" pass, while "." and "-" do not.
  if (i != text.size() || (whole.empty() && fraction.empty())) return std::nullopt;
  // Trailing zeros carry no precision: "15.000" is a valid two-decimal 15.
  while (static_cast<int>(fraction.size()) > scale && fraction.back() == '0') fraction.pop_back();
  if (static_cast<int>(fraction.size()) > scale) return std::nullopt;
  while (whole.size() > 1 && whole.front() == '0') whole.erase(0, 1);
  if (whole.size() > 15) return std::nullopt;  // keeps value * 10^scale well inside int64
  // Pads the fraction to exactly `scale` digits, so the joined digits are the scaled value: "12.5"
  // at scale 2 gives "12" and "50", read as 1250.
  fraction.append(static_cast<std::size_t>(scale) - fraction.size(), '0');
  std::int64_t value = 0;
  for (char c : whole + fraction) value = value * 10 + (c - '0');
  return negative ? -value : value;
}

std::string formatScaled(std::int64_t value, int scale) {
  bool negative = value < 0;
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  if (scale <= 0) return (negative ? "-" : "") + digits;
  if (digits.size() <= static_cast<std::size_t>(scale))
    digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
  digits.insert(digits.size() - static_cast<std::size_t>(scale), 1, '.');
  return (negative ? "-" : "") + digits;
}

double scaledNumber(std::int64_t value, int scale) {
  // Through the decimal text, so the double is the one nearest to the exact decimal.
  return std::strtod(formatScaled(value, scale).c_str(), nullptr);
}

std::optional<std::string> decimalText(const nlohmann::json& value) {
  if (value.is_number_integer() || value.is_number_unsigned()) return value.dump();
  // dump() writes the shortest text that reads back as the same double: what was typed.
  if (value.is_number_float()) return value.dump();
  if (value.is_string()) {
    std::string t = value.get<std::string>();
    auto b = t.find_first_not_of(" \t");
    auto e = t.find_last_not_of(" \t");
    // Blank text gives an empty string and not nullopt, which lets readDecimal treat it as an
    // absent field.
    return b == std::string::npos ? "" : t.substr(b, e - b + 1);
  }
  return std::nullopt;
}

}  // namespace vessra::money
