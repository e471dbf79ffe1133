#include "domain/invoice_title.hpp"

namespace vessra::invoice_title {

std::string of(const vat_settings::Settings& vat, bool showsTaxNumber, const invoices::Invoice& /*invoice*/) {
  const bool taxInvoice = vat.configured ? vat.registered : showsTaxNumber;
  return taxInvoice ? "Tax Invoice" : "Invoice";
}

}  // namespace vessra::invoice_title
