#pragma once
// Exact decimals: money as integer cents, rates as integer basis points. Amounts arrive as
// JSON numbers or numeric text and are read through their shortest decimal form, so 19.99
// becomes 1999 cents and never 1998 through a float.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vessra::money {

// "12", "12.5", "-0.25" scaled by 10^scale (12.5, 2 -> 1250). nullopt when the text is not a
// plain decimal, has more than `scale` decimals, or does not fit.
std::optional<std::int64_t> parseScaled(const std::string& text, int scale);

// 150050, 2 -> "1500.50"; -5, 2 -> "-0.05".
std::string formatScaled(std::int64_t value, int scale);
inline std::string centsText(std::int64_t cents) { return formatScaled(cents, 2); }

// A scaled value as a JSON number (1550 bp -> 15.5); exact for what the forms send.
double scaledNumber(std::int64_t value, int scale);

// The decimal text of a JSON number or a numeric text; nullopt for any other type.
std::optional<std::string> decimalText(const nlohmann::json& value);

struct DecimalRule {
  int scale = 2;
  std::int64_t min = 0;      // scaled
  std::int64_t max = 0;      // scaled
  std::string rangeMessage;  // shown when outside [min, max]
  bool required = false;
};

}  // namespace vessra::money
