#pragma once
// List pages: which records a page holds, and the `pagination` object the list views read
// (http/page_query.hpp reads a page from the query).
#include <cstdint>
#include <nlohmann/json.hpp>

namespace vessra::paging {

struct Page {
  std::int64_t page = 1;
  std::int64_t perPage = 20;
  std::int64_t offset() const { return (page - 1) * perPage; }
};

// One page holding all `total` records, for lists that are not paged.
inline Page everything(std::int64_t total) { return Page{1, total > 0 ? total : 1}; }

// {current_page, per_page, total, total_pages, last_page, from, to}; an empty list has one
// (empty) page, so pagers never show "Page 1 of 0".
nlohmann::json describe(const Page& page, std::int64_t total, std::int64_t shown);

}  // namespace vessra::paging
