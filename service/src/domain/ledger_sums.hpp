#pragma once
// Sums of ledger amounts that never fail on stored data. SQLite stops a SUM of integers that
// overflows (PostgreSQL's numeric SUM does not, but the BIGINT it is cast to does), so the
// database sums each amount in two parts, the whole billions and the rest, which cannot
// overflow below a billion rows; the parts are joined in 128 bits. Books written before lines
// were bounded may hold sums beyond what 64 bits hold: those figures stop at the largest one.
#include <cstdint>
#include <string>

namespace vessra::ledger {

// "<high sum>, <low sum>": two BIGINT columns summing `expression` (0 over no rows), named
// <alias>_high and <alias>_low when an alias is given (to read them from a subquery).
std::string splitSumColumns(const std::string& expression, const std::string& alias = "");

// The sum the two columns stand for, held to the 64-bit range.
std::int64_t joinSplitSum(std::int64_t high, std::int64_t low);

// a + b and a - b, held to the 64-bit range.
std::int64_t clampedAdd(std::int64_t a, std::int64_t b);
std::int64_t clampedSub(std::int64_t a, std::int64_t b);

}  // namespace vessra::ledger
