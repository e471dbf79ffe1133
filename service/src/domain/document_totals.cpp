#include "domain/document_totals.hpp"

namespace vessra::document_totals {
namespace {

// Line products reach 10^21 (quantity up to 10^9 thousandths, price up to 10^12).
__extension__ typedef __int128 Wide;

// Half-up for either sign: a negative net (a discount larger than its line) rounds away from zero too.
std::int64_t divideHalfUp(Wide value, Wide divisor) {
  if (value < 0) return -static_cast<std::int64_t>((-value + divisor / 2) / divisor);
  return static_cast<std::int64_t>((value + divisor / 2) / divisor);
}

}  // namespace

Totals compute(const std::vector<Line>& lines, std::int64_t discountCents, bool pricesIncludeVat) {
  Totals t;
  t.discountCents = discountCents;
  std::size_t largest = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    LineFigures f;
    // quantity (10^3) x price (10^4) is in 10^7 of a unit; a cent is 10^5 of that.
    f.amountCents = divideHalfUp(static_cast<Wide>(lines[i].quantityMilli) * lines[i].unitPriceE4, 100'000);
    t.subtotalCents += f.amountCents;
    if (!t.lines.empty() && f.amountCents > t.lines[largest].amountCents) largest = i;
    t.lines.push_back(f);
  }
  std::int64_t shared = 0;
  if (t.subtotalCents > 0)
    for (auto& f : t.lines) {
      f.discountCents = static_cast<std::int64_t>(static_cast<Wide>(discountCents) * f.amountCents / t.subtotalCents);
      shared += f.discountCents;
    }
  if (!t.lines.empty()) t.lines[largest].discountCents += discountCents - shared;
  for (std::size_t i = 0; i < t.lines.size(); ++i) {
    LineFigures& f = t.lines[i];
    const std::int64_t after = f.amountCents - f.discountCents;
    const std::int64_t rate = lines[i].vatRateBp;
    if (pricesIncludeVat) {
      f.vatCents = divideHalfUp(static_cast<Wide>(after) * rate, 10'000 + rate);
      f.netCents = after - f.vatCents;
    } else {
      f.netCents = after;
      f.vatCents = divideHalfUp(static_cast<Wide>(after) * rate, 10'000);
    }
    t.netCents += f.netCents;
    t.taxCents += f.vatCents;
  }
  // Without lines the discount has nothing to share: it stands alone, and the total goes below zero.
  if (t.lines.empty()) t.netCents = -discountCents;
  t.totalCents = t.netCents + t.taxCents;
  return t;
}

}  // namespace vessra::document_totals
