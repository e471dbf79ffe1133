/*
 * Holds the fixed lists of earning, deduction and contribution kinds and answers questions about a
 * kind by its exact text. Lookups share one linear search over whichever list the caller passes,
 * while the tax-treatment tests compare the string directly and need no list. Percentage pay takes
 * two steps: basisCents picks the figure, then amountOf applies the rate to it.
 */
#include "domain/pay_kinds.hpp"

#include <algorithm>
#include <cctype>

#include "domain/pay_bounds.hpp"

namespace vessra::pay_kinds {

const std::vector<KindInfo>& earningKinds() {
  // Built once, on the first call, and never changed, so pointers that find returns into it stay
  // valid. Two kinds share code 3601, so a code cannot be turned back into a kind.
  static const std::vector<KindInfo> list = {
      {"basic", "Basic salary or wage", "3601"},
      {"overtime", "Overtime", "3607"},
      {"commission", "Commission", "3606"},
      {"bonus", "Bonus / annual payment", "3605"},
      {"travel_allowance", "Travel allowance", "3701"},
      {"other_allowance", "Other allowance", "3713"},
      {"fringe_benefit", "Fringe benefit (not paid in cash)", "3801"},
      {"public_holiday", "Public holiday", "3601"},
      {"reimbursement", "Reimbursement (not taxed)", "3702"},
  };
  return list;
}

const std::vector<KindInfo>& deductionKinds() {
  static const std::vector<KindInfo> list = {
      {"pension_fund", "Pension fund", "4001"},
      {"provident_fund", "Provident fund", "4003"},
      {"retirement_annuity", "Retirement annuity", "4006"},
      {"medical_aid", "Medical aid", "4005"},
      {"union_fee", "Union fee", ""},
      {"loan_repayment", "Loan repayment", ""},
      {"garnishee", "Garnishee order", ""},
      {"other", "Other", ""},
  };
  return list;
}

const std::vector<KindInfo>& contributionKinds() {
  static const std::vector<KindInfo> list = {
      {"pension_fund", "Pension fund", "4472"},
      {"provident_fund", "Provident fund", "4473"},
      {"medical_aid", "Medical aid", "4474"},
      {"other", "Other", ""},
  };
  return list;
}

const KindInfo* find(const std::vector<KindInfo>& list, const std::string& kind) {
  auto it = std::find_if(list.begin(), list.end(), [&](const KindInfo& k) { return kind == k.kind; });
  return it == list.end() ? nullptr : &*it;
}

// Gives "" both for an unknown kind and for a listed one without a code, such as union_fee. The
// list matters: pension_fund is 4001 as a deduction but 4472 as a contribution.
std::string sourceCode(const std::vector<KindInfo>& list, const std::string& kind) {
  const auto* k = find(list, kind);
  return k ? k->sourceCode : "";
}

bool retirementRelief(const std::string& k) {
  return k == "pension_fund" || k == "provident_fund" || k == "retirement_annuity";
}
bool annualPayment(const std::string& k) { return k == "bonus"; }
bool nonCash(const std::string& k) { return k == "fringe_benefit"; }
bool travelAllowance(const std::string& k) { return k == "travel_allowance"; }
bool nonTaxable(const std::string& k) { return k == "reimbursement"; }

// The first match wins, so the order of the tests counts: "Pension loan" becomes loan_repayment,
// not pension_fund.
std::string guessKind(const std::string& itemKind, const std::string& name) {
  std::string n = name;
  // tolower is undefined for negative values, hence the unsigned char for bytes above 127.
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
  auto has = [&](const char* w) { return n.find(w) != std::string::npos; };
  if (itemKind == "allowance") {
    if (has("bonus") || has("13th")) return "bonus";
    if (has("travel") || has("car")) return "travel_allowance";
    return "other_allowance";
  }
  if (has("loan")) return "loan_repayment";
  if (has("provident")) return "provident_fund";
  if (has("pension")) return "pension_fund";
  if (itemKind == "deduction" && (has("annuity") || has("ra "))) return "retirement_annuity";
  if (has("medical")) return "medical_aid";
  if (itemKind == "deduction" && has("union")) return "union_fee";
  if (itemKind == "deduction" && has("garnish")) return "garnishee";
  return "other";
}

std::int64_t basisCents(const std::string& basis, const Earnings& e) {
  if (basis == "allowances") return e.allowances;
  if (basis == "commissions") return e.commissions;
  if (basis == "gross" || basis == "all")
    return pay_bounds::plus(pay_bounds::plus(e.basic, e.allowances), pay_bounds::plus(e.overtime, e.commissions));
  // An unrecognised basis falls back to basic pay.
  return e.basic;
}

std::int64_t amountOf(const std::string& calcType, std::int64_t value, std::int64_t basis) {
  if (calcType != "percent") return value;
  // Adding 5000, half the divisor, rounds up from half a cent: 7.5 % (750) of 1234567 cents is
  // 92592.525, giving 92593.
  return pay_bounds::plus(pay_bounds::times(basis, value), 5000) / 10000;
}

}  // namespace vessra::pay_kinds
