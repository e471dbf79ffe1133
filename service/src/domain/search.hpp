#pragma once
// One search over a business: clients, invoices, quotes, employees, projects and tasks by name,
// number or e-mail, each kind only for a member who may read it.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace vessra::search {

using nlohmann::json;

inline constexpr std::size_t kMaxQueryLength = 100;
inline constexpr std::int64_t kDefaultPerKind = 5;
inline constexpr std::int64_t kMaxPerKind = 20;

// {"results": [{"kind", "id", "title", "subtitle"} …], "query"}: up to `perKind` hits of each
// kind the member may read, newest first within a kind, kinds in a fixed order.
json find(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& query,
          std::int64_t perKind);

}  // namespace vessra::search
