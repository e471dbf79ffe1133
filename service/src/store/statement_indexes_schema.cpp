// Each ledger line carries its transaction's date, so the statements sum one index range per
// account (business, account, date, amounts) without visiting the transactions or the lines.
#include "store/migrations.hpp"

namespace vessra {

std::vector<std::string> statementIndexesSchema() {
  return {
      "ALTER TABLE ledger_lines ADD COLUMN transaction_date VARCHAR(10) NOT NULL DEFAULT ''",
      "UPDATE ledger_lines SET transaction_date = (SELECT t.transaction_date FROM ledger_transactions t "
      "WHERE t.id = ledger_lines.transaction_id)",
      "CREATE INDEX ledger_lines_dated ON ledger_lines "
      "(portfolio_id, account_id, transaction_date, debit_cents, credit_cents)",
      // The dated index starts with the same two columns.
      "DROP INDEX ledger_lines_portfolio_account",
  };
}

}  // namespace vessra
