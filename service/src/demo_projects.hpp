#pragma once
#include "store/soci.hpp"

#include <cstdint>
#include <string>

namespace vessra {
// A client project with tasks to do, in progress, in review and completed.
void seedProjectsDemo(soci::session& sql, std::int64_t ownerId, std::int64_t portfolioId, const std::string& today);
}  // namespace vessra
