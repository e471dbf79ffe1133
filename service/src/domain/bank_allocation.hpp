#pragma once
// Posting an unmatched statement line across one or more accounts in one entry.
#include "store/soci.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "domain/bank_lines.hpp"

namespace vessra::bank_allocation {

// One account's part of a line: cents above zero. The VAT code is carried to this one place
// and has no effect on the entry yet.
struct Share {
  std::int64_t accountId = 0;
  std::int64_t cents = 0;
  std::string vatCode;
};

// Money in: Dr the bank's ledger account the whole line, Cr each share; money out the other
// way. Source type "bank_line", dated the line's date; the line becomes 'allocated' with the
// entry. 409 when the line is not unmatched; 422 when the shares do not add up to the line or
// name the bank's own ledger account.
bank_lines::Line post(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t lineId,
                      const std::vector<Share>& shares, const std::string& description);

}  // namespace vessra::bank_allocation
