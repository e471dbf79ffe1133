#pragma once
// The Employment Tax Incentive of one payslip: who qualifies and how much, by the monthly
// table of the first and second twelve qualifying months. Pure: the caller reads the inputs
// (the minimum wage of the pay date included) and stores the result on the payslip.
#include <cstdint>
#include <optional>
#include <string>

namespace vessra::eti {

inline constexpr std::int64_t kFullMonthHours = 16000;  // 160 hours, in hundredths
inline constexpr const char* kEarliestStart = "2013-10-01";

struct Input {
  std::string payDate, employmentStart, dateOfBirth;  // YYYY-MM-DD; birth "" when unknown
  bool specialZone = false, connectedPerson = false, domesticWorker = false;
  std::int64_t remunerationCents = 0;
  std::int64_t hoursHundredths = kFullMonthHours;  // hours worked in the pay period
  std::optional<std::int64_t> minimumWageCentsPerHour;
};

struct Result {
  std::int64_t cents = 0;
  int month = 0;     // the qualifying month, 1 to 24; 0 when the employee does not qualify
  std::string note;  // why nothing is claimed; "" when something is
};

// The monthly amount for a remuneration at 160 hours or more, in the first (year 1) or second
// (year 2) twelve months; 0 from R7 500.
std::int64_t tableAmount(std::int64_t remunerationCents, int year);
// Below 160 hours the pay is grossed up to 160 hours to find the band, and the amount is
// scaled by hours ÷ 160; rounded half-up once.
std::int64_t amountFor(std::int64_t remunerationCents, std::int64_t hoursHundredths, int year);
Result compute(const Input& in);

// Months from the start month to the pay month, counting both: a start on 15 March and a pay
// date in March is month 1.
int monthOfEmployment(const std::string& start, const std::string& payDate);

}  // namespace vessra::eti
