/*
 * Turns the lines, tax rate and discount of a JSON request body into integers scaled to a fixed
 * number of decimals. A bad field is recorded on the shared FieldReader and reading goes on, so
 * one request can report several problems at once. A failed value is replaced by a default or left
 * unset, so a returned list is fit for use only when the reader holds no failure.
 */
#include "routes/line_items.hpp"

#include "domain/money.hpp"
#include "http/decimal_field.hpp"

namespace vessra::line_items {
namespace {

// One line's decimal at `scale`; fails "items.N.key" for anything but a plain non-negative decimal.
std::optional<std::int64_t> lineDecimal(FieldReader& f, const nlohmann::json& line, const std::string& at,
                                        const std::string& key, int scale, std::int64_t max) {
  // Nullopt stands for an absent value as well as a failed one; the difference is whether f has a
  // failure recorded, so callers can apply a default in both cases.
  if (!line.contains(key) || line[key].is_null()) return std::nullopt;
  auto text = money::decimalText(line[key]);
  auto value = text ? money::parseScaled(*text, scale) : std::nullopt;
  if (!value)
    f.fail(at + key, "The " + label(key) + " must be a number with at most " + std::to_string(scale) + " decimals.");
  else if (*value < 0 || *value > max) f.fail(at + key, "The " + label(key) + " is out of range.");
  else return value;
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<invoices::LineInput>> read(FieldReader& f, const nlohmann::json& body) {
  // The contains test comes first because operator[] on a const json must not be given a missing
  // key.
  if (!body.contains("items") || body["items"].is_null()) return std::nullopt;
  if (!body["items"].is_array()) {
    f.fail("items", "The items must be a list.");
    return std::nullopt;
  }
  if (body["items"].size() > kMaxLines) {
    f.fail("items", "A document may have at most " + std::to_string(kMaxLines) + " lines.");
    return std::nullopt;
  }
  std::vector<invoices::LineInput> lines;
  for (std::size_t i = 0; i < body["items"].size(); ++i) {
    const nlohmann::json& line = body["items"][i];
    const std::string at = "items." + std::to_string(i) + ".";
    if (!line.is_object()) {
      f.fail("items." + std::to_string(i), "Each line must be an object.");
      continue;
    }
    invoices::LineInput l;
    if (line.contains("description") && !line["description"].is_null()) {
      if (!line["description"].is_string() || line["description"].get<std::string>().size() > 2000)
        f.fail(at + "description", "The description must be text of at most 2000 characters.");
      else l.description = line["description"].get<std::string>();
      // The length limit applies before trimming. Text of nothing but blanks becomes empty, which
      // also keeps npos from reaching substr as a start.
      auto b = l.description.find_first_not_of(" \t\r\n");
      l.description =
          b == std::string::npos ? "" : l.description.substr(b, l.description.find_last_not_of(" \t\r\n") - b + 1);
    }
    auto quantity = lineDecimal(f, line, at, "quantity", invoices::kQuantityScale, 1'000'000'000);  // 1e6 units
    // Quantities are in thousandths, so a missing one becomes 1000, which is one unit. lineDecimal
    // lets zero through, hence the separate check below.
    l.quantityMilli = quantity.value_or(1000);
    if (quantity && *quantity == 0) f.fail(at + "quantity", "The quantity must be more than zero.");
    l.unitPriceE4 = lineDecimal(f, line, at, "unit_price", invoices::kUnitPriceScale, 1'000'000'000'000).value_or(0);
    if (line.contains("service_id") && !line["service_id"].is_null()) {
      if (line["service_id"].is_number_integer() && line["service_id"].get<std::int64_t>() > 0)
        l.serviceId = line["service_id"].get<std::int64_t>();
      else f.fail(at + "service_id", "The service id must be a whole number.");
    }
    if (line.contains("vat_code") && !line["vat_code"].is_null()) {
      const auto& code = line["vat_code"];
      if (!code.is_string() || code.get<std::string>().size() > 16)
        f.fail(at + "vat_code", "The VAT code must be text of at most 16 characters.");
      else if (!code.get<std::string>().empty()) l.vatCode = code.get<std::string>();
    }
    // A line with a failed field is still kept, while a non-object was skipped above; error keys
    // therefore use i and not the position in lines.
    lines.push_back(std::move(l));
  }
  return lines;
}

// A rate of 15.5 is read as 1550, and the upper bound of 10000 is 100.00 percent.
std::optional<std::int64_t> taxRate(FieldReader& f, const nlohmann::json& body) {
  return money::readDecimal(
      body, f, "tax_rate",
      {.scale = 2, .min = 0, .max = 10000, .rangeMessage = "The tax rate must be between 0 and 100."});
}

// An amount of 25.50 is read as 2550; the upper bound is 1 000 000 000 000.00.
std::optional<std::int64_t> discount(FieldReader& f, const nlohmann::json& body) {
  return money::readDecimal(
      body, f, "discount_amount",
      {.scale = 2, .min = 0, .max = 100'000'000'000'000, .rangeMessage = "The discount may not be negative."});
}

}  // namespace vessra::line_items
