#pragma once
// One client's page in a single reply: the client, its invoices, the services billed to it and
// the financial summary, every figure computed here from the stored invoices.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>

namespace vessra::client_details {

// {client, invoices, services, financial_summary}; 404 for another portfolio's client.
// financial_summary: totals {gross_billed, billed_paid, outstanding}, counts {total_invoices,
// paid, pending, draft, overdue: {count, amount}}, dates {last_invoice, last_payment}.
nlohmann::json details(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId);

}  // namespace vessra::client_details
