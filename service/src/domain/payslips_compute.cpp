#include "domain/payslips_compute.hpp"

#include <algorithm>

#include "domain/holidays.hpp"
#include "domain/pay_bounds.hpp"
#include "domain/pay_kinds.hpp"

namespace vessra::payslips {
namespace {

using pay_bounds::plus;
using pay_bounds::times;

std::int64_t halfUp(std::int64_t value, std::int64_t by) { return plus(value, by / 2) / by; }

bool onPattern(const holidays::Date& d, const std::string& workingDays) {
  return workingDays.find(static_cast<char>('0' + holidays::weekday(d))) != std::string::npos;
}

// Pattern days from start to end, and how many of them are public holidays.
struct DayCount {
  int days = 0, holidays = 0;
};
DayCount countDays(const std::string& start, const std::string& end, const std::string& workingDays) {
  DayCount n;
  auto from = holidays::parse(start), to = holidays::parse(end);
  if (!from || !to) return n;
  for (auto d = *from; !(*to < d); d = holidays::addDays(d, 1)) {
    if (!onPattern(d, workingDays)) continue;
    ++n.days;
    if (holidays::isPublicHoliday(d)) ++n.holidays;
  }
  return n;
}

std::string daysText(int worked, int normal) {
  return std::to_string(worked) + " of " + std::to_string(normal) + " working days";
}

std::string multiplierText(std::int64_t hundredths) {
  std::string cents = std::to_string(hundredths % 100);
  return "x" + std::to_string(hundredths / 100) + "." + (cents.size() < 2 ? "0" : "") + cents;
}

}  // namespace

int periodsPerYear(const std::string& f) { return f == "weekly" ? 52 : f == "fortnightly" ? 26 : 12; }

int patternDays(const std::string& start, const std::string& end, const std::string& workingDays) {
  return countDays(start, end, workingDays).days;
}

std::int64_t normalHours(const std::string& start, const std::string& end, const std::string& workingDays,
                         std::int64_t hoursPerDay) {
  if (end < start) return 0;
  auto n = countDays(start, end, workingDays.empty() ? std::string("12345") : workingDays);
  return times(hoursPerDay, n.days - n.holidays);
}

Computed compute(const paye::TaxTable& table, const PayInput& in) {
  Computed c;
  c.periodsPerYear = periodsPerYear(in.payFrequency);
  const bool hourly = in.salaryType == "hourly";
  const std::string& pattern = in.workingDays.empty() ? std::string("12345") : in.workingDays;
  // The part of the period within employment.
  std::string from = std::max(in.periodStart, in.employmentStart);
  std::string to = in.employmentEnd.empty() ? in.periodEnd : std::min(in.periodEnd, in.employmentEnd);
  DayCount period = countDays(in.periodStart, in.periodEnd, pattern);
  DayCount worked = from <= to ? countDays(from, to, pattern) : DayCount{};
  c.normalDays = period.days;
  c.workedDays = worked.days;
  const bool partPeriod = !hourly && c.workedDays < c.normalDays;
  auto earning = [&](Line l) {
    l.type = "earning";
    l.sourceCode = pay_kinds::sourceCode(pay_kinds::earningKinds(), l.kind);
    c.lines.push_back(std::move(l));
  };

  // Basic pay, and the full period's basic that a part period's tax is worked from.
  std::int64_t fullBasic = 0;
  std::int64_t holidayPay = 0;
  if (in.supplementary) {
    // Other earnings only.
  } else if (hourly) {
    // Hours worked default to the normal hours of the working days that are not public holidays;
    // a public holiday on a normal working day is paid at the normal hours.
    std::int64_t normal = times(in.normalHoursPerDay, worked.days - worked.holidays);
    c.hoursWorked = in.hoursWorked.value_or(normal);
    c.basic = halfUp(times(in.hourlyRateCents, c.hoursWorked), 100);
    earning({"", "basic", "Hours worked", c.hoursWorked, in.hourlyRateCents, c.basic, "", "", std::nullopt});
    if (worked.holidays > 0) {
      std::int64_t hours = times(in.normalHoursPerDay, worked.holidays);
      holidayPay = halfUp(times(in.hourlyRateCents, hours), 100);
      earning({"", "public_holiday", "Public holiday pay", hours, in.hourlyRateCents, holidayPay, "",
               std::to_string(worked.holidays) + (worked.holidays == 1 ? " day" : " days"), std::nullopt});
      c.hoursWorked = plus(c.hoursWorked, hours);
    }
    c.basic = plus(c.basic, holidayPay);
    fullBasic = c.basic;
  } else {
    fullBasic = in.salaryCents;
    c.basic =
        partPeriod && c.normalDays > 0 ? halfUp(times(in.salaryCents, c.workedDays), c.normalDays) : in.salaryCents;
    if (c.basic > 0 || partPeriod)
      earning({"", "basic", "Basic salary", std::nullopt, std::nullopt, c.basic, "",
               partPeriod ? daysText(c.workedDays, c.normalDays) : "", std::nullopt});
  }

  // Overtime: the hourly rate of a salary is its year over 2 340 ordinary hours (52 weeks of
  // 45); the amount is rounded once, at the line (R20 000 at ×1.5 for 15 hours:
  // 20 000 × 12 ÷ 2 340 × 1.5 × 15 = R2 307.69, not 102.56 × 1.5 × 15 = R2 307.60).
  for (const auto& o : in.overtime) {
    std::int64_t amount = 0;
    std::int64_t shownRate = 0;
    if (o.rateMode == "fixed") {
      shownRate = o.rate;
      amount = halfUp(times(o.rate, o.hours), 100);
    } else if (hourly) {
      amount = halfUp(times(times(in.hourlyRateCents, o.rate), o.hours), 10'000);
      shownRate = halfUp(times(in.hourlyRateCents, o.rate), 100);
    } else {
      std::int64_t year = times(in.salaryCents, c.periodsPerYear);
      amount = halfUp(times(times(year, o.rate), o.hours), 2340LL * 10'000);
      shownRate = halfUp(times(year, o.rate), 2340LL * 100);
    }
    c.overtime = plus(c.overtime, amount);
    c.overtimeHours = plus(c.overtimeHours, o.hours);
    c.overtimeTaken.push_back(o.id);
    earning({"", "overtime", "Overtime " + o.date, o.hours, shownRate, amount, "",
             o.rateMode == "fixed" ? "" : multiplierText(o.rate), o.id});
  }
  for (const auto& k : in.commissions) {
    c.commissions = plus(c.commissions, k.amountCents);
    c.commissionsTaken.push_back(k.id);
    earning({"", "commission", k.description.empty() ? "Commission" : k.description, std::nullopt, std::nullopt,
             k.amountCents, "", k.date, k.id});
  }

  // Allowances: fixed ones first, then percentages of their basis (the set-up works them out
  // the same way, through pay_kinds::basisCents). A supplementary run pays only bonuses.
  std::int64_t fixedAllowances = 0;
  for (const auto& a : in.allowances)
    if (a.calcType != "percent" && (!in.supplementary || pay_kinds::annualPayment(a.taxKind)))
      fixedAllowances = plus(fixedAllowances, a.value);
  pay_kinds::Earnings others{c.basic, fixedAllowances, c.overtime, c.commissions};
  std::int64_t bonus = 0, fringe = 0, travel = 0, untaxed = 0, fullAllowances = 0;
  for (const auto& a : in.allowances) {
    if (in.supplementary && !pay_kinds::annualPayment(a.taxKind)) continue;
    std::int64_t amount = pay_kinds::amountOf(a.calcType, a.value, pay_kinds::basisCents(a.basis, others));
    std::int64_t full =
        a.calcType == "percent" && a.basis == "basic" ? pay_kinds::amountOf(a.calcType, a.value, fullBasic) : amount;
    std::string kind = pay_kinds::find(pay_kinds::earningKinds(), a.taxKind) ? a.taxKind : "other_allowance";
    if (pay_kinds::annualPayment(kind)) bonus = plus(bonus, amount);
    else if (!pay_kinds::nonCash(kind)) fullAllowances = plus(fullAllowances, full);
    if (pay_kinds::nonCash(kind)) fringe = plus(fringe, amount);
    else c.allowances = plus(c.allowances, amount);
    if (pay_kinds::travelAllowance(kind)) travel = plus(travel, amount);
    if (pay_kinds::nonTaxable(kind)) untaxed = plus(untaxed, amount);
    earning({"", kind, a.name, std::nullopt, std::nullopt, amount, "",
             pay_kinds::nonCash(kind) ? "taxable benefit, not paid in cash" : "", std::nullopt});
  }
  c.gross = plus(plus(c.basic, c.allowances), plus(c.overtime, c.commissions));
  // Taxable: cash pay and benefits, 80 % of a travel allowance, nothing of a reimbursement.
  auto taxableOf = [&](std::int64_t cash) {
    return plus(cash, fringe) - (travel - halfUp(times(travel, 80), 100)) - untaxed;
  };
  c.taxable = taxableOf(c.gross);

  std::int64_t retirement = 0;
  pay_kinds::Earnings all{c.basic, c.allowances, c.overtime, c.commissions};
  std::vector<Line> own;
  if (!in.supplementary) {
    for (const auto& d : in.deductions) {
      std::int64_t amount = pay_kinds::amountOf(d.calcType, d.value, pay_kinds::basisCents(d.basis, all));
      std::string kind = pay_kinds::find(pay_kinds::deductionKinds(), d.taxKind) ? d.taxKind : "other";
      if (pay_kinds::retirementRelief(kind)) {
        c.pension = plus(c.pension, amount);
        retirement = plus(retirement, amount);
      } else if (kind == "medical_aid") {
        c.medicalAid = plus(c.medicalAid, amount);
      } else {
        c.other = plus(c.other, amount);
      }
      own.push_back({"deduction", kind, d.name, std::nullopt, std::nullopt, amount,
                     pay_kinds::sourceCode(pay_kinds::deductionKinds(), kind), "", std::nullopt});
    }
  }

  // The age rebates follow the date of birth: entered (a passport holder), else read from the ID.
  int age = (in.dateOfBirth.empty() ? paye::ageFromIdNumber(in.idNumber, in.payDate)
                                    : paye::ageFromBirthDate(in.dateOfBirth, in.payDate))
                .value_or(0);
  paye::Employee e;
  e.periodsPerYear = c.periodsPerYear;
  e.age = age;
  e.medicalMembers = in.medicalMembers;
  if (in.supplementary) {
    // Every earning of a supplementary run is taxed on top of the regular pay's annual
    // equivalent, by the annual-payment method; credits were given on the regular run.
    std::int64_t regular = times(hourly ? 0 : in.salaryCents, c.periodsPerYear);
    c.paye = paye::annualPaymentTax(table, regular, c.taxable, age);
  } else {
    // A part period: the full period's tax on the full salary, times the same fraction of
    // working days (it errs towards withholding more, which assessment settles). A starter
    // on 16 July 2025 at R20 000: 12 of 23 working days, basic 20 000 × 12 ÷ 23 = R10 434.78;
    // PAYE 2 183.08 (on 240 000 a year) × 12 ÷ 23 = R1 139.00, not R555.92 on 125 217 a year.
    std::int64_t regularCash =
        partPeriod ? plus(plus(fullBasic, fullAllowances), plus(c.overtime, c.commissions)) : c.gross - bonus;
    e.remunerationCents = taxableOf(regularCash);
    e.retirementCents = retirement;
    auto tax = paye::payeFor(table, e);
    std::int64_t periodTax = tax.payeCents, credit = tax.medicalCreditCents;
    if (partPeriod && c.normalDays > 0) {
      periodTax = halfUp(times(periodTax, c.workedDays), c.normalDays);
      credit = halfUp(times(credit, c.workedDays), c.normalDays);
    }
    // A bonus: tax on (annual equivalent + bonus) less tax on the annual equivalent.
    c.paye = plus(periodTax, paye::annualPaymentTax(table, tax.annualEquivalentCents, bonus, age));
    c.medicalCredit = credit;
  }
  // UIF is not due from someone who works under 24 hours a month.
  bool under24 = hourly && !in.supplementary && c.hoursWorked * c.periodsPerYear < 2'400LL * 12;
  if (in.supplementary) {
    // On top of what the regular run deducted, up to the period's ceiling.
    std::int64_t regular = hourly ? 0 : in.salaryCents;
    c.uif = paye::uifFor(table, plus(regular, c.gross), false, c.periodsPerYear) -
            paye::uifFor(table, regular, false, c.periodsPerYear);
  } else {
    c.uif = paye::uifFor(table, c.gross, under24, c.periodsPerYear);
  }
  c.uifEmployer = c.uif;

  c.lines.push_back({"deduction", "paye", "PAYE", std::nullopt, std::nullopt, c.paye, "4102", "", std::nullopt});
  c.lines.push_back({"deduction", "uif", "UIF", std::nullopt, std::nullopt, c.uif, "4141",
                     under24 ? "under 24 hours a month" : "", std::nullopt});
  for (auto& l : own) c.lines.push_back(std::move(l));
  c.totalDeductions = plus(plus(plus(c.paye, c.uif), c.pension), plus(c.medicalAid, c.other));
  c.net = c.gross - c.totalDeductions;
  if (c.medicalCredit > 0)
    c.lines.push_back({"credit", "medical_credit", "Medical scheme fees tax credit", std::nullopt, std::nullopt,
                       c.medicalCredit, "4116", std::to_string(in.medicalMembers) + " members", std::nullopt});

  if (!in.supplementary) {
    for (const auto& k : in.contributions) {
      std::int64_t amount = pay_kinds::amountOf(k.calcType, k.value, pay_kinds::basisCents(k.basis, all));
      std::string kind = pay_kinds::find(pay_kinds::contributionKinds(), k.taxKind) ? k.taxKind : "other";
      c.employerTotal = plus(c.employerTotal, amount);
      c.lines.push_back({"employer", kind, k.name, std::nullopt, std::nullopt, amount,
                         pay_kinds::sourceCode(pay_kinds::contributionKinds(), kind), "", std::nullopt});
    }
  }
  c.lines.push_back({"employer", "uif_employer", "UIF (employer)", std::nullopt, std::nullopt, c.uifEmployer, "4141",
                     "", std::nullopt});
  c.employerTotal = plus(c.employerTotal, c.uifEmployer);
  return c;
}

void addSdl(Computed& c, const paye::TaxTable& table, std::int64_t annualPayrollCents) {
  c.sdl = paye::sdlFor(table, c.gross, annualPayrollCents);
  if (c.sdl == 0) return;
  c.lines.push_back({"employer", "sdl", "SDL", std::nullopt, std::nullopt, c.sdl, "4142", "", std::nullopt});
  c.employerTotal += c.sdl;
}

}  // namespace vessra::payslips
