#include "oauth_callback.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <memory>

namespace vessra::shell {
namespace {

constexpr qint64 kMaxRequestBytes = 8192;
// How often a blocking wait wakes up to look at the deadline and the cancel flag.
constexpr int kPollSliceMs = 100;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "+" is a blank; "%XX" with two hex digits is a byte; a stray "%" stays as it is.
QString decodeFormComponent(QByteArrayView raw) {
  QByteArray bytes;
  bytes.reserve(raw.size());
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '+') {
      bytes.append(' ');
    } else if (c == '%' && i + 2 < raw.size() && hexValue(raw[i + 1]) >= 0 && hexValue(raw[i + 2]) >= 0) {
      bytes.append(static_cast<char>(hexValue(raw[i + 1]) * 16 + hexValue(raw[i + 2])));
      i += 2;
    } else {
      bytes.append(c);
    }
  }
  return QString::fromUtf8(bytes);  // invalid sequences become U+FFFD
}

QString requestPath(const QString& text) {
  QStringView firstLine(text);
  if (const auto newline = firstLine.indexOf(QLatin1Char('\n')); newline >= 0) {
    firstLine = firstLine.left(newline);
  }
  if (firstLine.endsWith(QLatin1Char('\r'))) firstLine.chop(1);

  // The second white-space separated piece of the request line.
  int piece = 0;
  qsizetype i = 0;
  while (i < firstLine.size()) {
    while (i < firstLine.size() && firstLine[i].isSpace()) ++i;
    const qsizetype start = i;
    while (i < firstLine.size() && !firstLine[i].isSpace()) ++i;
    if (i > start && ++piece == 2) return firstLine.mid(start, i - start).toString();
  }
  return {};
}

bool stopRequested(const CallbackWaitLimits& limits) { return limits.cancelled != nullptr && limits.cancelled->load(); }

int nextSliceMs(const CallbackWaitLimits& limits, int cap) {
  const auto remaining = limits.deadline.remainingTime();
  if (remaining < 0) return cap;  // no deadline
  return static_cast<int>(std::min<qint64>({remaining, cap, kPollSliceMs}));
}

// Waits for bytes on a freshly accepted connection; empty when nothing usable arrived.
QByteArray readOnce(QTcpSocket& socket, const CallbackWaitLimits& limits) {
  QDeadlineTimer readDeadline(limits.readTimeoutMs);
  while (socket.bytesAvailable() == 0) {
    if (readDeadline.hasExpired() || limits.deadline.hasExpired() || stopRequested(limits)) return {};
    if (socket.state() != QAbstractSocket::ConnectedState) return {};
    const auto slice = std::min<qint64>(readDeadline.remainingTime(), nextSliceMs(limits, kPollSliceMs));
    if (!socket.waitForReadyRead(static_cast<int>(std::max<qint64>(slice, 1))) &&
        socket.error() != QAbstractSocket::SocketTimeoutError) {
      return {};  // closed by the peer or a read error
    }
  }
  return socket.read(kMaxRequestBytes);
}

}  // namespace

std::optional<CallbackParameters> parseCallbackRequest(const QByteArray& request) {
  static const QString kPrefix = QStringLiteral("/callback?");
  const QString path = requestPath(QString::fromUtf8(request));
  if (!path.startsWith(kPrefix)) return std::nullopt;

  CallbackParameters parameters;
  const QByteArray query = path.mid(kPrefix.size()).toUtf8();
  for (const QByteArray& pair : query.split('&')) {
    if (pair.isEmpty()) continue;
    const auto equals = pair.indexOf('=');
    const QString key = decodeFormComponent(equals < 0 ? QByteArrayView(pair) : QByteArrayView(pair).first(equals));
    const QString value = equals < 0 ? QString() : decodeFormComponent(QByteArrayView(pair).sliced(equals + 1));
    if (key == QLatin1String("code")) parameters.code = value;
    if (key == QLatin1String("state")) parameters.state = value;
    if (key == QLatin1String("error")) parameters.error = value;
  }
  return parameters;
}

QByteArray callbackCompletionAnswer() {
  static const QByteArray kBody = "<html><body><h2>Login complete. You can close this window.</h2></body></html>";
  return "HTTP/1.1 200 OK\r\n"
         "Content-Type: text/html; charset=utf-8\r\n"
         "Content-Length: " +
         QByteArray::number(kBody.size()) +
         "\r\n"
         "Connection: close\r\n"
         "\r\n" +
         kBody;
}

CallbackOutcome awaitOAuthCallback(QTcpServer& listener, const CallbackWaitLimits& limits) {
  CallbackOutcome outcome;
  for (;;) {
    if (stopRequested(limits)) {
      outcome.error = QString::fromLatin1(kCancelledText);
      break;
    }
    if (limits.deadline.hasExpired()) {
      outcome.error = QString::fromLatin1(kTimedOutText);
      break;
    }
    // Connections already accepted by an earlier wake-up come first: waiting would only see new ones.
    if (!listener.hasPendingConnections()) {
      bool timedOut = false;
      if (!listener.waitForNewConnection(nextSliceMs(limits, kPollSliceMs), &timedOut)) {
        if (timedOut) continue;
        outcome.error = QString::fromLatin1(kNoCodeStateText);  // the listener stopped delivering
        break;
      }
    }
    std::unique_ptr<QTcpSocket> socket(listener.nextPendingConnection());
    if (!socket) continue;  // a failed accept: wait for the next

    const QByteArray request = readOnce(*socket, limits);
    const auto parameters = request.isEmpty() ? std::nullopt : parseCallbackRequest(request);
    if (!parameters) {
      socket->abort();  // no answer to anything but the callback
      continue;
    }

    // The browser always gets the completion page; a failed write changes nothing.
    socket->write(callbackCompletionAnswer());
    socket->waitForBytesWritten(2000);
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState) socket->waitForDisconnected(1000);

    if (parameters->code && parameters->state) {
      outcome.code = *parameters->code;
      outcome.state = *parameters->state;
    } else if (parameters->error && !parameters->error->isEmpty()) {
      outcome.error = QString::fromLatin1(kGoogleAnsweredText) + parameters->error->left(64);
    } else {
      outcome.error = QString::fromLatin1(kNoCodeStateText);
    }
    break;
  }
  listener.close();
  return outcome;
}

}  // namespace vessra::shell
