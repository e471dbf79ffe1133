// Sign-in family: register, login, logout, refresh, forgot/reset password, Google.
// Every successful sign-in answers with data {user, portfolio, tokens, available_portfolios}.
#include <regex>

#include "app.hpp"
#include "domain/accounts.hpp"
#include "domain/portfolios.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "security/crypto.hpp"
#include "store/rows.hpp"

namespace vessra {
namespace {

constexpr int kResetTtlSeconds = 3600;

bool validPhone(const std::string& phone) {
  static const std::regex pattern(R"(\+?[0-9]{6,16})");
  return std::regex_match(phone, pattern);
}

// The token set in every place a reader looks for it: `message` (the API client's renewal),
// `data.tokens` (the session restore) and top-level `tokens`.
json tokenReply(const json& tokens) {
  return {{"success", true}, {"message", tokens}, {"data", {{"tokens", tokens}}}, {"errors", nullptr},
          {"tokens", tokens}};
}

json notice(const std::string& text) { return {{"message", text}}; }

void registerUser(RequestContext& ctx) {
  FieldReader f(ctx);
  auto first = f.text("first_name", {.required = true, .maxLength = 100});
  auto last = f.text("last_name", {.required = true, .maxLength = 100});
  auto email = f.email("email", true);
  auto password = f.secret("password", true);
  auto phone = f.text("phone", {.maxLength = 20});
  auto company = f.text("company_name", {.maxLength = 255});
  auto size = f.oneOf("company_size", {"1-10", "11-50", "51-200", "201-500", "500+"});
  f.text("affiliate_code", {.maxLength = 64});
  f.text("aff", {.maxLength = 64});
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

  std::string hash = crypto::hashPassword(*password, ctx.app.config.fastHash);
  json payload = ctx.app.store->write([&](soci::session& sql) {
    int taken = 0;
    sql << "SELECT COUNT(*) FROM users WHERE email = :e", soci::use(*email), soci::into(taken);
    if (taken > 0) throw invalidField("email", "The email has already been taken.");
    std::string now = nowIso();
    std::int64_t userId = insertReturningId(sql, "users",
                                            {{"email", *email},
                                             {"password_hash", hash},
                                             {"first_name", *first},
                                             {"last_name", *last},
                                             {"phone", phone.value_or("")},
                                             {"company_size", size.value_or("")},
                                             {"created_at", now},
                                             {"updated_at", now}});
    std::string name = company && !company->empty() ? *company : accounts::defaultPortfolioName(*first);
    std::vector<std::pair<std::string, std::string>> fields = {{"name", name}};
    if (company && !company->empty()) fields.emplace_back("trading_name", *company);
    std::int64_t portfolioId = portfolios::create(sql, userId, fields);
    return accounts::signInPayload(ctx.app, sql, userId, portfolioId);
  });
  ctx.ok(payload, "Registration successful", 201);
}

void login(RequestContext& ctx) {
  FieldReader f(ctx);
  auto email = f.text("email", {.required = true, .maxLength = 254});
  auto password = f.secret("password", true);
  f.check();
  std::string address = lower(*email);
  struct Found {
    std::int64_t id = 0;
    std::string hash;
  };
  Found user = ctx.app.store->read([&](soci::session& sql) {
    Found out;
    soci::rowset<soci::row> rows =
        (sql.prepare << "SELECT id, password_hash FROM users WHERE email = :e", soci::use(address));
    for (const auto& r : rows) out = {colInt(r, "id"), colText(r, "password_hash")};
    return out;
  });
  // Unknown addresses cost a hash too, so timing does not tell which addresses exist.
  static const std::string decoy = crypto::hashPassword("decoy-password", ctx.app.config.fastHash);
  bool ok = crypto::verifyPassword(*password, user.hash.empty() ? decoy : user.hash) && user.id > 0 &&
            !user.hash.empty();
  if (!ok) throw ApiError(401, "Invalid email or password");
  json payload =
      ctx.app.store->write([&](soci::session& sql) { return accounts::signInPayload(ctx.app, sql, user.id, {}); });
  ctx.ok(payload, "Login successful");
}

void logout(RequestContext& ctx) {
  // Signing out must work with an expired access token too: the refresh token in the body
  // is enough, else the family named in a valid access token.
  FieldReader f(ctx);
  auto refresh = f.secret("refresh_token", false);
  if (refresh && !refresh->empty()) {
    accounts::revokeRefreshToken(ctx.app, *refresh);
  } else if (auto header = ctx.http.get_header_value("Authorization"); !header.empty()) {
    try {
      accounts::revokeFamily(ctx.app, accounts::authenticateClaims(ctx.app, header).second);
    } catch (const ApiError&) {
      // An invalid token has no session to end.
    }
  }
  ctx.ok(nullptr, "Logged out successfully");
}

void refresh(RequestContext& ctx) {
  FieldReader f(ctx);
  auto token = f.secret("refresh_token", true);
  f.check();
  ctx.reply(200, tokenReply(accounts::rotateRefreshToken(ctx.app, *token)));
}

void forgotPassword(RequestContext& ctx) {
  FieldReader f(ctx);
  auto email = f.email("email", true);
  f.check();
  std::string token = crypto::randomToken(32);
  std::string hash = crypto::sha256Hex(token);
  std::string firstName;
  bool found = ctx.app.store->write([&](soci::session& sql) {
    std::int64_t userId = 0;
    soci::rowset<soci::row> rows =
        (sql.prepare << "SELECT id, first_name FROM users WHERE email = :e", soci::use(*email));
    for (const auto& r : rows) {
      userId = colInt(r, "id");
      firstName = colText(r, "first_name");
    }
    if (userId == 0) return false;
    std::string now = nowIso(), expires = isoAfter(std::chrono::seconds(kResetTtlSeconds));
    // Only the newest link works.
    sql << "UPDATE password_resets SET used_at = :t WHERE user_id = :u AND used_at IS NULL", soci::use(now),
        soci::use(userId);
    sql << "INSERT INTO password_resets (user_id, token_hash, expires_at, created_at) VALUES (:u, :h, :e, :c)",
        soci::use(userId), soci::use(hash), soci::use(expires), soci::use(now);
    return true;
  });
  if (found) {
    std::string link = ctx.app.publicUrl() + "/reset-password?token=" + token;
    ctx.app.mailer->send({*email, "Reset your Vessra password",
                          "Hello" + (firstName.empty() ? std::string() : " " + firstName) +
                              ",\n\nSomeone asked to reset the password of your Vessra account. To choose a new "
                              "password, open this link within the next hour:\n\n" +
                              link +
                              "\n\nIf you did not ask for this, you can ignore this e-mail; your password stays "
                              "as it is.\n\nVessra\n",
                          std::chrono::seconds(kResetTtlSeconds)});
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
  std::string hash = crypto::sha256Hex(*token);
  std::string newHash = crypto::hashPassword(*password, ctx.app.config.fastHash);
  ctx.app.store->write([&](soci::session& sql) {
    std::string now = nowIso();
    std::int64_t resetId = 0, userId = 0;
    soci::rowset<soci::row> rows =
        (sql.prepare << "SELECT id, user_id FROM password_resets WHERE token_hash = :h AND used_at IS NULL AND "
                        "expires_at > :n",
         soci::use(hash), soci::use(now));
    for (const auto& r : rows) {
      resetId = colInt(r, "id");
      userId = colInt(r, "user_id");
    }
    if (resetId == 0) throw invalidField("token", "This password reset link is invalid or has expired.");
    sql << "UPDATE password_resets SET used_at = :t WHERE user_id = :u AND used_at IS NULL", soci::use(now),
        soci::use(userId);
    sql << "UPDATE users SET password_hash = :p, updated_at = :t WHERE id = :u", soci::use(newHash), soci::use(now),
        soci::use(userId);
    // Whoever knew the old password is signed out everywhere.
    accounts::revokeAllRefreshTokens(sql, userId);
  });
  ctx.ok(nullptr, notice("Your password has been updated. You can now sign in."));
}

bool isGooglePicture(const std::string& url) {
  static const std::regex pattern(R"(https://[a-z0-9-]+\.googleusercontent\.com/[^\s"'<>]{1,1000})");
  return std::regex_match(url, pattern);
}

void googleSignIn(RequestContext& ctx) {
  FieldReader f(ctx);
  auto idToken = f.secret("id_token", true, 16384);
  auto picture = f.text("profile_image", {.maxLength = 1000});
  f.text("affiliate_code", {.maxLength = 64});
  f.text("aff", {.maxLength = 64});
  f.check();
  GoogleIdentity id = ctx.app.google->verify(*idToken);
  std::string image = isGooglePicture(id.picture) ? id.picture
                      : picture && isGooglePicture(*picture) ? *picture
                                                             : "";
  std::string email = lower(id.email);
  json payload = ctx.app.store->write([&](soci::session& sql) {
    std::int64_t userId = 0;
    std::string current;
    soci::rowset<soci::row> bySub =
        (sql.prepare << "SELECT id, profile_image FROM users WHERE google_sub = :s", soci::use(id.subject));
    for (const auto& r : bySub) userId = colInt(r, "id"), current = colText(r, "profile_image");
    std::string now = nowIso();
    if (userId == 0) {
      // Google vouches for the address (email_verified), so an account with it is linked.
      soci::rowset<soci::row> byEmail =
          (sql.prepare << "SELECT id, profile_image FROM users WHERE email = :e", soci::use(email));
      for (const auto& r : byEmail) userId = colInt(r, "id"), current = colText(r, "profile_image");
      if (userId != 0)
        sql << "UPDATE users SET google_sub = :s, updated_at = :t WHERE id = :u", soci::use(id.subject),
            soci::use(now), soci::use(userId);
    }
    if (userId == 0) {
      std::string first = id.givenName.empty() ? email.substr(0, email.find('@')) : id.givenName;
      userId = insertReturningId(sql, "users",
                                 {{"email", email},
                                  {"first_name", first.substr(0, 100)},
                                  {"last_name", id.familyName.substr(0, 100)},
                                  {"google_sub", id.subject},
                                  {"profile_image", image},
                                  {"created_at", now},
                                  {"updated_at", now}});
      portfolios::create(sql, userId, {{"name", accounts::defaultPortfolioName(first.substr(0, 100))}});
    } else if (current.empty() && !image.empty()) {
      sql << "UPDATE users SET profile_image = :i WHERE id = :u", soci::use(image), soci::use(userId);
    }
    return accounts::signInPayload(ctx.app, sql, userId, {});
  });
  ctx.ok(payload, "Google sign-in successful");
}

}  // namespace

void registerAuthRoutes(RouteTable& routes) {
  routes.publicRoute("POST", "/auth/register", registerUser);
  routes.publicRoute("POST", "/auth/login", login);
  routes.publicRoute("POST", "/auth/logout", logout);
  routes.publicRoute("POST", "/auth/refresh", refresh);
  routes.publicRoute("POST", "/auth/forgot-password", forgotPassword);
  routes.publicRoute("POST", "/auth/reset-password", resetPassword);
  routes.publicRoute("POST", "/auth/google", googleSignIn);
}

}  // namespace vessra
