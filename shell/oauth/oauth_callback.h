#pragma once
// The loopback side of the desktop sign-in: recognising the browser's "/callback?" request,
// the completion page written back to it, and the blocking wait for it (awaitOAuthCallback).

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <atomic>
#include <optional>

class QTcpServer;

namespace vessra::shell {

struct CallbackParameters {
  std::optional<QString> code;
  std::optional<QString> state;
  std::optional<QString> error;  // Google's refusal, e.g. "access_denied" when the user cancelled
};

// Parses what the browser sent on one connection (the bytes of a single read). Answers nullopt
// when the request line has no path or its path does not begin with "/callback?": such a
// connection is closed without an answer. Otherwise the query is read as a URL-encoded form
// ("+" is a blank, percent escapes decoded, invalid UTF-8 replaced, the last of repeated keys
// wins).
std::optional<CallbackParameters> parseCallbackRequest(const QByteArray& request);

// The whole answer to a "/callback?" request: status line, three headers, blank line and the
// 77-byte body, lines ending with CR LF.
QByteArray callbackCompletionAnswer();

struct CallbackWaitLimits {
  QDeadlineTimer deadline;  // the attempt's time limit
  // A connection that sends nothing within this time (a browser's idle speculative connection)
  // is dropped so it cannot hold up the real callback.
  int readTimeoutMs = 5000;
  const std::atomic<bool>* cancelled = nullptr;  // set when the program shuts down
};

struct CallbackOutcome {
  QString code;
  QString state;
  QString error;  // empty on success
};

inline constexpr char kTimedOutText[] = "Timed out waiting for Google sign-in";
inline constexpr char kCancelledText[] = "Google sign-in was cancelled";
inline constexpr char kNoCodeStateText[] = "No code/state received";
// Followed by Google's error code, so the page can tell a cancel in the browser from a failure.
inline constexpr char kGoogleAnsweredText[] = "No code/state received: Google answered ";

// Blocks on the calling (worker) thread until a "/callback?" request has been answered, the
// deadline passes or the wait is cancelled. Other paths, failed accepts, empty reads and read
// errors are skipped. The listener is closed when this returns.
CallbackOutcome awaitOAuthCallback(QTcpServer& listener, const CallbackWaitLimits& limits);

}  // namespace vessra::shell
