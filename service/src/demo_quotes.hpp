#pragma once
#include "store/soci.hpp"

#include <cstdint>
#include <string>

namespace vessra {
// Three quotes for the demo clients: a draft, one sent and one the client accepted.
void seedQuotesDemo(soci::session& sql, std::int64_t portfolioId, const std::string& today);
}  // namespace vessra
