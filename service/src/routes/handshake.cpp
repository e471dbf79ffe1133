// Desktop handshake: a signed-in browser session creates a short-lived single-use code that
// the desktop app exchanges for its own sign-in.
#include "app.hpp"
#include "domain/accounts.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "security/crypto.hpp"
#include "store/rows.hpp"

namespace vessra {
namespace {

constexpr int kHandshakeTtlSeconds = 120;

void createHandshake(RequestContext& ctx) {
  FieldReader f(ctx);
  auto portfolioId = f.integer("portfolio_id");
  auto device = f.text("device_name", {.maxLength = 255});
  f.check();
  std::string code = crypto::randomToken(24);
  std::string hash = crypto::sha256Hex(code);
  std::string expires = isoAfter(std::chrono::seconds(kHandshakeTtlSeconds));
  ctx.app.store->write([&](soci::session& sql) {
    soci::indicator pind = portfolioId ? soci::i_ok : soci::i_null;
    long long pid = portfolioId.value_or(0);
    if (portfolioId) {
      int member = 0;
      sql << "SELECT COUNT(*) FROM portfolio_members WHERE portfolio_id = :p AND user_id = :u", soci::use(pid),
          soci::use(ctx.userId), soci::into(member);
      if (member == 0) throw invalidField("portfolio_id", "The selected portfolio id is invalid.");
    }
    std::string now = nowIso(), deviceName = device.value_or("");
    sql << "INSERT INTO desktop_handshakes (user_id, portfolio_id, code_hash, device_name, expires_at, created_at) "
           "VALUES (:u, :p, :h, :d, :e, :c)",
        soci::use(ctx.userId), soci::use(pid, pind), soci::use(hash), soci::use(deviceName), soci::use(expires),
        soci::use(now);
  });
  json data = {{"code", code}, {"expires_in", kHandshakeTtlSeconds}, {"expires_at", expires}};
  ctx.ok(data, "Handshake created", 201);
}

void exchangeHandshake(RequestContext& ctx) {
  FieldReader f(ctx);
  auto code = f.secret("code", true, 256);
  f.text("device_os", {.maxLength = 1000});
  f.text("app_version", {.maxLength = 64});
  f.text("device_name", {.maxLength = 255});
  f.check();
  std::string hash = crypto::sha256Hex(*code);
  json payload = ctx.app.store->write([&](soci::session& sql) -> json {
    std::string now = nowIso();
    // Claiming and checking in one statement: of two exchanges racing, one wins.
    soci::statement claim = (sql.prepare << "UPDATE desktop_handshakes SET used_at = :t WHERE code_hash = :h AND "
                                            "used_at IS NULL AND expires_at > :n",
                             soci::use(now), soci::use(hash), soci::use(now));
    claim.execute(true);
    if (claim.get_affected_rows() != 1) return nullptr;
    std::int64_t userId = 0;
    std::optional<std::int64_t> portfolioId;
    soci::rowset<soci::row> rows =
        (sql.prepare << "SELECT user_id, portfolio_id FROM desktop_handshakes WHERE code_hash = :h", soci::use(hash));
    for (const auto& r : rows) {
      userId = colInt(r, "user_id");
      if (!colNull(r, "portfolio_id")) portfolioId = colInt(r, "portfolio_id");
    }
    return accounts::signInPayload(ctx.app, sql, userId, portfolioId);
  });
  if (payload.is_null()) throw invalidField("code", "The handshake code is invalid or has expired.");
  ctx.ok(payload, "Handshake exchanged");
}

}  // namespace

void registerHandshakeRoutes(RouteTable& routes) {
  routes.signedIn("POST", "/auth/desktop/handshake", createHandshake);
  routes.publicRoute("POST", "/auth/desktop/exchange", exchangeHandshake);
}

}  // namespace vessra
