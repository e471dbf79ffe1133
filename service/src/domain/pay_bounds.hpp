#pragma once
// The bounds on payroll figures, and arithmetic that refuses to overflow. Within the bounds no
// payslip figure comes near the 64-bit range; the checked operations make sure of it anyway,
// so absurd stored figures give a clear refusal rather than a wrapped-round tax.
#include <cstdint>

namespace vessra::pay_bounds {

inline constexpr std::int64_t kMaxAmountCents = 10'000'000'000;            // R 100 000 000.00
inline constexpr std::int64_t kMinMultiplier = 100, kMaxMultiplier = 300;  // x1.00 to x3.00, hundredths
inline constexpr std::int64_t kMaxEntryHours = 2'400;                      // 24 hours, hundredths
inline constexpr std::int64_t kMaxMonthHours = 74'400;                     // 31 days of 24 hours
inline constexpr std::int64_t kMaxPercent = 10'000;                        // 100 %, hundredths

// a × b and a + b; throw ApiError 422 when the result does not fit.
std::int64_t times(std::int64_t a, std::int64_t b);
std::int64_t plus(std::int64_t a, std::int64_t b);

}  // namespace vessra::pay_bounds
