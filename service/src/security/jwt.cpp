/*
 * Signs and verifies HS256 tokens, and splits tokens into decoded parts for other verifiers as
 * well. Signing and verifying both run hmac over the encoded "header.payload" text, so decoding
 * and re-encoding the JSON cannot alter what is checked. decodeParts checks form only; a caller
 * must verify the signature before relying on the payload.
 */
#include "security/jwt.hpp"

#include <sodium.h>

#include "security/crypto.hpp"

namespace vessra::jwt {
namespace {

// The multi-part calls take a key of any length, whereas libsodium's one-shot function expects
// exactly 32 bytes. The result is 32 raw bytes, not text.
std::string hmac(const std::string& input, const std::string& secret) {
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_state st;
  crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
  crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(input.data()), input.size());
  crypto_auth_hmacsha256_final(&st, mac);
  return std::string(reinterpret_cast<char*>(mac), sizeof mac);
}

}  // namespace

std::string signHs256(const nlohmann::json& claims, const std::string& secret) {
  static const std::string header = crypto::base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
  std::string input = header + "." + crypto::base64UrlEncode(claims.dump());
  return input + "." + crypto::base64UrlEncode(hmac(input, secret));
}

bool decodeParts(const std::string& token, nlohmann::json& header, nlohmann::json& payload, std::string& signingInput,
                 std::string& signature) {
  // For "aa.bb.cc" d1 is 2 and d2 is 5, so signingInput becomes "aa.bb". A third dot is refused.
  auto d1 = token.find('.');
  if (d1 == std::string::npos) return false;
  auto d2 = token.find('.', d1 + 1);
  if (d2 == std::string::npos || token.find('.', d2 + 1) != std::string::npos) return false;
  std::string h, p;
  if (!crypto::base64UrlDecode(std::string_view(token).substr(0, d1), h) ||
      !crypto::base64UrlDecode(std::string_view(token).substr(d1 + 1, d2 - d1 - 1), p) ||
      !crypto::base64UrlDecode(std::string_view(token).substr(d2 + 1), signature))
    return false;
  // With exceptions off, bad JSON yields a discarded value, which fails the is_object test below.
  header = nlohmann::json::parse(h, nullptr, false);
  payload = nlohmann::json::parse(p, nullptr, false);
  if (!header.is_object() || !payload.is_object()) return false;
  signingInput = token.substr(0, d2);
  return true;
}

Verified verifyHs256(const std::string& token, const std::string& secret, long long now) {
  Verified out;
  nlohmann::json header, payload;
  std::string input, signature;
  // out starts as Malformed, so the early returns need not set a verdict.
  if (token.size() > 8192 || !decodeParts(token, header, payload, input, signature)) return out;
  if (header.value("alg", "") != "HS256") return out;
  std::string expected = hmac(input, secret);
  if (signature.size() != expected.size() || !crypto::equalConstantTime(signature, expected)) {
    out.verdict = Verdict::BadSignature;
    return out;
  }
  // exp is optional, but must be a number when present. There is no leeway: a token with exp 1000
  // is already expired when now is 1000.
  if (payload.contains("exp")) {
    if (!payload["exp"].is_number()) return out;
    if (now >= payload["exp"].get<long long>()) {
      out.verdict = Verdict::Expired;
      return out;
    }
  }
  out.verdict = Verdict::Valid;
  out.claims = std::move(payload);
  return out;
}

}  // namespace vessra::jwt
