#pragma once
// Leave: the business's leave types (yearly entitlement and carry-over), balances per
// employee, type and calendar year, and requests with their approval. Day requests are
// counted here in working days (domain/holidays), whatever a client sent.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/employees.hpp"
#include "domain/paging.hpp"

namespace vessra::leave {

using nlohmann::json;

// Days are hundredths (1.5 days = 150).
struct LeaveType {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::string name, code;
  std::optional<std::int64_t> daysPerYear, carryOverLimit;
  std::string description;
  bool isActive = true;
  std::string createdAt, updatedAt;
  std::string accrualRule = "yearly";  // domain/leave_accrual.hpp
};

struct TypeFields {
  std::optional<std::string> name, code, description;
  std::optional<std::optional<std::int64_t>> daysPerYear, carryOverLimit;
  std::optional<bool> isActive;
  std::optional<std::string> accrualRule;
};

json toJson(const LeaveType& t);
json listTypes(soci::session& sql, std::int64_t portfolioId, const std::string& search,
               const std::optional<paging::Page>& page);
LeaveType createType(soci::session& sql, std::int64_t portfolioId, const TypeFields& fields);
LeaveType updateType(soci::session& sql, std::int64_t portfolioId, std::int64_t typeId, const TypeFields& fields);
// Refused (409) while requests use the type: they would lose their meaning.
void removeType(soci::session& sql, std::int64_t portfolioId, std::int64_t typeId);
std::vector<std::int64_t> portfoliosOfType(soci::session& sql, std::int64_t userId, std::int64_t typeId);
// Every portfolio the user belongs to (for collection routes named without a portfolio).
std::vector<std::int64_t> portfoliosOfUser(soci::session& sql, std::int64_t userId);

// Balances are worked out from the start date whenever they are read (domain/leave_accrual):
// what the type's rule has earned in the current cycle, plus what was left of the cycle
// before, up to the type's carry-over limit (none without a limit; annual and yearly types
// only), less the approved leave that starts in the cycle.
struct Standing {
  std::string cycleStart, cycleEnd;
  std::int64_t earned = 0, carried = 0, used = 0, pending = 0;
  std::int64_t available() const { return earned + carried - used; }
};
Standing standing(soci::session& sql, const employees::Employee& e, const LeaveType& t, const std::string& asOf);

// Writes the balances as of a date into leave_balances for every employee not terminated
// (a record of what was earned, for reports); reading needs no accrual run. Returns the
// number of balances written.
std::int64_t accrue(soci::session& sql, std::int64_t portfolioId, const std::string& asOf);

// {balances: [...], summary: {...}, year, as_of} as of a date (the year is the date's).
json summary(soci::session& sql, const employees::Employee& e, const std::string& asOf);

struct RequestFields {
  std::int64_t leaveTypeId = 0;
  std::string startDate, endDate, unit = "day";
  std::optional<std::int64_t> hours;  // hundredths; hour requests only
  std::string reason;
};

json listRequests(soci::session& sql, const employees::Employee& e);
json createRequest(soci::session& sql, const employees::Employee& e, const RequestFields& fields);

enum class Decision { Approve, Reject, Cancel };
// pending -> approved or rejected; anything but cancelled -> cancelled; else 409. Approving
// more days than the balance (as of the leave's first day) is refused with 409 and
// errors.beyond_balance {available, requested} unless `beyondBalanceConfirmed`.
json decide(soci::session& sql, std::int64_t portfolioId, std::int64_t requestId, Decision decision,
            bool beyondBalanceConfirmed = false);

}  // namespace vessra::leave
