// Public links of invoices and quotes expire; the count of a gateway's open sessions per
// invoice is read often enough to deserve its own index.
#include "store/migrations.hpp"

namespace vessra {

// NULL: the link was never sent again since the document was made, and its lifetime counts
// from `created_at`.
std::vector<std::string> gatewaySafetySchema() {
  return {
      "ALTER TABLE invoices ADD COLUMN public_link_expires_at TEXT",
      "ALTER TABLE quotes ADD COLUMN public_link_expires_at TEXT",
      "CREATE INDEX payment_transactions_open ON payment_transactions (invoice_id, status, created_at)",
  };
}

// The id of the checkout a gateway's API made for a session (Yoco); its notices name it.
std::vector<std::string> gatewayApisSchema() {
  return {
      "ALTER TABLE payment_transactions ADD COLUMN checkout_id VARCHAR(128)",
      "CREATE INDEX payment_transactions_checkout ON payment_transactions (checkout_id)",
  };
}

}  // namespace vessra
