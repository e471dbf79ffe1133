#pragma once
// The financial statements as PDFs (A4, cairo + pango): the trial balance, the balance sheet
// and the profit and loss, the last as a summary or with one column per month.
#include <string>

#include "domain/statements.hpp"

namespace vessra::pdf {

std::string trialBalancePdf(const statements::TrialBalance& t, const std::string& business);
std::string balanceSheetPdf(const statements::BalanceSheet& b, const std::string& business);
// Whether a monthly profit and loss prints its months: up to twelve fit; longer ranges print
// the totals only (and their file is named as a summary).
bool printsMonths(const statements::ProfitLoss& p, bool monthly);
std::string profitLossPdf(const statements::ProfitLoss& p, const std::string& business, bool monthly);

}  // namespace vessra::pdf
