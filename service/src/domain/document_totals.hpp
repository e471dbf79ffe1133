#pragma once
// The one computation of a sales document's figures (invoices and quotes alike), in integer
// cents. The document discount is shared across the lines in proportion to their amounts
// before any VAT is worked out, so VAT is always charged on what the client actually pays for.
#include <cstdint>
#include <vector>

namespace vessra::document_totals {

struct Line {
  std::int64_t quantityMilli = 0;  // thousandths
  std::int64_t unitPriceE4 = 0;    // ten-thousandths of the currency unit
  std::int64_t vatRateBp = 0;      // hundredths of a percent
};

struct LineFigures {
  std::int64_t amountCents = 0;    // quantity x price, half-up: as entered (incl. VAT when prices include it)
  std::int64_t discountCents = 0;  // its share of the document discount
  std::int64_t netCents = 0;       // excl. VAT, after the discount
  std::int64_t vatCents = 0;
};

struct Totals {
  std::vector<LineFigures> lines;
  std::int64_t subtotalCents = 0;  // sum of the amounts as entered
  std::int64_t discountCents = 0;
  std::int64_t netCents = 0;  // sum of the nets
  std::int64_t taxCents = 0;  // sum of the lines' VAT
  std::int64_t totalCents = 0;
};

// Each line's amount is rounded half-up once. The discount is split pro rata to the amounts
// (shares rounded down, the cents left over go to the largest line) and is exclusive of VAT
// when prices are, inclusive when they are. VAT is per line, half-up: net x rate when prices
// exclude VAT, gross x rate / (100 + rate) when they include it. The total may be negative
// (a discount larger than the document): callers refuse that.
Totals compute(const std::vector<Line>& lines, std::int64_t discountCents, bool pricesIncludeVat);

}  // namespace vessra::document_totals
