#include "domain/ledger_sums.hpp"

#include <limits>

namespace vessra::ledger {
namespace {

constexpr std::int64_t kSplit = 1'000'000'000;

__extension__ typedef __int128 Wide;

std::int64_t clamp(Wide v) {
  constexpr auto lo = std::numeric_limits<std::int64_t>::min(), hi = std::numeric_limits<std::int64_t>::max();
  return v < lo ? lo : v > hi ? hi : static_cast<std::int64_t>(v);
}

}  // namespace

std::string splitSumColumns(const std::string& e, const std::string& alias) {
  // Integer division and remainder truncate towards zero on both databases, so
  // high * 10^9 + low is the exact sum for negative amounts too.
  const std::string split = std::to_string(kSplit);
  const std::string high = alias.empty() ? "" : " AS " + alias + "_high",
                    low = alias.empty() ? "" : " AS " + alias + "_low";
  return "CAST(COALESCE(SUM((" + e + ") / " + split + "), 0) AS BIGINT)" + high + ", CAST(COALESCE(SUM((" + e + ") % " +
         split + "), 0) AS BIGINT)" + low;
}

std::int64_t joinSplitSum(std::int64_t high, std::int64_t low) { return clamp(Wide(high) * kSplit + low); }

std::int64_t clampedAdd(std::int64_t a, std::int64_t b) { return clamp(Wide(a) + b); }
std::int64_t clampedSub(std::int64_t a, std::int64_t b) { return clamp(Wide(a) - b); }

}  // namespace vessra::ledger
