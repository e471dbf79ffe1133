#pragma once
// Two-factor sign-in with an authenticator app: a key per user (stored sealed), confirmed with
// a first code before it counts, ten one-use recovery codes (stored hashed), and the challenge
// a password sign-in waits on: it answers with tokens only once the code is given.
#include "store/soci.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vessra::two_factor {

inline constexpr int kRecoveryCodes = 10;
inline constexpr int kChallengeAttempts = 5;
inline constexpr std::int64_t kChallengeSeconds = 300;

struct Status {
  bool enabled = false;
  std::int64_t recoveryCodesLeft = 0;
};
Status status(soci::session& sql, std::int64_t userId);
bool enabled(soci::session& sql, std::int64_t userId);

struct Setup {
  std::string secret;  // base32, for typing into the app
  std::string uri;     // otpauth://, for a QR code or a link
};
// A new key waiting for its first code (it replaces one not yet confirmed); 409 while
// two-factor sign-in is on.
Setup begin(soci::session& sql, std::int64_t userId, const std::string& account);

// Turns two-factor sign-in on with a code from the app for the key `begin` made; returns the
// recovery codes, shown this once. 422 on `code` when it is not the app's current code.
std::vector<std::string> enable(soci::session& sql, std::int64_t userId, const std::string& code,
                                std::int64_t unixTime);

// Turns it off with a current code or a recovery code (422 on `code` otherwise).
void disable(soci::session& sql, std::int64_t userId, const std::string& code, std::int64_t unixTime);

// A challenge for a user whose password was right; returns its secret (only a hash is kept).
std::string startChallenge(soci::session& sql, std::int64_t userId);

// The user of the challenge once `code` is right (an app code or an unused recovery code);
// 0 for a wrong code, whose attempt is counted (the caller commits, then refuses it). 401 when
// the challenge is unknown, used, expired or out of attempts.
std::int64_t completeChallenge(soci::session& sql, const std::string& challenge, const std::string& code,
                               std::int64_t unixTime);

}  // namespace vessra::two_factor
