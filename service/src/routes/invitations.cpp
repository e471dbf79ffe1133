// Invitations: list, invite, resend, revoke (managers), and the public acceptance.
#include "domain/invitations.hpp"
#include "app.hpp"
#include "domain/accounts.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "security/crypto.hpp"

namespace vessra {
namespace {

// The reply for a link just made: the only time its address is known.
json issuedJson(RequestContext& ctx, const invitations::Issued& issued) {
  json j = toJson(issued.invitation);
  // The address is added here and not in toJson, so a reply built from the invitation alone, as in
  // revoke, does not carry it.
  j["accept_url"] = invitations::acceptUrl(ctx.app.publicUrl(), issued.token);
  return j;
}

void listInvitations(RequestContext& ctx) {
  json data = ctx.app.store->read([&](soci::session& sql) { return invitations::list(sql, ctx.portfolioId); });
  ctx.ok(data, "Invitations retrieved");
}

void invite(RequestContext& ctx) {
  FieldReader f(ctx);
  auto email = f.email("email", true);
  auto roleId = f.integer("role_id");
  f.check();
  auto keys = ctx.app.routes.permissionKeys();
  // Counted first: an invitation refused for too much mail is not made at all.
  auto permit = ctx.app.mailer->admit({ctx.userId, ctx.portfolioId});
  auto issued = ctx.app.store->write(
      [&](soci::session& sql) { return invitations::create(sql, ctx.portfolioId, ctx.userId, *email, roleId, keys); });
  ctx.app.mailer->send(invitations::mail(issued, ctx.app.publicUrl()), permit);
  ctx.ok({{"invitation", issuedJson(ctx, issued)}}, "Invitation sent", 201);
}

// Resend and revoke have no invitation in their paths, so both take it from the required field
// invitation_id. The dereference relies on f.check() having stopped a request without it.
std::int64_t invitationId(RequestContext& ctx) {
  FieldReader f(ctx);
  auto id = f.integer("invitation_id", true);
  f.check();
  return *id;
}

void resend(RequestContext& ctx) {
  auto id = invitationId(ctx);
  auto permit = ctx.app.mailer->admit({ctx.userId, ctx.portfolioId});
  auto issued = ctx.app.store->write([&](soci::session& sql) { return invitations::resend(sql, ctx.portfolioId, id); });
  ctx.app.mailer->send(invitations::mail(issued, ctx.app.publicUrl()), permit);
  ctx.ok({{"invitation", issuedJson(ctx, issued)}}, "Invitation resent");
}

void revoke(RequestContext& ctx) {
  auto id = invitationId(ctx);
  auto invitation =
      ctx.app.store->write([&](soci::session& sql) { return invitations::revoke(sql, ctx.portfolioId, id); });
  ctx.ok({{"invitation", toJson(invitation)}}, "Invitation revoked");
}

// Public: a signed-in caller accepts as themselves; without a sign-in the link makes a new
// account for the invited address (first name, last name and password then required).
void accept(RequestContext& ctx) {
  FieldReader f(ctx);
  auto token = f.secret("token", true, 512);
  // The names and the password are optional at this point, because whether they are needed is
  // known only after the token has been looked up.
  auto first = f.text("first_name", {.maxLength = 100});
  auto last = f.text("last_name", {.maxLength = 100});
  auto password = f.secret("password", false);
  f.check();
  // Stays empty when there is no Authorization header, which the calls below take as a caller
  // without a sign-in. A header that is present goes through authenticate even though the route is
  // public.
  std::optional<std::int64_t> signedIn;
  if (auto header = ctx.http.get_header_value("Authorization"); !header.empty())
    signedIn = accounts::authenticate(ctx.app, header);

  std::optional<invitations::NewAccount> account;
  // A separate read decides this first, so that missing details can be reported and the password
  // hashed before the write begins.
  bool needsAccount =
      ctx.app.store->read([&](soci::session& sql) { return invitations::needsAccount(sql, *token, signedIn); });
  if (needsAccount) {
    // A second reader collects the problems of this later stage, so a caller who left out both
    // names and the password hears of all three at once.
    FieldReader details(ctx);
    if (!first || first->empty()) details.fail("first_name", "The first name field is required.");
    if (!last || last->empty()) details.fail("last_name", "The last name field is required.");
    // The password rules are tried only on a non-empty password, so the field gets one message,
    // not two.
    if (!password || password->empty()) details.fail("password", "The password field is required.");
    else if (auto problem = accounts::passwordProblem(*password); !problem.empty()) details.fail("password", problem);
    details.check();
    // Hashed outside the transaction: it is the slow part.
    account = invitations::NewAccount{*first, *last, crypto::hashPassword(*password, ctx.app.config.fastHash)};
  }
  json data = ctx.app.store->write([&](soci::session& sql) {
    // The token is passed in again because the earlier lookup ran in its own read, and things may
    // have changed since then.
    auto accepted = invitations::accept(sql, *token, signedIn, account);
    // The sign-in payload is added only when an account was made here. Someone already signed in
    // gets an object holding just portfolio_id.
    json out = accepted.newAccount ? accounts::signInPayload(ctx.app, sql, accepted.userId, accepted.portfolioId)
                                   : json::object();
    out["portfolio_id"] = accepted.portfolioId;
    return out;
  });
  ctx.ok(data, "Invitation accepted");
}

}  // namespace

void registerInvitationRoutes(RouteTable& routes) {
  routes.portfolio("GET", "/portfolios/{portfolio}/invitations", "Member.view", listInvitations);
  routes.portfolio("POST", "/portfolios/{portfolio}/invite", "Member.manage", invite,
                   {{"email", "invitee@example.com"}});
  // These name the portfolio in the query key portfolio_id.
  routes.portfolio("POST", "/portfolios/invitations/resend", "Member.manage", resend);
  routes.portfolio("POST", "/portfolios/invitations/revoke", "Member.manage", revoke);
  // Public because the invited person may have no account yet; the token in the request stands in
  // for a permission key.
  routes.publicRoute("POST", "/portfolios/invitations/accept", accept);
}

}  // namespace vessra
