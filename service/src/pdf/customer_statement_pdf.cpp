/*
 * Draws a client's statement: title and amount due, the two addresses, one table and the ageing
 * summary. The mode picks the table, either open invoices or the movements of a period after an
 * opening balance. A canvas joins the page with a vertical position that its drawing calls share,
 * and the table helper uses it to break pages and repeat the headings.
 */
#include "pdf/customer_statement_pdf.hpp"

#include <algorithm>
#include <vector>

#include "pdf/page.hpp"

namespace vessra::pdf {
namespace {

using customer_statements::Mode;
using customer_statements::Statement;

// Writing does not move `y`: callers advance it themselves, which lets several cells or columns
// share one line.
struct Canvas {
  Page page;
  double y = kMargin;
  explicit Canvas(std::string& out) : page(out) {}
  double write(const std::string& s, double x, double width, double size = 9, bool bold = false,
               PangoAlignment align = PANGO_ALIGN_LEFT) {
    return page.write(s, x, y, width, size, bold, align);
  }
  // Returns true when it has started a new page, so that a table knows to repeat its headings. A
  // row that ends exactly at the bottom limit still fits.
  bool need(double height) {
    if (y + height <= kBottom) return false;
    page.next();
    y = kMargin;
    return true;
  }
};

// A table whose first column takes what the others leave; `widths` are fractions of the content width.
struct Table {
  // The three vectors run in parallel, one entry per column; row() reads `right[i]` for every
  // column it draws, so `right` must be as long as `widths`.
  std::vector<std::string> titles;
  std::vector<double> widths;
  std::vector<bool> right;

  void header(Canvas& c) const {
    row(c, titles, true);
    c.page.rule(c.y - 2, 0.3);
    c.y += 2;
  }
  void row(Canvas& c, const std::vector<std::string>& cells, bool bold = false) const {
    double x = kMargin;
    // Cells beyond the known widths are ignored, and missing ones leave their columns blank. Text
    // is kept 4 narrower than its column, as a gap to the next.
    for (std::size_t i = 0; i < cells.size() && i < widths.size(); ++i) {
      double w = kContentWidth * widths[i];
      c.write(cells[i], x, w - 4, 8.5, bold, right[i] ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
      x += w;
    }
    // Row height is fixed, whatever the text needs; the check in rows() relies on the same 15.
    c.y += 15;
  }
  void rows(Canvas& c, const std::vector<std::vector<std::string>>& body) const {
    header(c);
    for (const auto& cells : body) {
      if (c.need(15)) header(c);
      row(c, cells);
    }
  }
};

void ageingTable(Canvas& c, const Statement& s) {
  // Keeps the block on one page: 18 for the title, 17 for the headings and 15 for the amounts make
  // 50, within the 60 asked for.
  c.need(60);
  c.write("Ageing", kMargin, kContentWidth, 11, true);
  c.y += 18;
  Table t;
  std::vector<std::string> amounts;
  for (std::size_t i = 0; i < ageing::kBucketCount; ++i) {
    t.titles.emplace_back(ageing::kBucketTitles[i]);
    amounts.push_back(moneyText(s.buckets.cents[i]));
  }
  t.titles.emplace_back("Total due");
  amounts.push_back(moneyText(s.buckets.total()));
  // Equal shares, so the buckets and the total fill the width: five columns would get 0.2 each.
  t.widths.assign(t.titles.size(), 1.0 / static_cast<double>(t.titles.size()));
  t.right.assign(t.titles.size(), true);
  t.header(c);
  t.row(c, amounts);
}

}  // namespace

std::string customerStatementPdf(const Statement& s, const nlohmann::json& portfolio,
                                 const std::filesystem::path& dataDir) {
  std::string out;
  {
    // The inner scope destroys the canvas, and with it the page writing into `out`, before `out`
    // is returned.
    Canvas c(out);
    double logoHeight = 0;
    if (auto file = logoFile(portfolio, dataDir)) logoHeight = c.page.logo(*file, 140, 56);
    c.write("Statement", kMargin, kContentWidth, 22, true, PANGO_ALIGN_RIGHT);
    c.y += 30;
    std::string dates =
        s.mode == Mode::Activity ? "Period: " + s.startDate + " to " + s.endDate : "Open items as at " + s.endDate;
    c.write(dates + "\nAmount due: " + moneyText(s.buckets.total()), kMargin, kContentWidth, 9, false,
            PANGO_ALIGN_RIGHT);
    // Leaves at least 90 for the title and dates: a logo 56 high gives 68, so 90 still decides.
    c.y = kMargin + std::max(logoHeight + 12, 90.0);

    const double half = kContentWidth / 2 - 10;
    c.write("From", kMargin, half, 8, true);
    c.write("To", kMargin + kContentWidth / 2, half, 8, true);
    c.y += 14;
    // Empty address parts are skipped, so they leave no blank lines.
    std::string address;
    for (const char* key : {"address_street", "address_city", "address_province", "address_postal_code"})
      if (!jsonText(portfolio, key).empty()) address += (address.empty() ? "" : "\n") + jsonText(portfolio, key);
    double h1 = c.write(joinLines({s.business, address}), kMargin, half, 10);
    double h2 =
        c.write(joinLines({s.clientName, s.clientAddress, s.clientEmail}), kMargin + kContentWidth / 2, half, 10);
    c.y += std::max(h1, h2) + 24;

    if (s.mode == Mode::OpenItem) {
      // The widths add up to 1; a changed share has to be taken from another column. The same
      // holds for the activity table.
      Table t{{"Invoice", "Date", "Due", "Days overdue", "Total", "Paid", "Balance"},
              {0.2, 0.13, 0.13, 0.12, 0.14, 0.14, 0.14},
              {false, false, false, true, true, true, true}};
      std::vector<std::vector<std::string>> body;
      // An invoice not yet due can have a negative day count, which is shown as 0.
      for (const auto& i : s.openItems)
        body.push_back({i.invoiceNumber, i.issueDate, i.dueDate, std::to_string(std::max(i.daysPastDue, 0)),
                        moneyText(i.totalCents, i.currency), moneyText(i.paidCents, i.currency),
                        moneyText(i.balanceCents, i.currency)});
      t.rows(c, body);
      // The headings are already drawn at this point, so an empty list still shows its table head
      // above the message.
      if (body.empty()) {
        c.write("Nothing is owed.", kMargin, kContentWidth);
        c.y += 15;
      }
    } else {
      Table t{{"Date", "Details", "Debit", "Credit", "Balance"},
              {0.15, 0.37, 0.16, 0.16, 0.16},
              {false, false, true, true, true}};
      // The opening balance is the first row, giving the running balances below it their starting
      // point.
      std::vector<std::vector<std::string>> body = {
          {s.startDate, "Balance brought forward", "", "", moneyText(s.openingCents)}};
      // A kind that matches none of the four comparisons is labelled as a payment. Zero debits and
      // credits are left blank rather than printed as amounts.
      for (const auto& l : s.lines)
        body.push_back({l.date,
                        (l.kind == "invoice"            ? "Invoice "
                         : l.kind == "reversal"         ? "Payment reversed, invoice "
                         : l.kind == "credit_note"      ? "Credit note "
                         : l.kind == "credit_note_void" ? "Credit note voided "
                                                        : "Payment, invoice ") +
                            l.reference,
                        l.debitCents ? moneyText(l.debitCents) : "", l.creditCents ? moneyText(l.creditCents) : "",
                        moneyText(l.balanceCents)});
      t.rows(c, body);
    }
    c.y += 16;
    ageingTable(c, s);
    c.page.finish();
  }
  return out;
}

}  // namespace vessra::pdf
