#pragma once
// List pages: reads `page` (from 1) and `per_page` or `limit` from the query, and writes the
// `pagination` object the list views read.
#include <cstdint>
#include <nlohmann/json.hpp>

namespace vessra {
class RequestContext;
}

namespace vessra::paging {

struct Page {
  std::int64_t page = 1;
  std::int64_t perPage = 20;
  std::int64_t offset() const { return (page - 1) * perPage; }
};

// 422 for a page or size that is not a positive whole number; sizes above `maxPerPage`
// are lowered to it.
Page read(const RequestContext& ctx, std::int64_t defaultPerPage, std::int64_t maxPerPage = 100);
// True when the query names a page or a page size at all.
bool requested(const RequestContext& ctx);

// One page holding all `total` records, for lists that are not paged.
inline Page everything(std::int64_t total) { return Page{1, total > 0 ? total : 1}; }

// {current_page, per_page, total, total_pages, last_page, from, to}; an empty list has one
// (empty) page, so pagers never show "Page 1 of 0".
nlohmann::json describe(const Page& page, std::int64_t total, std::int64_t shown);

}  // namespace vessra::paging
