#pragma once
#include "store/soci.hpp"

#include <cstdint>
#include <string>

namespace vessra {
struct App;
// Three employees (one paid by the hour) with an allowance, a deduction, annual leave with one
// approved request, and last month's payroll run processed into payslips.
void seedPayrollDemo(App& app, soci::session& sql, std::int64_t ownerId, std::int64_t portfolioId,
                     const std::string& today);
}  // namespace vessra
