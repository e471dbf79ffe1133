#pragma once
// Which lines of a statement the bank account already holds. A line is the same as a stored
// one with the same date, amount and description (compared without case or extra spaces),
// and the same reference and balance where both give one. Each stored line answers for one
// line of the statement only, so two equal purchases on one day stay two.
#include "store/soci.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vessra::bank_duplicates {

struct Candidate {
  std::string date;
  std::int64_t amountCents = 0;
  std::string description, reference;
  std::optional<std::int64_t> balanceCents;
};

// For each candidate, the id of the stored line it repeats, or nullopt. Reads the account's
// lines of the candidates' date range once, whatever their number.
std::vector<std::optional<std::int64_t>> find(soci::session& sql, std::int64_t portfolioId, std::int64_t bankAccountId,
                                              const std::vector<Candidate>& candidates);

}  // namespace vessra::bank_duplicates
