// The signed-in user's own account security: two-factor sign-in with an authenticator app,
// changing the password, and the list of open sessions with "sign out everywhere".
#include <ctime>

#include "app.hpp"
#include "domain/accounts.hpp"
#include "domain/audit_events.hpp"
#include "domain/two_factor.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "store/bound_query.hpp"
#include "store/store.hpp"

namespace vessra {
namespace {

// Seconds since the Unix epoch. The enable and disable handlers pass this in, so the clock is read
// here and not at each call.
std::int64_t unixNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

// The session the request came with (the refresh family its access token names).
std::string currentFamily(RequestContext& ctx) {
  // The pair's first half is left aside because handlers already have ctx.userId. A header that
  // does not authenticate throws out of here, so callers resolve the family before they change
  // anything.
  return accounts::authenticateClaims(ctx.app, ctx.http.get_header_value("Authorization")).second;
}

std::string codeField(RequestContext& ctx) {
  FieldReader f(ctx);
  // A missing code is noted in the reader and not thrown at once. check() has to run before the
  // dereference, since the optional may be empty until then.
  auto code = f.text("code", {.required = true, .maxLength = 32});
  f.check();
  return *code;
}

void twoFactorStatus(RequestContext& ctx) {
  auto s = ctx.app.store->read([&](soci::session& sql) { return two_factor::status(sql, ctx.userId); });
  ctx.ok({{"enabled", s.enabled}, {"recovery_codes_left", s.recoveryCodesLeft}}, "Two-factor sign-in status");
}

void twoFactorSetup(RequestContext& ctx) {
  // The address lookup and the start of the setup share one write, so begin() works with the
  // address as it stands in that transaction.
  auto setup = ctx.app.store->write([&](soci::session& sql) {
    std::string email;
    std::vector<SqlSlot> into(1);
    // The callback copies the column out of the slot for the row found. With no row it never runs
    // and the email stays empty.
    selectInto(sql, "SELECT email FROM users WHERE id = :u", {ctx.userId}, into, [&] { email = into[0].text; });
    return two_factor::begin(sql, ctx.userId, email);
  });
  ctx.ok({{"secret", setup.secret}, {"otpauth_uri", setup.uri}},
         "Add the key to your authenticator app, then enter the code it shows");
}

void twoFactorEnable(RequestContext& ctx) {
  const std::string code = codeField(ctx);
  // Enabling and its audit entry go through one write, so neither is kept without the other. If
  // enable() throws, the audit line is not reached.
  auto codes = ctx.app.store->write([&](soci::session& sql) {
    auto made = two_factor::enable(sql, ctx.userId, code, unixNow());
    audit_events::account(sql, ctx.userId, "two_factor_enabled");
    return made;
  });
  // The recovery codes themselves go out in this reply, while the status route gives only how many
  // are left.
  ctx.ok({{"recovery_codes", codes}}, "Two-factor sign-in is on. Keep the recovery codes somewhere safe.");
}

void twoFactorDisable(RequestContext& ctx) {
  // Turning it off takes a code as well, so being signed in is not enough by itself. The code is
  // read before the write opens, which keeps a bad body from starting a transaction.
  const std::string code = codeField(ctx);
  ctx.app.store->write([&](soci::session& sql) {
    two_factor::disable(sql, ctx.userId, code, unixNow());
    audit_events::account(sql, ctx.userId, "two_factor_disabled");
  });
  ctx.ok(nullptr, "Two-factor sign-in is off");
}

void changePassword(RequestContext& ctx) {
  FieldReader f(ctx);
  // Optional at this stage: when it is absent, the call below gets an empty string, and
  // accounts::changePassword decides what that means for the account.
  auto current = f.secret("current_password", false);
  auto password = f.secret("password", true);
  f.check();
  // currentFamily() is an argument, so it runs before the change starts; if it throws, the
  // password is untouched. The family it returns marks the session that stays open.
  accounts::changePassword(ctx.app, ctx.userId, current.value_or(""), *password, currentFamily(ctx));
  // Declared outside the read so that they outlive it: the mail is put together and sent after the
  // store call has returned.
  std::string email, first;
  ctx.app.store->read([&](soci::session& sql) {
    // One slot for each selected column, in the order of the SELECT: 0 is the email, 1 the first
    // name.
    std::vector<SqlSlot> into(2);
    selectInto(sql, "SELECT email, first_name FROM users WHERE id = :u", {ctx.userId}, into, [&] {
      email = into[0].text;
      first = into[1].text;
    });
  });
  // Told at the address of the account, so a change made by someone else does not go unseen.
  ctx.app.mailer->send({email, "Your Vessra password was changed",
                        "Hello" + (first.empty() ? std::string() : " " + first) +
                            ",\n\nThe password of your Vessra account was just changed, and every other session "
                            "was signed out.\n\nIf you did not do this, reset your password at once from the "
                            "sign-in page and tell the owner of your business.\n\nVessra\n"},
                       ctx.app.mailer->admitWithoutMember());
  ctx.ok(nullptr, "Password changed. Every other session was signed out.");
}

void listSessions(RequestContext& ctx) {
  const std::string family = currentFamily(ctx);
  auto list = ctx.app.store->read([&](soci::session& sql) { return accounts::openSessions(sql, ctx.userId, family); });
  ctx.ok({{"sessions", list}}, "Open sessions");
}

void endOtherSessions(RequestContext& ctx) {
  // The family passed here is the one to spare, so the caller stays signed in.
  auto ended = accounts::endSessions(ctx.app, ctx.userId, currentFamily(ctx));
  ctx.ok({{"ended", ended}}, "Every other session was signed out");
}

void endOneSession(RequestContext& ctx) {
  const std::string family = ctx.params["session"];
  // An empty or overlong id gets the same answer as an unknown session, before the store is asked.
  // An id of 64 characters goes on, one of 65 does not.
  if (family.empty() || family.size() > 64) throw notFound("Session not found");
  // The family comes from the path and says nothing about its owner, so the user id has to go with
  // it.
  accounts::endSession(ctx.app, ctx.userId, family);
  ctx.ok(nullptr, "Session signed out");
}

}  // namespace

void registerAccountSecurityRoutes(RouteTable& routes) {
  routes.signedIn("GET", "/auth/two-factor", twoFactorStatus);
  routes.signedIn("POST", "/auth/two-factor/setup", twoFactorSetup);
  routes.signedIn("POST", "/auth/two-factor/enable", twoFactorEnable);
  routes.signedIn("POST", "/auth/two-factor/disable", twoFactorDisable);
  routes.signedIn("POST", "/auth/change-password", changePassword);
  routes.signedIn("GET", "/auth/sessions", listSessions);
  routes.signedIn("POST", "/auth/sessions/end-others", endOtherSessions);
  // The name in braces is the key endOneSession looks up in ctx.params, so the two must change
  // together.
  routes.signedIn("DELETE", "/auth/sessions/{session}", endOneSession);
}

}  // namespace vessra
