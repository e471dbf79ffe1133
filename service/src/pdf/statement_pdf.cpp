/*
 * Turns trial balances, balance sheets and profit and loss statements into PDF bytes. The builder
 * for each statement first fills a Document with titles, columns, rows and a footer, and render
 * then draws it, so page breaks, column widths and fonts are settled in one place. Rows print in
 * the order they are pushed, which makes the order of calls in the builders the order on paper.
 * Amounts stay whole cents until they are drawn, and a failure reported by cairo comes out as an
 * exception instead of a partial file.
 */
#include "pdf/statement_pdf.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "domain/money.hpp"

namespace vessra::pdf {
namespace {

using statements::Section;

constexpr double kMargin = 40;

// 1234567 -> "R 12 345.67", negatives with a leading minus.
std::string randText(std::int64_t cents) {
  std::string plain = money::centsText(cents < 0 ? -cents : cents);
  // The last three characters are the point and the cents. For "12345.67" the loop runs over
  // "12345" and puts a space before the 3, where three digits are left.
  std::string whole = plain.substr(0, plain.size() - 3), grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ' ';
    grouped += whole[i];
  }
  return (cents < 0 ? "-R " : "R ") + grouped + plain.substr(plain.size() - 3);
}

// Decides how a row is drawn: Normal is indented by 10 points, Heading and Total are bold at the
// margin, and Total also gets a line below it.
enum class Style { Normal, Heading, Total };

struct Row {
  std::string label;
  std::vector<std::optional<std::int64_t>> cents;  // one per amount column; none = blank
  Style style = Style::Normal;
};

struct Document {
  std::string title, business, subtitle;
  std::vector<std::string> columns;  // amount column titles
  std::vector<Row> rows;
  std::string footer;
  bool landscape = false;
};

// Renders a titled table of amounts that continues across pages.
std::string render(const Document& doc) {
  const double width = doc.landscape ? 841.89 : 595.28, height = doc.landscape ? 595.28 : 841.89;
  const double content = width - 2 * kMargin, bottom = height - 50;
  // Up to three columns take 110 points each; more share what 150 points for labels leave over, up
  // to 80 each. Thirteen on a landscape page get (761.89 - 150) / 13, about 47.
  const double amountWidth =
      doc.columns.size() > 3 ? std::min(80.0, (content - 150) / static_cast<double>(doc.columns.size())) : 110;
  const double labelWidth = content - amountWidth * static_cast<double>(doc.columns.size());
  const double size = doc.columns.size() > 6 ? 6.5 : 9;

  std::string out;
  // cairo hands the file over in pieces, some of them only at the finish, and each is appended to
  // the string through the closure, so the string has to outlive the surface.
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out, width, height);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  pango_cairo_context_set_resolution(pango_layout_get_context(layout), 72);  // points, not 96 dpi

  // Both writers share one layout, so each sets font, width, ellipsis and alignment every time.
  // Text too long for its width ends in an ellipsis instead of wrapping, which keeps a row one
  // line high.
  auto write = [&](const std::string& s, double x, double y, double w, double pt, bool bold, PangoAlignment align) {
    std::string font = std::string("DejaVu Sans ") + (bold ? "Bold " : "") + std::to_string(pt);
    PangoFontDescription* desc = pango_font_description_from_string(font.c_str());
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_width(layout, static_cast<int>(w * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(layout, align);
    pango_layout_set_text(layout, s.c_str(), -1);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
  };
  // A figure is never cut short: one too wide for its column is set smaller until it fits.
  auto writeAmount = [&](const std::string& s, double x, double y, double w, double pt, bool bold) {
    double shown = pt;
    for (;;) {
      std::string font = std::string("DejaVu Sans ") + (bold ? "Bold " : "") + std::to_string(shown);
      PangoFontDescription* desc = pango_font_description_from_string(font.c_str());
      pango_layout_set_font_description(layout, desc);
      pango_font_description_free(desc);
      // Without a width pango reports the natural size of the text; the right alignment is then
      // done by hand from that size.
      pango_layout_set_width(layout, -1);
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
      pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
      pango_layout_set_text(layout, s.c_str(), -1);
      int textWidth = 0, textHeight = 0;
      pango_layout_get_size(layout, &textWidth, &textHeight);
      const double widthPt = static_cast<double>(textWidth) / PANGO_SCALE;
      // At 3 points the figure is drawn whatever its width, which ends the loop. Half the lost
      // size is added to y so that a smaller figure sits about level with its row.
      if (widthPt <= w || shown <= 3) {
        cairo_move_to(cr, x + w - widthPt, y + (pt - shown) / 2);
        pango_cairo_show_layout(cr, layout);
        return;
      }
      // A 9 point figure 60 wide in a column of 47 is tried next at 9 * 47 / 60 - 0.1 = 6.95; the
      // 0.1 keeps the steps from becoming too small to matter.
      shown = std::max(3.0, shown * w / widthPt - 0.1);
    }
  };
  auto rule = [&](double y, double grey) {
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_set_line_width(cr, 0.6);
    cairo_move_to(cr, kMargin, y);
    cairo_line_to(cr, width - kMargin, y);
    cairo_stroke(cr);
    // Text is drawn in the same source colour, so it has to go back to black.
    cairo_set_source_rgb(cr, 0, 0, 0);
  };
  // Returns where the first row goes; called again after each page break so that the columns keep
  // their titles.
  auto header = [&](double y) {
    for (std::size_t c = 0; c < doc.columns.size(); ++c)
      write(doc.columns[c], kMargin + labelWidth + amountWidth * static_cast<double>(c), y, amountWidth, size, true,
            PANGO_ALIGN_RIGHT);
    rule(y + size + 6, 0.3);
    return y + size + 10;
  };

  write(doc.business, kMargin, kMargin, content, 10, false, PANGO_ALIGN_LEFT);
  write(doc.title, kMargin, kMargin + 14, content, 18, true, PANGO_ALIGN_LEFT);
  write(doc.subtitle, kMargin, kMargin + 40, content, 10, false, PANGO_ALIGN_LEFT);
  double y = header(kMargin + 66);
  const double step = size + 7;
  for (const auto& row : doc.rows) {
    if (y + step > bottom) {
      cairo_show_page(cr);
      y = header(kMargin);
    }
    bool bold = row.style != Style::Normal;
    write(row.label, kMargin + (row.style == Style::Normal ? 10 : 0), y, labelWidth - 10, size, bold, PANGO_ALIGN_LEFT);
    for (std::size_t c = 0; c < row.cents.size() && c < doc.columns.size(); ++c)
      if (row.cents[c])
        writeAmount(randText(*row.cents[c]), kMargin + labelWidth + amountWidth * static_cast<double>(c), y,
                    amountWidth, size, bold);
    y += step;
    if (row.style == Style::Total) {
      rule(y - 3, 0.75);
      y += 4;
    }
  }
  if (!doc.footer.empty()) write(doc.footer, kMargin, std::min(y + 12, bottom), content, 8.5, false, PANGO_ALIGN_LEFT);

  g_object_unref(layout);
  cairo_destroy(cr);
  // Finishing writes the end of the file, so the status is read after it. Everything is released
  // before the throw, so a failed status leaks nothing.
  cairo_surface_finish(surface);
  cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("PDF rendering failed");
  return out;
}

void section(Document& doc, const std::string& heading, const Section& s, const std::string& totalLabel) {
  doc.rows.push_back({heading, {}, Style::Heading});
  for (const auto& a : s.accounts)
    doc.rows.push_back({(a.code.empty() ? "" : a.code + "  ") + a.name, {a.cents}, Style::Normal});
  doc.rows.push_back({totalLabel, {s.totalCents}, Style::Total});
}

}  // namespace

std::string trialBalancePdf(const statements::TrialBalance& t, const std::string& business) {
  Document doc{"Trial Balance", business, "As of " + t.asOf, {"Debit", "Credit"}, {}, "", false};
  // A side that is zero is left blank rather than printed as R 0.00.
  for (const auto& r : t.rows)
    doc.rows.push_back({r.code + "  " + r.name,
                        {r.debitCents ? std::optional(r.debitCents) : std::nullopt,
                         r.creditCents ? std::optional(r.creditCents) : std::nullopt},
                        Style::Normal});
  doc.rows.push_back({"Totals", {t.totalDebitCents, t.totalCreditCents}, Style::Total});
  // Debits less credits: 100.00 against 150.00 prints as -R 50.00.
  doc.footer =
      t.totalDebitCents == t.totalCreditCents
          ? "Balanced (Debits = Credits)"
          : "Out of Balance: difference " + randText(ledger::clampedSub(t.totalDebitCents, t.totalCreditCents));
  return render(doc);
}

std::string balanceSheetPdf(const statements::BalanceSheet& b, const std::string& business) {
  Document doc{"Balance Sheet", business, "As of " + b.asOf, {"Amount"}, {}, "", false};
  section(doc, "ASSETS", b.assets, "Total Assets");
  section(doc, "LIABILITIES", b.liabilities, "Total Liabilities");
  section(doc, "EQUITY", b.equity, "Total Equity");
  doc.rows.push_back({b.yearStart.empty() ? std::string("Net Income (since the books began)")
                                          : "Net Income (financial year from " + b.yearStart + ")",
                      {b.netIncomeCents},
                      Style::Normal});
  doc.rows.push_back({"Total Liabilities + Equity + Net Income", {b.liabilitiesAndEquityCents()}, Style::Total});
  doc.footer = b.assets.totalCents == b.liabilitiesAndEquityCents()
                   ? "Balanced: Assets = Liabilities + Equity + Net Income"
                   : "Out of Balance: difference " +
                         randText(ledger::clampedSub(b.assets.totalCents, b.liabilitiesAndEquityCents()));
  return render(doc);
}

bool printsMonths(const statements::ProfitLoss& p, bool monthly) { return monthly && p.months.size() <= 12; }

std::string profitLossPdf(const statements::ProfitLoss& p, const std::string& business, bool monthly) {
  Document doc{"Profit & Loss Statement", business, "Period: " + p.startDate + " to " + p.endDate, {}, {}, "", false};
  // Monthly columns fit a landscape page up to a year; longer ranges print the totals only.
  monthly = printsMonths(p, monthly);
  // Three months and the total are four columns of 80 points, which a portrait page holds beside
  // 195 points of labels; from four months on the page is turned.
  doc.landscape = monthly && p.months.size() > 3;
  if (monthly)
    for (const auto& m : p.months) doc.columns.push_back(m.month);
  doc.columns.push_back("Total");

  // Each account's amount per month (monthly) and in total, under its section.
  auto block = [&](const std::string& heading, const std::string& totalLabel, Section statements::ProfitLossMonth::*s) {
    doc.rows.push_back({heading, {}, Style::Heading});
    // A list rather than a map, so accounts keep the order in which the months first name them.
    // Code and name together are the key.
    std::vector<std::pair<std::string, std::vector<std::int64_t>>> accounts;
    std::vector<std::int64_t> totals(p.months.size(), 0);
    for (std::size_t i = 0; i < p.months.size(); ++i)
      for (const auto& a : (p.months[i].*s).accounts) {
        std::string name = (a.code.empty() ? "" : a.code + "  ") + a.name;
        auto it = std::find_if(accounts.begin(), accounts.end(), [&](const auto& e) { return e.first == name; });
        // A new account starts with zero for every month: one first seen in March of a January to
        // March report gets 0, 0 and its amount.
        if (it == accounts.end())
          it = accounts.insert(accounts.end(), {name, std::vector<std::int64_t>(p.months.size())});
        it->second[i] = ledger::clampedAdd(it->second[i], a.cents);
        totals[i] = ledger::clampedAdd(totals[i], a.cents);
      }
    auto cells = [&](const std::vector<std::int64_t>& perMonth) {
      std::vector<std::optional<std::int64_t>> out;
      std::int64_t sum = 0;
      for (auto v : perMonth) {
        // The number of cells has to match the columns: months plus total, or the total alone.
        if (monthly) out.emplace_back(v);
        sum = ledger::clampedAdd(sum, v);
      }
      out.emplace_back(sum);
      return out;
    };
    for (const auto& [name, perMonth] : accounts) doc.rows.push_back({name, cells(perMonth), Style::Normal});
    doc.rows.push_back({totalLabel, cells(totals), Style::Total});
    return totals;
  };
  auto revenue = block("Revenue", "Total Revenue", &statements::ProfitLossMonth::revenue);
  auto cost = block("Cost of Sales", "Total Cost of Sales", &statements::ProfitLossMonth::costOfSales);
  std::vector<std::int64_t> gross(p.months.size()), net(p.months.size());
  // Worked out from the sums that block returns, month by month: revenue 1000, cost 400 and
  // expenses 250 give gross 600 and, further down, net 350.
  for (std::size_t i = 0; i < p.months.size(); ++i) gross[i] = ledger::clampedSub(revenue[i], cost[i]);
  auto grossRow = [&](const std::string& label, const std::vector<std::int64_t>& v) {
    Row row{label, {}, Style::Total};
    std::int64_t sum = 0;
    for (auto c : v) {
      if (monthly) row.cents.emplace_back(c);
      sum = ledger::clampedAdd(sum, c);
    }
    row.cents.emplace_back(sum);
    doc.rows.push_back(std::move(row));
  };
  grossRow("Gross Profit", gross);
  auto expenses = block("Expenses", "Total Expenses", &statements::ProfitLossMonth::expenses);
  for (std::size_t i = 0; i < p.months.size(); ++i) net[i] = ledger::clampedSub(gross[i], expenses[i]);
  grossRow("Net Income", net);
  return render(doc);
}

}  // namespace vessra::pdf
