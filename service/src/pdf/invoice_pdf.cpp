/*
 * Lays out an invoice, or another priced document held in an invoice record, from top to bottom on
 * a Page and returns the PDF bytes. invoicePdf passes a default Heading to documentPdf, which does
 * the drawing. A running y carries the position from the logo and title through the two address
 * columns, the item table and the totals to the footer. Money figures are taken from the record
 * and not recomputed from the lines.
 */
#include "pdf/invoice_pdf.hpp"

#include <vector>

#include "domain/money.hpp"
#include "pdf/page.hpp"

namespace vessra::pdf {
namespace {

// Cuts trailing zeros after the decimal point, then the point itself: "2.500" becomes "2.5" and
// "10.000" becomes "10". The loop stops at the point, so zeros of the whole number stay; the text
// must therefore contain a point.
std::string quantity(std::int64_t milli) {
  std::string t = money::formatScaled(milli, invoices::kQuantityScale);
  while (t.back() == '0') t.pop_back();
  if (t.back() == '.') t.pop_back();
  return t;
}

}  // namespace

std::string invoicePdf(const invoices::Invoice& invoice, const nlohmann::json& portfolio,
                       const std::filesystem::path& dataDir) {
  return documentPdf(invoice, portfolio, dataDir, Heading{});
}

std::string documentPdf(const invoices::Invoice& v, const nlohmann::json& portfolio,
                        const std::filesystem::path& dataDir, const Heading& heading) {
  // Declared before `page`, which writes into it by pointer and so has to be destroyed first.
  std::string out;
  Page page(out);
  const std::string vat = jsonText(portfolio, "tax_number");
  // A VAT number switches the default title, the supplier's VAT line, the amount column's heading
  // and the tax row together.
  const bool taxInvoice = !vat.empty();
  const std::string currency = v.currency.empty() ? "ZAR" : v.currency;
  std::string supplier =
      jsonText(portfolio, "trading_name").empty() ? jsonText(portfolio, "name") : jsonText(portfolio, "trading_name");

  double logoHeight = 0;
  if (auto file = logoFile(portfolio, dataDir)) logoHeight = page.logo(*file, 160, 60);

  std::string title = heading.title.empty() ? (taxInvoice ? "Tax Invoice" : "Invoice") : heading.title;
  page.write(title, kMargin, kMargin, kContentWidth, 22, true, PANGO_ALIGN_RIGHT);
  page.write(joinLines({heading.numberLabel + ": " + v.invoiceNumber, heading.dateLabel + ": " + v.issueDate,
                        v.dueDate.empty() ? "" : heading.secondDateLabel + ": " + v.dueDate}),
             kMargin, kMargin + 32, kContentWidth, 9, false, PANGO_ALIGN_RIGHT);

  // The address columns start at least 80 points below the margin, to leave room for the title and
  // number lines. The logo fills at most 60 points, and 60 + 12 = 72 stays under that minimum, so
  // the logo term matters only if its box grows.
  double y = kMargin + std::max(logoHeight + 12, 80.0);
  // The portfolio's name is repeated here only when a different trading name heads the column. The
  // inner joinLines gives "" when city and province are both missing, and the outer call then
  // drops it.
  std::string supplierText =
      joinLines({jsonText(portfolio, "name") != supplier ? jsonText(portfolio, "name") : "",
                 jsonText(portfolio, "address_street"),
                 joinLines({jsonText(portfolio, "address_city"), jsonText(portfolio, "address_province")}),
                 jsonText(portfolio, "address_postal_code"), jsonText(portfolio, "address_country"),
                 taxInvoice ? "VAT number: " + vat : "",
                 jsonText(portfolio, "registration_number").empty()
                     ? ""
                     : "Registration: " + jsonText(portfolio, "registration_number"),
                 jsonText(portfolio, "email"), jsonText(portfolio, "phone_number")});
  std::string recipient = v.clientCompany.empty() ? v.clientName : v.clientCompany;
  std::string recipientText =
      joinLines({v.clientCompany.empty() ? "" : v.clientName, v.clientAddress,
                 v.clientTaxNumber.empty() ? "" : "VAT number: " + v.clientTaxNumber, v.clientEmail});
  double half = kContentWidth / 2 - 10;
  page.write("From", kMargin, y, half, 8, true);
  page.write("Bill To", kMargin + kContentWidth / 2, y, half, 8, true);
  y += 14;
  double h1 = page.write(supplier, kMargin, y, half, 11, true);
  double h2 = page.write(recipient, kMargin + kContentWidth / 2, y, half, 11, true);
  y += std::max(h1, h2) + 2;
  h1 = page.write(supplierText, kMargin, y, half);
  h2 = page.write(recipientText, kMargin + kContentWidth / 2, y, half);
  y += std::max(h1, h2) + 24;

  const double qtyX = kMargin + kContentWidth * 0.55, priceX = kMargin + kContentWidth * 0.65,
               totalX = kMargin + kContentWidth * 0.82, col = kContentWidth * 0.17;
  // Captures y by reference and leaves it at the first row below the heading, so y must be set for
  // the page before the call.
  auto header = [&] {
    page.write("Description", kMargin, y, kContentWidth * 0.53, 9, true);
    page.write("Qty", qtyX, y, kContentWidth * 0.09, 9, true, PANGO_ALIGN_RIGHT);
    page.write("Unit price", priceX, y, col, 9, true, PANGO_ALIGN_RIGHT);
    page.write(taxInvoice ? "Value (excl. VAT)" : "Amount", totalX, y, col, 9, true, PANGO_ALIGN_RIGHT);
    y += 16;
    page.rule(y - 3, 0.3);
  };
  header();
  for (const auto& item : v.items) {
    // Measured with the same width, size and weight as the drawing below; both the page break test
    // and the step to the next row rely on that match.
    double h = page.measure(item.description, kContentWidth * 0.53);
    if (y + h > kBottom) {
      page.next();
      y = kMargin;
      header();
    }
    page.write(item.description, kMargin, y, kContentWidth * 0.53);
    page.write(quantity(item.quantityMilli), qtyX, y, kContentWidth * 0.09, 9, false, PANGO_ALIGN_RIGHT);
    // Ten-thousandths to cents, halves rounded up for prices of zero or more: 12350 gives 124 and
    // 12349 gives 123. The printed line total comes from the record, so it need not equal quantity
    // times this rounded price.
    std::int64_t priceCents = (item.unitPriceE4 + 50) / 100;
    page.write(moneyText(priceCents, currency), priceX, y, col, 9, false, PANGO_ALIGN_RIGHT);
    page.write(moneyText(item.totalCents, currency), totalX, y, col, 9, false, PANGO_ALIGN_RIGHT);
    y += h + 6;
    page.rule(y - 3);
  }

  std::vector<std::pair<std::string, std::int64_t>> totals = {{"Subtotal", v.subtotalCents}};
  // The rate is in hundredths of a percent: 1500 prints as "15" and 1550 as "15.5".
  std::string rate = money::formatScaled(v.taxRateBp, 2);
  while (rate.back() == '0') rate.pop_back();
  if (rate.back() == '.') rate.pop_back();
  // A tax invoice shows its VAT row even at zero; any other document needs a positive tax.
  if (taxInvoice || v.taxCents > 0) totals.emplace_back((taxInvoice ? "VAT (" : "Tax (") + rate + "%)", v.taxCents);
  if (v.discountCents > 0) totals.emplace_back("Discount", -v.discountCents);
  totals.emplace_back("Total", v.totalCents);
  if (v.paidCents > 0) {
    totals.emplace_back("Paid", -v.paidCents);
    totals.emplace_back("Balance due", v.balanceCents());
  }
  // Keeps the totals together, with 60 points to spare for what follows: five rows ask for 90 + 60
  // = 150 points, so they move to a new page once y is past 631.89.
  if (y + 18.0 * static_cast<double>(totals.size()) + 60 > kBottom) {
    page.next();
    y = kMargin;
  }
  y += 8;
  for (const auto& [label, cents] : totals) {
    bool strong = label == "Total" || label == "Balance due";
    page.write(label, priceX - 60, y, col + 60, strong ? 10 : 9, strong, PANGO_ALIGN_RIGHT);
    page.write(moneyText(cents, currency), totalX, y, col, strong ? 10 : 9, strong, PANGO_ALIGN_RIGHT);
    y += 16;
  }
  y += 16;
  std::string footer = joinLines({v.terms.empty() ? "" : "Terms: " + v.terms, v.notes});
  if (!footer.empty()) page.write(footer, kMargin, y, kContentWidth, 8.5);
  page.finish();
  return out;
}

}  // namespace vessra::pdf
