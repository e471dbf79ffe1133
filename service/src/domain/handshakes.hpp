#pragma once
// Desktop handshake: a signed-in browser session makes a short-lived single-use code that the
// desktop app exchanges for a sign-in of its own. Only the code's hash is stored.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "domain/accounts.hpp"

namespace vessra {
using nlohmann::json;

namespace handshakes {

inline constexpr int kLifetimeSeconds = 120;

struct Handshake {
  std::string code;  // the secret the desktop app exchanges
  std::string expiresAt;
};

// A new code for `userId`, remembering `portfolioId` (which must be one of the user's: else
// 422 on `portfolio_id`) as the portfolio the desktop app opens.
Handshake create(const accounts::Services& app, std::int64_t userId, std::optional<std::int64_t> portfolioId,
                 const std::string& deviceName);

// The sign-in payload for an unused, unexpired code, claimed in the same statement so that
// of two racing exchanges one wins; nullopt otherwise.
std::optional<json> exchange(const accounts::Services& app, const std::string& code);

}  // namespace handshakes
}  // namespace vessra
