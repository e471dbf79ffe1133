#pragma once
// Test support: a stand-in for Google's token and user-info endpoints on 127.0.0.1, and a browser
// launcher that follows the authorization address itself by talking to the loopback listener.

#include "google_sign_in.h"

#include <QByteArray>
#include <QThread>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace vessra::shell::testing {

class GoogleStandIn {
 public:
  struct Reply {
    int status = 200;
    std::string body;
  };
  struct TokenRequest {
    std::string contentType;
    std::string body;
  };

  GoogleStandIn();
  ~GoogleStandIn();
  GoogleStandIn(const GoogleStandIn&) = delete;
  GoogleStandIn& operator=(const GoogleStandIn&) = delete;

  QString authorizationEndpoint() const;
  QString tokenEndpoint() const;
  QString userInfoEndpoint() const;
  // Points VESSRA_GOOGLE_*_URL at this stand-in.
  void exportEndpoints() const;

  void setTokenReply(Reply reply);
  void setUserInfoReply(Reply reply);
  std::vector<TokenRequest> tokenRequests() const;
  std::vector<std::string> userInfoAuthorizations() const;

 private:
  QString base() const;

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  Reply tokenReply_;
  Reply userInfoReply_;
  std::vector<TokenRequest> tokenRequests_;
  std::vector<std::string> userInfoAuthorizations_;
};

// Sends raw bytes to 127.0.0.1:port (nothing at all when empty) and returns everything the
// other side wrote before it closed. Call on a QThread (the test browser's visits run on one).
QByteArray rawExchange(quint16 port, const QByteArray& request);

// "GET {target} HTTP/1.1" with a Host header, as a browser would send it.
QByteArray browserRequest(const QString& target);

// The query value of the address the command opened, fully decoded.
QString queryValue(const QUrl& address, const QString& key);
quint16 callbackPort(const QUrl& authorizationAddress);

// A BrowserLauncher for tests: records each address and runs `visit` with it on its own thread
// (the command's worker is blocked waiting for the callback, so the visit must not run on it).
class TestBrowser : public BrowserLauncher {
 public:
  using Visit = std::function<void(const QUrl& address, TestBrowser& browser)>;

  TestBrowser() = default;
  ~TestBrowser() override;
  TestBrowser(const TestBrowser&) = delete;
  TestBrowser& operator=(const TestBrowser&) = delete;

  void setVisit(Visit visit) { visit_ = std::move(visit); }
  void setLaunchError(QString error) { launchError_ = std::move(error); }

  QString open(const QUrl& address) override;

  // What the loopback listener answered to each request of the visits, in order.
  void recordAnswer(const QByteArray& answer);
  std::vector<QUrl> openedAddresses() const;
  std::vector<QByteArray> answers() const;
  void waitForVisits();

 private:
  Visit visit_;
  QString launchError_;
  mutable std::mutex mutex_;
  std::vector<QUrl> opened_;
  std::vector<QByteArray> answers_;
  std::vector<std::unique_ptr<QThread>> visits_;
};

// Visit: request the callback with this code (already URL-encoded) and the attempt's own state.
TestBrowser::Visit answerWithCode(const QString& encodedCode);
// Visit: request this exact target on the loopback port, e.g. "/callback?state=x".
TestBrowser::Visit requestTargets(std::vector<std::function<QByteArray(const QUrl&)>> requests);

}  // namespace vessra::shell::testing
