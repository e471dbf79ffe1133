// Proving e-mail addresses (the link after sign-up, moving an account to a new address), the
// log of account events a business's administrators review, and the business's security rule
// that its owners sign in with two factors.
#include "app.hpp"
#include "core/calendar.hpp"
#include "core/text.hpp"
#include "domain/accounts.hpp"
#include "domain/audit_events.hpp"
#include "domain/email_links.hpp"
#include "domain/two_factor.hpp"
#include "http/page_query.hpp"
#include "http/request.hpp"
#include "routes/auth_limits.hpp"
#include "routes/routes.hpp"
#include "security/crypto.hpp"
#include "store/bound_query.hpp"
#include "store/store.hpp"

namespace vessra {
namespace {

json notice(const std::string& text) { return {{"message", text}}; }

// Reads the user afresh from the store, so a reply shows what is stored after the change.
json userReply(RequestContext& ctx) {
  return ctx.app.store->read([&](soci::session& sql) { return accounts::userJson(sql, ctx.userId); });
}

// Public: whoever holds the link. Wrong links count against the address like wrong reset links.
void confirmEmail(RequestContext& ctx) {
  FieldReader f(ctx);
  auto token = f.secret("token", true, 512);
  f.check();
  // Comes before the token is tried, so a throttled caller learns nothing about whether it is
  // right.
  auth_limits::refuseWhileThrottled(ctx, AuthPurpose::ResetLink);
  auto done = ctx.app.store->write([&](soci::session& sql) { return email_links::confirm(sql, *token); });
  if (!done) {
    auth_limits::countFailure(ctx, AuthPurpose::ResetLink);
    throw invalidField("token", "This confirmation link is invalid, already used or has expired.");
  }
  // A change has moved the account to the new address; any other purpose is answered with the
  // address it already had.
  if (done->purpose == "change") {
    ctx.ok({{"purpose", done->purpose}, {"email", done->newEmail}},
           notice("Your e-mail address is now " + done->newEmail + ". Sign in with it from now on."));
    return;
  }
  ctx.ok({{"purpose", done->purpose}, {"email", done->oldEmail}}, notice("Your e-mail address is confirmed."));
}

// The link is made first and mailed only when the write has returned, so a write that throws sends
// no mail.
void resendVerification(RequestContext& ctx) {
  auto link = ctx.app.store->write([&](soci::session& sql) { return email_links::startVerification(sql, ctx.userId); });
  ctx.app.mailer->send(email_links::verificationMail(link, ctx.app.publicUrl()), ctx.app.mailer->admitWithoutMember());
  ctx.ok(nullptr, notice("We sent a new confirmation link to " + link.currentEmail + "."));
}

// A new address waits for its link; the old one is told at once, so a change made by someone
// else does not go unseen, and stays the account's address until the link is opened.
void changeEmail(RequestContext& ctx) {
  FieldReader f(ctx);
  auto email = f.email("email", true);
  // Not required here, since an account without a password has none to give; where there is one, a
  // missing value is checked as an empty text.
  auto password = f.secret("current_password", false);
  f.check();
  // Failures are counted under a key of the account's own, such as user:42.
  const std::string account = "user:" + std::to_string(ctx.userId);
  auth_limits::refuseWhileThrottled(ctx, AuthPurpose::SignIn, account);
  // The hash is fetched in a read of its own, so the password is checked after that read has
  // ended. It stays empty when no row is found.
  std::string stored = ctx.app.store->read([&](soci::session& sql) {
    std::string hash;
    std::vector<SqlSlot> into(1);
    selectInto(sql, "SELECT password_hash FROM users WHERE id = :u", {ctx.userId}, into, [&] { hash = into[0].text; });
    return hash;
  });
  // An account made through Google has no password; its session is all it has.
  if (!stored.empty() && !crypto::verifyPassword(password.value_or(""), stored)) {
    auth_limits::countFailure(ctx, AuthPurpose::SignIn, account);
    throw invalidField("current_password", "The current password is not right.");
  }
  // Lowered once here, so the pending change, both mails and the reply all use the same spelling.
  const std::string newEmail = lower(*email);
  auto link =
      ctx.app.store->write([&](soci::session& sql) { return email_links::startChange(sql, ctx.userId, newEmail); });
  ctx.app.mailer->send(email_links::changeMail(link, newEmail, ctx.app.publicUrl()),
                       ctx.app.mailer->admitWithoutMember());
  ctx.app.mailer->send(email_links::changeNotice(link, newEmail), ctx.app.mailer->admitWithoutMember());
  ctx.ok({{"user", userReply(ctx)}},
         notice("Open the link we sent to " + newEmail + " to confirm it. Until then your address stays " +
                link.currentEmail + "."));
}

// Each filter is optional, and an empty one is not checked. Values that fail a check are refused
// by field name before the store is read.
void accountLog(RequestContext& ctx) {
  audit_events::AccountQuery q;
  q.kind = ctx.query("kind");
  if (q.kind.size() > 64) throw invalidField("kind", "Unknown kind of event.");
  if (auto member = ctx.query("member_id"); !member.empty()) {
    try {
      // Text that does not start with a number and a number too large for 64 bits both throw, and
      // both become the same field error.
      q.member = std::stoll(member);
    } catch (const std::exception&) {
      throw invalidField("member_id", "The member id must be a number.");
    }
  }
  q.fromDate = ctx.query("from");
  q.toDate = ctx.query("to");
  for (const auto* key : {"from", "to"}) {
    const std::string value = ctx.query(key);
    if (!value.empty() && !calendar::parse(value)) throw invalidField(key, "Give the date as YYYY-MM-DD.");
  }
  q.page = paging::read(ctx, 25, 100);
  json data =
      ctx.app.store->read([&](soci::session& sql) { return audit_events::accountLog(sql, ctx.portfolioId, q); });
  ctx.ok(data, "Account events retrieved");
}

// Takes an open session, so an update can call it inside its own write and answer with the values
// just set.
json securitySettings(soci::session& sql, std::int64_t portfolioId, std::int64_t userId) {
  bool required = selectNumber(sql, "SELECT owners_need_two_factor FROM portfolios WHERE id = :p", {portfolioId}) != 0;
  return {{"owners_need_two_factor", required}, {"your_two_factor", two_factor::enabled(sql, userId)}};
}

void getSecuritySettings(RequestContext& ctx) {
  json data =
      ctx.app.store->read([&](soci::session& sql) { return securitySettings(sql, ctx.portfolioId, ctx.userId); });
  ctx.ok({{"security", data}}, "Security settings retrieved");
}

void updateSecuritySettings(RequestContext& ctx) {
  FieldReader f(ctx);
  auto required = f.boolean("owners_need_two_factor");
  // There is no default: a request that leaves the field out must not switch the rule off
  // unnoticed.
  if (!required) f.fail("owners_need_two_factor", "Say whether owners must use two-factor sign-in.");
  f.check();
  // The check, the update, the log entry and the reading back share one write. The check comes
  // first, so a refusal throws before anything is changed.
  json data = ctx.app.store->write([&](soci::session& sql) {
    // Turning it on without it oneself would lock oneself out of the business.
    if (*required && !two_factor::enabled(sql, ctx.userId))
      throw invalidField("owners_need_two_factor",
                         "Turn on two-factor sign-in for your own account first, under Account security.");
    execute(sql, "UPDATE portfolios SET owners_need_two_factor = :r, updated_at = :t WHERE id = :p",
            {std::int64_t{*required ? 1 : 0}, nowIso(), ctx.portfolioId});
    // Logged with the new value on each save that gets this far, even when it was already set.
    audit_events::business(sql, ctx.portfolioId, ctx.userId, "business_settings_changed", "portfolio",
                           std::to_string(ctx.portfolioId), {{"owners_need_two_factor", *required}});
    return securitySettings(sql, ctx.portfolioId, ctx.userId);
  });
  ctx.ok({{"security", data}}, "Security settings saved");
}

}  // namespace

// The link may be opened where nobody is signed in, so confirming is public. Resending and
// changing act on the signed-in user's own account and need no business. The portfolio routes each
// name a permission, and changing the security rule asks for another one than reading it.
void registerAccountCheckRoutes(RouteTable& routes) {
  routes.publicRoute("POST", "/auth/verify-email", confirmEmail);
  routes.signedIn("POST", "/auth/verify-email/resend", resendVerification);
  routes.signedIn("POST", "/auth/change-email", changeEmail);
  routes.portfolio("GET", "/portfolios/{portfolio}/audit-log", "AuditLog.view", accountLog);
  routes.portfolio("GET", "/portfolios/{portfolio}/security-settings", "Portfolio.view", getSecuritySettings);
  routes.portfolio("PUT", "/portfolios/{portfolio}/security-settings", "Security.manage", updateSecuritySettings);
}

}  // namespace vessra
