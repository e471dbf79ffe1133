#pragma once
// The portfolio reports (revenue, invoices, clients, services) over a period, and the tax
// report. Every figure is computed here in SQL over the portfolio's own rows.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace vessra::reports {

using nlohmann::json;

// A period of local calendar dates, both ends included.
struct Period {
  std::string preset;  // "" for a custom period
  std::string start, end;
};

// `range` is one of last_30d, last_90d, this_month, prev_month, this_year; `from` and `to`
// (YYYY-MM-DD, both or neither) replace it. Nothing at all is last_30d. 422 naming the field
// for an unknown preset, a date that is not a calendar date, one date alone or from after to.
Period resolvePeriod(const std::string& range, const std::string& from, const std::string& to,
                     const std::string& today);

enum class Kind { Revenue, Invoices, Clients, Services };

// {generated_at, sections: {...}}; which sections depends on the kind.
json build(soci::session& sql, std::int64_t portfolioId, Kind kind, const Period& period, const std::string& today);

// Tax over the issued invoices created between two local dates, both included:
// {totals, by_status: {paid, unpaid, overdue}, items, currency, start_date, end_date}.
json tax(soci::session& sql, std::int64_t portfolioId, const std::string& startDate, const std::string& endDate,
         const std::string& today);

// The UTC instant (ISO text) at which a local date begins in Africa/Johannesburg.
std::string localDayStartIso(const std::string& date);
// A valid YYYY-MM-DD calendar date.
bool isCalendarDate(const std::string& text);

}  // namespace vessra::reports
