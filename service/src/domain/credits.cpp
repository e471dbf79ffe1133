/*
 * Keeps each client's credit as signed rows in client_credits and works out the balance by summing
 * them, so no stored total can drift from its history. A change locks the client, checks the sum,
 * inserts one row and then posts it, in that order. No transaction is opened here, so the lock
 * covers both check and insert only when the caller already has one open.
 */
#include "domain/credits.hpp"

#include "domain/clients.hpp"
#include "domain/money.hpp"
#include "domain/postings.hpp"
#include "domain/repository.hpp"
#include "store/record.hpp"

namespace vessra::credits {
namespace {

struct Entry {
  std::int64_t id = 0;
  std::int64_t changeCents = 0;
  std::string type, notes, createdAt;
  std::optional<std::int64_t> invoiceId;
};

// The queries that use this map start at FROM, because the column list comes from here. It is
// built once, on first use.
const RecordColumns<Entry>& columns() {
  static const RecordColumns<Entry> c = {
      {"id", &Entry::id},       {"change_cents", &Entry::changeCents}, {"entry_type", &Entry::type},
      {"notes", &Entry::notes}, {"created_at", &Entry::createdAt},     {"invoice_id", &Entry::invoiceId}};
  return c;
}

json toJson(const Entry& e) {
  return {{"id", e.id},
          {"type", e.type},
          {"amount", money::centsText(e.changeCents)},
          {"notes", e.notes},
          {"invoice_id", e.invoiceId ? json(*e.invoiceId) : json(nullptr)},
          {"date", e.createdAt},
          {"created_at", e.createdAt}};
}

}  // namespace

std::int64_t balance(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId) {
  // SUM over no rows is NULL, which COALESCE turns into 0. PostgreSQL widens a sum of BIGINT to
  // NUMERIC, hence the cast back.
  return selectNumber(sql,
                      "SELECT CAST(COALESCE(SUM(change_cents), 0) AS BIGINT) FROM client_credits WHERE client_id = :c "
                      "AND portfolio_id = :p",
                      {clientId, portfolioId});
}

json statement(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId) {
  // Called only for its check: without it a client of another portfolio would get an empty history
  // and a zero balance instead of an error.
  clients::require(sql, portfolioId, clientId);
  json history = json::array();
  for (const auto& e :
       columns().all(sql, " FROM client_credits WHERE client_id = :c AND portfolio_id = :p ORDER BY id DESC",
                     {clientId, portfolioId}))
    history.push_back(toJson(e));
  std::string b = money::centsText(balance(sql, portfolioId, clientId));
  return {{"balance", b}, {"credits", b}, {"history", history}, {"items", history}};
}

void change(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId, std::int64_t deltaCents,
            const std::string& type, const std::string& notes, std::optional<std::int64_t> invoiceId,
            std::int64_t userId) {
  // Touching the client row first locks it (a row lock on PostgreSQL, the write lock on
  // SQLite), so two removals cannot both pass the balance check.
  applyPatch(sql, RowRef{"clients", clientId, portfolioId, "Client not found"}, Columns());
  if (deltaCents == 0) throw invalidField("amount", "The amount must be more than zero.");
  std::int64_t current = balance(sql, portfolioId, clientId);
  // With 5000 available, a change of -5000 leaves 0 and passes, while -5001 would leave -1 and is
  // refused.
  if (current + deltaCents < 0)
    throw invalidField("amount", "The amount is more than the available credit of " + money::centsText(current) + ".");
  std::int64_t entryId = insertRecord(sql, "client_credits",
                                      Columns()
                                          .set("portfolio_id", portfolioId)
                                          .set("client_id", clientId)
                                          .set("change_cents", deltaCents)
                                          .set("entry_type", type)
                                          .set("notes", notes)
                                          .set("invoice_id", nullable(invoiceId)));
  // The posting refers to the ledger row by its id, so the insert has to come first.
  postings::creditChanged(sql, portfolioId, userId, entryId);
}

}  // namespace vessra::credits
