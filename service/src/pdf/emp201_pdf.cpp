/*
 * Lays out one monthly declaration from top to bottom on a Page, reading the amounts as decimal
 * text from JSON. A running `y` holds the next free position: a write returns the height it used,
 * and that plus a gap moves `y` down. The figures come ready made in `detail`; nothing is added up
 * here. Page sends its bytes to `out`, which is complete once finish has run.
 */
#include "pdf/emp201_pdf.hpp"

#include "domain/money.hpp"
#include "pdf/page.hpp"

namespace vessra::pdf {
namespace {

// A value that is not a string, or text that does not parse, counts as 0; "1234.50" gives 123450
// cents.
std::int64_t centsOf(const nlohmann::json& text) {
  return money::parseScaled(text.is_string() ? text.get<std::string>() : "0", 2).value_or(0);
}

}  // namespace

std::string emp201Pdf(const nlohmann::json& detail, const nlohmann::json& portfolio) {
  const auto& r = detail["return"];
  const auto& f = r["figures"];
  std::string out;
  Page page(out);
  double y = kMargin;
  y += page.write("EMP201 — Monthly Employer Declaration", kMargin, y, kContentWidth, 16, true) + 6;
  std::string business =
      jsonText(portfolio, "trading_name").empty() ? jsonText(portfolio, "name") : jsonText(portfolio, "trading_name");
  y += page.write(business, kMargin, y, kContentWidth, 11, true) + 2;
  // The employer's references, as the revenue service files the declaration under them.
  std::string references;
  // Empty or absent references are skipped, and the gap goes in only before the second and later
  // ones shown.
  for (const auto& [label, key] :
       {std::pair{"PAYE ", "paye_reference"}, std::pair{"SDL ", "sdl_reference"}, std::pair{"UIF ", "uif_reference"}})
    if (!jsonText(portfolio, key).empty())
      references += (references.empty() ? "" : "   ") + std::string(label) + jsonText(portfolio, key);
  if (!references.empty()) y += page.write(references, kMargin, y, kContentWidth, 9) + 2;
  // A missing status counts as open; whatever is neither open nor paid prints as Finalised.
  std::string status = r.value("status", "open");
  y += page.write("Period " + r["period"].get<std::string>() + "   Due " + r["due_date"].get<std::string>() +
                      "   Status: " +
                      (status == "open"   ? "Not finalised (draft)"
                       : status == "paid" ? "Paid"
                                          : "Finalised"),
                  kMargin, y, kContentWidth, 9) +
       12;
  page.rule(y);
  y += 8;
  static const std::pair<const char*, const char*> rows[] = {
      {"PAYE", "paye"},
      {"SDL", "sdl"},
      {"UIF (employee)", "uif_employee"},
      {"UIF (employer)", "uif_employer"},
      {"UIF total", "uif"},
      {"ETI brought forward", "eti_brought_forward"},
      {"ETI of the month", "eti_month"},
      {"ETI available", "eti_available"},
      {"ETI used", "eti_used"},
      {"ETI carried forward", "eti_carried_forward"},
      {"PAYE less ETI used", "paye_less_eti"},
  };
  const double amountX = kMargin + kContentWidth - 160;
  for (const auto& [label, key] : rows) {
    // Label and amount share one `y`, so only the amount's height moves the cursor on.
    page.write(label, kMargin, y, amountX - kMargin, 10);
    y += page.write(moneyText(centsOf(f[key])), amountX, y, 160, 10, false, PANGO_ALIGN_RIGHT) + 6;
  }
  page.rule(y);
  y += 8;
  page.write("Amount payable", kMargin, y, amountX - kMargin, 11, true);
  y += page.write(moneyText(centsOf(f["payable"])), amountX, y, 160, 11, true, PANGO_ALIGN_RIGHT) + 18;
  // Outstanding is printed only when there is at least one payment; otherwise Amount payable
  // stands as the closing figure.
  if (!r["payments"].empty()) {
    y += page.write("Payments", kMargin, y, kContentWidth, 11, true) + 6;
    for (const auto& p : r["payments"]) {
      std::string ref = p.value("reference", "");
      page.write(p["payment_date"].get<std::string>() + (ref.empty() ? "" : "   Ref " + ref), kMargin, y,
                 amountX - kMargin, 10);
      y += page.write(moneyText(centsOf(p["amount"])), amountX, y, 160, 10, false, PANGO_ALIGN_RIGHT) + 4;
    }
    y += 6;
    page.write("Outstanding", kMargin, y, amountX - kMargin, 10, true);
    y += page.write(moneyText(centsOf(r["outstanding"])), amountX, y, 160, 10, true, PANGO_ALIGN_RIGHT) + 12;
  }
  if (!r["differences"].empty()) {
    y += page.write("Payroll changed since finalising", kMargin, y, kContentWidth, 11, true) + 6;
    for (const auto& d : r["differences"])
      y += page.write(d["label"].get<std::string>() + ": declared " + moneyText(centsOf(d["declared"])) + ", now " +
                          moneyText(centsOf(d["current"])),
                      kMargin, y, kContentWidth, 9) +
           3;
  }
  // finish must come before the return: cairo holds back the end of the PDF until the surface is
  // finished, so `out` would be cut short.
  page.finish();
  return out;
}

}  // namespace vessra::pdf
