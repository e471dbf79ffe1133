#pragma once
#include "store/soci.hpp"

#include <cstdint>

namespace vessra {
struct App;
// A few clients and invoices (paid, part paid, overdue, draft) in the demo owner's new
// portfolio, its VAT number, and the test gateway when the service offers it.
void seedInvoicingDemo(App& app, soci::session& sql, std::int64_t ownerId);
}  // namespace vessra
