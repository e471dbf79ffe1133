/*
 * Lays out a credit note from top to bottom: logo and title, the two parties, the reason, a table
 * of lines and the totals. A running `y` is moved on by the heights the page reports, and a new
 * page starts when the next row or the totals block would pass the bottom limit. The document is
 * rendered twice, because the footer needs the page count before the first page is written.
 */
#include "pdf/credit_note_pdf.hpp"

#include <algorithm>

#include "domain/invoices.hpp"
#include "domain/money.hpp"
#include "pdf/page.hpp"

namespace vessra::pdf {
namespace {

// Drops trailing zeros after a decimal point: "1.500" becomes "1.5" and "2.000" becomes "2". The
// loop ends with the point, so "10.00" gives "10" and not "1"; "100" has no point and stays as it
// is.
std::string trimmed(std::string t) {
  while (t.find('.') != std::string::npos && (t.back() == '0' || t.back() == '.')) {
    bool dot = t.back() == '.';
    t.pop_back();
    if (dot) break;
  }
  return t;
}

int render(std::string& out, const credit_notes::CreditNote& n, const nlohmann::json& portfolio,
           const std::filesystem::path& dataDir, int totalPages) {
  Page page(out);
  const std::string currency = n.currency.empty() ? "ZAR" : n.currency;
  const std::string vat = jsonText(portfolio, "tax_number");
  std::string supplier =
      jsonText(portfolio, "trading_name").empty() ? jsonText(portfolio, "name") : jsonText(portfolio, "trading_name");
  page.footer(supplier.empty() ? n.creditNumber : supplier + " · " + n.creditNumber, totalPages);

  double logoHeight = 0;
  if (auto file = logoFile(portfolio, dataDir)) logoHeight = page.logo(*file, 160, 60);
  double titleHeight = page.write("Credit Note", kMargin, kMargin, kContentWidth, 24, true, PANGO_ALIGN_RIGHT);
  double metaHeight =
      page.write(joinLines({"Credit note number: " + n.creditNumber, "Date: " + n.creditDate,
                            "Original tax invoice: " + n.invoiceNumber, "Invoice date: " + n.invoiceDate,
                            n.status == "void" ? "VOID" + (n.voidDate ? " since " + *n.voidDate : std::string()) : ""}),
                 kMargin, kMargin + titleHeight + 6, kContentWidth, 9, false, PANGO_ALIGN_RIGHT);
  // The body starts below the taller of the logo and the title block: with a logo of 60, a title
  // of 29 and details of 55, the offset is 29 + 6 + 55 = 90, plus 18.
  double y = kMargin + std::max(logoHeight, titleHeight + 6 + metaHeight) + 18;

  // The heading prefers the trading name, so the registered name is added here only when the two
  // differ.
  std::string supplierText =
      joinLines({jsonText(portfolio, "name") != supplier ? jsonText(portfolio, "name") : "",
                 jsonText(portfolio, "address_street"),
                 joinLines({jsonText(portfolio, "address_city"), jsonText(portfolio, "address_province")}),
                 jsonText(portfolio, "address_postal_code"), jsonText(portfolio, "address_country"),
                 vat.empty() ? "" : "VAT number: " + vat});
  // A company takes the heading and the client's own name moves to the lines below; without a
  // company the name is the heading and is not repeated.
  std::string recipient = n.clientCompany.empty() ? n.clientName : n.clientCompany;
  std::string recipientText = joinLines({n.clientCompany.empty() ? "" : n.clientName, n.clientAddress,
                                         n.clientTaxNumber.empty() ? "" : "VAT number: " + n.clientTaxNumber});
  const double half = kContentWidth / 2 - 10;
  page.write("From", kMargin, y, half, 8, true);
  page.write("Credited To", kMargin + kContentWidth / 2, y, half, 8, true);
  y += 14;
  // Both columns start at the same `y`, which then moves by the taller one, so a long name on one
  // side cannot run into the text below it.
  double h1 = page.write(supplier, kMargin, y, half, 11, true);
  double h2 = page.write(recipient, kMargin + kContentWidth / 2, y, half, 11, true);
  y += std::max(h1, h2) + 2;
  h1 = page.write(supplierText, kMargin, y, half);
  h2 = page.write(recipientText, kMargin + kContentWidth / 2, y, half);
  y += std::max(h1, h2) + 18;
  page.write("Reason", kMargin, y, kContentWidth, 9, true);
  y += 14;
  y += page.write(n.reason, kMargin, y, kContentWidth) + 18;

  // Columns are fractions of the content width with a gap of 0.01 between them: 0.31 + 0.06 ends
  // at 0.37 and the next starts at 0.38. The last, 0.78 + 0.22, ends exactly at the right margin,
  // so widening one means narrowing another.
  const double descW = kContentWidth * 0.30, qtyX = kMargin + kContentWidth * 0.31, qtyW = kContentWidth * 0.06,
               netX = kMargin + kContentWidth * 0.38, netW = kContentWidth * 0.18,
               rateX = kMargin + kContentWidth * 0.57, rateW = kContentWidth * 0.06,
               vatX = kMargin + kContentWidth * 0.64, vatW = kContentWidth * 0.13,
               totalX = kMargin + kContentWidth * 0.78, moneyW = kContentWidth * 0.22;
  // Captures `y` by reference and moves it below the headings, so it can be called again after a
  // page break.
  auto header = [&] {
    double h = page.write("Description", kMargin, y, descW, 9, true);
    page.write("Qty", qtyX, y, qtyW, 9, true, PANGO_ALIGN_RIGHT);
    page.write("Excl. VAT", netX, y, netW, 9, true, PANGO_ALIGN_RIGHT);
    page.write("Rate", rateX, y, rateW, 9, true, PANGO_ALIGN_RIGHT);
    page.write("VAT", vatX, y, vatW, 9, true, PANGO_ALIGN_RIGHT);
    page.write("Total", totalX, y, moneyW, 9, true, PANGO_ALIGN_RIGHT);
    y += h + 6;
    page.rule(y - 3, 0.3);
  };
  header();
  for (const auto& l : n.lines) {
    // The description alone sets the row height; the other cells are taken to fit on one line.
    double h = page.measure(l.description, descW);
    if (y + h > kBottom) {
      page.next();
      y = kMargin;
      header();
    }
    page.write(l.description, kMargin, y, descW);
    page.write(l.quantityMilli > 0 ? trimmed(money::formatScaled(l.quantityMilli, invoices::kQuantityScale)) : "–",
               qtyX, y, qtyW, 9, false, PANGO_ALIGN_RIGHT);
    page.write(moneyText(l.netCents, currency), netX, y, netW, 9, false, PANGO_ALIGN_RIGHT);
    // A rate of 1500 with two decimals is 15.00, printed as "15%".
    page.write(trimmed(money::formatScaled(l.vatRateBp, 2)) + "%", rateX, y, rateW, 9, false, PANGO_ALIGN_RIGHT);
    page.write(moneyText(l.vatCents, currency), vatX, y, vatW, 9, false, PANGO_ALIGN_RIGHT);
    page.write(moneyText(l.netCents + l.vatCents, currency), totalX, y, moneyW, 9, false, PANGO_ALIGN_RIGHT);
    y += h + 6;
    page.rule(y - 3);
  }
  std::vector<std::pair<std::string, std::int64_t>> totals = {
      {"Reduction excl. VAT", n.netCents}, {"VAT credited", n.vatCents}, {"Total credit", n.totalCents}};
  if (n.excessCents > 0) {
    totals.emplace_back("Off the invoice balance", n.appliedCents);
    totals.emplace_back(n.excessTo == "refund" ? "Refunded" : "Held as client credit", n.excessCents);
  }
  // Keeps the totals on one page. Five rows reserve 18 * 5 + 20 = 110, more than the 8 + 16 * 5 =
  // 88 they advance.
  if (y + 18.0 * static_cast<double>(totals.size()) + 20 > kBottom) {
    page.next();
    y = kMargin;
  }
  y += 8;
  for (const auto& [label, cents] : totals) {
    // The label itself selects the bold row, so it must match the text in the list above.
    bool strong = label == "Total credit";
    page.write(label, kMargin, y, totalX - kMargin - 10, strong ? 10 : 9, strong, PANGO_ALIGN_RIGHT);
    page.write(moneyText(cents, currency), totalX, y, moneyW, strong ? 10 : 9, strong, PANGO_ALIGN_RIGHT);
    y += 16;
  }
  const int pages = page.pages();
  page.finish();
  return pages;
}

}  // namespace

// The first pass goes to a scratch string and serves to count pages. The count holds for the
// second pass only while nothing that affects layout depends on `totalPages`.
std::string creditNotePdf(const credit_notes::CreditNote& note, const nlohmann::json& portfolio,
                          const std::filesystem::path& dataDir) {
  std::string scratch, out;
  const int pages = render(scratch, note, portfolio, dataDir, 0);
  render(out, note, portfolio, dataDir, pages);
  return out;
}

}  // namespace vessra::pdf
