// Invoice totals in integer cents: each line rounded half-up once, tax on the subtotal
// before the discount.
#include <gtest/gtest.h>

#include "domain/invoices.hpp"
#include "domain/money.hpp"

namespace vessra::invoices {
namespace {

struct Case {
  const char* name;
  std::vector<std::pair<const char*, const char*>> lines;  // quantity, unit price
  const char* taxPercent;
  const char* discount;
  const char* subtotal;
  const char* tax;
  const char* total;
};

TEST(InvoiceTotals, RoundHalfUpToTheCent) {
  const Case cases[] = {
      {"typical", {{"1", "1000"}}, "15", "50", "1000.00", "150.00", "1100.00"},
      {"fractional price", {{"2", "12.345"}}, "15", "0", "24.69", "3.70", "28.39"},
      {"half-cent line up", {{"1", "0.005"}}, "0", "0", "0.01", "0.00", "0.01"},
      {"just under half", {{"1", "0.0049"}}, "0", "0", "0.00", "0.00", "0.00"},
      {"each line rounded", {{"3", "0.335"}, {"1", "0.335"}}, "0", "0", "1.35", "0.00", "1.35"},
      {"half-cent tax up", {{"1", "0.10"}}, "15", "0", "0.10", "0.02", "0.12"},
      {"fractional quantity", {{"1.5", "99.99"}}, "15", "0", "149.99", "22.50", "172.49"},
      {"discount below zero", {{"1", "10"}}, "0", "20", "10.00", "0.00", "-10.00"},
  };
  for (const auto& c : cases) {
    std::vector<LineInput> lines;
    for (const auto& [q, p] : c.lines)
      lines.push_back({"x", *money::parseScaled(q, kQuantityScale), *money::parseScaled(p, kUnitPriceScale), {}});
    Totals t = computeTotals(lines, *money::parseScaled(c.taxPercent, 2), *money::parseScaled(c.discount, 2));
    EXPECT_EQ(money::centsText(t.subtotalCents), c.subtotal) << c.name;
    EXPECT_EQ(money::centsText(t.taxCents), c.tax) << c.name;
    EXPECT_EQ(money::centsText(t.totalCents), c.total) << c.name;
  }
}

}  // namespace
}  // namespace vessra::invoices
