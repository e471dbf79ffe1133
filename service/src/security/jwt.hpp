#pragma once
// HS256 JSON Web Tokens for access tokens. The algorithm is pinned: a token whose header
// names anything but HS256 is refused before its signature is looked at.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vessra::jwt {

std::string signHs256(const nlohmann::json& claims, const std::string& secret);

enum class Verdict { Valid, Malformed, BadSignature, Expired };

struct Verified {
  Verdict verdict = Verdict::Malformed;
  nlohmann::json claims;
};

// Checks structure, algorithm, signature and `exp` (seconds since the epoch) against `now`.
Verified verifyHs256(const std::string& token, const std::string& secret, long long now);

// Splits "a.b.c" and decodes the JSON of header and payload; false when malformed.
bool decodeParts(const std::string& token, nlohmann::json& header, nlohmann::json& payload, std::string& signingInput,
                 std::string& signature);

}  // namespace vessra::jwt
