#pragma once
// Per-employee paths: the `{employee}` key (employee number, else record id) and how a route
// without a portfolio in its path finds the portfolio of that employee.
#include "store/soci.hpp"

#include "domain/employees.hpp"
#include "http/request.hpp"
#include "http/route_table.hpp"

namespace vessra {

// The employee the path's {employee} key names, in the request's portfolio (404 otherwise).
employees::Employee employeeAt(soci::session& sql, const RequestContext& ctx);

// 404 unless the path's employee is in the request's portfolio. Writes call it before judging
// the body: another business's employee is "not found", never a list of field errors.
void requireEmployee(RequestContext& ctx);

// Resolvers for portfolioOfRecord: by the {employee} key, or by an {employee} record id.
PortfolioResolver byEmployeeKey();
PortfolioResolver byEmployeeRecord();

// A decimal body field in hundredths (cents, hundredths of a percent, of a day, of an hour).
std::optional<std::int64_t> readHundredths(RequestContext& ctx, FieldReader& f, const std::string& key,
                                           std::int64_t min, std::int64_t max, const std::string& rangeMessage);

}  // namespace vessra
