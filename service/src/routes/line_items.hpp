#pragma once
// The priced lines and document-wide figures that invoices and quotes read alike.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "domain/invoices.hpp"
#include "http/request.hpp"

namespace vessra::line_items {

constexpr std::size_t kMaxLines = 500;

// `items` as a list of {description, quantity, unit_price, service_id}; nullopt when absent.
// Each failure is recorded on "items.N.key".
std::optional<std::vector<invoices::LineInput>> read(FieldReader& f, const nlohmann::json& body);

// `tax_rate` (percent, 0 to 100) in hundredths of a percent.
std::optional<std::int64_t> taxRate(FieldReader& f, const nlohmann::json& body);
// `discount_amount` in cents, not negative.
std::optional<std::int64_t> discount(FieldReader& f, const nlohmann::json& body);

}  // namespace vessra::line_items
