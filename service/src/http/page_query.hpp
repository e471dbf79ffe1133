#pragma once
// The page a list request asks for: `page` (from 1) and `per_page` or `limit` from the query.
#include <cstdint>

#include "domain/paging.hpp"

namespace vessra {
class RequestContext;
}

namespace vessra::paging {

// 422 for a page or size that is not a positive whole number; sizes above `maxPerPage`
// are lowered to it.
Page read(const RequestContext& ctx, std::int64_t defaultPerPage, std::int64_t maxPerPage = 100);
// True when the query names a page or a page size at all.
bool requested(const RequestContext& ctx);

}  // namespace vessra::paging
