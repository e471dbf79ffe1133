#pragma once
// Users, token sets and the sign-in reply shared by every sign-in method (password,
// registration, Google, desktop handshake).
#include "security/google_id_token.hpp"
#include "store/soci.hpp"

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

namespace vessra {

class Store;
struct Config;
using nlohmann::json;

namespace accounts {

// What the account functions use of the running service: its store, its settings and the
// access-token key (the App converts to it; the domain never sees the App).
struct Services {
  Store* store;
  const Config& config;
  const std::string& jwtSecret;
};

// The user as the front end reads it; null when there is no such user.
json userJson(soci::session& sql, std::int64_t userId, const std::string& portfolioRole = "");

// New access token and a new refresh token (stored as a hash). A rotation passes the
// family of the token it replaces, so reuse of an old token can revoke the whole family.
json issueTokens(const Services& app, soci::session& sql, std::int64_t userId, const std::string& family = "");

// Rotates a refresh token; throws ApiError(401) when it is unknown, expired or reused (and
// then revokes its family). Of parallel uses of one token, one rotates it; the others count
// as reuse unless they come within the grace period of that rotation.
json rotateRefreshToken(const Services& app, const std::string& refreshToken);

// Revokes the family of a refresh token; unknown tokens are ignored. A revoked family's
// access tokens are refused from then on too.
void revokeRefreshToken(const Services& app, const std::string& refreshToken);
void revokeFamily(const Services& app, const std::string& family);

// Changes a signed-in user's password after checking the current one (422 on
// `current_password` when it is wrong, on `password` when the new one breaks the rule) and
// ends every other session: whoever knew the old password is signed out. `keepFamily` is the
// session asking, which stays open.
void changePassword(const Services& app, std::int64_t userId, const std::string& current, const std::string& password,
                    const std::string& keepFamily);

// The open sessions (refresh families) of a user, newest use first:
// [{id, created_at, last_used_at, device, current}].
json openSessions(soci::session& sql, std::int64_t userId, const std::string& currentFamily);
// Ends the user's sessions but `keepFamily` (every one when it is empty); returns how many ended.
std::int64_t endSessions(const Services& app, std::int64_t userId, const std::string& keepFamily);
// Ends one session of the user; 404 when the user has no such open session.
void endSession(const Services& app, std::int64_t userId, const std::string& family);
// Remembers which browser or program a new session came from, for the sessions list.
void nameSession(soci::session& sql, const std::string& refreshToken, const std::string& device);

// The user whose password this is, or 0. Unknown addresses cost a hash too, so timing does
// not tell which addresses have accounts.
std::int64_t userByPassword(const Services& app, const std::string& email, const std::string& password);

struct ResetLink {
  std::string token;  // the secret for the link; only its hash is stored
  std::string firstName;
};
// How long a password-reset link works; its mail leaves the outbox when it expires.
inline constexpr std::chrono::seconds kResetLinkLifetime{3600};

// A new password-reset link for the account with this address. Nullopt when there is no
// such account, or when a link was made for it within the reset-mail cooldown (that link
// stays valid and nothing new is to be sent). A new link ends the earlier ones.
std::optional<ResetLink> startPasswordReset(const Services& app, const std::string& email);

// Sets a new password through a reset link and ends every session of the account. False
// when the link is unknown, used or expired (checked before the password is hashed).
bool resetPassword(const Services& app, const std::string& token, const std::string& password);

// Google sign-in: the account of this Google subject, else the account with its address
// (linked now), else a new account with a portfolio. Linking takes the account over for the
// address's owner: its password and every session end, since whoever chose that password
// never proved the address was theirs. An account linked to another Google subject is
// refused with ApiError(409). Answers with the sign-in payload.
// A new account made here with `referralCode` counts as a referral of that code's link.
json signInWithGoogle(const Services& app, const GoogleIdentity& identity, const std::string& profileImage,
                      const std::string& referralCode = "");

// {user, portfolio, tokens, available_portfolios}. The current portfolio is `preferred`
// when the user belongs to it, else the user's first; a user left without any portfolio
// gets a new one, since nothing in the app works without one.
json signInPayload(const Services& app, soci::session& sql, std::int64_t userId, std::optional<std::int64_t> preferred);

// A new password account, as the registration form describes it (already validated).
struct Registration {
  std::string email;
  std::string passwordHash;
  std::string firstName;
  std::string lastName;
  std::string phone;
  std::string companySize;
  std::string companyName;   // names the first portfolio when given
  std::string referralCode;  // the referral link the account came through, if any
};

bool emailTaken(soci::session& sql, const std::string& email);

// Creates the account and its first portfolio in one transaction and answers with the
// sign-in payload; a taken address is refused with 422 on `email`.
json registerAccount(const Services& app, const Registration& registration);

// The verdict on a password: empty when it follows the rule, else the message.
std::string passwordProblem(const std::string& password);

// "{first name}'s business", the name of a portfolio made for a user without a company name.
std::string defaultPortfolioName(const std::string& firstName);

// Access-token check: the user id, or ApiError(401). The token must carry an expiry and name
// a session (refresh family) that is still open; that check is cached per thread for a few
// seconds, and dropped at once when this process revokes any session.
std::int64_t authenticate(const Services& app, const std::string& authorizationHeader);
// The same, with the token's refresh family (sid).
std::pair<std::int64_t, std::string> authenticateClaims(const Services& app, const std::string& authorizationHeader);

}  // namespace accounts
}  // namespace vessra
