/*
 * Seeds staff, pay items, leave and a payroll run for the portfolio. Two small helpers fill in the
 * fields the samples share, and the employees and item types they return are then linked to each
 * other. The run comes last, when the staff and their allowance, deductions and leave are in
 * place, and covers the calendar month before the given day.
 */
#include "demo_payroll.hpp"

#include <cctype>

#include "app.hpp"
#include "domain/employees.hpp"
#include "domain/holidays.hpp"
#include "domain/leave.hpp"
#include "domain/pay_items.hpp"
#include "domain/payroll_runs.hpp"
#include "domain/payslips.hpp"

namespace vessra {
namespace {

// Exactly one kind of pay is stored. An hourly rate above zero wins and the monthly amount is then
// ignored, so callers pass 0 for the one that does not apply.
employees::Employee hire(soci::session& sql, std::int64_t portfolioId, const char* first, const char* last,
                         const char* position, const char* department, std::int64_t monthlyCents,
                         std::int64_t hourlyCents) {
  employees::EmployeeFields f;
  f.firstName = first;
  f.lastName = last;
  f.email = std::string(first) + "." + last + "@demo.vessra.local";
  for (char& c : *f.email) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  f.phone = "+27 82 555 0100";
  f.position = position;
  f.department = department;
  f.employmentType = "permanent";
  f.startDate = "2024-02-01";
  f.status = "active";
  if (hourlyCents > 0) {
    f.salaryType = "hourly";
    f.hourlyRateCents = std::optional<std::int64_t>(hourlyCents);
  } else {
    f.salaryType = "monthly";
    f.salaryCents = monthlyCents;
  }
  return employees::create(sql, portfolioId, f);
}

// Creates only the type; an employee has the item once it is assigned. The value is in hundredths,
// so a fixed 1'500'00 stands for 1 500.00.
pay_items::PayItemType payItem(soci::session& sql, std::int64_t portfolioId, pay_items::Kind kind, const char* name,
                               const char* calcType, std::int64_t valueHundredths, const char* taxKind) {
  pay_items::TypeFields t;
  t.name = name;
  t.taxKind = taxKind;
  t.calcType = calcType;
  t.valueHundredths = valueHundredths;
  t.basis = "basic";
  t.isActive = true;
  return pay_items::createType(sql, portfolioId, kind, t);
}

}  // namespace

void seedPayrollDemo(App& app, soci::session& sql, std::int64_t ownerId, std::int64_t portfolioId,
                     const std::string& today) {
  auto lerato = hire(sql, portfolioId, "Lerato", "Nkosi", "Office Manager", "Administration", 28'500'00, 0);
  auto pieter = hire(sql, portfolioId, "Pieter", "van Wyk", "Bookkeeper", "Finance", 22'000'00, 0);
  // Paid 85.00 an hour. The result is dropped because no pay item or leave is linked to this
  // employee below.
  hire(sql, portfolioId, "Ayanda", "Zulu", "Junior Assistant", "Administration", 0, 85'00);

  auto travel =
      payItem(sql, portfolioId, pay_items::Kind::Allowance, "Travel allowance", "fixed", 1'500'00, "travel_allowance");
  auto medical = payItem(sql, portfolioId, pay_items::Kind::Deduction, "Medical aid", "fixed", 1'850'00, "medical_aid");
  pay_items::assign(sql, lerato, pay_items::Kind::Allowance, {travel.id, {}, {}, {}}, pay_items::Mode::Create);
  // Both are main members of their medical scheme: the tax credit follows.
  for (const auto& e : {lerato, pieter}) {
    pay_items::assign(sql, e, pay_items::Kind::Deduction, {medical.id, {}, {}, {}}, pay_items::Mode::Create);
    payslips::setTaxProfile(sql, e, 1);
  }

  leave::TypeFields annual;
  annual.name = "Annual Leave";
  annual.code = "AL";
  annual.daysPerYear = std::optional<std::int64_t>(15'00);
  annual.description = "Paid annual leave";
  annual.isActive = true;
  auto leaveType = leave::createType(sql, portfolioId, annual);
  // Monday to Wednesday a few weeks ahead: always working days.
  auto start = holidays::addDays(*holidays::parse(today), 21);
  while (holidays::weekday(start) != 1) start = holidays::addDays(start, 1);
  leave::RequestFields request;
  request.leaveTypeId = leaveType.id;
  request.startDate = holidays::format(start);
  request.endDate = holidays::format(holidays::addDays(start, 2));
  request.reason = "Family visit";
  auto requested = leave::createRequest(sql, pieter, request);
  // A request is created first and approved in a second step, with its id read from the JSON that
  // createRequest returns.
  leave::decide(sql, portfolioId, requested["id"].get<std::int64_t>(), leave::Decision::Approve);

  // Last month, paid on its last day.
  auto firstOfMonth = *holidays::parse(today.substr(0, 8) + "01");
  auto lastMonthEnd = holidays::addDays(firstOfMonth, -1);
  payroll_runs::RunFields run;
  // Going back by the day number less one reaches the first: 1 - 28 is -27 days from 2025-02-28,
  // so 2025-02-01.
  run.periodStart = holidays::format(holidays::addDays(lastMonthEnd, 1 - lastMonthEnd.day));
  run.periodEnd = holidays::format(lastMonthEnd);
  run.paymentDate = run.periodEnd;
  run.notes = "Monthly payroll";
  auto created = payroll_runs::create(sql, portfolioId, ownerId, run);
  // Creating the run does not process it; this call does, with tables taken from the configured
  // data directory.
  payroll_runs::process(sql, portfolioId, created.id, payroll_runs::installedTables(app.config.dataDir.string()));
}

}  // namespace vessra
