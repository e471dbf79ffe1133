#pragma once
// Reading SOCI rows the same way on both backends: computed and declared column types come
// back as different dynamic types (int vs long long vs double vs text), so read by meaning.
#include "store/soci.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vessra {

std::int64_t colInt(const soci::row& r, const std::string& name, std::int64_t fallback = 0);
std::string colText(const soci::row& r, const std::string& name);
bool colNull(const soci::row& r, const std::string& name);

}  // namespace vessra

namespace vessra {
// INSERT of text values into `table`, returning the new id. Column names must be constants
// from our code, never from a request: only the values are bound.
std::int64_t insertReturningId(soci::session& sql, const std::string& table,
                               const std::vector<std::pair<std::string, std::string>>& columns);
}  // namespace vessra
