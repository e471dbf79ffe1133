/*
 * Pins the exact text that the sign-in's value functions produce and accept, against literal
 * strings and without any network. The SignInAttempt tests cover the fresh random values, the
 * address for the browser and the token request body, which use two different encodings. The
 * callback tests cover the way back: the bytes answered to the browser, and which raw requests
 * count as its return.
 */
#include "oauth_callback.h"
#include "qt_test_printers.h"
#include "sign_in_attempt.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

namespace vessra::shell {
namespace {

// The expected text has no trailing =, so padding has to be dropped from the encoded digest.
TEST(SignInAttempt, ChallengeMatchesRfc7636AppendixB) {
  EXPECT_EQ(codeChallengeFor(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
            QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

TEST(SignInAttempt, FreshValuesHaveTheirLengthsAlphabetAndNeverRepeat) {
  const QRegularExpression base64Url(QStringLiteral("^[A-Za-z0-9_-]+$"));
  // Verifiers and states share one set, so 50 rounds must leave 100 distinct entries. The
  // challenge is derived from the verifier and is left out.
  std::set<QString> seen;
  for (int i = 0; i < 50; ++i) {
    const DesktopSignInAttempt attempt = newDesktopSignInAttempt(5000);
    EXPECT_EQ(attempt.redirectUri, QStringLiteral("http://127.0.0.1:5000/callback"));
    // 43 is the unpadded base64url length of 32 bytes: 256 bits at 6 per character, rounded up.
    // The state's 22 characters fit 16 bytes in the same way.
    EXPECT_EQ(attempt.codeVerifier.size(), 43);
    EXPECT_EQ(attempt.codeChallenge.size(), 43);
    EXPECT_EQ(attempt.state.size(), 22);
    EXPECT_EQ(attempt.codeChallenge, codeChallengeFor(attempt.codeVerifier));
    for (const QString& value : {attempt.codeVerifier, attempt.codeChallenge, attempt.state}) {
      EXPECT_TRUE(base64Url.match(value).hasMatch()) << value.toStdString();
    }
    EXPECT_TRUE(seen.insert(attempt.codeVerifier).second);
    EXPECT_TRUE(seen.insert(attempt.state).second);
  }
}

// Stricter than usual URL encoding: - _ . and ~ are escaped too, and a space becomes %20, not +.
// Escapes are made per UTF-8 byte, so a single é gives two of them.
TEST(SignInAttempt, StrictPercentEncodingKeepsOnlyLettersAndDigits) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Az09", "Az09"},
      {"-_.~:/ ", "%2D%5F%2E%7E%3A%2F%20"},
      {"a+b&c=d?e#f%", "a%2Bb%26c%3Dd%3Fe%23f%25"},
      {"\xC3\xA9", "%C3%A9"},  // UTF-8 bytes, upper-case hex
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(strictPercentEncode(QString::fromUtf8(c.in)), QString::fromLatin1(c.out)) << c.in;
}

// Values from the client id and the attempt are strictly encoded, hence %2D and %2E inside them,
// while parameter names keep their underscores. The address carries the challenge but not the
// verifier. The order of the parameters is part of the comparison.
TEST(SignInAttempt, AuthorizationAddressForPort5000) {
  DesktopSignInAttempt attempt;
  attempt.redirectUri = redirectUriForPort(5000);
  attempt.codeVerifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
  attempt.codeChallenge = codeChallengeFor(attempt.codeVerifier);
  attempt.state = QStringLiteral("ab-_cdefghijklmnopqrst");

  EXPECT_EQ(buildAuthorizationAddress(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth"),
                                      QStringLiteral("123-abc.apps.googleusercontent.com"), attempt),
            QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth?response_type=code"
                           "&client_id=123%2Dabc%2Eapps%2Egoogleusercontent%2Ecom"
                           "&redirect_uri=http%3A%2F%2F127%2E0%2E0%2E1%3A5000%2Fcallback"
                           "&scope=openid%20email%20profile"
                           "&state=ab%2D%5Fcdefghijklmnopqrst"
                           "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw%2DcM"
                           "&code_challenge_method=S256&access_type=offline&prompt=consent"));
}

// The body uses form encoding instead: a space becomes +, - _ . and * stay as they are, and ~
// turns into %7E.
TEST(SignInAttempt, TokenRequestBodyOrderAndOptionalSecret) {
  DesktopSignInAttempt attempt;
  attempt.redirectUri = redirectUriForPort(5000);
  attempt.codeVerifier = QStringLiteral("v-_.~1");
  const QByteArray common =
      "grant_type=authorization_code&code=4%2F0A+b%2Bc&redirect_uri=http%3A%2F%2F127.0.0.1%3A5000%2Fcallback"
      "&client_id=id.apps&code_verifier=v-_.%7E1";
  // Without a secret the client_secret field is left out altogether, not sent empty; with one it
  // comes last.
  EXPECT_EQ(buildTokenRequestBody(QStringLiteral("4/0A b+c"), attempt, QStringLiteral("id.apps"), std::nullopt),
            common);
  EXPECT_EQ(
      buildTokenRequestBody(QStringLiteral("4/0A b+c"), attempt, QStringLiteral("id.apps"), QStringLiteral("s&*x")),
      common + "&client_secret=s%26*x");
}

TEST(CallbackAnswer, IsTheExactCompletionPage) {
  const QByteArray body = "<html><body><h2>Login complete. You can close this window.</h2></body></html>";
  // The literal Content-Length below is right only for a 77-byte page, so a changed text must
  // change both.
  ASSERT_EQ(body.size(), 77);
  EXPECT_EQ(
      callbackCompletionAnswer(),
      "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 77\r\nConnection: close\r\n\r\n" +
          body);
}

TEST(CallbackRequest, RecognisesOnlyCallbackPathsAndDecodesTheForm) {
  const std::optional<QString> none;
  // An absent name is none, while a name present without a value is QString(). A repeated name
  // takes its last value, broken escapes such as %zz stay as written, and bytes that are not valid
  // UTF-8 become U+FFFD. The path must be /callback directly followed by a question mark, even if
  // nothing comes after it.
  const struct {
    QByteArray request;
    bool answered;
    std::optional<QString> code;
    std::optional<QString> state;
  } cases[] = {
      {"GET /callback?code=abc&state=xyz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", true, QStringLiteral("abc"),
       QStringLiteral("xyz")},
      {"GET /callback?code=4%2F0A+b%2bc&state=s%20t HTTP/1.1\r\n", true, QStringLiteral("4/0A b+c"),
       QStringLiteral("s t")},
      {"GET /callback?code=1&code=2&state=a&state=b&x=y HTTP/1.1", true, QStringLiteral("2"), QStringLiteral("b")},
      {"GET /callback?error=access_denied&state=s HTTP/1.1\r\n", true, none, QStringLiteral("s")},
      {"GET /callback? HTTP/1.1\r\n", true, none, none},
      {"GET /callback?code&state=&& HTTP/1.1\r\n", true, QString(), QString()},
      {"GET /callback?code=%zz%4&state=%FF HTTP/1.1\r\n", true, QStringLiteral("%zz%4"), QStringLiteral("\uFFFD")},
      {"GET /callback?code=\xFF&state=1 HTTP/1.1\r\n", true, QStringLiteral("\uFFFD"), QStringLiteral("1")},
      {"  GET\t/callback?code=c&state=s\r\n", true, QStringLiteral("c"), QStringLiteral("s")},
      {"GET /callback?code=c&state=s", true, QStringLiteral("c"), QStringLiteral("s")},  // no line end
      {"GET /favicon.ico HTTP/1.1\r\n\r\n", false, none, none},
      {"GET /callback HTTP/1.1\r\n\r\n", false, none, none},
      {"GET /callbackx?code=c&state=s HTTP/1.1\r\n", false, none, none},
      {"GET /Callback?code=c&state=s HTTP/1.1\r\n", false, none, none},
      {"GET http://127.0.0.1/callback?code=c&state=s HTTP/1.1\r\n", false, none, none},
      {"GET\r\n/callback?code=c&state=s HTTP/1.1\r\n", false, none, none},  // the path must be on the first line
      {"/callback?code=c&state=s\r\n", false, none, none},                  // the second piece is the path
      {"", false, none, none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.toStdString());
    const auto parsed = parseCallbackRequest(c.request);
    // ASSERT leaves the test on a mismatch, so the fields below are read only from a parsed
    // request.
    ASSERT_EQ(parsed.has_value(), c.answered);
    if (!parsed) continue;
    EXPECT_EQ(parsed->code, c.code);
    EXPECT_EQ(parsed->state, c.state);
  }
}

}  // namespace
}  // namespace vessra::shell
