// Desktop handshake: a signed-in browser session creates a short-lived single-use code that
// the desktop app exchanges for its own sign-in.
#include "app.hpp"
#include "domain/handshakes.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"

namespace vessra {
namespace {

void createHandshake(RequestContext& ctx) {
  FieldReader f(ctx);
  // The portfolio is optional and is passed on unset when missing; a missing device name becomes
  // empty text.
  auto portfolioId = f.integer("portfolio_id");
  auto device = f.text("device_name", {.maxLength = 255});
  f.check();
  auto made = handshakes::create(ctx.app, ctx.userId, portfolioId, device.value_or(""));
  json data = {{"code", made.code}, {"expires_in", handshakes::kLifetimeSeconds}, {"expires_at", made.expiresAt}};
  ctx.ok(data, "Handshake created", 201);
}

void exchangeHandshake(RequestContext& ctx) {
  FieldReader f(ctx);
  auto code = f.secret("code", true, 256);
  // These three values are not kept. Reading them only holds them to their length limits, which
  // f.check() then enforces.
  f.text("device_os", {.maxLength = 1000});
  f.text("app_version", {.maxLength = 64});
  f.text("device_name", {.maxLength = 255});
  f.check();
  // The code is required, so after f.check() it can be dereferenced. An empty result gives one
  // message for a wrong and an expired code alike, so the reply does not tell which it was.
  auto payload = handshakes::exchange(ctx.app, *code);
  if (!payload) throw invalidField("code", "The handshake code is invalid or has expired.");
  ctx.ok(*payload, "Handshake exchanged");
}

}  // namespace

void registerHandshakeRoutes(RouteTable& routes) {
  routes.signedIn("POST", "/auth/desktop/handshake", createHandshake);
  routes.publicRoute("POST", "/auth/desktop/exchange", exchangeHandshake);
}

}  // namespace vessra
