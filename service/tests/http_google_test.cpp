// Google sign-in with ID tokens signed by a key of the test's own, published in a JWKS file.
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <ctime>
#include <fstream>

#include "security/crypto.hpp"
#include "support/fixture.hpp"

namespace vessra::test {
namespace {

// The tests start the service with a key set file that holds the public half of a key made here,
// so they can sign whatever claims they like and have the service verify them. RsaKey exports its
// public numbers and builds RS256 tokens; the fixture writes the key set, starts the process and
// supplies a set of claims that is accepted. A test takes those claims, changes the ones it is
// about, signs them and posts the token to /auth/google. The key set has to be on disk before the
// process starts.
struct RsaKey {
  EVP_PKEY* key = nullptr;
  RsaKey() : key(EVP_RSA_gen(2048)) {}
  ~RsaKey() { EVP_PKEY_free(key); }
  // The destructor frees the key, so a copy of the struct would free the same key twice.
  RsaKey(const RsaKey&) = delete;
  RsaKey& operator=(const RsaKey&) = delete;

  // Writes one public number as a JWK holds it: big-endian bytes with no leading zeros, then
  // base64url. The exponent 65537 is the bytes 01 00 01 and becomes AQAB.
  std::string param(const char* name) const {
    BIGNUM* bn = nullptr;
    EVP_PKEY_get_bn_param(key, name, &bn);
    std::string bytes(static_cast<std::size_t>(BN_num_bytes(bn)), '\0');
    BN_bn2bin(bn, reinterpret_cast<unsigned char*>(bytes.data()));
    BN_free(bn);
    return crypto::base64UrlEncode(bytes);
  }
  json jwk(const std::string& kid) const {
    return {{"kty", "RSA"}, {"alg", "RS256"}, {"use", "sig"}, {"kid", kid}, {"n", param("n")}, {"e", param("e")}};
  }
  // The signature covers both encoded parts and the dot between them, so they are joined first and
  // sent exactly as signed. RS256 is SHA-256 with PKCS#1 v1.5 padding, OpenSSL's default for an
  // RSA key.
  std::string sign(const json& header, const json& claims) const {
    std::string input = crypto::base64UrlEncode(header.dump()) + "." + crypto::base64UrlEncode(claims.dump());
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    EVP_DigestSignInit(md, nullptr, EVP_sha256(), nullptr, key);
    std::size_t len = 0;
    // Without an output buffer this call reports the largest size a signature can have, 256 bytes
    // for a 2048-bit key. The second call signs and sets len to the real size.
    EVP_DigestSign(md, nullptr, &len, reinterpret_cast<const unsigned char*>(input.data()), input.size());
    std::string sig(len, '\0');
    EVP_DigestSign(md, reinterpret_cast<unsigned char*>(sig.data()), &len,
                   reinterpret_cast<const unsigned char*>(input.data()), input.size());
    EVP_MD_CTX_free(md);
    sig.resize(len);
    return input + "." + crypto::base64UrlEncode(sig);
  }
};

class GoogleTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // A skip in the base SetUp returns from that function alone; without this check the rest would
    // still run for a skipped test.
    if (IsSkipped()) return;
    folder_ = makeTempDir("vessra-jwks");
    jwks_ = folder_ / "jwks.json";
    std::ofstream(jwks_) << json{{"keys", {key_.jwk("test-key")}}}.dump();
    service_ = std::make_unique<ServiceProcess>(ServiceProcess::Options{
        .env = {{"VESSRA_GOOGLE_JWKS", jwks_.string()}, {"VESSRA_GOOGLE_CLIENT_ID", "desktop-id, web-id"}},
        .args = {}});
  }
  void TearDown() override {
    // The process goes before the folder its settings point into. After a skipped SetUp both are
    // empty and nothing is removed.
    service_.reset();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  json claims() const {
    long long now = std::time(nullptr);
    return {{"iss", "https://accounts.google.com"},
            {"aud", "web-id"},
            {"sub", "1098765"},
            {"email", "zanele@gmail.com"},
            {"email_verified", true},
            {"given_name", "Zanele"},
            {"family_name", "Khumalo"},
            {"iat", now},
            {"exp", now + 3600},
            {"picture", "https://lh3.googleusercontent.com/a/photo"}};
  }
  // The key and the key ID are chosen separately so that a test can make them disagree: another
  // key under the published ID, or the published key under an ID the key set lacks.
  std::string token(const json& c, const RsaKey& k, const std::string& kid = "test-key") const {
    return k.sign({{"alg", "RS256"}, {"kid", kid}, {"typ", "JWT"}}, c);
  }

  RsaKey key_;
  std::filesystem::path folder_, jwks_;
  std::unique_ptr<ServiceProcess> service_;
};

TEST_F(GoogleTest, ValidTokenSignsInAndCreatesTheAccountOnce) {
  auto& s = *service_;
  auto first = s.post("/auth/google", {{"id_token", token(claims(), key_)}});
  ASSERT_EQ(first.status, 200) << first.raw;
  json data = first.body["data"];
  EXPECT_EQ(data["user"]["email"], "zanele@gmail.com");
  EXPECT_EQ(data["user"]["profile_image"], "https://lh3.googleusercontent.com/a/photo");
  EXPECT_EQ(data["portfolio"]["name"], "Zanele's business");
  EXPECT_EQ(data["tokens"]["token_type"], "Bearer");

  json desktop = claims();
  desktop["aud"] = "desktop-id";
  auto second = s.post("/auth/google", {{"id_token", token(desktop, key_)}});
  ASSERT_EQ(second.status, 200) << second.raw;
  EXPECT_EQ(second.body["data"]["user"]["id"], data["user"]["id"]);
  EXPECT_EQ(second.body["data"]["available_portfolios"].size(), 1u);
}

TEST_F(GoogleTest, OnlyTheSignInThatCreatesTheAccountCountsAsAReferral) {
  auto& s = *service_;
  std::string affiliate = accessToken(registerUser(s, "affiliate@example.com"));
  std::string code = s.post("/affiliates/links", json::object(), affiliate).body["data"]["code"];
  ASSERT_EQ(s.post("/auth/google", {{"id_token", token(claims(), key_)}, {"affiliate_code", code}}).status, 200);
  ASSERT_EQ(s.post("/auth/google", {{"id_token", token(claims(), key_)}, {"aff", code}}).status, 200);
  registerUser(s, "linked@example.com");
  json linked = claims();
  linked["sub"] = "2222";
  linked["email"] = "linked@example.com";
  ASSERT_EQ(s.post("/auth/google", {{"id_token", token(linked, key_)}, {"aff", code}}).status, 200);
  // Three sign-ins carried the code, under two field names, but one created an account. The second
  // found it existing and the third was linked to a password account, so the count is 1.
  EXPECT_EQ(s.get("/affiliates/stats", affiliate).body["data"]["conversions"], 1);
}

TEST_F(GoogleTest, ExistingPasswordAccountIsLinkedByVerifiedAddress) {
  auto& s = *service_;
  json reg = registerUser(s, "zanele@gmail.com", "Zanele Designs");
  auto google = s.post("/auth/google", {{"id_token", token(claims(), key_)}});
  ASSERT_EQ(google.status, 200) << google.raw;
  EXPECT_EQ(google.body["data"]["user"]["id"], reg["user"]["id"]);
  // A newly created account would have been given "Zanele's business", so the registered name
  // shows that no second business was made.
  EXPECT_EQ(google.body["data"]["portfolio"]["name"], "Zanele Designs");
}

TEST_F(GoogleTest, LinkingEndsThePasswordAndEverySessionOfTheAccount) {
  auto& s = *service_;
  // Someone registered the address before its owner: their password and sessions must not
  // survive the owner's Google sign-in.
  json squatter = registerUser(s, "zanele@gmail.com");
  json squatterLogin = s.post("/auth/login", {{"email", "zanele@gmail.com"}, {"password", "Str0ng-pass!"}}).body;
  // The token has to work here, or the 401 after the linking would prove nothing.
  ASSERT_EQ(s.get("/portfolios", accessToken(squatter)).status, 200);
  auto google = s.post("/auth/google", {{"id_token", token(claims(), key_)}});
  ASSERT_EQ(google.status, 200) << google.raw;
  EXPECT_EQ(google.body["data"]["user"]["id"], squatter["user"]["id"]);
  EXPECT_EQ(google.body["data"]["user"]["has_password"], false);
  EXPECT_EQ(google.body["data"]["user"]["google_linked"], true);
  EXPECT_EQ(s.post("/auth/login", {{"email", "zanele@gmail.com"}, {"password", "Str0ng-pass!"}}).status, 401);
  for (const json& tokens : {squatter["tokens"], squatterLogin["data"]["tokens"]}) {
    EXPECT_EQ(s.get("/portfolios", tokens["access_token"]).status, 401);
    EXPECT_EQ(s.post("/auth/refresh", {{"refresh_token", tokens["refresh_token"]}}).status, 401);
  }
  EXPECT_EQ(s.get("/portfolios", accessToken(google.body["data"])).status, 200);
}

TEST_F(GoogleTest, AnAccountLinkedToOneGoogleAccountRefusesAnother) {
  auto& s = *service_;
  auto owner = s.post("/auth/google", {{"id_token", token(claims(), key_)}});
  ASSERT_EQ(owner.status, 200) << owner.raw;
  json other = claims();
  // The address stays the same and the subject differs, which is what makes this a different
  // Google account.
  other["sub"] = "2222222";
  auto refused = s.post("/auth/google", {{"id_token", token(other, key_)}});
  EXPECT_EQ(refused.status, 409) << refused.raw;
  EXPECT_EQ(refused.body["message"],
            "This email address is already linked to a different Google account. Sign in with that Google account.");
  // The link stands: the first Google account still reaches the same user.
  auto again = s.post("/auth/google", {{"id_token", token(claims(), key_)}});
  ASSERT_EQ(again.status, 200) << again.raw;
  EXPECT_EQ(again.body["data"]["user"]["id"], owner.body["data"]["user"]["id"]);
}

TEST_F(GoogleTest, RefusesForeignExpiredOrForgedTokens) {
  auto& s = *service_;
  RsaKey other;
  struct Case {
    const char* what;
    std::string token;
  };
  json wrongAudience = claims();
  wrongAudience["aud"] = "someone-else";
  json expired = claims();
  expired["exp"] = std::time(nullptr) - 3600;
  json wrongIssuer = claims();
  wrongIssuer["iss"] = "https://evil.example";
  json unverified = claims();
  unverified["email_verified"] = false;
  std::string good = token(claims(), key_);
  // The substring starts at the first dot, so a header naming HS256 is put in front of a genuine
  // payload and signature. The key ID is still the published one, which leaves the algorithm as
  // the reason to refuse.
  std::string hs256 = crypto::base64UrlEncode(R"({"alg":"HS256","kid":"test-key"})") + good.substr(good.find('.'));
  std::vector<Case> cases = {
      {"wrong audience", token(wrongAudience, key_)},
      {"expired", token(expired, key_)},
      {"bad signature", token(claims(), other)},
      {"unknown key", token(claims(), key_, "other-key")},
      {"wrong issuer", token(wrongIssuer, key_)},
      {"unverified e-mail", token(unverified, key_)},
      {"algorithm swapped", hs256},
      {"garbage", "not.a.token"},
  };
  for (const auto& c : cases) {
    auto r = s.post("/auth/google", {{"id_token", c.token}});
    EXPECT_EQ(r.status, 401) << c.what << ": " << r.raw;
    EXPECT_EQ(r.body["success"], false) << c.what;
  }
  // A missing token is a validation error, 422, while a token that fails verification is 401.
  EXPECT_EQ(s.post("/auth/google", json::object()).status, 422);
  // Nothing was left behind by the refusals: the first good sign-in creates one business.
  auto good2 = s.post("/auth/google", {{"id_token", good}});
  ASSERT_EQ(good2.status, 200);
  EXPECT_EQ(good2.body["data"]["available_portfolios"].size(), 1u);
}

}  // namespace
}  // namespace vessra::test
