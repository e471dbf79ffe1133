/*
 * Creates and checks six-digit time-based codes, and converts their keys to and from base32.
 * `matchingStep` turns the time into a step number and compares the typed text with what `code`
 * computes for the neighbouring steps. Nothing is stored here: the caller keeps the key and the
 * last accepted step.
 */
#include "security/totp.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

#include "security/crypto.hpp"

namespace vessra::totp {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

// The unsigned type keeps `c >> 4` within 0 to 15 for bytes above 127. Text is escaped byte by
// byte, so a space becomes %20 and a two-byte UTF-8 character becomes two escapes.
std::string uriEscape(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '@') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

// Byte 0x66 (01100110) gives 01100, "M", and the remaining 110 is filled with zeros to 11000, "Y".
// Old bits shifted out of `buffer` do no harm, since at most 12 are needed at a time.
std::string base32Encode(std::string_view bytes) {
  std::string out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    buffer = (buffer << 8) | c;
    bits += 8;
    while (bits >= 5) {
      out += kAlphabet[(buffer >> (bits - 5)) & 31];
      bits -= 5;
    }
  }
  if (bits > 0) out += kAlphabet[(buffer << (5 - bits)) & 31];
  return out;
}

// Leftover bits that do not fill a byte are dropped: "MY" holds 10 bits and yields one byte. Empty
// text gives an empty string, not nullopt.
std::optional<std::string> base32Decode(std::string_view text) {
  std::string out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (char raw : text) {
    if (raw == ' ' || raw == '=' || raw == '-') continue;
    const char c = (raw >= 'a' && raw <= 'z') ? static_cast<char>(raw - 'a' + 'A') : raw;
    const auto at = kAlphabet.find(c);
    if (at == std::string_view::npos) return std::nullopt;
    buffer = (buffer << 5) | static_cast<std::uint32_t>(at);
    bits += 5;
    if (bits >= 8) {
      out += static_cast<char>((buffer >> (bits - 8)) & 0xff);
      bits -= 8;
    }
  }
  return out;
}

std::string code(std::string_view key, std::int64_t step) {
  std::array<unsigned char, 8> message{};
  // The step is written big-endian, lowest byte last, as the standard requires.
  for (int i = 7; i >= 0; --i) {
    message[static_cast<std::size_t>(i)] = static_cast<unsigned char>(step & 0xff);
    step >>= 8;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), message.data(), message.size(), digest, &length);
  // The low four bits give an offset of 0 to 15, so the four bytes read end at index 18 at most,
  // inside the 20-byte SHA-1 digest.
  const int offset = digest[length - 1] & 0x0f;
  const std::uint32_t binary = (static_cast<std::uint32_t>(digest[offset] & 0x7f) << 24) |
                               (static_cast<std::uint32_t>(digest[offset + 1]) << 16) |
                               (static_cast<std::uint32_t>(digest[offset + 2]) << 8) |
                               static_cast<std::uint32_t>(digest[offset + 3]);
  std::string digits = std::to_string(binary % 1'000'000);
  // Leading zeros belong to the code: 1234 becomes "001234".
  return std::string(6 - digits.size(), '0') + digits;
}

// At Unix time 1000 the current step is 33, so 32 to 34 are candidates; with `lastUsedStep` 33
// only 34 remains. The caller must save the returned step and pass it next time, or the same code
// would match again.
std::optional<std::int64_t> matchingStep(std::string_view key, std::string_view typed, std::int64_t unixTime,
                                         std::int64_t lastUsedStep) {
  std::string cleaned;
  for (char c : typed)
    if (c != ' ') cleaned += c;
  if (cleaned.size() != 6) return std::nullopt;
  const std::int64_t now = unixTime / kStepSeconds;
  std::optional<std::int64_t> found;
  // Every candidate is compared, in constant time, so the timing says nothing about which one.
  for (std::int64_t step = now - 1; step <= now + 1; ++step)
    if (step > lastUsedStep && crypto::equalConstantTime(code(key, step), cleaned) && !found) found = step;
  return found;
}

// The digits, period and algorithm written here must agree with `code` and `kStepSeconds`, or the
// app would show codes that do not match.
std::string provisioningUri(const std::string& account, std::string_view key) {
  return "otpauth://totp/Vessra:" + uriEscape(account) + "?secret=" + base32Encode(key) +
         "&issuer=Vessra&algorithm=SHA1&digits=6&period=30";
}

}  // namespace vessra::totp
