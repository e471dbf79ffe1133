#pragma once
// A business's VAT codes: each a direction (output on sales, input on purchases), the VAT201
// box it reports in and its rates by the date they took effect. Every business starts with the
// South African set; rates change by adding a dated rate, never by editing one.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vessra::vat_codes {

using nlohmann::json;

inline constexpr const char* kStandardSales = "SR";
inline constexpr const char* kStandardPurchases = "IN";

struct Rate {
  std::int64_t id = 0;
  std::string effectiveFrom;
  std::int64_t rateBp = 0;
};

struct Code {
  std::int64_t id = 0;
  std::string code, name, direction, box;  // direction "output" or "input"; box "" when not reported
  bool capital = false;
  std::vector<Rate> rates;  // oldest first
};

// Adds whichever of the standard codes the business lacks (running it again adds nothing).
void seed(soci::session& sql, std::int64_t portfolioId);
// The same for every business; a schema step runs it once.
void seedAll(soci::session& sql);

std::vector<Code> list(soci::session& sql, std::int64_t portfolioId);
json toJson(const Code& code, const std::string& onDate);

// The rate of `code` on `date` (0 before its first rate).
std::int64_t rateOn(const Code& code, const std::string& date);

struct Resolved {
  std::string code, box;
  std::int64_t rateBp = 0;
};
// 422 on `field` for a code the business does not have or one of the other direction.
Resolved resolve(soci::session& sql, std::int64_t portfolioId, const std::string& code, const std::string& date,
                 const std::string& direction, const std::string& field);

// 404 for another business's code, 422 for a bad date or a rate outside 0-100 %, 409 when a
// rate already takes effect on that date.
Code addRate(soci::session& sql, std::int64_t portfolioId, std::int64_t codeId, const std::string& effectiveFrom,
             std::int64_t rateBp);

}  // namespace vessra::vat_codes
