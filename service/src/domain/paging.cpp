/*
 * Turns a page and its record counts into the pagination object sent to clients.
 */
#include "domain/paging.hpp"

#include <algorithm>

namespace vessra::paging {

nlohmann::json describe(const Page& page, std::int64_t total, std::int64_t shown) {
  // Divides rounding up, so perPage must be above zero: 41 records at 20 a page give 60 / 20 = 3
  // pages.
  std::int64_t pages = std::max<std::int64_t>(1, (total + page.perPage - 1) / page.perPage);
  // Positions count from 1 and are null when the page shows nothing; page 3 with one record runs
  // from 41 to 41.
  nlohmann::json from = shown > 0 ? nlohmann::json(page.offset() + 1) : nlohmann::json(nullptr);
  nlohmann::json to = shown > 0 ? nlohmann::json(page.offset() + shown) : nlohmann::json(nullptr);
  return {{"current_page", page.page},
          {"per_page", page.perPage},
          {"total", total},
          {"total_pages", pages},
          {"last_page", pages},
          {"from", from},
          {"to", to}};
}

}  // namespace vessra::paging
