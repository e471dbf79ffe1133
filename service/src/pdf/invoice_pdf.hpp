#pragma once
// The invoice as a PDF (A4, cairo + pango). With the supplier's VAT number it is a South
// African tax invoice: the words "Tax Invoice", supplier and recipient names, addresses and
// VAT numbers, number, date, each line's description, quantity and value, the VAT and the
// total. Without one it reads "Invoice".
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "domain/invoices.hpp"

namespace vessra::pdf {

// `portfolio` as portfolios::brief gives it; the logo (PNG) is read from `dataDir`.
std::string invoicePdf(const invoices::Invoice& invoice, const nlohmann::json& portfolio,
                       const std::filesystem::path& dataDir);

}  // namespace vessra::pdf
