#pragma once
// The one decision of the words an invoice carries as its title.
#include <string>

#include "domain/invoices.hpp"
#include "domain/vat_settings.hpp"

namespace vessra::invoice_title {

// "Tax Invoice" for a VAT vendor, "Invoice" for a business that is not one. A business that
// has not said keeps the earlier rule: "Tax Invoice" when it shows a VAT number.
std::string of(const vat_settings::Settings& vat, bool showsTaxNumber, const invoices::Invoice& invoice);

}  // namespace vessra::invoice_title
