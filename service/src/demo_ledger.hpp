#pragma once
#include "store/soci.hpp"

#include <cstdint>
#include <string>

namespace vessra {
// A small South African chart of accounts and a dozen balanced journal transactions spread
// over the three months before `today`.
void seedLedgerDemo(soci::session& sql, std::int64_t ownerId, std::int64_t portfolioId, const std::string& today);
}  // namespace vessra
