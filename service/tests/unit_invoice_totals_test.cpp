// Sales document totals in integer cents: each line rounded half-up once, the document
// discount shared across the lines before VAT, VAT per line half-up. Every row is worked by
// hand in its comment.
#include <gtest/gtest.h>

#include "domain/document_totals.hpp"
#include "domain/invoice_title.hpp"
#include "domain/money.hpp"
#include "domain/vat_periods.hpp"

namespace vessra::document_totals {
namespace {

struct Case {
  const char* name;
  std::vector<std::tuple<const char*, const char*, const char*>> lines;  // quantity, unit price, VAT %
  const char* discount;
  bool inclusive;
  const char* subtotal;
  const char* tax;
  const char* total;
  std::vector<std::int64_t> shares;  // each line's discount in cents (empty: not checked)
};

TEST(DocumentTotals, DiscountBeforeVatHalfUpPerLine) {
  const Case cases[] = {
      // 8 692.91 - 100 = 8 592.91; x 15 % = 1 288.9365 -> 1 288.94 (not 1 303.94 on the full subtotal).
      {"discount before VAT", {{"1", "8692.91", "15"}}, "100", false, "8692.91", "1288.94", "9881.85", {10000}},
      // 1 000 - 50 = 950; VAT 142.50; total 1 092.50.
      {"typical", {{"1", "1000", "15"}}, "50", false, "1000.00", "142.50", "1092.50", {5000}},
      // Shares of 10.00 over 100 and 50: 666.6 -> 666, 333.3 -> 333, the cent left to the larger:
      // 667 / 333. Nets 93.33 and 46.67; VAT 13.9995 -> 14.00 and 7.0005 -> 7.00.
      {"pro rata, remainder to the largest",
       {{"1", "100", "15"}, {"1", "50", "15"}},
       "10",
       false,
       "150.00",
       "21.00",
       "161.00",
       {667, 333}},
      // Equal lines: 3 cents each, the cent left to the first of the largest.
      {"equal lines",
       {{"1", "1", "0"}, {"1", "1", "0"}, {"1", "1", "0"}},
       "0.10",
       false,
       "3.00",
       "0.00",
       "2.90",
       {4, 3, 3}},
      // 0.10 x 15 % = 0.015 -> 0.02 (half-up); 0.03 x 15 % = 0.0045 -> 0.00.
      {"half-cent VAT up", {{"1", "0.10", "15"}}, "0", false, "0.10", "0.02", "0.12", {}},
      {"under half a cent", {{"1", "0.03", "15"}}, "0", false, "0.03", "0.00", "0.03", {}},
      // Standard and zero-rated lines share a 20.00 discount 10 / 10: VAT only on 90 x 15 % = 13.50.
      {"mixed rates", {{"1", "100", "15"}, {"1", "100", "0"}}, "20", false, "200.00", "13.50", "193.50", {1000, 1000}},
      // Each line rounded before it is summed: 3 x 0.335 = 1.005 -> 1.01; 0.335 -> 0.34.
      {"each line rounded", {{"3", "0.335", "0"}, {"1", "0.335", "0"}}, "0", false, "1.35", "0.00", "1.35", {}},
      // Inclusive: 115 at 15 % holds 115 x 15 / 115 = 15.00 VAT.
      {"inclusive", {{"1", "115", "15"}}, "0", true, "115.00", "15.00", "115.00", {}},
      // Inclusive discount: 230 - 11.50 = 218.50 gross, VAT 218.50 x 15 / 115 = 28.50.
      {"inclusive with discount", {{"1", "230", "15"}}, "11.50", true, "230.00", "28.50", "218.50", {1150}},
      // 1.00 incl.: 100 x 1500 / 11500 = 13.04 cents -> 0.13 VAT, 0.87 net.
      {"inclusive rounding", {{"1", "1", "15"}}, "0", true, "1.00", "0.13", "1.00", {}},
      // A discount above the document leaves a negative total for the caller to refuse.
      {"discount above the total", {{"1", "10", "0"}}, "20", false, "10.00", "0.00", "-10.00", {}},
  };
  for (const auto& c : cases) {
    std::vector<Line> lines;
    for (const auto& [q, p, r] : c.lines)
      lines.push_back({*money::parseScaled(q, 3), *money::parseScaled(p, 4), *money::parseScaled(r, 2)});
    Totals t = compute(lines, *money::parseScaled(c.discount, 2), c.inclusive);
    EXPECT_EQ(money::centsText(t.subtotalCents), c.subtotal) << c.name;
    EXPECT_EQ(money::centsText(t.taxCents), c.tax) << c.name;
    EXPECT_EQ(money::centsText(t.totalCents), c.total) << c.name;
    for (std::size_t i = 0; i < c.shares.size(); ++i) EXPECT_EQ(t.lines[i].discountCents, c.shares[i]) << c.name;
    std::int64_t net = 0, vat = 0;
    for (const auto& l : t.lines) {
      net += l.netCents;
      vat += l.vatCents;
    }
    EXPECT_EQ(net + vat, t.totalCents) << c.name;
    EXPECT_EQ(vat, t.taxCents) << c.name;
  }
}

TEST(VatPeriods, CategoriesEndOnTheirMonths) {
  struct P {
    const char *category, *date, *start, *end;
  };
  const P cases[] = {
      {"A", "2026-12-15", "2026-12-01", "2027-01-31"},  // A ends Jan/Mar/...: December runs into January
      {"A", "2027-01-31", "2026-12-01", "2027-01-31"}, {"B", "2027-01-05", "2027-01-01", "2027-02-28"},
      {"B", "2028-02-10", "2028-01-01", "2028-02-29"},  // leap year
      {"B", "2026-12-31", "2026-11-01", "2026-12-31"}, {"C", "2026-07-09", "2026-07-01", "2026-07-31"},
      {"D", "2026-03-01", "2026-03-01", "2026-08-31"}, {"D", "2026-10-01", "2026-09-01", "2027-02-28"},
      {"E", "2026-04-01", "2026-03-01", "2027-02-28"},
  };
  for (const auto& c : cases) {
    auto p = vat_periods::periodOf(c.category, c.date);
    EXPECT_EQ(p.start, c.start) << c.category << " " << c.date;
    EXPECT_EQ(p.end, c.end) << c.category << " " << c.date;
  }
  EXPECT_EQ(vat_periods::next("B", {"2026-11-01", "2026-12-31"}).end, "2027-02-28");
  EXPECT_TRUE(vat_periods::isPeriodEnd("B", "2026-12-31"));
  EXPECT_FALSE(vat_periods::isPeriodEnd("B", "2026-11-30"));
}

TEST(InvoiceTitle, AVendorIssuesTaxInvoicesAndAnyOtherBusinessInvoices) {
  struct T {
    bool configured, registered, showsNumber;
    const char* title;
  };
  const T cases[] = {
      {true, true, false, "Tax Invoice"},   // registered, whatever the profile shows
      {true, false, true, "Invoice"},       // said it is not a vendor: a number on the profile does not make one
      {false, false, true, "Tax Invoice"},  // never said: the profile's VAT number decides, as before
      {false, false, false, "Invoice"},
  };
  for (const auto& c : cases) {
    vat_settings::Settings s;
    s.configured = c.configured;
    s.registered = c.registered;
    EXPECT_EQ(invoice_title::of(s, c.showsNumber, invoices::Invoice{}), c.title)
        << c.configured << c.registered << c.showsNumber;
  }
}

}  // namespace
}  // namespace vessra::document_totals
