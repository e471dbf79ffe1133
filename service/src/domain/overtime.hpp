#pragma once
// Overtime entries of an employee: hours on a date at a multiplier of the hourly rate or a
// fixed amount per hour, approved by the business and marked paid by a payroll run. A paid
// entry is history: it can no longer be changed, unapproved or deleted.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "domain/employees.hpp"

namespace vessra::overtime {

using nlohmann::json;

// Hours and rates are hundredths (1.5 hours = 150; x1.5 = 150; R80.00 an hour = 8000).
struct Fields {
  std::optional<std::string> date, rateMode, description;
  std::optional<std::int64_t> hours, rate;
  std::optional<bool> approved;
};

struct Period {
  std::string from, to;  // "" when open
  bool includePaid = true;
};

json list(soci::session& sql, const employees::Employee& e, const Period& period);
json create(soci::session& sql, const employees::Employee& e, const Fields& fields);
json update(soci::session& sql, const employees::Employee& e, std::int64_t entryId, const Fields& fields);
json setApproved(soci::session& sql, const employees::Employee& e, std::int64_t entryId, bool approved);
void remove(soci::session& sql, const employees::Employee& e, std::int64_t entryId);
// {total_hours, approved_hours, pending_hours, count, hourly_rate, approved_amount}; the
// hourly rate of a monthly salary is its value over 52 weeks of 45 hours.
json summary(soci::session& sql, const employees::Employee& e, const Period& period);

}  // namespace vessra::overtime
