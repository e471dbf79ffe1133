#pragma once
// Time-based one-time passwords (RFC 6238 over RFC 4226): HMAC-SHA1, 30-second steps, six
// digits, as every authenticator app computes them. Keys travel as base32 (RFC 4648, no padding).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vessra::totp {

inline constexpr std::int64_t kStepSeconds = 30;

std::string base32Encode(std::string_view bytes);
// Nullopt for text that is not base32 (spaces and lower case are accepted).
std::optional<std::string> base32Decode(std::string_view text);

// The six-digit code of `key` for the step number `step` (Unix time / 30).
std::string code(std::string_view key, std::int64_t step);

// The step whose code `typed` is, looking one step either side of `unixTime` for clock drift,
// and only at steps after `lastUsedStep` so a code is never taken twice. Nullopt otherwise.
std::optional<std::int64_t> matchingStep(std::string_view key, std::string_view typed, std::int64_t unixTime,
                                         std::int64_t lastUsedStep);

// otpauth://totp/Vessra:{account}?secret=…&issuer=Vessra — what an authenticator app reads.
std::string provisioningUri(const std::string& account, std::string_view key);

}  // namespace vessra::totp
