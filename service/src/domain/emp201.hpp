#pragma once
// The employer's monthly return: PAYE, SDL and UIF of the payslips paid in a calendar month,
// whatever the pay frequency of their runs, less the employment tax incentive used. Unused
// incentive carries forward to the next month of the same reconciliation half-year (March to
// August, September to February) and no further. A reversal counts in the month of the run
// it reverses. Finalising stores the figures as declared; a later change to the month's
// payroll shows as a difference and never rewrites them. Payments recorded against a
// finalised return clear the PAYE, UIF and SDL payable against the bank.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vessra::emp201 {

using nlohmann::json;

struct Figures {
  std::int64_t paye = 0, sdl = 0, uifEmployee = 0, uifEmployer = 0;
  std::int64_t etiMonth = 0;    // the incentive of the month's payslips
  std::int64_t etiBrought = 0;  // carried from the earlier months of the half-year
  std::int64_t etiUsed = 0, etiCarried = 0;
  std::int64_t payslips = 0;
  std::int64_t uif() const { return uifEmployee + uifEmployer; }
  std::int64_t etiAvailable() const { return etiBrought + etiMonth; }
  std::int64_t payeLessEti() const { return paye - etiUsed; }
  std::int64_t payable() const { return payeLessEti() + sdl + uif(); }
};

// The incentive used is what PAYE allows (never below 0); the rest carries forward.
void applyEti(Figures& f);

// "2026-03"; 422 on the field `field` for anything else.
std::string requirePeriod(const std::string& text, const std::string& field = "period");
// The first month of the half-year holding `period`: "2026-03" for "2026-08", "2025-09" for "2026-02".
std::string halfYearStart(const std::string& period);
std::string nextPeriod(const std::string& period);
std::string lastDay(const std::string& period);  // "2026-02-28"

// The month's figures from its processed payslips as they stand, with the incentive brought
// forward from the half-year's earlier months (their declared figures where finalised).
Figures current(soci::session& sql, std::int64_t portfolioId, const std::string& period);

struct Return {
  std::int64_t id = 0, portfolioId = 0;
  std::string period, finalisedAt;
  std::optional<std::int64_t> finalisedBy;
  std::int64_t version = 1;
  Figures declared;
  std::int64_t paid = 0;
};
std::optional<Return> find(soci::session& sql, std::int64_t portfolioId, const std::string& period);

// {returns: [{period, status, due_date, payable, paid, ...}]}: every month with processed
// payslips or a return, newest first.
json list(soci::session& sql, std::int64_t portfolioId);
// {return: {period, status, figures (declared once finalised, else current), current,
// differences, payments, ...}}.
json detail(soci::session& sql, std::int64_t portfolioId, const std::string& period);

// 409 when the month is already finalised or has no processed payslips. Posts the incentive
// used (Dr PAYE payable, Cr ETI income) in the same transaction.
json finalise(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& period);

struct PaymentInput {
  std::string date, reference;
  std::int64_t amountCents = 0;
};
// 409 unless finalised; 422 for an amount not above 0 or above what is still owed. Posts Dr
// PAYE, UIF and SDL payable (in that order, each up to what is owed), Cr the EFT bank.
json recordPayment(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& period,
                   const PaymentInput& payment);

// The figures of `detail` as CSV: a header line and one line per figure, CRLF line ends.
std::string csv(const json& detail);

}  // namespace vessra::emp201
