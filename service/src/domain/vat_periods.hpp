#pragma once
// VAT tax periods by category (A: two-monthly ending Jan/Mar/...; B: two-monthly ending
// Feb/Apr/...; C: monthly; D: six-monthly ending Feb and Aug; E: annual ending Feb), and the
// lock a filed return puts on its period.
#include "store/soci.hpp"

#include <cstdint>
#include <string>

namespace vessra::vat_periods {

struct Period {
  std::string start, end;  // inclusive YYYY-MM-DD
};

// The period of `category` holding `date`; an unknown category counts as monthly.
Period periodOf(const std::string& category, const std::string& date);
// The period right after `p`.
Period next(const std::string& category, const Period& p);
bool isPeriodEnd(const std::string& category, const std::string& date);

// Whether a return was filed for the period ending `periodEnd`.
bool isFiled(soci::session& sql, std::int64_t portfolioId, const std::string& periodEnd);

// 409 when `date` lies in a period whose return was filed: a sales document dated there
// would change a filed return, so it is refused with a message naming the period.
void refuseSalesInFiledPeriod(soci::session& sql, std::int64_t portfolioId, const std::string& date);

// The end of the period a document dated `date` is reported in: its own period, or for a
// purchase or allocation dated inside a filed period the first open one after it. Sales dated
// in a filed period are refused (409).
std::string reportingPeriodEnd(soci::session& sql, std::int64_t portfolioId, const std::string& date, bool sales);

}  // namespace vessra::vat_periods
