/*
 * Multiplies and adds 64-bit figures, throwing a 422 instead of returning a wrapped result.
 */
#include "domain/pay_bounds.hpp"

#include "core/api_error.hpp"

namespace vessra::pay_bounds {
namespace {

[[noreturn]] void tooLarge() {
  throw ApiError(422, "The pay worked out is too large to compute: check the employee's salary, rates and items.");
}

}  // namespace

std::int64_t times(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  // The builtin reports overflow through its return value; a plain signed multiplication that
  // overflows is undefined behaviour.
  if (__builtin_mul_overflow(a, b, &out)) tooLarge();
  return out;
}

std::int64_t plus(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out)) tooLarge();
  return out;
}

}  // namespace vessra::pay_bounds
