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

// What tells one priced document from another at its head. An empty `title` means the
// invoice's own ("Tax Invoice" with a VAT number, else "Invoice"); an empty second date
// (a quote without expiry) is left out.
struct Heading {
  std::string title, numberLabel = "Invoice number", dateLabel = "Invoice date", secondDateLabel = "Due date";
};

// The same layout for any document carried in an invoice record (a quote's lines, figures and
// client), under its own heading.
std::string documentPdf(const invoices::Invoice& document, const nlohmann::json& portfolio,
                        const std::filesystem::path& dataDir, const Heading& heading);

}  // namespace vessra::pdf
