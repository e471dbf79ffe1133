#pragma once
// A payslip as a PDF (A4, cairo + pango): employer, employee, period, earnings, deductions
// with PAYE and UIF as lines, the three totals and what the employer pays on top. The figures
// are the stored payslip's, the same the payslip views show.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "domain/payslips.hpp"

namespace vessra::pdf {

// `portfolio` as portfolios::brief gives it; the logo (PNG) is read from `dataDir`.
std::string payslipPdf(const payslips::Payslip& payslip, const nlohmann::json& portfolio,
                       const std::filesystem::path& dataDir);

}  // namespace vessra::pdf
