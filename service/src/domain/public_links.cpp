/*
 * Decides whether a client's link to an invoice or quote still works, from a stored expiry or else
 * from the creation time plus the lifetime, and writes a new expiry on renewal.
 */
#include "domain/public_links.hpp"

#include <atomic>
#include <chrono>

#include "store/bound_query.hpp"
#include "store/store.hpp"

namespace vessra::public_links {
namespace {

std::atomic<int> lifetimeDays{60};

// The result is joined into SQL text, so it must stay one of these fixed names.
const char* table(Kind kind) { return kind == Kind::Invoice ? "invoices" : "quotes"; }

}  // namespace

void setLifetimeDays(int days) { lifetimeDays = days; }

bool live(soci::session& sql, Kind kind, std::int64_t id) {
  std::vector<SqlSlot> into(2);
  std::string expires, created;
  bool found = false;
  selectInto(
      sql,
      std::string("SELECT COALESCE(public_link_expires_at, ''), created_at FROM ") + table(kind) + " WHERE id = :id",
      {id}, into, [&] {
        expires = into[0].text;
        created = into[1].text;
        found = true;
      });
  // A document that does not exist counts as an expired link.
  if (!found) return false;
  // Never sent again since it was made: the lifetime counts from then.
  std::time_t until = expires.empty() ? timeFromIso(created) + std::time_t{lifetimeDays} * 86400 : timeFromIso(expires);
  return std::time(nullptr) < until;
}

// A document of another portfolio matches no row and keeps its expiry.
void renew(soci::session& sql, Kind kind, std::int64_t portfolioId, std::int64_t id) {
  execute(
      sql,
      std::string("UPDATE ") + table(kind) + " SET public_link_expires_at = :e WHERE id = :id AND portfolio_id = :p",
      {isoAfter(std::chrono::hours(24) * lifetimeDays.load()), id, portfolioId});
}

}  // namespace vessra::public_links
