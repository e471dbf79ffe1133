/*
 * Decides the title and the tax number an invoice prints from the business's VAT settings, falling
 * back to what the portfolio itself shows while those settings are not configured.
 */
#include "domain/invoice_title.hpp"

namespace vessra::invoice_title {

std::string of(const vat_settings::Settings& vat, bool showsTaxNumber, const invoices::Invoice& invoice) {
  if (invoice.status == "draft") return "DRAFT";
  const bool taxInvoice = vat.configured ? vat.registered : showsTaxNumber;
  return taxInvoice ? "Tax Invoice" : "Invoice";
}

nlohmann::json printedSupplier(const vat_settings::Settings& vat, nlohmann::json portfolio) {
  if (vat.configured) portfolio["tax_number"] = vat.registered ? vat.vatNumber : "";
  return portfolio;
}

}  // namespace vessra::invoice_title
