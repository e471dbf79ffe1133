#include "domain/eti.hpp"

#include "domain/paye.hpp"

namespace vessra::eti {
namespace {

__extension__ typedef __int128 Wide;

// Half-up division of a value that is not negative.
std::int64_t roundedDiv(Wide num, Wide den) { return static_cast<std::int64_t>((num * 2 + den) / (den * 2)); }

constexpr std::int64_t kLow = 250000, kFlat = 550000, kNone = 750000;  // R2 500, R5 500, R7 500

int yearOf(const std::string& date) { return std::stoi(date.substr(0, 4)); }
int monthOf(const std::string& date) { return std::stoi(date.substr(5, 2)); }

// The age on the pay date itself (rebates use the end of the tax year instead).
std::optional<int> ageOn(const std::string& birth, const std::string& payDate) {
  if (birth.size() != 10 || !paye::ageFromBirthDate(birth, payDate)) return std::nullopt;
  int age = yearOf(payDate) - yearOf(birth);
  if (payDate.substr(5) < birth.substr(5)) --age;
  return age;
}

}  // namespace

int monthOfEmployment(const std::string& start, const std::string& payDate) {
  if (start.size() < 7 || payDate.size() < 7) return 0;
  return (yearOf(payDate) - yearOf(start)) * 12 + monthOf(payDate) - monthOf(start) + 1;
}

std::int64_t tableAmount(std::int64_t r, int year) { return amountFor(r, kFullMonthHours, year); }

// With g = r × 160 ÷ h the grossed-up pay and s = h ÷ 160 the scale, each band's amount × s
// is exact over 16 000: the middle band of the first year is (1 500 − ¾ (g − 5 500)) × s =
// (562 500 h − 12 000 r) ÷ 16 000 in cents, the second year's half of it.
std::int64_t amountFor(std::int64_t r, std::int64_t hours, int year) {
  if (r <= 0 || hours <= 0 || (year != 1 && year != 2)) return 0;
  const Wide h = hours < kFullMonthHours ? hours : kFullMonthHours;
  const Wide grossed = static_cast<Wide>(r) * kFullMonthHours;  // compared with band edge × h
  const Wide full = kFullMonthHours;
  if (grossed >= kNone * h) return 0;
  if (grossed < kLow * h) return roundedDiv(static_cast<Wide>(r) * (year == 1 ? 60 : 30), 100);
  if (grossed < kFlat * h) return roundedDiv((year == 1 ? 150000 : 75000) * h, full);
  const Wide num = year == 1 ? 562500 * h - 12000 * static_cast<Wide>(r) : 281250 * h - 6000 * static_cast<Wide>(r);
  return num <= 0 ? 0 : roundedDiv(num, full);
}

Result compute(const Input& in) {
  Result out;
  auto no = [&](std::string why) {
    out.note = std::move(why);
    return out;
  };
  if (in.connectedPerson) return no("Connected person");
  if (in.domesticWorker) return no("Domestic worker");
  if (in.employmentStart.empty() || in.employmentStart < kEarliestStart) return no("Employed before 1 October 2013");
  if (!in.specialZone) {
    auto age = ageOn(in.dateOfBirth, in.payDate);
    if (!age) return no("Date of birth unknown");
    if (*age < 18 || *age > 29) return no("Age " + std::to_string(*age) + ", not 18 to 29");
  }
  int month = monthOfEmployment(in.employmentStart, in.payDate);
  if (month < 1) return no("Not yet employed");
  if (month > 24) return no("Past the first 24 months");
  if (in.remunerationCents <= 0 || in.hoursHundredths <= 0) return no("No pay");
  const Wide r = in.remunerationCents, h = in.hoursHundredths;
  // Cents an hour against the minimum wage, and at least R2 500 for 160 hours pro rata.
  if (in.minimumWageCentsPerHour && r * 100 < static_cast<Wide>(*in.minimumWageCentsPerHour) * h)
    return no("Below the minimum wage");
  if (r * kFullMonthHours < static_cast<Wide>(kLow) * (h < kFullMonthHours ? h : kFullMonthHours))
    return no("Below R2 500 for 160 hours");
  out.month = month;
  out.cents = amountFor(in.remunerationCents, in.hoursHundredths, month <= 12 ? 1 : 2);
  if (out.cents == 0) out.note = "Pay of R7 500 or more";
  return out;
}

}  // namespace vessra::eti
