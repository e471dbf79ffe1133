#pragma once
// The readers of the formats that are not delimited tables, and what they share with the
// table reader; used by bank_readers.cpp only.
#include <string>

#include "domain/bank_readers.hpp"
#include "domain/bank_text.hpp"

namespace vessra::bank_readers::detail {

bool looksLikeOfx(const std::string& text);
bool looksLikeQif(const std::string& text);
// Fill `out.lines`, `out.accountNumber` and `out.dateOrder` from the text.
void readOfx(const std::string& text, Statement& out);
void readQif(const std::string& text, const Options& options, Statement& out);

// Parses every date in `raw` (one per line) in the order the options give or the dates show.
void settleDates(const std::vector<std::string>& raw, const Options& options, Statement& out);

}  // namespace vessra::bank_readers::detail
