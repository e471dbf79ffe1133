#pragma once
// A business's standing as a VAT vendor: registered or not, its VAT number, its tax period
// category and the basis it accounts on. A business that never said keeps the tax rate its
// documents carry; one that said it is not registered charges no VAT.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vessra::vat_settings {

using nlohmann::json;

struct Settings {
  bool configured = false;  // a row exists
  bool registered = false;
  std::string vatNumber, registrationDate;
  std::string category = "A";     // A-E
  std::string basis = "invoice";  // "invoice" or "payments"
  std::string firstPeriodEnd;
  std::int64_t version = 0;

  bool vatVendor() const { return configured && registered; }
  bool paymentsBasis() const { return vatVendor() && basis == "payments"; }
};

Settings read(soci::session& sql, std::int64_t portfolioId);

struct Input {
  std::optional<bool> registered;
  std::optional<std::string> vatNumber, registrationDate, category, basis, firstPeriodEnd;
};

// 422 for a VAT number that is not 10 digits starting with 4, a missing registration date
// while registered, an unknown category or basis, or a first period end that is not one of
// the category's; 409 for a stale version (0 or none: the first save).
Settings save(soci::session& sql, std::int64_t portfolioId, std::optional<std::int64_t> version, const Input& input);

// {registered, vat_number, registration_date, category, basis, first_period_end, configured, version}
json toJson(const Settings& s);

// 10 digits, the first a 4 (no check digit is published, so none is guessed).
bool validVatNumber(const std::string& number);

}  // namespace vessra::vat_settings
