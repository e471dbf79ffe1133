#include "domain/payslips_compute.hpp"

#include <algorithm>

#include "domain/holidays.hpp"
#include "domain/money.hpp"
#include "domain/pay_bounds.hpp"

namespace vessra::payslips {
namespace {

std::int64_t amountOf(const PayItem& item, std::int64_t basisCents) {
  if (item.calcType != "percent") return item.value;
  return pay_bounds::plus(pay_bounds::times(basisCents, item.value), 5000) / 10000;
}

bool containsAny(std::string name, std::initializer_list<const char*> words) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return std::any_of(words.begin(), words.end(), [&](const char* w) { return name.find(w) != std::string::npos; });
}

// Ordinary hours in a period for hourly staff: eight a working day.
std::int64_t ordinaryHours(const std::string& start, const std::string& end) {
  auto from = holidays::parse(start), to = holidays::parse(end);
  if (!from || !to) return 0;
  return static_cast<std::int64_t>(holidays::workingDays(*from, *to)) * 800;
}

nlohmann::json lineJson(const Line& l) {
  bool percent = l.type == "percent";
  return {{"name", l.name},
          {"type", percent ? "percent" : "fixed"},
          {"basis", l.basis},
          {"value", money::scaledNumber(l.value, 2)},
          {"amount", money::scaledNumber(l.amountCents, 2)}};
}

}  // namespace

int periodsPerYear(const std::string& start, const std::string& end) {
  auto from = holidays::parse(start), to = holidays::parse(end);
  if (!from || !to) return 12;
  int days = holidays::daysBetween(*from, *to) + 1;
  return days <= 7 ? 52 : days <= 14 ? 26 : 12;
}

bool isRetirementItem(const std::string& name) { return containsAny(name, {"pension", "provident", "retirement"}); }
bool isMedicalItem(const std::string& name) { return containsAny(name, {"medical"}); }

Computed compute(const paye::TaxTable& table, const PayInput& in) {
  Computed c;
  c.periodsPerYear = periodsPerYear(in.periodStart, in.periodEnd);
  bool hourly = in.salaryType == "hourly";
  if (hourly) {
    c.hoursWorked = ordinaryHours(in.periodStart, in.periodEnd);
    c.basic = pay_bounds::plus(pay_bounds::times(in.hourlyRateCents, c.hoursWorked), 50) / 100;
  } else {
    c.basic = in.salaryCents;
  }
  // Allowance percentages are of the basic salary, as the set-up shows them.
  for (const auto& a : in.allowances) {
    Line l{a.name, a.calcType, "basic", a.value, amountOf(a, c.basic)};
    c.allowances = pay_bounds::plus(c.allowances, l.amountCents);
    c.allowanceLines.push_back(l);
  }
  // 52 weeks of 45 ordinary hours: 2 340 hours a year.
  std::int64_t hourlyCents = hourly ? in.hourlyRateCents : pay_bounds::times(in.salaryCents, 12) / 2340;
  for (const auto& o : in.overtime) {
    std::int64_t perHour =
        o.rateMode == "fixed" ? o.rate : pay_bounds::plus(pay_bounds::times(hourlyCents, o.rate), 50) / 100;
    std::int64_t amount = pay_bounds::plus(pay_bounds::times(perHour, o.hours), 50) / 100;
    c.overtime = pay_bounds::plus(c.overtime, amount);
    c.overtimeHours = pay_bounds::plus(c.overtimeHours, o.hours);
    c.overtimeTaken.push_back(o);
    c.overtimeAmounts.push_back(amount);
  }
  for (const auto& k : in.commissions) {
    c.commissions = pay_bounds::plus(c.commissions, k.amountCents);
    c.commissionsTaken.push_back(k);
  }
  c.gross = pay_bounds::plus(pay_bounds::plus(c.basic, c.allowances), pay_bounds::plus(c.overtime, c.commissions));

  std::int64_t retirement = 0;
  std::vector<Line> own;
  for (const auto& d : in.deductions) {
    std::string basis = d.basis == "gross" ? "gross" : "basic";
    Line l{d.name, d.calcType, basis, d.value, amountOf(d, basis == "gross" ? c.gross : c.basic)};
    if (isRetirementItem(d.name)) {
      c.pension = pay_bounds::plus(c.pension, l.amountCents);
      retirement = pay_bounds::plus(retirement, l.amountCents);
    } else if (isMedicalItem(d.name)) {
      c.medicalAid = pay_bounds::plus(c.medicalAid, l.amountCents);
    } else {
      c.other = pay_bounds::plus(c.other, l.amountCents);
    }
    own.push_back(l);
  }

  paye::Employee e;
  e.remunerationCents = c.gross;
  e.retirementCents = retirement;
  e.periodsPerYear = c.periodsPerYear;
  e.age = paye::ageFromIdNumber(in.idNumber, in.payDate).value_or(0);
  e.medicalMembers = in.medicalMembers;
  auto tax = paye::payeFor(table, e);
  c.paye = tax.payeCents;
  c.medicalCredit = tax.medicalCreditCents;
  // Fewer than 24 hours in a month: no UIF.
  c.uif = paye::uifFor(table, c.gross, hourly && c.periodsPerYear == 12 && c.hoursWorked < 2400);
  c.uifEmployer = c.uif;

  c.deductionLines.push_back({"PAYE", "fixed", "gross", c.paye, c.paye});
  c.deductionLines.push_back({"UIF", "fixed", "gross", c.uif, c.uif});
  for (auto& l : own) c.deductionLines.push_back(l);
  c.totalDeductions = pay_bounds::plus(pay_bounds::plus(pay_bounds::plus(c.paye, c.uif), c.pension),
                                       pay_bounds::plus(c.medicalAid, c.other));
  c.net = c.gross - c.totalDeductions;

  for (const auto& k : in.contributions) {
    std::int64_t base = k.basis == "gross"         ? c.gross
                        : k.basis == "allowances"  ? c.allowances
                        : k.basis == "commissions" ? c.commissions
                        : k.basis == "all"         ? c.gross
                                                   : c.basic;
    Line l{k.name, k.calcType, k.basis, k.value, amountOf(k, base)};
    c.employerTotal = pay_bounds::plus(c.employerTotal, l.amountCents);
    c.contributionLines.push_back(l);
  }
  c.contributionLines.push_back({"UIF (employer)", "fixed", "gross", c.uifEmployer, c.uifEmployer});
  c.employerTotal += c.uifEmployer;
  return c;
}

void addSdl(Computed& c, const paye::TaxTable& table, std::int64_t annualPayrollCents) {
  c.sdl = paye::sdlFor(table, c.gross, annualPayrollCents);
  if (c.sdl == 0) return;
  c.contributionLines.push_back({"SDL", "fixed", "gross", c.sdl, c.sdl});
  c.employerTotal += c.sdl;
}

nlohmann::json linesJson(const Computed& c) {
  nlohmann::json j = {{"allowances", nlohmann::json::array()},
                      {"deductions", nlohmann::json::array()},
                      {"employer_contributions", nlohmann::json::array()},
                      {"overtime", nlohmann::json::array()},
                      {"commissions", nlohmann::json::array()}};
  for (const auto& l : c.allowanceLines) j["allowances"].push_back(lineJson(l));
  for (const auto& l : c.deductionLines) j["deductions"].push_back(lineJson(l));
  for (const auto& l : c.contributionLines) j["employer_contributions"].push_back(lineJson(l));
  for (std::size_t i = 0; i < c.overtimeTaken.size(); ++i) {
    const auto& o = c.overtimeTaken[i];
    j["overtime"].push_back({{"id", o.id},
                             {"date", o.date},
                             {"hours", money::scaledNumber(o.hours, 2)},
                             {"rate_mode", o.rateMode},
                             {"rate", money::scaledNumber(o.rate, 2)},
                             {"amount", money::scaledNumber(c.overtimeAmounts[i], 2)}});
  }
  for (const auto& k : c.commissionsTaken)
    j["commissions"].push_back({{"id", k.id},
                                {"description", k.description},
                                {"entry_date", k.date},
                                {"amount", money::scaledNumber(k.amountCents, 2)}});
  return j;
}

}  // namespace vessra::payslips
