#pragma once
// runDesktopGoogleSignIn: one whole desktop sign-in attempt, from the loopback listener to the
// {id_token, profile_image} answer. Blocking; meant for a worker thread.

#include <QJsonObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <optional>

namespace vessra::shell {

class BrowserLauncher;

// Google's endpoints, each replaceable through the environment (VESSRA_GOOGLE_AUTH_URL,
// VESSRA_GOOGLE_TOKEN_URL, VESSRA_GOOGLE_USERINFO_URL) so tests can use a local stand-in.
struct GoogleEndpoints {
  QString authorization;
  QString token;
  QString userInfo;
};

GoogleEndpoints googleEndpointsFromEnvironment();

// Whether an endpoint override may replace Google's address. The token endpoint receives the
// client secret and the PKCE verifier, so a release build accepts only https, or plain http to
// this machine (127.0.0.1, localhost, [::1]) where the tests' stand-in runs. A refused override
// is ignored (with a warning) and Google's own address is used.
bool endpointOverrideAllowed(const QString& address, bool releaseBuild);

struct GoogleSignInSettings {
  QString clientId;
  std::optional<QString> clientSecret;  // sent in the token request only when set
  GoogleEndpoints endpoints;
  std::chrono::milliseconds callbackTimeLimit = std::chrono::minutes(5);
};

inline constexpr char kMissingClientIdText[] = "Missing GOOGLE_CLIENT_ID";

// Reads GOOGLE_CLIENT_ID, GOOGLE_CLIENT_SECRET and the endpoints now (never cached). Answers
// nullopt when the client identifier is unset, empty or not valid Unicode.
std::optional<GoogleSignInSettings> readGoogleSignInSettings();

struct SignInOutcome {
  QJsonObject result;  // {id_token, profile_image} on success
  QString error;       // empty on success
};

// Listens on 127.0.0.1 (a free port), opens the authorization address through the launcher,
// waits for the callback, checks the state, exchanges the code and reads the profile picture.
// The launcher is called on this (worker) thread. Setting *cancelled ends the attempt soon.
SignInOutcome runDesktopGoogleSignIn(const GoogleSignInSettings& settings, BrowserLauncher& browser,
                                     const std::atomic<bool>* cancelled);

}  // namespace vessra::shell
