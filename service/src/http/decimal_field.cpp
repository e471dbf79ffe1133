/*
 * Takes one JSON value through presence, type, scale and range, where the first step that fails
 * records one message in the caller's FieldReader and ends the read, so nullopt alone does not
 * tell an absent optional field from a bad one.
 */
#include "http/decimal_field.hpp"

#include "http/request.hpp"

namespace vessra::money {

std::optional<std::int64_t> readDecimal(const nlohmann::json& body, FieldReader& f, const std::string& key,
                                        const DecimalRule& rule) {
  const std::string name = "The " + label(key);
  // An empty string counts as absent, so an optional field sent as "" adds no error.
  if (!body.contains(key) || body[key].is_null() || (body[key].is_string() && decimalText(body[key])->empty())) {
    if (rule.required) f.fail(key, name + " field is required.");
    return std::nullopt;
  }
  auto text = decimalText(body[key]);
  if (!text) {
    f.fail(key, name + " must be a number.");
    return std::nullopt;
  }
  auto value = parseScaled(*text, rule.scale);
  if (!value) {
    f.fail(key, name + " must be a number with at most " + std::to_string(rule.scale) + " decimals.");
    return std::nullopt;
  }
  if (*value < rule.min || *value > rule.max) {
    f.fail(key, rule.rangeMessage);
    return std::nullopt;
  }
  return value;
}

}  // namespace vessra::money
