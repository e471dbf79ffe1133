#pragma once
// Verifies Google ID tokens (RS256) against a JWKS taken from a URL or a file: signature,
// issuer, audience and expiry. Keys are cached for an hour and re-read when an unknown key
// id shows up (at most once a minute).
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vessra {

struct GoogleIdentity {
  std::string subject, email, givenName, familyName, picture;
};

class GoogleVerifier {
 public:
  GoogleVerifier(std::vector<std::string> audiences, std::string jwksSource);
  bool configured() const { return !audiences_.empty(); }
  // Throws ApiError(401) naming what failed.
  GoogleIdentity verify(const std::string& idToken);

 private:
  nlohmann::json keyFor(const std::string& kid);
  std::string readJwks() const;

  std::vector<std::string> audiences_;
  std::string source_;
  std::mutex mutex_;
  nlohmann::json keys_ = nlohmann::json::array();
  std::time_t fetchedAt_ = 0;
};

// RS256 check of `signingInput` with a JWK's n and e (base64url); false on any failure.
bool verifyRs256(const std::string& signingInput, const std::string& signature, const std::string& nB64,
                 const std::string& eB64);

}  // namespace vessra
