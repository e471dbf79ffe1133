/*
 * Keeps each account's second sign-in factor: an app key that is sealed in the database, one-time
 * recovery codes and short-lived sign-in challenges. begin() stores a key that is not yet on, and
 * enable() turns it on once a code proves the app has it, handing out the recovery codes. At
 * sign-in, startChallenge() gives a token and completeChallenge() trades it, with a code, for the
 * user id. disable() and completeChallenge() share takeCode(), which uses up the code it accepts.
 * Tokens and recovery codes are stored as hashes.
 */
#include "domain/two_factor.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

#include "core/api_error.hpp"
#include "security/crypto.hpp"
#include "security/totp.hpp"
#include "store/bound_query.hpp"
#include "store/store.hpp"

namespace vessra::two_factor {
namespace {

// One row of user_two_factor. A key that exists but is not enabled is a set-up waiting for its
// first code, and does not count as two-factor being on.
struct Key {
  std::string secret;  // the raw key bytes
  bool enabled = false;
  // The time step of the last accepted app code; 0 until the first one is taken.
  std::int64_t lastStep = 0;
};

// No result means the user has no key row at all, so callers test for the key before they test
// enabled. The key is unsealed on each read, even when only the enabled flag is wanted.
std::optional<Key> keyOf(soci::session& sql, std::int64_t userId) {
  std::optional<Key> key;
  std::vector<SqlSlot> into(3);
  into[1].kind = into[2].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT secret_sealed, CASE WHEN enabled_at IS NULL THEN 0 ELSE 1 END, last_step FROM user_two_factor "
             "WHERE user_id = :u",
             {userId}, into, [&] {
               key = Key{crypto::unseal(into[0].text), into[1].number != 0, into[2].number};
             });
  return key;
}

// Recovery codes are compared without case, spaces or dashes: "AB12-CD34" and "ab12cd34" match.
std::string normalised(const std::string& code) {
  std::string out;
  // The loop variable is unsigned because isalnum and tolower are undefined for negative char
  // values, which non-ASCII input can produce.
  for (unsigned char c : code)
    if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
  return out;
}

// Takes an app code (recording its step, so it is never taken again) or else an unused
// recovery code (marking it used). False when neither matches.
bool takeCode(soci::session& sql, std::int64_t userId, const Key& key, const std::string& code, std::int64_t unixTime) {
  // The last accepted step goes in with the code, and the matched step is stored at once, so the
  // next call compares against it.
  if (auto step = totp::matchingStep(key.secret, code, unixTime, key.lastStep)) {
    execute(sql, "UPDATE user_two_factor SET last_step = :s, updated_at = :t WHERE user_id = :u",
            {*step, nowIso(), userId});
    return true;
  }
  const std::string typed = normalised(code);
  // A recovery code has ten characters once its dash is removed. Anything else, such as a wrong
  // six-digit app code, stops here without a query.
  if (typed.size() != 10) return false;
  // Finding the unused code and marking it used happen in one statement, and the count of changed
  // rows tells whether there was one. A spent code no longer matches used_at IS NULL and so gives
  // false.
  return execute(sql,
                 "UPDATE two_factor_recovery_codes SET used_at = :t WHERE id = (SELECT id FROM "
                 "two_factor_recovery_codes WHERE user_id = :u AND code_hash = :h AND used_at IS NULL LIMIT 1)",
                 {nowIso(), userId, crypto::sha256Hex(typed)}) > 0;
}

}  // namespace

// The recovery codes are counted only while two-factor is on; otherwise the field keeps its
// default.
Status status(soci::session& sql, std::int64_t userId) {
  auto key = keyOf(sql, userId);
  Status s;
  s.enabled = key && key->enabled;
  if (s.enabled)
    s.recoveryCodesLeft = selectNumber(
        sql, "SELECT COUNT(*) FROM two_factor_recovery_codes WHERE user_id = :u AND used_at IS NULL", {userId});
  return s;
}

bool enabled(soci::session& sql, std::int64_t userId) {
  auto key = keyOf(sql, userId);
  return key && key->enabled;
}

// Can be repeated until enable() succeeds: each call replaces the waiting key, so an app set up
// from an earlier call no longer matches. The key is returned as text to type in and as a URI,
// while the database gets only the sealed form.
Setup begin(soci::session& sql, std::int64_t userId, const std::string& account) {
  auto key = keyOf(sql, userId);
  if (key && key->enabled) throw ApiError(409, "Two-factor sign-in is already on. Turn it off first to use a new app.");
  // 20 random bytes: the key length RFC 4226 recommends for HMAC-SHA1.
  std::string secret;
  const std::string hex = crypto::randomHex(20);
  // Turns each pair of hex digits into one byte, so the 40 digits become 20 bytes; "ff" becomes
  // 255.
  for (std::size_t i = 0; i < hex.size(); i += 2) secret += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  const std::string now = nowIso();
  // Removing the old row first gives the new key a clean start, with no enabled time and a last
  // step of 0.
  execute(sql, "DELETE FROM user_two_factor WHERE user_id = :u", {userId});
  execute(sql,
          "INSERT INTO user_two_factor (user_id, secret_sealed, enabled_at, last_step, created_at, updated_at) VALUES "
          "(:u, :s, NULL, 0, :c, :t)",
          {userId, crypto::seal(secret), now, now});
  return {totp::base32Encode(secret), totp::provisioningUri(account, secret)};
}

// Asking for a code before switching on keeps a user whose app was not set up properly from being
// locked out. The plain recovery codes are in the return value only, so they cannot be shown again
// later.
std::vector<std::string> enable(soci::session& sql, std::int64_t userId, const std::string& code,
                                std::int64_t unixTime) {
  auto key = keyOf(sql, userId);
  if (!key) throw ApiError(409, "Start the set-up first: there is no key waiting for its first code.");
  if (key->enabled) throw ApiError(409, "Two-factor sign-in is already on.");
  auto step = totp::matchingStep(key->secret, code, unixTime, key->lastStep);
  if (!step)
    throw invalidField("code",
                       "That is not the code your authenticator app shows now. Check the app's clock and try again.");
  const std::string now = nowIso();
  // The confirming code's step is stored as well, so takeCode() treats that code as already taken.
  execute(sql, "UPDATE user_two_factor SET enabled_at = :e, last_step = :s, updated_at = :t WHERE user_id = :u",
          {now, *step, now, userId});
  // Codes from an earlier set-up must not work alongside the new ones.
  execute(sql, "DELETE FROM two_factor_recovery_codes WHERE user_id = :u", {userId});
  std::vector<std::string> codes;
  for (int i = 0; i < kRecoveryCodes; ++i) {
    const std::string raw = crypto::randomHex(5);  // ten hex digits
    // The hash is made without the dash, because takeCode() strips it from what the user types.
    // Hashing the displayed form would make every recovery code fail.
    execute(sql,
            "INSERT INTO two_factor_recovery_codes (user_id, code_hash, used_at, created_at) VALUES (:u, :h, NULL, :c)",
            {userId, crypto::sha256Hex(raw), now});
    // The dash after the fifth digit is for reading only: ab12cd34ef is shown as ab12c-d34ef.
    codes.push_back(raw.substr(0, 5) + "-" + raw.substr(5));
  }
  return codes;
}

// Being signed in is not enough to turn this off; it takes a valid code. Key and recovery codes go
// together, so turning it on again means starting from begin().
void disable(soci::session& sql, std::int64_t userId, const std::string& code, std::int64_t unixTime) {
  auto key = keyOf(sql, userId);
  if (!key || !key->enabled) throw ApiError(409, "Two-factor sign-in is not on.");
  if (!takeCode(sql, userId, *key, code, unixTime))
    throw invalidField("code", "Enter a current code from your authenticator app or an unused recovery code.");
  execute(sql, "DELETE FROM two_factor_recovery_codes WHERE user_id = :u", {userId});
  execute(sql, "DELETE FROM user_two_factor WHERE user_id = :u", {userId});
}

// Only the token's hash is stored; the caller gets the token itself and has to present it to
// completeChallenge(). The delete also sweeps out expired challenges of other accounts.
std::string startChallenge(soci::session& sql, std::int64_t userId) {
  std::string token = crypto::randomToken();
  // Older challenges of the account end: only the latest sign-in may finish.
  execute(sql, "DELETE FROM sign_in_challenges WHERE user_id = :u OR expires_at < :t", {userId, nowIso()});
  execute(sql,
          "INSERT INTO sign_in_challenges (user_id, token_hash, attempts, expires_at, used_at, created_at) VALUES (:u, "
          ":h, 0, :e, NULL, :c)",
          {userId, crypto::sha256Hex(token), isoAfter(std::chrono::seconds(kChallengeSeconds)), nowIso()});
  return token;
}

// Has three outcomes: the user id on success, 0 for a wrong code while the challenge stays open,
// and an exception when the challenge or the account's two-factor can no longer be used. Callers
// must not take 0 for a user.
std::int64_t completeChallenge(soci::session& sql, const std::string& challenge, const std::string& code,
                               std::int64_t unixTime) {
  std::int64_t id = 0, userId = 0, attempts = 0;
  std::vector<SqlSlot> into(3);
  for (auto& slot : into) slot.kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT id, user_id, attempts FROM sign_in_challenges WHERE token_hash = :h AND used_at IS NULL AND "
             "expires_at > :t",
             {crypto::sha256Hex(challenge), nowIso()}, into, [&] {
               id = into[0].number;
               userId = into[1].number;
               attempts = into[2].number;
             });
  // An id still at 0 means that no row matched: the token is unknown, used or expired. These and a
  // spent attempt limit share one message, so the caller does not learn which it was.
  if (id == 0 || attempts >= kChallengeAttempts)
    throw unauthorized("This sign-in has expired or had too many wrong codes. Sign in again.");
  // Read again here because two-factor may have been turned off since the challenge was given out.
  auto key = keyOf(sql, userId);
  if (!key || !key->enabled) throw unauthorized("This sign-in has expired. Sign in again.");
  if (!takeCode(sql, userId, *key, code, unixTime)) {
    // Counted and kept: the caller commits this before it refuses the code.
    execute(sql, "UPDATE sign_in_challenges SET attempts = attempts + 1 WHERE id = :i", {id});
    return 0;
  }
  // Marks the challenge as used, so the same token cannot finish a second sign-in.
  execute(sql, "UPDATE sign_in_challenges SET used_at = :t WHERE id = :i", {nowIso(), id});
  return userId;
}

}  // namespace vessra::two_factor
