// Sign-in family: register, login, logout, refresh, forgot/reset password, Google.
// Every successful sign-in answers with data {user, portfolio, tokens, available_portfolios}.
#include <ctime>
#include <regex>

#include "app.hpp"
#include "core/text.hpp"
#include "domain/accounts.hpp"
#include "domain/audit_events.hpp"
#include "domain/email_links.hpp"
#include "domain/portfolios.hpp"
#include "domain/two_factor.hpp"
#include "http/request.hpp"
#include "routes/auth_limits.hpp"
#include "routes/routes.hpp"
#include "security/crypto.hpp"
#include "store/bound_query.hpp"
#include "store/rows.hpp"

namespace vessra {
namespace {

// Handles account creation, sign-in by password or Google, token renewal, sign-out and password
// resets. Handlers first collect field errors and stop on them at the reader's check, so the
// values dereferenced later are present. Registration, password login and both reset steps then
// consult a shared throttle keyed by client address, login adding the account name, and record
// failures in it. The accounts domain does the actual work on users, tokens and reset links, and
// the handlers shape its result into a reply.
bool validPhone(const std::string& phone) {
  static const std::regex pattern(R"(\+?[0-9]{6,16})");
  return std::regex_match(phone, pattern);
}

// The token set in every place a reader looks for it: `message` (the API client's renewal),
// `data.tokens` (the session restore) and top-level `tokens`.
json tokenReply(const json& tokens) {
  return {
      {"success", true}, {"message", tokens}, {"data", {{"tokens", tokens}}}, {"errors", nullptr}, {"tokens", tokens}};
}

// Wraps the text in an object, so a reply that uses it carries its message one level deeper than
// the replies that pass a plain string.
json notice(const std::string& text) { return {{"message", text}}; }

using auth_limits::client;
using auth_limits::countFailure;
using auth_limits::refuseWhileThrottled;

// The referral code a sign-up came with: `affiliate_code`, else `aff`.
std::string referralCode(FieldReader& f) {
  auto code = f.text("affiliate_code", {.maxLength = 64});
  auto aff = f.text("aff", {.maxLength = 64});
  // A blank affiliate_code counts as not given and falls through to aff; with neither, the result
  // is an empty string.
  return code && !code->empty() ? *code : aff.value_or("");
}

// The sign-in reply, with the new session named after the program it came from; the sign-in
// goes into the account's log in the same transaction.
json signedInPayload(RequestContext& ctx, std::int64_t userId, const std::string& method) {
  return ctx.app.store->write([&](soci::session& sql) {
    json payload = accounts::signInPayload(ctx.app, sql, userId, {});
    audit_events::account(sql, userId, "signed_in", {{"method", method}, {"address", client(ctx)}});
    const json& tokens = payload["tokens"];
    if (tokens.contains("refresh_token") && tokens["refresh_token"].is_string())
      accounts::nameSession(sql, tokens["refresh_token"].get<std::string>(), ctx.http.get_header_value("User-Agent"));
    return payload;
  });
}

void registerUser(RequestContext& ctx) {
  FieldReader f(ctx);
  auto first = f.text("first_name", {.required = true, .maxLength = 100});
  auto last = f.text("last_name", {.required = true, .maxLength = 100});
  auto email = f.email("email", true);
  auto password = f.secret("password", true);
  auto phone = f.text("phone", {.maxLength = 20});
  if (phone) phone = internationalPhone(*phone);
  auto company = f.text("company_name", {.maxLength = 255});
  auto size = f.oneOf("company_size", {"1-10", "11-50", "51-200", "201-500", "500+"});
  auto referral = referralCode(f);
  if (password) {
    if (auto problem = accounts::passwordProblem(*password); !problem.empty()) f.fail("password", problem);
    if (f.has("password_confirmation")) {
      auto confirmation = f.secret("password_confirmation", false);
      if (confirmation && *confirmation != *password) f.fail("password_confirmation", "Passwords do not match");
    }
  }
  if (phone && !phone->empty() && !validPhone(*phone))
    f.fail("phone", "Enter a valid phone number: optional + and digits only, up to 16 digits.");
  f.check();

  refuseWhileThrottled(ctx, AuthPurpose::Registration);
  // Checked before the costly hash; a taken address counts as a failed attempt, since
  // trying addresses here tells which have accounts.
  if (ctx.app.store->read([&](soci::session& sql) { return accounts::emailTaken(sql, *email); })) {
    countFailure(ctx, AuthPurpose::Registration);
    throw invalidField("email", "The email has already been taken.");
  }
  json payload =
      accounts::registerAccount(ctx.app, {.email = *email,
                                          .passwordHash = crypto::hashPassword(*password, ctx.app.config.fastHash),
                                          .firstName = *first,
                                          .lastName = *last,
                                          .phone = phone.value_or(""),
                                          .companySize = size.value_or(""),
                                          .companyName = company.value_or(""),
                                          .referralCode = referral});
  ctx.app.signInThrottle->recordSignIn(client(ctx), lower(*email));
  // The account works at once; the link proves the address is the user's.
  const std::int64_t userId = payload["user"]["id"].get<std::int64_t>();
  auto link = ctx.app.store->write([&](soci::session& sql) { return email_links::startVerification(sql, userId); });
  ctx.app.mailer->send(email_links::verificationMail(link, ctx.app.publicUrl()), ctx.app.mailer->admitWithoutMember());
  ctx.ok(payload, "Registration successful", 201);
}

// Sign-up's first step asks whether the address is free, so a taken one is said there and not
// three steps later. A taken address counts against the client's registration attempts, as a
// registration refused on one does: asking here tells no more than registering would.
void checkEmail(RequestContext& ctx) {
  FieldReader f(ctx);
  auto email = f.email("email", true);
  f.check();
  refuseWhileThrottled(ctx, AuthPurpose::Registration);
  bool taken = ctx.app.store->read([&](soci::session& sql) { return accounts::emailTaken(sql, *email); });
  if (taken) {
    countFailure(ctx, AuthPurpose::Registration);
    throw invalidField("email", "The email has already been taken.");
  }
  ctx.ok({{"available", true}}, "The email is free");
}

void login(RequestContext& ctx) {
  FieldReader f(ctx);
  auto email = f.text("email", {.required = true, .maxLength = 254});
  auto password = f.secret("password", true);
  f.check();
  std::string account = lower(*email);
  refuseWhileThrottled(ctx, AuthPurpose::SignIn, account);
  std::int64_t userId = accounts::userByPassword(ctx.app, account, *password);
  if (userId == 0) {
    countFailure(ctx, AuthPurpose::SignIn, account);
    ctx.app.store->write([&](soci::session& sql) {
      std::int64_t target = selectNumber(sql, "SELECT id FROM users WHERE email = :e", {account});
      if (target > 0)
        audit_events::account(sql, target, "sign_in_failed", {{"method", "password"}, {"address", client(ctx)}});
    });
    throw ApiError(401, "Invalid email or password");
  }
  ctx.app.signInThrottle->recordSignIn(client(ctx), account);
  // With two-factor sign-in on, the right password only opens a challenge: the tokens come
  // once the authenticator's code is given (/auth/two-factor/verify).
  auto challenge = ctx.app.store->write([&](soci::session& sql) -> std::string {
    return two_factor::enabled(sql, userId) ? two_factor::startChallenge(sql, userId) : std::string();
  });
  if (!challenge.empty()) {
    ctx.ok({{"two_factor_required", true}, {"challenge", challenge}},
           "Enter the code from your authenticator app to finish signing in");
    return;
  }
  ctx.ok(signedInPayload(ctx, userId, "password"), "Login successful");
}

void verifyTwoFactor(RequestContext& ctx) {
  FieldReader f(ctx);
  auto challenge = f.secret("challenge", true, 128);
  auto code = f.text("code", {.required = true, .maxLength = 32});
  f.check();
  refuseWhileThrottled(ctx, AuthPurpose::SignIn);
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  std::int64_t userId = ctx.app.store->write(
      [&](soci::session& sql) { return two_factor::completeChallenge(sql, *challenge, *code, now); });
  if (userId == 0) {
    countFailure(ctx, AuthPurpose::SignIn);
    throw invalidField("code", "That code is not right. Enter the code your authenticator app shows now.");
  }
  ctx.ok(signedInPayload(ctx, userId, "two_factor"), "Login successful");
}

void logout(RequestContext& ctx) {
  // Signing out must work with an expired access token too: the refresh token in the body
  // is enough, else the family named in a valid access token.
  FieldReader f(ctx);
  auto refresh = f.secret("refresh_token", false);
  // The refresh token wins when both are sent; the Authorization header is then not looked at.
  if (refresh && !refresh->empty()) {
    accounts::revokeRefreshToken(ctx.app, *refresh);
  } else if (auto header = ctx.http.get_header_value("Authorization"); !header.empty()) {
    try {
      accounts::revokeFamily(ctx.app, accounts::authenticateClaims(ctx.app, header).second);
    } catch (const ApiError&) {
      // An invalid token has no session to end.
    }
  }
  // Reached also when no token was sent or the access token was refused, so a client can drop its
  // session without handling an error.
  ctx.ok(nullptr, "Logged out successfully");
}

void refresh(RequestContext& ctx) {
  FieldReader f(ctx);
  auto token = f.secret("refresh_token", true);
  f.check();
  // Uses reply and not ok because tokenReply already builds the whole envelope, with the tokens in
  // three places.
  ctx.reply(200, tokenReply(accounts::rotateRefreshToken(ctx.app, *token)));
}

void forgotPassword(RequestContext& ctx) {
  FieldReader f(ctx);
  auto email = f.email("email", true);
  f.check();
  // Every request counts against the client address: each may send a mail.
  refuseWhileThrottled(ctx, AuthPurpose::ResetMail);
  countFailure(ctx, AuthPurpose::ResetMail);
  if (auto link = accounts::startPasswordReset(ctx.app, *email)) {
    std::string url = ctx.app.publicUrl() + "/reset-password?token=" + link->token;
    ctx.app.mailer->send({*email, "Reset your Vessra password",
                          "Hello" + (link->firstName.empty() ? std::string() : " " + link->firstName) +
                              ",\n\nSomeone asked to reset the password of your Vessra account. To choose a new "
                              "password, open this link within the next hour:\n\n" +
                              url +
                              "\n\nIf you did not ask for this, you can ignore this e-mail; your password stays "
                              "as it is.\n\nVessra\n",
                          accounts::kResetLinkLifetime},
                         ctx.app.mailer->admitWithoutMember());
  }
  // The same answer whether or not the address has an account.
  ctx.ok(nullptr, notice("If an account exists with that email, a password reset link has been sent."));
}

void resetPassword(RequestContext& ctx) {
  FieldReader f(ctx);
  auto token = f.secret("token", true, 512);
  auto password = f.secret("password", true);
  if (password) {
    if (auto problem = accounts::passwordProblem(*password); !problem.empty()) f.fail("password", problem);
    if (f.has("password_confirmation")) {
      auto confirmation = f.secret("password_confirmation", false);
      if (confirmation && *confirmation != *password) f.fail("password_confirmation", "Passwords do not match");
    }
  }
  f.check();
  refuseWhileThrottled(ctx, AuthPurpose::ResetLink);
  if (!accounts::resetPassword(ctx.app, *token, *password)) {
    countFailure(ctx, AuthPurpose::ResetLink);
    throw invalidField("token", "This password reset link is invalid or has expired.");
  }
  ctx.ok(nullptr, notice("Your password has been updated. You can now sign in."));
}

// The whole string must match: https, a single lower-case host label before the fixed domain, then
// 1 to 1000 path characters without spaces, quotes or angle brackets. A label such as "lh3"
// passes, while "a.b" does not, since the label admits no dot.
bool isGooglePicture(const std::string& url) {
  static const std::regex pattern(R"(https://[a-z0-9-]+\.googleusercontent\.com/[^\s"'<>]{1,1000})");
  return std::regex_match(url, pattern);
}

void googleSignIn(RequestContext& ctx) {
  FieldReader f(ctx);
  auto idToken = f.secret("id_token", true, 16384);
  auto picture = f.text("profile_image", {.maxLength = 1000});
  auto referral = referralCode(f);
  f.check();
  GoogleIdentity id = ctx.app.google->verify(*idToken);
  std::string image = isGooglePicture(id.picture) ? id.picture : picture && isGooglePicture(*picture) ? *picture : "";
  json payload = accounts::signInWithGoogle(ctx.app, id, image, referral);
  // Google proves the address, not the second factor: an account with two-factor sign-in on
  // gets the challenge instead, and the session just opened for it ends unused.
  const std::int64_t userId = payload["user"]["id"].get<std::int64_t>();
  auto challenge = ctx.app.store->write([&](soci::session& sql) -> std::string {
    if (two_factor::enabled(sql, userId)) return two_factor::startChallenge(sql, userId);
    audit_events::account(sql, userId, "signed_in", {{"method", "google"}, {"address", client(ctx)}});
    return std::string();
  });
  if (!challenge.empty()) {
    accounts::revokeRefreshToken(ctx.app, payload["tokens"]["refresh_token"].get<std::string>());
    ctx.ok({{"two_factor_required", true}, {"challenge", challenge}},
           "Enter the code from your authenticator app to finish signing in");
    return;
  }
  ctx.ok(payload, "Google sign-in successful");
}

}  // namespace

void registerAuthRoutes(RouteTable& routes) {
  routes.publicRoute("POST", "/auth/register", registerUser);
  routes.publicRoute("POST", "/auth/login", login);
  routes.publicRoute("POST", "/auth/logout", logout);
  routes.publicRoute("POST", "/auth/two-factor/verify", verifyTwoFactor);
  routes.publicRoute("POST", "/auth/check-email", checkEmail);
  routes.publicRoute("POST", "/auth/refresh", refresh);
  routes.publicRoute("POST", "/auth/forgot-password", forgotPassword);
  routes.publicRoute("POST", "/auth/reset-password", resetPassword);
  routes.publicRoute("POST", "/auth/google", googleSignIn);
}

}  // namespace vessra
