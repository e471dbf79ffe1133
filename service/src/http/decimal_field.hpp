#pragma once
// A request field holding an exact decimal (money, a rate), read into its scaled integer.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "domain/money.hpp"

namespace vessra {
class FieldReader;
}

namespace vessra::money {

// Reads body[key] as a scaled decimal, failing the field in `f` with a clear message for a
// wrong type, too many decimals or a value outside the rule's range. nullopt when absent.
std::optional<std::int64_t> readDecimal(const nlohmann::json& body, FieldReader& f, const std::string& key,
                                        const DecimalRule& rule);

}  // namespace vessra::money
