#pragma once
// What a line of pay is, for tax: every earning and deduction type carries a kind from a fixed
// list, and the kind (never the words of its name) decides the tax treatment and the source
// code the line reports under on the employee's tax certificate. Percentages of a basis are
// worked out by one function for the set-up screens and the payslip alike.
#include <cstdint>
#include <string>
#include <vector>

namespace vessra::pay_kinds {

struct KindInfo {
  const char* kind;        // stable: stored on types and payslip lines, read by the ledger mapping
  const char* label;       // as the set-up offers it
  const char* sourceCode;  // tax certificate code; "" when the line is not reported
};

// Earnings: basic, overtime, commission, bonus (annual payment), travel_allowance,
// other_allowance, fringe_benefit, public_holiday, reimbursement.
const std::vector<KindInfo>& earningKinds();
// Deductions: pension_fund, provident_fund, retirement_annuity, medical_aid, union_fee,
// loan_repayment, garnishee, other.
const std::vector<KindInfo>& deductionKinds();
// Employer contributions: pension_fund, provident_fund, medical_aid, other.
const std::vector<KindInfo>& contributionKinds();

const KindInfo* find(const std::vector<KindInfo>& list, const std::string& kind);
std::string sourceCode(const std::vector<KindInfo>& list, const std::string& kind);

// Pension, provident fund and retirement annuity contributions reduce taxable income.
bool retirementRelief(const std::string& deductionKind);
// Paid once a year (bonus, thirteenth cheque): taxed by the annual-payment method.
bool annualPayment(const std::string& earningKind);
// Taxed but not paid in cash: adds to taxable remuneration, never to net pay.
bool nonCash(const std::string& earningKind);
// Included in remuneration for PAYE at 80 % (the employee may claim business use on assessment).
bool travelAllowance(const std::string& earningKind);
// Not remuneration at all (a refund of the employee's own spending).
bool nonTaxable(const std::string& earningKind);

// A best guess for types stored before kinds existed; only the one-time upgrade uses it.
std::string guessKind(const std::string& itemKind, const std::string& name);

// The figures a percentage can be of.
struct Earnings {
  std::int64_t basic = 0, allowances = 0, overtime = 0, commissions = 0;
};
// "basic"; "allowances"; "commissions"; "gross" (and its old name "all"): every earning.
// An allowance that is a percentage of gross is worked out on the other earnings, since it
// cannot be a percentage of itself.
std::int64_t basisCents(const std::string& basis, const Earnings& e);
// value is cents for "fixed", hundredths of a percent for "percent"; half up to the cent.
std::int64_t amountOf(const std::string& calcType, std::int64_t value, std::int64_t basisCents);

}  // namespace vessra::pay_kinds
