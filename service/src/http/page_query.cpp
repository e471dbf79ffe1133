/*
 * Reads the page number and page size from the query, using the defaults for absent parameters and
 * throwing on a bad value.
 */
#include "http/page_query.hpp"

#include <algorithm>
#include <cctype>

#include "http/request.hpp"

namespace vessra::paging {
namespace {

std::int64_t positive(const RequestContext& ctx, const std::string& key, std::int64_t fallback) {
  std::string v = ctx.query(key);
  if (!ctx.http.has_param(key)) return fallback;
  // Nine digits at most keep stoll from overflowing; "", "abc" and "1234567890" all become 0 and
  // fail the test below.
  bool digits =
      !v.empty() && v.size() <= 9 && std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c); });
  std::int64_t n = digits ? std::stoll(v) : 0;
  if (n < 1) throw invalidField(key, "The " + label(key) + " must be a whole number of at least 1.");
  return n;
}

}  // namespace

Page read(const RequestContext& ctx, std::int64_t defaultPerPage, std::int64_t maxPerPage) {
  Page p;
  p.page = positive(ctx, "page", 1);
  // per_page wins when both names are sent, and limit is then not even validated.
  p.perPage = ctx.http.has_param("per_page") ? positive(ctx, "per_page", defaultPerPage)
                                             : positive(ctx, "limit", defaultPerPage);
  p.perPage = std::min(p.perPage, maxPerPage);
  return p;
}

bool requested(const RequestContext& ctx) {
  return ctx.http.has_param("page") || ctx.http.has_param("per_page") || ctx.http.has_param("limit");
}

}  // namespace vessra::paging
