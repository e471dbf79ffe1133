#pragma once
// Commission entries of an employee: an amount on a date, pending until the business
// approves it, marked paid by a payroll run. A paid entry can no longer be changed.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "domain/employees.hpp"

namespace vessra::commissions {

using nlohmann::json;

struct Fields {
  std::optional<std::string> date, description, status;
  std::optional<std::int64_t> amountCents;
};

struct Filter {
  std::string from, to, status;  // "" when open
  bool unpaidOnly = false;
};

json list(soci::session& sql, const employees::Employee& e, const Filter& filter);
json create(soci::session& sql, const employees::Employee& e, const Fields& fields);
json update(soci::session& sql, const employees::Employee& e, std::int64_t entryId, const Fields& fields);
json approve(soci::session& sql, const employees::Employee& e, std::int64_t entryId);
void remove(soci::session& sql, const employees::Employee& e, std::int64_t entryId);
// {approved_total, pending_total, count} over the filtered entries.
json summary(soci::session& sql, const employees::Employee& e, const Filter& filter);

}  // namespace vessra::commissions
