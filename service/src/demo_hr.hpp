#pragma once
#include "store/soci.hpp"

#include <cstdint>

namespace vessra {
// A leave policy template, an employment contract template and a contract written from it for
// the first demo employee (seed the employees first).
void seedHrDemo(soci::session& sql, std::int64_t portfolioId);
}  // namespace vessra
