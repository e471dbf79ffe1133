/*
 * Issues and redeems sign-in codes through the desktop_handshakes table. create inserts a row
 * under the code's hash, and exchange hashes the code it is given to find that row, so both must
 * hash alike. A redeemed row is kept and marked with used_at, which is what makes the code
 * single-use.
 */
#include "domain/handshakes.hpp"

#include "core/api_error.hpp"
#include "domain/accounts.hpp"
#include "security/crypto.hpp"
#include "store/rows.hpp"
#include "store/store.hpp"

namespace vessra::handshakes {

Handshake create(const accounts::Services& app, std::int64_t userId, std::optional<std::int64_t> portfolioId,
                 const std::string& deviceName) {
  // The plain code exists only in this return value; it cannot be read back from the row.
  Handshake made{crypto::randomToken(24), isoAfter(std::chrono::seconds(kLifetimeSeconds))};
  std::string hash = crypto::sha256Hex(made.code);
  app.store->write([&](soci::session& sql) {
    // With the null indicator the column gets NULL, and the 0 in `portfolio` is not stored.
    soci::indicator portfolioIndicator = portfolioId ? soci::i_ok : soci::i_null;
    long long portfolio = portfolioId.value_or(0);
    if (portfolioId) {
      int member = 0;
      sql << "SELECT COUNT(*) FROM portfolio_members WHERE portfolio_id = :p AND user_id = :u", soci::use(portfolio),
          soci::use(userId), soci::into(member);
      if (member == 0) throw invalidField("portfolio_id", "The selected portfolio id is invalid.");
    }
    std::string now = nowIso();
    sql << "INSERT INTO desktop_handshakes (user_id, portfolio_id, code_hash, device_name, expires_at, created_at) "
           "VALUES (:u, :p, :h, :d, :e, :c)",
        soci::use(userId), soci::use(portfolio, portfolioIndicator), soci::use(hash), soci::use(deviceName),
        soci::use(made.expiresAt), soci::use(now);
  });
  return made;
}

std::optional<json> exchange(const accounts::Services& app, const std::string& code) {
  std::string hash = crypto::sha256Hex(code);
  return app.store->write([&](soci::session& sql) -> std::optional<json> {
    std::string now = nowIso();
    // expires_at was written by isoAfter and is compared with nowIso here, so the two formats must
    // sort alike.
    soci::statement claim = (sql.prepare << "UPDATE desktop_handshakes SET used_at = :t WHERE code_hash = :h AND "
                                            "used_at IS NULL AND expires_at > :n",
                             soci::use(now), soci::use(hash), soci::use(now));
    claim.execute(true);
    // Unknown, used and expired codes all end here, and the caller cannot tell them apart.
    if (claim.get_affected_rows() != 1) return std::nullopt;
    std::int64_t userId = 0;
    std::optional<std::int64_t> portfolioId;
    soci::rowset<soci::row> rows =
        (sql.prepare << "SELECT user_id, portfolio_id FROM desktop_handshakes WHERE code_hash = :h", soci::use(hash));
    for (const auto& r : rows) {
      userId = colInt(r, "user_id");
      if (!colNull(r, "portfolio_id")) portfolioId = colInt(r, "portfolio_id");
    }
    return accounts::signInPayload(app, sql, userId, portfolioId);
  });
}

}  // namespace vessra::handshakes
