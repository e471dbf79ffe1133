/*
 * Makes the one-time values of a sign-in attempt and builds the two request texts that carry them.
 * The authorization address sends the state and the SHA-256 challenge; the token request body
 * later sends the verifier itself, so both builders must be given the same attempt. Values are
 * encoded from their UTF-8 bytes, strictly for the address and as a form for the body.
 */
#include "sign_in_attempt.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace vessra::shell {
namespace {

template <std::size_t Words>
QByteArray secureRandomBytes() {
  std::array<quint32, Words> words{};
  // Uses the operating system's generator instead of a seeded one, because the verifier and the
  // state must be unguessable.
  QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
  return QByteArray(reinterpret_cast<const char*>(words.data()), static_cast<qsizetype>(sizeof(words)));
}

// Explicit ranges keep the result independent of the locale, and bytes of non-ASCII characters
// fail them.
bool isAsciiAlphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

void appendPercentByte(QByteArray& out, char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Unsigned, so that a byte such as 0xC3 shifts to 12 and not to a negative index; it is written
  // as "%C3".
  const auto value = static_cast<unsigned char>(byte);
  out.append('%');
  out.append(kHex[value >> 4]);
  out.append(kHex[value & 0x0F]);
}

}  // namespace

QString redirectUriForPort(quint16 port) { return QStringLiteral("http://127.0.0.1:%1/callback").arg(port); }

QString base64UrlWithoutPadding(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString codeChallengeFor(const QString& codeVerifier) {
  // The hash covers the verifier's text as it is sent, not the random bytes behind it; the server
  // hashes that same text.
  return base64UrlWithoutPadding(QCryptographicHash::hash(codeVerifier.toUtf8(), QCryptographicHash::Sha256));
}

DesktopSignInAttempt newDesktopSignInAttempt(quint16 port) {
  DesktopSignInAttempt attempt;
  attempt.redirectUri = redirectUriForPort(port);
  // 32 bytes become 43 characters without padding, the shortest verifier PKCE permits, so fewer
  // words would break the exchange.
  attempt.codeVerifier = base64UrlWithoutPadding(secureRandomBytes<8>());  // 32 bytes
  attempt.codeChallenge = codeChallengeFor(attempt.codeVerifier);
  attempt.state = base64UrlWithoutPadding(secureRandomBytes<4>());  // 16 bytes
  return attempt;
}

QString strictPercentEncode(const QString& value) {
  QByteArray out;
  for (char byte : value.toUtf8()) {
    // Escapes even "-", "." and "_", unlike formUrlEncode: "a-b c" becomes "a%2Db%20c" here and
    // "a-b+c" there.
    if (isAsciiAlphanumeric(byte)) {
      out.append(byte);
    } else {
      appendPercentByte(out, byte);
    }
  }
  return QString::fromLatin1(out);
}

QByteArray formUrlEncode(const QString& value) {
  QByteArray out;
  for (char byte : value.toUtf8()) {
    if (isAsciiAlphanumeric(byte) || byte == '*' || byte == '-' || byte == '.' || byte == '_') {
      out.append(byte);
    } else if (byte == ' ') {
      out.append('+');
    } else {
      appendPercentByte(out, byte);
    }
  }
  return out;
}

QString buildAuthorizationAddress(const QString& endpoint, const QString& clientId,
                                  const DesktopSignInAttempt& attempt) {
  // The "?" is added unconditionally, so endpoint must not already contain a query.
  return endpoint + QStringLiteral("?response_type=code") + QStringLiteral("&client_id=") +
         strictPercentEncode(clientId) + QStringLiteral("&redirect_uri=") + strictPercentEncode(attempt.redirectUri) +
         QStringLiteral("&scope=") + strictPercentEncode(QString::fromLatin1(kGoogleScope)) +
         QStringLiteral("&state=") + strictPercentEncode(attempt.state) + QStringLiteral("&code_challenge=") +
         strictPercentEncode(attempt.codeChallenge) +
         QStringLiteral("&code_challenge_method=S256&access_type=offline&prompt=consent");
}

QByteArray buildTokenRequestBody(const QString& code, const DesktopSignInAttempt& attempt, const QString& clientId,
                                 const std::optional<QString>& clientSecret) {
  QByteArray body = "grant_type=authorization_code";
  body += "&code=" + formUrlEncode(code);
  body += "&redirect_uri=" + formUrlEncode(attempt.redirectUri);
  body += "&client_id=" + formUrlEncode(clientId);
  body += "&code_verifier=" + formUrlEncode(attempt.codeVerifier);
  if (clientSecret) body += "&client_secret=" + formUrlEncode(*clientSecret);
  return body;
}

}  // namespace vessra::shell
