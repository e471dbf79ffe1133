#pragma once
// Users, token sets and the sign-in reply shared by every sign-in method (password,
// registration, Google, desktop handshake).
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

namespace vessra {

struct App;
using nlohmann::json;

namespace accounts {

// The user as the front end reads it; null when there is no such user.
json userJson(soci::session& sql, std::int64_t userId, const std::string& portfolioRole = "");

// New access token and a new refresh token (stored as a hash). A rotation passes the
// family of the token it replaces, so reuse of an old token can revoke the whole family.
json issueTokens(App& app, soci::session& sql, std::int64_t userId, const std::string& family = "");

// Rotates a refresh token; throws ApiError(401) when it is unknown, expired or reused (and
// then revokes its family).
json rotateRefreshToken(App& app, const std::string& refreshToken);

// Revokes the family of a refresh token; unknown tokens are ignored.
void revokeRefreshToken(App& app, const std::string& refreshToken);
void revokeFamily(App& app, const std::string& family);
void revokeAllRefreshTokens(soci::session& sql, std::int64_t userId);

// {user, portfolio, tokens, available_portfolios}. The current portfolio is `preferred`
// when the user belongs to it, else the user's first; a user left without any portfolio
// gets a new one, since nothing in the app works without one.
json signInPayload(App& app, soci::session& sql, std::int64_t userId, std::optional<std::int64_t> preferred);

// The verdict on a password: empty when it follows the rule, else the message.
std::string passwordProblem(const std::string& password);

// "{first name}'s business", the name of a portfolio made for a user without a company name.
std::string defaultPortfolioName(const std::string& firstName);

// Access-token check: the user id, or ApiError(401).
std::int64_t authenticate(App& app, const std::string& authorizationHeader);
// The same, with the token's refresh family (sid).
std::pair<std::int64_t, std::string> authenticateClaims(App& app, const std::string& authorizationHeader);

}  // namespace accounts
}  // namespace vessra
