// Each ledger line carries its transaction's date, so the statements sum one index range per
// account (business, account, date, amounts) without visiting the transactions or the lines.
// The database keeps the copy in step: a line takes its transaction's date when written, and a
// transaction's new date reaches its lines, whichever code writes them.
#include "store/bound_query.hpp"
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

// Triggers are written differently by the two databases.
void addLineDateTriggers(soci::session& sql) {
  if (sql.get_backend_name() == "sqlite3") {
    execute(sql,
            "CREATE TRIGGER ledger_lines_take_date AFTER INSERT ON ledger_lines BEGIN "
            "UPDATE ledger_lines SET transaction_date = (SELECT transaction_date FROM ledger_transactions "
            "WHERE id = NEW.transaction_id) WHERE id = NEW.id; END",
            {});
    execute(sql,
            "CREATE TRIGGER ledger_transactions_give_date AFTER UPDATE OF transaction_date ON ledger_transactions "
            "BEGIN UPDATE ledger_lines SET transaction_date = NEW.transaction_date WHERE transaction_id = NEW.id; END",
            {});
    return;
  }
  execute(sql,
          "CREATE FUNCTION ledger_lines_take_date() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
          "NEW.transaction_date = (SELECT transaction_date FROM ledger_transactions WHERE id = NEW.transaction_id); "
          "RETURN NEW; END $$",
          {});
  execute(sql,
          "CREATE TRIGGER ledger_lines_take_date BEFORE INSERT ON ledger_lines "
          "FOR EACH ROW EXECUTE FUNCTION ledger_lines_take_date()",
          {});
  execute(sql,
          "CREATE FUNCTION ledger_transactions_give_date() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
          "UPDATE ledger_lines SET transaction_date = NEW.transaction_date WHERE transaction_id = NEW.id; "
          "RETURN NEW; END $$",
          {});
  execute(sql,
          "CREATE TRIGGER ledger_transactions_give_date AFTER UPDATE OF transaction_date ON ledger_transactions "
          "FOR EACH ROW EXECUTE FUNCTION ledger_transactions_give_date()",
          {});
}

}  // namespace vessra
