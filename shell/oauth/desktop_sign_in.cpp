/*
 * Runs a Google sign-in with the OAuth authorization-code flow, blocking the calling thread.
 * runDesktopGoogleSignIn starts a loopback listener, sends the browser to an address that names
 * the listener's port, waits for the callback, checks its state and exchanges the code for tokens.
 * A failure up to that point ends the attempt with an error text, while a missing profile picture
 * does not. Both HTTP requests go through exchange, which polls the same cancel flag as the
 * callback wait. Settings and endpoint overrides are read from the environment beforehand.
 */
#include "desktop_sign_in.h"

#include "google_sign_in.h"
#include "oauth_callback.h"
#include "sign_in_attempt.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace vessra::shell {
namespace {

constexpr int kHttpTransferTimeoutMs = 60000;

// The variable's value when it is set and valid Unicode.
std::optional<QString> environmentText(const char* name) {
  if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
#ifdef Q_OS_WIN
  return qEnvironmentVariable(name);
#else
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // Decoding happens when the result converts to QString, so hasError has a meaning only after
  // this line. Stateless makes a sequence cut off at the end count as an error.
  QString text = decoder(qgetenv(name));
  if (decoder.hasError()) return std::nullopt;
  return text;
#endif
}

#ifdef NDEBUG
constexpr bool kReleaseBuild = true;
#else
constexpr bool kReleaseBuild = false;
#endif

QString endpointFromEnvironment(const char* name, const char* fallback) {
  const auto value = environmentText(name);
  // Unset, undecodable and empty values fall back silently; only a refused address is logged, by
  // variable name and without its value.
  if (!value || value->isEmpty()) return QString::fromLatin1(fallback);
  if (!endpointOverrideAllowed(*value, kReleaseBuild)) {
    qWarning("Ignoring %s: only https or loopback addresses may replace Google's endpoints", name);
    return QString::fromLatin1(fallback);
  }
  return *value;
}

struct HttpAnswer {
  bool answered = false;  // an HTTP status came back, whatever it was
  int status = 0;
  QByteArray body;
  QString error;  // the transport failure when not answered
};

// Runs one request on this thread's own event loop until it finishes or the attempt is cancelled.
HttpAnswer exchange(QNetworkAccessManager& network, const QNetworkRequest& request,
                    const std::optional<QByteArray>& postBody, const std::atomic<bool>* cancelled) {
  std::unique_ptr<QNetworkReply> reply(postBody ? network.post(request, *postBody) : network.get(request));
  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer cancelWatch;
  // The flag sends no signal, so it is polled every 100 ms. abort makes the reply emit finished,
  // which quits the loop.
  QObject::connect(&cancelWatch, &QTimer::timeout, reply.get(), [&] {
    if (cancelled != nullptr && cancelled->load()) reply->abort();
  });
  cancelWatch.start(100);
  // A reply that has already finished would not emit finished again, and exec would then never
  // return.
  if (!reply->isFinished()) loop.exec();

  HttpAnswer answer;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // A 400 still counts as answered and keeps its body; errorString is used only when no HTTP
  // status arrived. An abort after the headers can also land here with a partial body.
  if (status.isValid()) {
    answer.answered = true;
    answer.status = status.toInt();
    answer.body = reply->readAll();
  } else {
    answer.error = reply->errorString();
  }
  return answer;
}

QNetworkRequest requestFor(const QString& address) {
  QNetworkRequest request{QUrl(address)};
  // Qt aborts the request when no data moves for this long, so a stalled server cannot block the
  // thread forever.
  request.setTransferTimeout(kHttpTransferTimeoutMs);
  return request;
}

bool isCancelled(const std::atomic<bool>* cancelled) { return cancelled != nullptr && cancelled->load(); }

SignInOutcome failure(const QString& text) {
  SignInOutcome outcome;
  outcome.error = text;
  return outcome;
}

// The picture address of the user-info answer; every failure simply leaves none.
QJsonValue profileImage(QNetworkAccessManager& network, const QString& endpoint, const QString& accessToken,
                        const std::atomic<bool>* cancelled) {
  QNetworkRequest request = requestFor(endpoint);
  request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
  const HttpAnswer answer = exchange(network, request, std::nullopt, cancelled);
  if (!answer.answered || answer.status < 200 || answer.status > 299) return QJsonValue::Null;
  const QJsonValue picture = QJsonDocument::fromJson(answer.body).object().value(QLatin1String("picture"));
  // Unparsable JSON gives an empty object and thus an undefined value, which is turned into null
  // as well: the caller gets a string or null.
  return picture.isString() ? picture : QJsonValue(QJsonValue::Null);
}

}  // namespace

bool endpointOverrideAllowed(const QString& address, bool releaseBuild) {
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  if (scheme != QLatin1String("http")) return false;
  // Plain http to another machine therefore passes in a debug build but not in a release build.
  if (!releaseBuild) return true;
  const QString host = url.host().toLower();
  // The whole host is compared, so a longer name that starts with "localhost" does not match.
  // QUrl::host omits the brackets of an IPv6 literal.
  return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

GoogleEndpoints googleEndpointsFromEnvironment() {
  return {
      endpointFromEnvironment("VESSRA_GOOGLE_AUTH_URL", "https://accounts.google.com/o/oauth2/v2/auth"),
      endpointFromEnvironment("VESSRA_GOOGLE_TOKEN_URL", "https://oauth2.googleapis.com/token"),
      endpointFromEnvironment("VESSRA_GOOGLE_USERINFO_URL", "https://openidconnect.googleapis.com/v1/userinfo"),
  };
}

std::optional<GoogleSignInSettings> readGoogleSignInSettings() {
  const auto clientId = environmentText("GOOGLE_CLIENT_ID");
  if (!clientId || clientId->isEmpty()) return std::nullopt;
  GoogleSignInSettings settings;
  settings.clientId = *clientId;
  // An empty secret is treated as unset, so the token request leaves out client_secret instead of
  // sending it blank.
  if (auto secret = environmentText("GOOGLE_CLIENT_SECRET"); secret && !secret->isEmpty()) {
    settings.clientSecret = std::move(secret);
  }
  settings.endpoints = googleEndpointsFromEnvironment();
  return settings;
}

SignInOutcome runDesktopGoogleSignIn(const GoogleSignInSettings& settings, BrowserLauncher& browser,
                                     const std::atomic<bool>* cancelled) {
  QTcpServer listener;
  // Port 0 lets the system choose a free port. Listening must start first: the redirect address
  // needs the port, and a quick callback must find the listener open.
  if (!listener.listen(QHostAddress::LocalHost, 0)) return failure(listener.errorString());
  const quint16 port = listener.serverPort();
  if (port == 0) return failure(QStringLiteral("Could not read the loopback listener's port"));

  // The same attempt must serve both requests, since the token request carries the verifier behind
  // the challenge sent here and repeats the redirect address.
  const DesktopSignInAttempt attempt = newDesktopSignInAttempt(port);
  const QString address = buildAuthorizationAddress(settings.endpoints.authorization, settings.clientId, attempt);
  if (const QString error = browser.open(QUrl(address)); !error.isEmpty()) return failure(error);

  CallbackWaitLimits limits;
  // The time limit starts after the browser was opened and covers only the wait for the callback,
  // not the HTTP requests.
  limits.deadline = QDeadlineTimer(settings.callbackTimeLimit);
  limits.cancelled = cancelled;
  const CallbackOutcome callback = awaitOAuthCallback(listener, limits);
  if (!callback.error.isEmpty()) return failure(callback.error);
  // The callback must echo the random state from the authorization address; otherwise it does not
  // belong to this attempt and its code is not exchanged.
  if (callback.state.toUtf8() != attempt.state.toUtf8()) return failure(QStringLiteral("State mismatch"));

  QNetworkAccessManager network;
  QNetworkRequest tokenRequest = requestFor(settings.endpoints.token);
  tokenRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
  const QByteArray form = buildTokenRequestBody(callback.code, attempt, settings.clientId, settings.clientSecret);
  const HttpAnswer tokenAnswer = exchange(network, tokenRequest, form, cancelled);
  // Checked before the answer, because an aborted request would otherwise be reported as a
  // transport error or as broken JSON.
  if (isCancelled(cancelled)) return failure(QString::fromLatin1(kCancelledText));
  if (!tokenAnswer.answered) return failure(tokenAnswer.error);

  // The body is read whatever the status: Google explains refusals in JSON.
  QJsonParseError parseError{};
  const QJsonDocument tokens = QJsonDocument::fromJson(tokenAnswer.body, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    return failure(QStringLiteral("Token response is not JSON: %1").arg(parseError.errorString()));
  }
  const QJsonValue idToken = tokens.object().value(QLatin1String("id_token"));
  if (!idToken.isString()) return failure(QStringLiteral("No id_token in token response"));
  // A missing or non-string access token becomes empty, which skips the picture request but still
  // lets the sign-in succeed.
  const QString accessToken = tokens.object().value(QLatin1String("access_token")).toString();

  QJsonValue picture = QJsonValue::Null;
  if (!accessToken.isEmpty()) picture = profileImage(network, settings.endpoints.userInfo, accessToken, cancelled);
  // profileImage turns a cancelled request into a null picture, so the flag is needed to tell
  // cancellation from success.
  if (isCancelled(cancelled)) return failure(QString::fromLatin1(kCancelledText));

  SignInOutcome outcome;
  outcome.result = QJsonObject{{QStringLiteral("id_token"), idToken}, {QStringLiteral("profile_image"), picture}};
  return outcome;
}

}  // namespace vessra::shell
