/*
 * Turns a Google ID token into a GoogleIdentity or an error. verify splits the token, has keyFor
 * find the key its header names, checks the signature with verifyRs256 and only then judges the
 * claims. keyFor answers from a key cache guarded by mutex_ and refills it through readJwks, which
 * reads a URL or a local file. Failed token checks give 401; a missing configuration, or a failed
 * key read with no cached key to fall back on, gives 503.
 */
#include "security/google_id_token.hpp"

#include <curl/curl.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "core/api_error.hpp"
#include "security/crypto.hpp"
#include "security/jwt.hpp"

namespace vessra {
namespace {

// The write callback for curl: out is the body string that readJwks registers. Returning less than
// was offered makes curl abort the transfer, so a body over 1 MiB ends as an exception in
// readJwks.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  auto* s = static_cast<std::string*>(out);
  if (s->size() + size * count > (1 << 20)) return 0;  // a key set is a few KB
  s->append(data, size * count);
  return size * count;
}

}  // namespace

bool verifyRs256(const std::string& signingInput, const std::string& signature, const std::string& nB64,
                 const std::string& eB64) {
  std::string n, e;
  // The modulus must decode to at least 256 bytes, which is 2048 bits; shorter RSA keys are
  // refused.
  if (!crypto::base64UrlDecode(nB64, n) || !crypto::base64UrlDecode(eB64, e) || n.size() < 256) return false;
  auto bnFree = [](BIGNUM* b) { BN_free(b); };
  std::unique_ptr<BIGNUM, decltype(bnFree)> bn(
      BN_bin2bn(reinterpret_cast<const unsigned char*>(n.data()), static_cast<int>(n.size()), nullptr), bnFree);
  // Both numbers must stay alive until OSSL_PARAM_BLD_to_param has run, because the builder refers
  // to them until then.
  std::unique_ptr<BIGNUM, decltype(bnFree)> be(
      BN_bin2bn(reinterpret_cast<const unsigned char*>(e.data()), static_cast<int>(e.size()), nullptr), bnFree);
  std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> bld(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
  if (!bn || !be || !bld || !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, bn.get()) ||
      !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, be.get()))
    return false;
  std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(bld.get()), OSSL_PARAM_free);
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> kctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr),
                                                                   EVP_PKEY_CTX_free);
  EVP_PKEY* raw = nullptr;
  if (!params || !kctx || EVP_PKEY_fromdata_init(kctx.get()) <= 0 ||
      EVP_PKEY_fromdata(kctx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0)
    return false;
  // EVP_PKEY_fromdata allocated the key into raw; from here the smart pointer owns it.
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(raw, EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // With no further settings an RSA key is verified with PKCS#1 v1.5 padding, which is what RS256
  // means.
  if (!md || EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha256(), nullptr, pkey.get()) <= 0) return false;
  // Only 1 means a valid signature. A mismatch gives 0 and an error may be negative, so a plain
  // truth test would accept errors.
  return EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(signingInput.data()), signingInput.size()) == 1;
}

GoogleVerifier::GoogleVerifier(std::vector<std::string> audiences, std::string jwksSource)
    : audiences_(std::move(audiences)), source_(std::move(jwksSource)) {}

std::string GoogleVerifier::readJwks() const {
  // Anything without a lower-case http or https prefix is taken as a file path.
  if (source_.rfind("https://", 0) != 0 && source_.rfind("http://", 0) != 0) {
    std::ifstream in(source_, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the JWKS file " + source_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string body;
  CURL* curl = curl_easy_init();
  if (!curl) throw std::runtime_error("curl could not start");
  curl_easy_setopt(curl, CURLOPT_URL, source_.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  // Keeps curl from using signals for its timeouts, which matters in a process with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Makes an HTTP status of 400 or above a failure instead of handing its error page to the JSON
  // parser.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  CURLcode rc = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK) throw std::runtime_error(std::string("cannot fetch Google's keys: ") + curl_easy_strerror(rc));
  return body;
}

// Returns a copy of the key, usable after the lock is released, or null when the id is unknown.
// The lock is held during a fetch, so concurrent callers wait for its result.
nlohmann::json GoogleVerifier::keyFor(const std::string& kid) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto find = [&]() -> nlohmann::json {
    for (const auto& k : keys_)
      if (k.is_object() && k.value("kid", "") == kid && k.value("kty", "") == "RSA") return k;
    return nullptr;
  };
  std::time_t now = std::time(nullptr);
  auto found = find();
  bool stale = now - fetchedAt_ > 3600;
  // An unknown id triggers a read once the set is over 60 seconds old, and any id does after 3600.
  // At an age of 90 seconds a known key comes from the cache and an unknown one causes a fetch.
  // fetchedAt_ starts at 0, so the first call always reads.
  if ((found.is_null() && now - fetchedAt_ > 60) || stale) {
    try {
      // Parsing without exceptions yields a discarded value for bad JSON, which fails the checks
      // below and leaves the cached keys in place.
      auto parsed = nlohmann::json::parse(readJwks(), nullptr, false);
      if (parsed.is_object() && parsed.contains("keys") && parsed["keys"].is_array()) {
        keys_ = parsed["keys"];
        fetchedAt_ = now;
      }
    } catch (const std::exception&) {
      // If the read fails, a key already found keeps working even though it is stale.
      if (found.is_null()) throw ApiError(503, "Google sign-in is unavailable: the signing keys could not be read.");
    }
    // Looked up again because the set may have been replaced: a key missing from the new set is no
    // longer accepted.
    found = find();
  }
  return found;
}

GoogleIdentity GoogleVerifier::verify(const std::string& idToken) {
  if (!configured()) throw ApiError(503, "Google sign-in is not configured on this service.");
  nlohmann::json header, claims;
  std::string input, signature;
  // The size is tested first, so an oversized token is never decoded.
  if (idToken.size() > 16384 || !jwt::decodeParts(idToken, header, claims, input, signature))
    throw unauthorized("The Google token is malformed.");
  // The algorithm is fixed here rather than taken from the token, which could otherwise name
  // "none" or an HMAC.
  if (header.value("alg", "") != "RS256" || !header.contains("kid") || !header["kid"].is_string())
    throw unauthorized("The Google token is not signed with RS256.");
  auto key = keyFor(header["kid"].get<std::string>());
  if (key.is_null() || !key.contains("n") || !key.contains("e") || !key["n"].is_string() || !key["e"].is_string())
    throw unauthorized("The Google token was signed with an unknown key.");
  if (!verifyRs256(input, signature, key["n"].get<std::string>(), key["e"].get<std::string>()))
    throw unauthorized("The Google token's signature is invalid.");

  auto iss = claims.value("iss", "");
  if (iss != "accounts.google.com" && iss != "https://accounts.google.com")
    throw unauthorized("The Google token has the wrong issuer.");
  // Stays false when aud is missing, so such a token is refused. A JWT may carry aud as one string
  // or as an array, where one match is enough.
  bool audienceOk = false;
  auto matches = [&](const nlohmann::json& a) {
    return a.is_string() && std::find(audiences_.begin(), audiences_.end(), a.get<std::string>()) != audiences_.end();
  };
  if (claims.contains("aud")) {
    if (claims["aud"].is_array()) {
      for (const auto& a : claims["aud"]) audienceOk = audienceOk || matches(a);
    } else {
      audienceOk = matches(claims["aud"]);
    }
  }
  if (!audienceOk) throw unauthorized("The Google token was issued for another application.");
  long long now = std::time(nullptr);
  const long long skew = 60;
  // Allows 60 seconds of clock difference: with exp at 1000 the token passes at 1059 and is
  // refused from 1060.
  if (!claims.contains("exp") || !claims["exp"].is_number() || claims["exp"].get<long long>() + skew <= now)
    throw unauthorized("The Google token has expired.");
  // iat is optional, but one more than 60 seconds ahead of this clock is refused.
  if (claims.contains("iat") && claims["iat"].is_number() && claims["iat"].get<long long>() > now + skew)
    throw unauthorized("The Google token is not valid yet.");
  auto str = [&](const char* k) {
    return claims.contains(k) && claims[k].is_string() ? claims[k].get<std::string>() : "";
  };
  GoogleIdentity id{str("sub"), str("email"), str("given_name"), str("family_name"), str("picture")};
  // The claim is accepted as a boolean or as the text "true".
  bool verified =
      claims.contains("email_verified") && (claims["email_verified"] == true || claims["email_verified"] == "true");
  // Only the subject and a verified e-mail address are required; the names and picture may be
  // empty.
  if (id.subject.empty() || id.email.empty() || !verified)
    throw unauthorized("The Google account has no verified e-mail address.");
  return id;
}

}  // namespace vessra
