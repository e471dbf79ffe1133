#include "domain/vat_periods.hpp"

#include <cstdio>

#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "domain/vat_settings.hpp"
#include "store/bound_query.hpp"

namespace vessra::vat_periods {
namespace {

// Months in a period and the month (1-12) the periods end on, first of the year.
struct Shape {
  int length;
  int firstEnd;
};

Shape shapeOf(const std::string& category) {
  if (category == "A") return {2, 1};
  if (category == "B") return {2, 2};
  if (category == "D") return {6, 2};
  if (category == "E") return {12, 2};
  return {1, 1};
}

int daysIn(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

std::string ymd(int year, int month, int day) {
  char out[16];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", year, month, day);
  return out;
}

// Months counted from year 0: year * 12 + (month - 1).
Period periodEndingIn(const Shape& s, int monthIndex) {
  int endYear = monthIndex / 12, endMonth = monthIndex % 12 + 1;
  int startIndex = monthIndex - s.length + 1;
  return {ymd(startIndex / 12, startIndex % 12 + 1, 1), ymd(endYear, endMonth, daysIn(endYear, endMonth))};
}

}  // namespace

Period periodOf(const std::string& category, const std::string& date) {
  auto d = calendar::parse(date);
  if (!d) throw ApiError(422, "The date " + date + " is not a valid date.");
  Shape s = shapeOf(category);
  int index = d->year * 12 + (d->month - 1);
  // The first end month at or after the date's month.
  int offset = ((s.firstEnd - 1) - index % 12) % s.length;
  if (offset < 0) offset += s.length;
  return periodEndingIn(s, index + offset);
}

Period next(const std::string& category, const Period& p) {
  auto end = calendar::parse(p.end);
  return periodOf(category, calendar::format(calendar::addDays(*end, 1)));
}

bool isPeriodEnd(const std::string& category, const std::string& date) {
  return calendar::parse(date) && periodOf(category, date).end == date;
}

bool isFiled(soci::session& sql, std::int64_t portfolioId, const std::string& periodEnd) {
  return selectNumber(sql, "SELECT COUNT(*) FROM vat_returns WHERE portfolio_id = :p AND period_end = :e",
                      {portfolioId, periodEnd}) > 0;
}

void refuseSalesInFiledPeriod(soci::session& sql, std::int64_t portfolioId, const std::string& date) {
  auto settings = vat_settings::read(sql, portfolioId);
  if (!settings.vatVendor()) return;
  Period p = periodOf(settings.category, date);
  if (isFiled(sql, portfolioId, p.end))
    throw ApiError(409, "The VAT return for " + p.start + " to " + p.end + " has been filed: a sales document dated " +
                            date + " would change it. Date it in an open VAT period.");
}

std::string reportingPeriodEnd(soci::session& sql, std::int64_t portfolioId, const std::string& date, bool sales) {
  auto settings = vat_settings::read(sql, portfolioId);
  if (sales) refuseSalesInFiledPeriod(sql, portfolioId, date);
  Period p = periodOf(settings.category, date);
  // A bounded walk: a business files at most a few hundred returns.
  for (int i = 0; i < 1200 && isFiled(sql, portfolioId, p.end); ++i) p = next(settings.category, p);
  return p.end;
}

}  // namespace vessra::vat_periods
