/*
 * Runs a small HTTP server in place of Google and a scripted browser in place of the user's. The
 * server answers with replies a test can change and records what it was sent. The browser records
 * each address it is given and plays a visit on a separate thread, which talks to the loopback
 * port through raw sockets. Server, visits and test run on different threads, so each class guards
 * its records with a mutex.
 */
#include "google_stand_in.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QThread>
#include <QUrlQuery>

#include <httplib.h>

namespace vessra::shell::testing {

GoogleStandIn::GoogleStandIn() : server_(std::make_unique<httplib::Server>()) {
  tokenReply_ = {200, R"({"id_token":"id-token-1","access_token":"access-1","token_type":"Bearer"})"};
  userInfoReply_ = {200, R"({"sub":"1","picture":"https://pics.example/me.png"})"};

  // Handlers run on the server's threads. The lock keeps the record and the status and body of one
  // reply together while a test replaces the reply.
  server_->Post("/token", [this](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    tokenRequests_.push_back({request.get_header_value("Content-Type"), request.body});
    response.status = tokenReply_.status;
    response.set_content(tokenReply_.body, "application/json");
  });
  server_->Get("/v1/userinfo", [this](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    userInfoAuthorizations_.push_back(request.get_header_value("Authorization"));
    response.status = userInfoReply_.status;
    response.set_content(userInfoReply_.body, "application/json");
  });
  // Binding before the thread starts makes the port known at once, so the endpoint texts can be
  // built as soon as the constructor returns.
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() is a no-op until the accept loop runs, so only hand the stand-in out once it does.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

GoogleStandIn::~GoogleStandIn() {
  // stop() makes the accept loop return. Without it join() would wait forever, and destroying a
  // thread that was not joined ends the process.
  server_->stop();
  thread_.join();
}

QString GoogleStandIn::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
QString GoogleStandIn::authorizationEndpoint() const { return base() + QStringLiteral("/o/oauth2/v2/auth"); }
QString GoogleStandIn::tokenEndpoint() const { return base() + QStringLiteral("/token"); }
QString GoogleStandIn::userInfoEndpoint() const { return base() + QStringLiteral("/v1/userinfo"); }

void GoogleStandIn::exportEndpoints() const {
  qputenv("VESSRA_GOOGLE_AUTH_URL", authorizationEndpoint().toUtf8());
  qputenv("VESSRA_GOOGLE_TOKEN_URL", tokenEndpoint().toUtf8());
  qputenv("VESSRA_GOOGLE_USERINFO_URL", userInfoEndpoint().toUtf8());
}

void GoogleStandIn::setTokenReply(Reply reply) {
  std::lock_guard lock(mutex_);
  tokenReply_ = std::move(reply);
}

void GoogleStandIn::setUserInfoReply(Reply reply) {
  std::lock_guard lock(mutex_);
  userInfoReply_ = std::move(reply);
}

std::vector<GoogleStandIn::TokenRequest> GoogleStandIn::tokenRequests() const {
  std::lock_guard lock(mutex_);
  return tokenRequests_;
}

std::vector<std::string> GoogleStandIn::userInfoAuthorizations() const {
  std::lock_guard lock(mutex_);
  return userInfoAuthorizations_;
}

// Sends one request and collects the answer until the other side closes the connection or 60
// seconds have passed. An answer that is merely empty therefore means a close without data.
QByteArray rawExchange(quint16 port, const QByteArray& request) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  if (!socket.waitForConnected(30000)) return "connect failed: " + socket.errorString().toUtf8();
  if (request.isEmpty()) {
    socket.disconnectFromHost();
    return {};
  }
  socket.write(request);
  socket.waitForBytesWritten(30000);
  QByteArray answer;
  const QDeadlineTimer deadline(60000);
  while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
    socket.waitForReadyRead(1000);
    answer += socket.readAll();
  }
  // Bytes that arrived together with the close may still be buffered when the loop ends.
  return answer + socket.readAll();
}

QByteArray browserRequest(const QString& target) {
  return "GET " + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/html\r\n\r\n";
}

QString queryValue(const QUrl& address, const QString& key) {
  return QUrlQuery(address).queryItemValue(key, QUrl::FullyDecoded);
}

quint16 callbackPort(const QUrl& authorizationAddress) {
  return static_cast<quint16>(QUrl(queryValue(authorizationAddress, QStringLiteral("redirect_uri"))).port());
}

// Visits hold a reference to this browser, and a QThread must not be destroyed while it runs.
TestBrowser::~TestBrowser() { waitForVisits(); }

QString TestBrowser::open(const QUrl& address) {
  std::lock_guard lock(mutex_);
  // Recorded before the launch error is considered, so tests can inspect the address of a failed
  // launch too.
  opened_.push_back(address);
  if (!launchError_.isEmpty()) return launchError_;
  if (visit_) {
    // The visit gets its own copy and thread, so open() returns at once and the caller can go on
    // to wait for the callback.
    std::unique_ptr<QThread> thread(QThread::create([this, address, visit = visit_] { visit(address, *this); }));
    thread->start();
    visits_.push_back(std::move(thread));
  }
  return {};
}

void TestBrowser::recordAnswer(const QByteArray& answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(answer);
}

std::vector<QUrl> TestBrowser::openedAddresses() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

std::vector<QByteArray> TestBrowser::answers() const {
  std::lock_guard lock(mutex_);
  return answers_;
}

void TestBrowser::waitForVisits() {
  std::vector<std::unique_ptr<QThread>> visits;
  {
    std::lock_guard lock(mutex_);
    // The threads are taken out under the lock but awaited without it. A visit needs the same
    // mutex in recordAnswer, so waiting while holding it would block both sides.
    visits.swap(visits_);
  }
  for (auto& thread : visits) thread->wait();
}

TestBrowser::Visit requestTargets(std::vector<std::function<QByteArray(const QUrl&)>> requests) {
  return [requests = std::move(requests)](const QUrl& address, TestBrowser& browser) {
    for (const auto& request : requests) browser.recordAnswer(rawExchange(callbackPort(address), request(address)));
  };
}

TestBrowser::Visit answerWithCode(const QString& encodedCode) {
  // The code is inserted as given, already encoded, while the state is encoded here. Both go into
  // one arg() call, because with chained calls the "%2" in a code such as "4%2F0Ab" would be taken
  // for the second placeholder.
  return requestTargets({[encodedCode](const QUrl& address) {
    return browserRequest(QStringLiteral("/callback?code=%1&state=%2")
                              .arg(encodedCode, QString::fromLatin1(QUrl::toPercentEncoding(
                                                    queryValue(address, QStringLiteral("state"))))));
  }});
}

}  // namespace vessra::shell::testing
