#pragma once
// Small cryptographic helpers over libsodium: password hashing (argon2id), random tokens,
// SHA-256 and base64url.
#include <string>
#include <string_view>

namespace vessra::crypto {

void init();  // once, before any other call

// `fast` lowers argon2id's limits to the minimum: for tests only.
std::string hashPassword(const std::string& password, bool fast);
bool verifyPassword(const std::string& password, const std::string& hash);

// 32 random bytes as base64url text: refresh tokens, reset tokens, handshake codes.
std::string randomToken(std::size_t bytes = 32);
std::string randomHex(std::size_t bytes);
std::string sha256Hex(std::string_view data);

std::string base64UrlEncode(std::string_view bytes);
// Accepts base64url with or without padding; returns false on any invalid character.
bool base64UrlDecode(std::string_view text, std::string& out);

// Credentials the service must read back (a gateway's merchant key and passphrase, which it
// signs with) are stored sealed: authenticated encryption under the installation's key.
// setSealingKey takes a secret of at least 32 bytes (hashed to the key); call it at start-up.
void setSealingKey(std::string_view secret);
// "" stays "" (nothing stored); anything else becomes "sealed:v1:<base64url nonce+box>".
std::string seal(std::string_view plain);
// The inverse; throws std::runtime_error for a tampered value or one sealed under another key.
// Text without the prefix is returned as it stands.
std::string unseal(std::string_view stored);

// Constant-time comparison of equal-length strings.
bool equalConstantTime(std::string_view a, std::string_view b);

}  // namespace vessra::crypto
