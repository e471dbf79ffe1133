#pragma once
// One sequential series of document numbers per business and kind ("INV-000001", ...): the
// service takes the next number when it creates the document, in the same transaction, and
// never hands a number out twice, not even one whose draft was deleted since.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vessra::numbering {

using nlohmann::json;

enum class Kind { Invoice, Quote, CreditNote };

struct Series {
  std::string prefix;
  std::int64_t nextNumber = 1;
  std::int64_t digits = 6;
  std::string defaultTerms;
  std::int64_t version = 1;
};

// The stored series, or the default one ("INV-000001" / "QUO-000001" / "CN-0001") when none was
// stored yet.
Series read(soci::session& sql, std::int64_t portfolioId, Kind kind);

// The number the next document would get: the series' next number, skipping any already in
// use (typed by hand). Shown in the editor; another create may still take it first.
std::string propose(soci::session& sql, std::int64_t portfolioId, Kind kind);

// Takes the next unused number of the series and moves the series past it. The series' row is
// written first, which holds it locked until the transaction ends: two creates at once get
// two numbers.
std::string take(soci::session& sql, std::int64_t portfolioId, Kind kind);

// A number typed by hand that has the series' form and is not below its next number moves the
// series past it, so the series never offers it again.
void noteUsed(soci::session& sql, std::int64_t portfolioId, Kind kind, const std::string& number);

struct SeriesFields {
  std::optional<std::string> prefix, defaultTerms;
  std::optional<std::int64_t> nextNumber;
};

// 422 for an empty prefix or a next number below the stored one (numbers never come back);
// 409 when `version` is not the stored one.
Series update(soci::session& sql, std::int64_t portfolioId, Kind kind, std::optional<std::int64_t> version,
              const SeriesFields& fields);

json toJson(const Series& series, const std::string& proposed);

}  // namespace vessra::numbering
