#pragma once
// The one calendar of the service: dates as "YYYY-MM-DD", their arithmetic, and "today" as the
// business sees it. Business dates (issue and due dates, periods, report ranges) are
// Johannesburg's: South African Standard Time, UTC+2 all year (no daylight saving). Stored
// stamps stay UTC (store/store.hpp, nowIso).
#include <optional>
#include <string>

namespace vessra::calendar {

inline constexpr int kUtcOffsetSeconds = 2 * 3600;  // SAST

struct Date {
  int year = 0, month = 0, day = 0;
  auto operator<=>(const Date&) const = default;  // NOLINT(modernize-use-nullptr): a clang 14 false finding
};

// A real date written "YYYY-MM-DD" (2025-02-30 and month 13 are not); nullopt otherwise.
std::optional<Date> parse(const std::string& text);
std::string format(const Date& d);
Date addDays(const Date& d, int days);
int weekday(const Date& d);                         // 0 Sunday … 6 Saturday
int daysBetween(const Date& from, const Date& to);  // to - from

// Today's date in Johannesburg.
std::string today();
// The date `days` before a "YYYY-MM-DD" date (negative: after it).
std::string daysBefore(const std::string& date, int days);
// The Johannesburg date of an instant (seconds since the epoch, UTC).
std::string dateAt(long long epochSeconds);
// The Monday of the week (Monday to Sunday) holding a "YYYY-MM-DD" date.
std::string weekStart(const std::string& date);
// The UTC stamp at which a Johannesburg date begins: "2025-03-01" -> "2025-02-28T22:00:00Z".
std::string dayStartUtc(const std::string& date);

// "2027-01-01" -> "1 January 2027"; other text unchanged.
std::string longDate(const std::string& date);
// A stored UTC stamp as Johannesburg reads it, with the zone:
// "2026-12-31T22:38:05Z" -> "1 January 2027, 00:38:05 SAST". Text that is no such stamp is
// returned unchanged.
std::string localStamp(const std::string& utcIso);

}  // namespace vessra::calendar
