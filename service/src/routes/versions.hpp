#pragma once
// The version a save of a versioned record names: the one its editor loaded (see
// applyVersionedPatch). The domain refuses the save without one once it knows the record is
// there (checkVersion), so a stranger's id is still a plain 404.
#include <cstdint>
#include <optional>

#include "http/request.hpp"

namespace vessra {

// The body's `version` when it is a positive integer; anything else counts as not given.
inline std::optional<std::int64_t> bodyVersion(RequestContext& ctx) {
  const json& body = ctx.body();
  auto it = body.find("version");
  if (it == body.end() || !it->is_number_integer() || it->get<std::int64_t>() < 1) return std::nullopt;
  return it->get<std::int64_t>();
}

}  // namespace vessra
