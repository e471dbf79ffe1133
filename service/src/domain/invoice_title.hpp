#pragma once
// The one decision of the words an invoice carries as its title.
#include <nlohmann/json.hpp>
#include <string>

#include "domain/invoices.hpp"
#include "domain/vat_settings.hpp"

namespace vessra::invoice_title {

// "Tax Invoice" for a VAT vendor, "Invoice" for a business that is not one. A business that
// has not said keeps the earlier rule: "Tax Invoice" when it shows a VAT number.
// A draft is no tax invoice yet: "DRAFT".
std::string of(const vat_settings::Settings& vat, bool showsTaxNumber, const invoices::Invoice& invoice);

// The business as its invoices print it: the VAT number is the one registered for VAT, and a
// business that has said it is not a vendor shows none (so its invoices read "Invoice").
nlohmann::json printedSupplier(const vat_settings::Settings& vat, nlohmann::json portfolio);

}  // namespace vessra::invoice_title
