#include "domain/accounts.hpp"

#include <cctype>
#include <ctime>
#include <limits>
#include <unordered_map>

#include "app.hpp"
#include "domain/portfolios.hpp"
#include "http/api_error.hpp"
#include "http/request.hpp"
#include "security/crypto.hpp"
#include "security/jwt.hpp"
#include "store/rows.hpp"

namespace vessra::accounts {

json userJson(soci::session& sql, std::int64_t userId, const std::string& portfolioRole) {
  soci::rowset<soci::row> rows =
      (sql.prepare << "SELECT id, email, first_name, last_name, phone, profile_image, global_role, password_hash, "
                      "google_sub, created_at, updated_at FROM users WHERE id = :id",
       soci::use(userId));
  for (const auto& r : rows) {
    std::string first = colText(r, "first_name"), last = colText(r, "last_name");
    std::string name = first + (first.empty() || last.empty() ? "" : " ") + last;
    std::string image = colText(r, "profile_image");
    json image_json = image.empty() ? json(nullptr) : json(image);
    return {{"id", colInt(r, "id")},
            {"email", colText(r, "email")},
            {"first_name", first},
            {"last_name", last},
            {"name", name},
            {"phone", colText(r, "phone")},
            {"profile_image", image_json},
            {"avatar_url", image_json},
            {"role", portfolioRole.empty() ? json(nullptr) : json(portfolioRole)},
            {"portfolio_role", portfolioRole.empty() ? json(nullptr) : json(portfolioRole)},
            {"global_role", colText(r, "global_role")},
            {"has_password", !colText(r, "password_hash").empty()},
            {"google_linked", !colNull(r, "google_sub")},
            {"created_at", colText(r, "created_at")},
            {"updated_at", colText(r, "updated_at")}};
  }
  return nullptr;
}

json issueTokens(App& app, soci::session& sql, std::int64_t userId, const std::string& family) {
  long long now = std::time(nullptr);
  std::string fam = family.empty() ? crypto::randomHex(16) : family;
  // sid names the refresh family, so signing out with just an access token can end it.
  json claims = {{"sub", std::to_string(userId)},
                 {"sid", fam},
                 {"typ", "access"},
                 {"iat", now},
                 {"exp", now + app.config.accessTtlSeconds},
                 {"jti", crypto::randomHex(8)}};
  std::string access = jwt::signHs256(claims, app.jwtSecret);
  std::string refresh = crypto::randomToken(32);
  std::string hash = crypto::sha256Hex(refresh);
  std::string created = nowIso();
  std::string expires = isoAfter(std::chrono::seconds(app.config.refreshTtlSeconds));
  sql << "INSERT INTO refresh_tokens (user_id, family_id, token_hash, expires_at, created_at) VALUES (:u, :f, :h, "
         ":e, :c)",
      soci::use(userId), soci::use(fam), soci::use(hash), soci::use(expires), soci::use(created);
  return {{"access_token", access},
          {"refresh_token", refresh},
          {"token_type", "Bearer"},
          {"expires_in", app.config.accessTtlSeconds}};
}

json rotateRefreshToken(App& app, const std::string& refreshToken) {
  if (refreshToken.empty() || refreshToken.size() > 256) throw unauthorized("Invalid refresh token.");
  std::string hash = crypto::sha256Hex(refreshToken);
  std::string now = nowIso();
  // A reused token revokes its family inside the transaction; the refusal is thrown only
  // after the commit, so that revocation is kept.
  enum class Verdict { Ok, Unknown, Reused, Expired };
  Verdict verdict = Verdict::Unknown;
  json tokens = app.store->write([&](soci::session& sql) -> json {
    soci::rowset<soci::row> rows =
        (sql.prepare << "SELECT id, user_id, family_id, expires_at, used_at, revoked_at FROM refresh_tokens WHERE "
                        "token_hash = :h",
         soci::use(hash));
    for (const auto& r : rows) {
      std::int64_t id = colInt(r, "id"), userId = colInt(r, "user_id");
      std::string family = colText(r, "family_id");
      // Several requests of one client that failed together each renew with the same
      // token: a second use right after the rotation gets its own new pair. Any later use
      // is reuse of a stolen token, and ends the whole family.
      if (colNull(r, "revoked_at") && !colNull(r, "used_at") && app.config.refreshGraceSeconds > 0 &&
          colText(r, "used_at") >= isoAfter(std::chrono::seconds(-app.config.refreshGraceSeconds)) &&
          colText(r, "expires_at") > now) {
        verdict = Verdict::Ok;
        return issueTokens(app, sql, userId, family);
      }
      if (!colNull(r, "used_at") || !colNull(r, "revoked_at")) {
        sql << "UPDATE refresh_tokens SET revoked_at = :t WHERE family_id = :f AND revoked_at IS NULL",
            soci::use(now), soci::use(family);
        verdict = Verdict::Reused;
        return nullptr;
      }
      if (colText(r, "expires_at") <= now) {
        verdict = Verdict::Expired;
        return nullptr;
      }
      sql << "UPDATE refresh_tokens SET used_at = :t WHERE id = :id", soci::use(now), soci::use(id);
      verdict = Verdict::Ok;
      return issueTokens(app, sql, userId, family);
    }
    return nullptr;
  });
  switch (verdict) {
    case Verdict::Ok: return tokens;
    case Verdict::Expired: throw unauthorized("The refresh token has expired.");
    case Verdict::Reused: throw unauthorized("The refresh token has already been used.");
    default: throw unauthorized("Invalid refresh token.");
  }
}

void revokeRefreshToken(App& app, const std::string& refreshToken) {
  if (refreshToken.empty() || refreshToken.size() > 256) return;
  std::string hash = crypto::sha256Hex(refreshToken);
  std::string now = nowIso();
  app.store->write([&](soci::session& sql) {
    sql << "UPDATE refresh_tokens SET revoked_at = :t WHERE revoked_at IS NULL AND family_id IN (SELECT family_id "
           "FROM refresh_tokens WHERE token_hash = :h)",
        soci::use(now), soci::use(hash);
  });
}

void revokeFamily(App& app, const std::string& family) {
  if (family.empty()) return;
  std::string now = nowIso();
  app.store->write([&](soci::session& sql) {
    sql << "UPDATE refresh_tokens SET revoked_at = :t WHERE family_id = :f AND revoked_at IS NULL", soci::use(now),
        soci::use(family);
  });
}

void revokeAllRefreshTokens(soci::session& sql, std::int64_t userId) {
  std::string now = nowIso();
  sql << "UPDATE refresh_tokens SET revoked_at = :t WHERE user_id = :u AND revoked_at IS NULL", soci::use(now),
      soci::use(userId);
}

std::string defaultPortfolioName(const std::string& firstName) {
  return (firstName.empty() ? std::string("My") : firstName + "'s") + " business";
}

json signInPayload(App& app, soci::session& sql, std::int64_t userId, std::optional<std::int64_t> preferred) {
  json list = portfolios::listFor(sql, userId);
  if (list.empty()) {
    json user = userJson(sql, userId);
    portfolios::create(sql, userId, {{"name", defaultPortfolioName(user.value("first_name", ""))}});
    list = portfolios::listFor(sql, userId);
  }
  std::size_t current = 0;
  for (std::size_t i = 0; preferred && i < list.size(); ++i)
    if (list[i]["id"] == *preferred) current = i;
  for (std::size_t i = 0; i < list.size(); ++i) list[i]["is_default"] = i == current ? 1 : 0;
  json portfolio = list[current];
  std::string role = portfolio["role"].get<std::string>();
  return {{"user", userJson(sql, userId, role)},
          {"portfolio", portfolio},
          {"tokens", issueTokens(app, sql, userId)},
          {"available_portfolios", list}};
}

std::string passwordProblem(const std::string& password) {
  bool lowerCase = false, upperCase = false, digit = false, other = false;
  std::size_t chars = 0;
  for (unsigned char c : password) {
    if ((c & 0xC0) != 0x80) ++chars;
    if (std::islower(c)) lowerCase = true;
    else if (std::isupper(c)) upperCase = true;
    else if (std::isdigit(c)) digit = true;
    else other = true;  // any other character, including non-ASCII letters
  }
  if (chars < 8 || !lowerCase || !upperCase || !digit || !other)
    return "The password must be at least 8 characters and contain at least one uppercase letter, one lowercase "
           "letter, one number, and one special character.";
  if (password.size() > 256) return "The password may not be greater than 256 characters.";
  return "";
}

std::int64_t authenticate(App& app, const std::string& header) { return authenticateClaims(app, header).first; }

namespace {

// Access tokens already verified by this thread: a client sends the same token on every
// request until it expires, and decoding plus the HMAC was a large part of a request.
// The key is the whole signed token (and the secret it was checked with), so only a
// byte-identical token hits; its expiry is still checked on every use.
struct VerifiedToken {
  std::string secret;
  std::int64_t userId = 0;
  std::string sid;
  long long exp = 0;
};
constexpr std::size_t kMaxVerifiedTokens = 256;

}  // namespace

std::pair<std::int64_t, std::string> authenticateClaims(App& app, const std::string& header) {
  static const std::string scheme = "Bearer ";
  if (header.empty()) throw unauthorized("Unauthenticated.");
  if (header.size() <= scheme.size() || lower(header.substr(0, scheme.size())) != "bearer ")
    throw unauthorized("Unauthenticated.");
  thread_local std::unordered_map<std::string, VerifiedToken> verified;
  std::string token = header.substr(scheme.size());
  long long now = std::time(nullptr);
  if (auto hit = verified.find(token); hit != verified.end() && hit->second.secret == app.jwtSecret) {
    if (now < hit->second.exp) return {hit->second.userId, hit->second.sid};
    verified.erase(hit);
    throw unauthorized("Token has expired.");
  }
  auto v = jwt::verifyHs256(token, app.jwtSecret, now);
  if (v.verdict == jwt::Verdict::Expired) throw unauthorized("Token has expired.");
  if (v.verdict != jwt::Verdict::Valid || v.claims.value("typ", "") != "access" || !v.claims.contains("sub") ||
      !v.claims["sub"].is_string())
    throw unauthorized("Invalid token.");
  std::int64_t id = 0;
  try {
    id = std::stoll(v.claims["sub"].get<std::string>());
  } catch (...) {
  }
  if (id <= 0) throw unauthorized("Invalid token.");
  std::string sid = v.claims.value("sid", "");
  // verifyHs256 has checked that a present exp is a number.
  long long exp = v.claims.contains("exp") ? v.claims["exp"].get<long long>() : std::numeric_limits<long long>::max();
  if (verified.size() >= kMaxVerifiedTokens) verified.clear();
  verified[std::move(token)] = {app.jwtSecret, id, sid, exp};
  return {id, sid};
}

}  // namespace vessra::accounts
