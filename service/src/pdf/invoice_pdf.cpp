/*
 * Lays out an invoice, or another priced document under its own heading, over as many pages as it
 * needs. Title and logo come first, then the two parties, the item table, the totals, and last the
 * payment instructions, terms and notes. A cursor `y` runs through all of it, and a block that
 * would pass kBottom is measured first and moved to a new page. The whole layout runs twice,
 * because the footers need the page count before the first page closes.
 */
#include "pdf/invoice_pdf.hpp"

#include <vector>

#include "domain/money.hpp"
#include "pdf/page.hpp"

namespace vessra::pdf {
namespace {

// Trailing zeros go first, then a point left bare: with three decimals 2500 gives "2.500" and then
// "2.5", and 3000 gives "3". The point stops the loop, so 10000 stays "10".
std::string quantity(std::int64_t milli) {
  std::string t = money::formatScaled(milli, invoices::kQuantityScale);
  while (t.back() == '0') t.pop_back();
  if (t.back() == '.') t.pop_back();
  return t;
}

}  // namespace

// The default Heading has an empty title, which is what turns on the draft and tax invoice wording
// and the payment instructions.
std::string invoicePdf(const invoices::Invoice& invoice, const nlohmann::json& portfolio,
                       const std::filesystem::path& dataDir) {
  return documentPdf(invoice, portfolio, dataDir, Heading{});
}

namespace {

// One pass of the layout into `out`; returns the pages it took. `totalPages` 0: not yet known.
int renderDocument(std::string& out, const invoices::Invoice& v, const nlohmann::json& portfolio,
                   const std::filesystem::path& dataDir, const Heading& heading, int totalPages) {
  Page page(out);
  const std::string vat = jsonText(portfolio, "tax_number");
  // Only a document without its own title can be a draft here; a titled one with status "draft"
  // keeps its title.
  const bool draft = heading.title.empty() && v.status == "draft";
  // A draft is no tax invoice yet: it says so, and never claims to be one.
  const bool taxInvoice = !vat.empty() && !draft;
  const std::string currency = v.currency.empty() ? "ZAR" : v.currency;
  std::string supplier =
      jsonText(portfolio, "trading_name").empty() ? jsonText(portfolio, "name") : jsonText(portfolio, "trading_name");
  // Set before any page closes, since Page draws the footer at that moment.
  page.footer(supplier.empty() ? v.invoiceNumber : supplier + " · " + v.invoiceNumber, totalPages);

  double logoHeight = 0;
  if (auto file = logoFile(portfolio, dataDir)) logoHeight = page.logo(*file, 160, 60);

  std::string title = draft                   ? "DRAFT"
                      : heading.title.empty() ? (taxInvoice ? "Tax Invoice" : "Invoice")
                                              : heading.title;
  double titleHeight = page.write(title, kMargin, kMargin, kContentWidth, 22, true, PANGO_ALIGN_RIGHT);
  double metaHeight =
      page.write(joinLines({heading.numberLabel + ": " + v.invoiceNumber, heading.dateLabel + ": " + v.issueDate,
                            v.dueDate.empty() ? "" : heading.secondDateLabel + ": " + v.dueDate}),
                 kMargin, kMargin + titleHeight + 6, kContentWidth, 9, false, PANGO_ALIGN_RIGHT);

  // The parties start below the taller of the logo and the title block, which stand side by side.
  double y = kMargin + std::max(logoHeight, titleHeight + 6 + metaHeight) + 18;
  std::string supplierText =
      joinLines({jsonText(portfolio, "name") != supplier ? jsonText(portfolio, "name") : "",
                 jsonText(portfolio, "address_street"),
                 joinLines({jsonText(portfolio, "address_city"), jsonText(portfolio, "address_province")}),
                 jsonText(portfolio, "address_postal_code"), jsonText(portfolio, "address_country"),
                 vat.empty() ? "" : "VAT number: " + vat,
                 jsonText(portfolio, "registration_number").empty()
                     ? ""
                     : "Registration: " + jsonText(portfolio, "registration_number"),
                 jsonText(portfolio, "email"), jsonText(portfolio, "phone_number")});
  // With a company, the company is the bold name and the person moves to the lines below; without
  // one, the person takes the bold line.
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

  // Money columns wide enough for R 999 999 999,99 in bold on one line.
  const double descW = kContentWidth * 0.40, qtyX = kMargin + kContentWidth * 0.41, qtyW = kContentWidth * 0.09,
               priceX = kMargin + kContentWidth * 0.51, col = kContentWidth * 0.23,
               totalX = kMargin + kContentWidth * 0.77;
  // Captures `y` by reference: it draws at the current position and leaves `y` at the first row,
  // so it can be repeated after a page break.
  auto header = [&] {
    page.write("Description", kMargin, y, descW, 9, true);
    page.write("Qty", qtyX, y, qtyW, 9, true, PANGO_ALIGN_RIGHT);
    page.write("Unit price", priceX, y, col, 9, true, PANGO_ALIGN_RIGHT);
    double h = page.write(taxInvoice ? "Value (excl. VAT)" : "Amount", totalX, y, col, 9, true, PANGO_ALIGN_RIGHT);
    y += h + 6;
    page.rule(y - 3, 0.3);
  };
  header();
  for (const auto& item : v.items) {
    // The description sets the row height. It is measured before anything is drawn, so a row that
    // does not fit moves whole to the next page.
    double h = page.measure(item.description, descW);
    if (y + h > kBottom) {
      page.next();
      y = kMargin;
      header();
    }
    page.write(item.description, kMargin, y, descW);
    page.write(quantity(item.quantityMilli), qtyX, y, qtyW, 9, false, PANGO_ALIGN_RIGHT);
    // Four decimals rounded to cents, half up: 123456 (12.3456) gives 1235, printed as 12,35. The
    // row's amount comes from totalCents, not from this rounded price.
    std::int64_t priceCents = (item.unitPriceE4 + 50) / 100;
    page.write(moneyText(priceCents, currency), priceX, y, col, 9, false, PANGO_ALIGN_RIGHT);
    page.write(moneyText(item.totalCents, currency), totalX, y, col, 9, false, PANGO_ALIGN_RIGHT);
    y += h + 6;
    page.rule(y - 3);
  }

  std::vector<std::pair<std::string, std::int64_t>> totals = {{"Subtotal", v.subtotalCents}};
  // Basis points as a percentage without idle zeros: 1500 gives "15", 1550 gives "15.5".
  std::string rate = money::formatScaled(v.taxRateBp, 2);
  while (rate.back() == '0') rate.pop_back();
  if (rate.back() == '.') rate.pop_back();
  // A tax invoice shows its VAT row even at zero; other documents show tax only when some is
  // charged.
  if (taxInvoice || v.taxCents > 0) totals.emplace_back((!vat.empty() ? "VAT (" : "Tax (") + rate + "%)", v.taxCents);
  if (v.discountCents > 0) totals.emplace_back("Discount", -v.discountCents);
  totals.emplace_back("Total", v.totalCents);
  // paidCents includes the credit notes, so they are taken out to avoid showing them twice: 10000
  // with 3000 credited prints -30,00 and -70,00.
  const std::int64_t paid = v.paidCents - v.creditedCents;
  if (v.creditedCents > 0) totals.emplace_back("Credit notes", -v.creditedCents);
  if (paid > 0) totals.emplace_back("Paid", -paid);
  if (v.paidCents > 0) totals.emplace_back("Balance due", v.balanceCents());
  // Keeps the totals together on one page: five rows need 18 * 5 + 60 = 150 points above kBottom.
  if (y + 18.0 * static_cast<double>(totals.size()) + 60 > kBottom) {
    page.next();
    y = kMargin;
  }
  y += 8;
  for (const auto& [label, cents] : totals) {
    bool strong = label == "Total" || label == "Balance due";
    page.write(label, priceX - 40, y, col + 40, strong ? 10 : 9, strong, PANGO_ALIGN_RIGHT);
    page.write(moneyText(cents, currency), totalX, y, col, strong ? 10 : 9, strong, PANGO_ALIGN_RIGHT);
    y += 16;
  }
  y += 16;
  // The business's payment instructions (its banking details), where the client looks to pay.
  const std::string instructions = jsonText(portfolio, "description");
  if (!instructions.empty() && heading.title.empty()) {
    // The extra 14 is the heading's line, so heading and text move to the next page together.
    double h = page.measure(instructions, kContentWidth, 8.5) + 14;
    if (y + h > kBottom) {
      page.next();
      y = kMargin;
    }
    page.write("Payment instructions", kMargin, y, kContentWidth, 9, true);
    y += 14;
    y += page.write(instructions, kMargin, y, kContentWidth, 8.5) + 12;
  }
  std::string footer = joinLines({v.terms.empty() ? "" : "Terms: " + v.terms, v.notes});
  if (!footer.empty()) {
    if (y + page.measure(footer, kContentWidth, 8.5) > kBottom) {
      page.next();
      y = kMargin;
    }
    page.write(footer, kMargin, y, kContentWidth, 8.5);
  }
  const int pages = page.pages();
  page.finish();
  return pages;
}

}  // namespace

// Both passes break pages alike: they get the same input, and the footer sits at a fixed place, so
// adding "of N" moves nothing in the body.
std::string documentPdf(const invoices::Invoice& v, const nlohmann::json& portfolio,
                        const std::filesystem::path& dataDir, const Heading& heading) {
  // The first pass counts the pages, so every page can say "of N".
  std::string scratch, out;
  const int pages = renderDocument(scratch, v, portfolio, dataDir, heading, 0);
  renderDocument(out, v, portfolio, dataDir, heading, pages);
  return out;
}

}  // namespace vessra::pdf
