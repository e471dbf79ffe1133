#pragma once
// The values of one desktop sign-in attempt and the texts built from them: the PKCE pair, the
// state, the authorization address and the token request's form body. Pure functions, no I/O
// beyond the system's secure random source.

#include <QByteArray>
#include <QString>

#include <optional>

namespace vessra::shell {

inline constexpr char kGoogleScope[] = "openid email profile";

// Held in memory only while one command runs; never logged or stored.
struct DesktopSignInAttempt {
  QString redirectUri;    // http://127.0.0.1:{port}/callback
  QString codeVerifier;   // 32 random bytes, base64url without padding: 43 characters
  QString codeChallenge;  // S256 of the verifier: 43 characters
  QString state;          // 16 random bytes, base64url without padding: 22 characters
};

QString redirectUriForPort(quint16 port);

// A fresh attempt for the listener's port, from QRandomGenerator::system().
DesktopSignInAttempt newDesktopSignInAttempt(quint16 port);

QString base64UrlWithoutPadding(const QByteArray& bytes);

// SHA-256 of the verifier's characters, base64url without padding (PKCE method "S256").
QString codeChallengeFor(const QString& codeVerifier);

// Every byte of the UTF-8 form other than an ASCII letter or digit becomes %XX, so "-", "_",
// ".", "~", ":" and "/" are encoded too and a blank becomes %20.
QString strictPercentEncode(const QString& value);

// application/x-www-form-urlencoded serialisation of one value: letters, digits and "*-._"
// stay, a blank becomes "+", every other byte %XX.
QByteArray formUrlEncode(const QString& value);

// The endpoint followed by the query with exactly these keys, in this order: response_type,
// client_id, redirect_uri, scope, state, code_challenge, code_challenge_method, access_type,
// prompt.
QString buildAuthorizationAddress(const QString& endpoint, const QString& clientId,
                                  const DesktopSignInAttempt& attempt);

// grant_type, code, redirect_uri, client_id, code_verifier and, only when configured,
// client_secret last.
QByteArray buildTokenRequestBody(const QString& code, const DesktopSignInAttempt& attempt, const QString& clientId,
                                 const std::optional<QString>& clientSecret);

}  // namespace vessra::shell
