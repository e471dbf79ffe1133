/*
 * Does arithmetic on calendar days and converts between UTC instants and local days by a fixed
 * offset, kUtcOffsetSeconds. Texts go through parse into a Date, through toDays into a day count
 * where adding and subtracting is plain integer work, and back through fromDays and format. Bad
 * input is met in three ways: parse returns nullopt, the functions using require throw
 * std::invalid_argument, and longDate and localStamp return their text unchanged.
 */
#include "core/calendar.hpp"

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace vessra::calendar {
namespace {

std::chrono::sys_days toDays(const Date& d) {
  return std::chrono::year_month_day{std::chrono::year{d.year}, std::chrono::month{static_cast<unsigned>(d.month)},
                                     std::chrono::day{static_cast<unsigned>(d.day)}};
}

Date fromDays(std::chrono::sys_days days) {
  std::chrono::year_month_day ymd{days};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

Date require(const std::string& text) {
  auto d = parse(text);
  if (!d) throw std::invalid_argument("not a calendar date: " + text);
  return *d;
}

}  // namespace

std::optional<Date> parse(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // Digits are checked before stoi, which would otherwise accept a sign or a leading blank, such
  // as "+1", and throw on letters.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) return std::nullopt;
  Date d{std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2))};
  std::chrono::year_month_day ymd{std::chrono::year{d.year}, std::chrono::month{static_cast<unsigned>(d.month)},
                                  std::chrono::day{static_cast<unsigned>(d.day)}};
  // Rejects days the month lacks: 2023-02-29 fails, 2024-02-29 passes.
  if (!ymd.ok()) return std::nullopt;
  return d;
}

std::string format(const Date& d) {
  char out[16];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", d.year, d.month, d.day);
  return out;
}

Date addDays(const Date& d, int days) { return fromDays(toDays(d) + std::chrono::days{days}); }

int weekday(const Date& d) { return static_cast<int>(std::chrono::weekday{toDays(d)}.c_encoding()); }

int daysBetween(const Date& from, const Date& to) { return static_cast<int>((toDays(to) - toDays(from)).count()); }

std::string today() {
  auto local = std::chrono::system_clock::now() + std::chrono::seconds(kUtcOffsetSeconds);
  return format(fromDays(std::chrono::floor<std::chrono::days>(local)));
}

std::string dateAt(long long epochSeconds) {
  auto local = std::chrono::sys_seconds(std::chrono::seconds(epochSeconds + kUtcOffsetSeconds));
  // floor rounds towards the earlier day, also before 1970, where a plain integer division would
  // round a negative count up to the next day.
  return format(fromDays(std::chrono::floor<std::chrono::days>(local)));
}

std::string weekStart(const std::string& date) {
  Date d = require(date);
  // weekday counts from Sunday = 0, so + 6 modulo 7 gives the days since Monday: Wednesday 3 gives
  // 2, and Sunday gives 6.
  return format(addDays(d, -((weekday(d) + 6) % 7)));
}

std::string daysBefore(const std::string& date, int days) { return format(addDays(require(date), -days)); }

std::string dayStartUtc(const std::string& date) {
  Date day = require(date);
  // Local midnight lies the offset earlier in UTC: with 7200 seconds, 2024-05-15 starts at
  // 2024-05-14T22:00:00Z, so the UTC day has to be split off again.
  auto start = std::chrono::sys_seconds(toDays(day)) - std::chrono::seconds(kUtcOffsetSeconds);
  auto midnight = std::chrono::floor<std::chrono::days>(start);
  Date utcDay = fromDays(midnight);
  std::chrono::hh_mm_ss time{start - midnight};
  char out[32];
  std::snprintf(out, sizeof out, "%sT%02d:%02d:%02dZ", format(utcDay).c_str(), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
  return out;
}

namespace {
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
}

std::string longDate(const std::string& date) {
  auto d = parse(date);
  if (!d) return date;
  return std::to_string(d->day) + " " + kMonthNames[d->month - 1] + " " + std::to_string(d->year);
}

std::string localStamp(const std::string& utcIso) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char zone = 0;
  // Seven conversions with a Z as the last are required, so a stamp with fractions of a second is
  // returned unchanged.
  if (std::sscanf(utcIso.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &zone) != 7 || zone != 'Z')
    return utcIso;
  Date day{y, mo, d};
  // sscanf does not check ranges, so the date is tested by a trip through format and parse; month
  // 13 fails there.
  if (!parse(format(day)) || h > 23 || mi > 59 || s > 59) return utcIso;
  auto instant = std::chrono::sys_seconds(toDays(day)) + std::chrono::hours(h) + std::chrono::minutes(mi) +
                 std::chrono::seconds(s + kUtcOffsetSeconds);
  auto midnight = std::chrono::floor<std::chrono::days>(instant);
  std::chrono::hh_mm_ss time{instant - midnight};
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
  return longDate(format(fromDays(midnight))) + ", " + clock + " SAST";
}

}  // namespace vessra::calendar
