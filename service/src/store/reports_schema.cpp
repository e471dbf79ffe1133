// Indexes behind the dashboard and the reports, which read a portfolio's payments by date and
// its newest invoices.
#include "store/migrations.hpp"

namespace vessra {

std::vector<std::string> reportsSchema() {
  return {
      "CREATE INDEX invoice_payments_dates ON invoice_payments (portfolio_id, payment_date, amount_cents)",
      "CREATE INDEX invoices_created ON invoices (portfolio_id, created_at, id)",
  };
}

}  // namespace vessra
