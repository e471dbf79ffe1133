#pragma once
// Booked time turned into money and figures: the hourly rate of an entry (the task's own, else
// its project's, else its client's), draft invoices made from chosen unbilled entries, and
// reports of booked time by project, client or member against the projects' budgets.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/invoices.hpp"
#include "domain/printed_document.hpp"

namespace vessra::time_billing {

using nlohmann::json;

// A client's own hourly rate; none clears it. 404 for another business's client.
void setClientRate(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId,
                   std::optional<std::int64_t> rateCents);
std::optional<std::int64_t> clientRate(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId);

// One draft invoice to the entries' client, a line per entry (hours × rate), through the
// invoice rules; the entries are marked billed in the same transaction. Refused (422) for
// entries of no client's project, of several clients or without a rate; 409 for an entry
// already billed, so the same time is never invoiced twice.
invoices::Invoice invoiceEntries(soci::session& sql, std::int64_t portfolioId,
                                 const std::vector<std::int64_t>& entryIds, const std::optional<std::string>& dueDate);

struct ReportQuery {
  std::string group;  // project, client, employee
  std::optional<std::string> from, to;
};
inline const std::vector<std::string>& reportGroups() {
  static const std::vector<std::string> g = {"project", "client", "employee"};
  return g;
}
// Rows {key, name, seconds, hours, unbilled_hours, billed_amount, actual_amount, budget,
// budget_used_percent} and their totals; budget only for projects, set against the actual amount.
json report(soci::session& sql, std::int64_t portfolioId, const ReportQuery& query);
// The same rows as CSV (one header line; formula-leading cells quoted harmless).
std::string reportCsv(const json& report);
// The same rows as a printed page: a table under a title naming the grouping and the period.
pdf::Document reportDocument(const json& report);

}  // namespace vessra::time_billing
