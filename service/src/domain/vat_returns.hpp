#pragma once
// The VAT201 return of a period, read from the VAT records reported in it: every box, the
// records behind each box, the audit report, the VAT control account beside box 20, and the
// filing that keeps the figures as submitted and locks the period.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace vessra::vat_returns {

using nlohmann::json;

// {period: {start, end}, boxes: {"1": "1150.00", "4": "150.00", ...}, control: {...}, filed: null|{...}}.
// A filed period shows the figures as filed in `boxes` and what the records say now in `current`.
json returnFor(soci::session& sql, std::int64_t portfolioId, const std::string& periodEnd);

// {returns: [...]}: every period from the first one to the current one, newest first, with
// its status ("open" or "filed") and box 20.
json list(soci::session& sql, std::int64_t portfolioId);

// {box, entries: [{source_type, source_id, source_number, party_name, document_date, vat_code, net, vat, gross}]}
json boxEntries(soci::session& sql, std::int64_t portfolioId, const std::string& periodEnd, const std::string& box);

// {groups: [{vat_code, name, box, entries: [...], net, vat, gross}]}: each document of the
// period, grouped by VAT code.
json auditReport(soci::session& sql, std::int64_t portfolioId, const std::string& periodEnd);
// The same as CSV: one row per document, a total row per code.
std::string auditCsv(soci::session& sql, std::int64_t portfolioId, const std::string& periodEnd);

// Records the submission (409 when filed already, 422 for a period that has not ended or a
// missing date); the period is then locked for VAT.
json file(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& periodEnd,
          const std::string& filedOn, const std::string& reference);

}  // namespace vessra::vat_returns
