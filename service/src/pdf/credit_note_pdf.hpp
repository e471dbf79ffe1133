#pragma once
// The credit note as a PDF (A4): "Credit Note" at its head, the supplier's and recipient's
// names, addresses and VAT numbers, its number and date, the original invoice's number and
// date, the reason, the lines credited and the reduction with its VAT.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "domain/credit_notes.hpp"

namespace vessra::pdf {

// `portfolio` as portfolios::brief gives it; the logo (PNG) is read from `dataDir`.
std::string creditNotePdf(const credit_notes::CreditNote& note, const nlohmann::json& portfolio,
                          const std::filesystem::path& dataDir);

}  // namespace vessra::pdf
