#pragma once
// The lines of a payslip as rows: each an earning, deduction, employer contribution or tax
// credit with a stable kind (what the ledger mapping and the tax certificate read), its label,
// hours and rate where pay is by the hour, and the amount in cents.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "domain/payslips_compute.hpp"

namespace vessra::payslip_lines {

void store(soci::session& sql, std::int64_t portfolioId, std::int64_t payslipId,
           const std::vector<payslips::Line>& lines);
std::vector<payslips::Line> of(soci::session& sql, std::int64_t portfolioId, std::int64_t payslipId);
// {type, kind, label, hours, rate, amount, source_code, detail, entry_id}; money as decimal text.
nlohmann::json toJson(const payslips::Line& l);

// Upgrade: payslips issued before lines were rows get rows from their stored lines and
// figures, and pay item types get a tax kind guessed from their names (the user can change it).
void upgradeStored(soci::session& sql);

}  // namespace vessra::payslip_lines
