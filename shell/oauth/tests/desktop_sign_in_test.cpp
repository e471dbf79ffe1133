// The real commands against a local stand-in for Google and a browser that follows the
// authorization address by itself.

#include "desktop_sign_in.h"
#include "google_sign_in.h"
#include "google_stand_in.h"
#include "oauth_callback.h"
#include "qt_test_printers.h"
#include "sign_in_attempt.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTcpServer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace vessra::shell {
namespace {

using namespace std::chrono_literals;
using testing::GoogleStandIn;
using testing::TestBrowser;

// `resolved` says which of the other two counts: the command's answer in `value`, or its failure
// text in `error`. PendingCommand fills the three in this order by aggregate initialisation, so a
// reordering here must be matched there.
struct CommandResult {
  bool resolved = false;
  QJsonValue value;
  QString error;
};

// Lets gtest messages show a whole result. The value is wrapped under "v" because a QJsonDocument
// holds only an object or an array at its top, while an answer may be null. A rejection with the
// text "x" prints as: rejected {"v":null}x
std::ostream& operator<<(std::ostream& out, const CommandResult& result) {
  return out << (result.resolved ? "resolved " : "rejected ")
             << QJsonDocument(QJsonObject{{"v", result.value}}).toJson(QJsonDocument::Compact).toStdString()
             << result.error.toStdString();
}

// Turns the callback style of a command into something a test can wait for. The handler is started
// inside the constructor, so a command that fails at once is already answered when the object
// exists, while a sign-in goes on in the background.
class PendingCommand {
 public:
  PendingCommand(const CommandRegistry& registry, const QString& name) {
    // Both callbacks need the same promise, which cannot be copied, so they share ownership. That
    // also keeps it alive for an answer that comes after this object is gone. A command must
    // answer once only: a second set_value would throw.
    auto promise = std::make_shared<std::promise<CommandResult>>();
    future_ = promise->get_future();
    const CommandHandler* handler = registry.find(name);
    if (handler == nullptr) throw std::runtime_error("command not registered");
    (*handler)(QJsonObject{}, CommandReply{
                                  [promise](const QJsonValue& value) {
                                    promise->set_value({true, value, {}});
                                  },
                                  [promise](const QString& error) {
                                    promise->set_value({false, {}, error});
                                  },
                              });
  }
  // A zero wait only polls and leaves the answer in place. Call it before result(), which uses the
  // future up.
  bool answeredAlready() const { return future_.wait_for(0s) == std::future_status::ready; }
  CommandResult result() {
    // The bound turns a command that hangs into a failed test. get() empties the future, so
    // result() can be called once per command.
    if (future_.wait_for(120s) != std::future_status::ready) throw std::runtime_error("the command never answered");
    return future_.get();
  }

 private:
  std::future<CommandResult> future_;
};

// Port 0 lets the system choose a free port. The probe's destructor closes it on return, so a
// connection to the returned number is expected to be refused.
quint16 closedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// The empty request connects without sending a byte. A waiting sign-in skips such a connection, so
// this check can be made during an attempt without ending it.
bool acceptsConnections(quint16 port) { return !testing::rawExchange(port, {}).startsWith("connect failed"); }

class DesktopSignInTest : public ::testing::Test {
 protected:
  // The secret is removed explicitly so that one set in the surrounding environment cannot alter
  // the expected token request.
  void SetUp() override {
    qputenv("GOOGLE_CLIENT_ID", "client-123.apps");
    qunsetenv("GOOGLE_CLIENT_SECRET");
    google.exportEndpoints();
    registry = std::make_unique<CommandRegistry>();
    registerGoogleSignInCommands(*registry, GoogleSignInDeps{&browser, nullptr});
  }
  // The registry goes first because its workers may still call the browser; only then does waiting
  // for the visits cover the last of them. The variables are cleared last so that nothing leaks
  // into later tests. Resetting is harmless when a test has already dropped the registry.
  void TearDown() override {
    registry.reset();
    browser.waitForVisits();
    for (const char* name : {"GOOGLE_CLIENT_ID", "GOOGLE_CLIENT_SECRET", "VESSRA_GOOGLE_AUTH_URL",
                             "VESSRA_GOOGLE_TOKEN_URL", "VESSRA_GOOGLE_USERINFO_URL"}) {
      qunsetenv(name);
    }
  }

  // Blocks until the command has answered, so a visit that calls back must be set beforehand
  // unless the attempt is meant to fail sooner.
  CommandResult signIn() { return PendingCommand(*registry, QStringLiteral("oauth_google_desktop")).result(); }

  // Declared first and therefore destroyed last, so the endpoints stay up until the registry and
  // the browser are gone.
  GoogleStandIn google;
  TestBrowser browser;  // outlives the registry, whose workers may still call it
  std::unique_ptr<CommandRegistry> registry;
};

const QJsonObject kSignedIn{{"id_token", "id-token-1"}, {"profile_image", "https://pics.example/me.png"}};

TEST_F(DesktopSignInTest, SuccessAnswersIdTokenAndPictureAndSendsTheSecretOnlyWhenSet) {
  const struct {
    const char* secret;  // nullptr: unset
    // Exactly what must follow the verifier in the form body. An empty secret counts as unset and
    // adds no field; in the last case the blank becomes "+" and "&" becomes "%26".
    QByteArray formTail;
  } cases[] = {{nullptr, ""}, {"", ""}, {"s cret&x", "&client_secret=s+cret%26x"}};
  // This code is already encoded and stands for "4/0Ab c+d". Decoding it from the callback and
  // encoding it again for the token request must give the same characters, which the body prefix
  // below relies on.
  browser.setVisit(testing::answerWithCode(QStringLiteral("4%2F0Ab+c%2Bd")));

  for (const auto& c : cases) {
    SCOPED_TRACE(c.secret ? c.secret : "(unset)");
    // Nothing unsets the variable between rounds, so the unset case has to stay first in the
    // table.
    if (c.secret) qputenv("GOOGLE_CLIENT_SECRET", c.secret);
    const auto before = google.tokenRequests().size();

    const CommandResult result = signIn();
    ASSERT_TRUE(result.resolved) << result;
    EXPECT_EQ(result.value, kSignedIn);

    const QUrl address = browser.openedAddresses().back();
    EXPECT_EQ(address.adjusted(QUrl::RemoveQuery).toString(), google.authorizationEndpoint());
    QStringList keys;
    // queryItems() keeps the order of the address, so the joined text checks the order of the keys
    // as well as their presence.
    for (const auto& item : QUrlQuery(address).queryItems()) keys << item.first;
    EXPECT_EQ(keys.join(','),
              "response_type,client_id,redirect_uri,scope,state,code_challenge,"
              "code_challenge_method,access_type,prompt");
    const quint16 port = testing::callbackPort(address);
    EXPECT_EQ(testing::queryValue(address, "redirect_uri"), redirectUriForPort(port));
    EXPECT_EQ(testing::queryValue(address, "scope"), "openid email profile");
    EXPECT_EQ(testing::queryValue(address, "client_id"), "client-123.apps");

    // The token request carries the verifier whose challenge went to the browser.
    const auto tokenRequests = google.tokenRequests();
    ASSERT_EQ(tokenRequests.size(), before + 1);
    EXPECT_EQ(tokenRequests.back().contentType, "application/x-www-form-urlencoded");
    const QByteArray body = QByteArray::fromStdString(tokenRequests.back().body);
    const QByteArray prefix =
        "grant_type=authorization_code&code=4%2F0Ab+c%2Bd&redirect_uri=http%3A%2F%2F127.0.0.1%3A" +
        QByteArray::number(port) + "%2Fcallback&client_id=client-123.apps&code_verifier=";
    ASSERT_TRUE(body.startsWith(prefix)) << body.toStdString();
    ASSERT_TRUE(body.endsWith(c.formTail)) << body.toStdString();
    // Cuts out what lies between the known prefix and the tail. Every body ends with an empty
    // tail, so the length check is what catches an unwanted field: a stray "&client_secret=" would
    // make this 43 + 15 = 58 characters.
    const QByteArray verifier = body.mid(prefix.size(), body.size() - prefix.size() - c.formTail.size());
    EXPECT_EQ(verifier.size(), 43);
    EXPECT_EQ(codeChallengeFor(QString::fromLatin1(verifier)), testing::queryValue(address, "code_challenge"));

    EXPECT_EQ(google.userInfoAuthorizations().back(), "Bearer access-1");
    // The command can finish before the browser's thread has recorded the page it received, so the
    // visit must end before the answers are read.
    browser.waitForVisits();
    EXPECT_EQ(browser.answers().back(), callbackCompletionAnswer());
    EXPECT_FALSE(acceptsConnections(port)) << "the listener stays open after the callback";
  }
}

TEST_F(DesktopSignInTest, OtherRequestsOnTheLoopbackPortAreIgnoredUntilTheCallbackComes) {
  // Only the last request may end the wait. "/callback" lacks the "?" the parser insists on, and
  // the TLS bytes hold no path. Their length is given explicitly because the zero byte among them
  // would otherwise cut the array short.
  browser.setVisit(testing::requestTargets({
      [](const QUrl&) { return QByteArray(); },  // connects and closes without a byte
      [](const QUrl&) { return testing::browserRequest("/favicon.ico"); },
      [](const QUrl&) { return testing::browserRequest("/callback"); },
      [](const QUrl&) { return QByteArray("\x16\x03\x01\x02\x00\x01", 6); },  // a TLS hello
      [](const QUrl& address) {
        return testing::browserRequest("/callback?code=c1&state=" + testing::queryValue(address, "state"));
      },
  }));
  const CommandResult result = signIn();
  ASSERT_TRUE(result.resolved) << result;
  EXPECT_EQ(result.value, kSignedIn);
  browser.waitForVisits();
  const auto answers = browser.answers();
  ASSERT_EQ(answers.size(), 5u);
  // An empty answer means the listener closed the connection without writing anything.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(answers[i], QByteArray()) << "request " << i;
  EXPECT_EQ(answers[4], callbackCompletionAnswer());
}

TEST_F(DesktopSignInTest, CallbackFailuresStillShowTheCompletionPageAndSendNoTokenRequest) {
  const struct {
    const char* name;
    // Builds the target from the opened address, since the real state is known only then. The last
    // case lower-cases the state and appends an encoded accented letter, so it differs even if the
    // random state happens to contain no capitals.
    std::function<QString(const QUrl&)> target;
    const char* error;
  } cases[] = {
      {"google sent an error",
       [](const QUrl& a) { return "/callback?error=access_denied&state=" + testing::queryValue(a, "state"); },
       "No code/state received: Google answered access_denied"},
      {"no state", [](const QUrl&) { return QStringLiteral("/callback?code=c1"); }, "No code/state received"},
      {"another attempt's state", [](const QUrl&) { return QStringLiteral("/callback?code=c1&state=forged"); },
       "State mismatch"},
      {"state differs only in case",
       [](const QUrl& a) { return "/callback?code=c1&state=" + testing::queryValue(a, "state").toLower() + "%C3%A9"; },
       "State mismatch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The visit runs on another thread and refers to `c`, so it must be over before the table goes
    // out of scope; waitForVisits() below ensures that.
    browser.setVisit(testing::requestTargets({[&](const QUrl& a) { return testing::browserRequest(c.target(a)); }}));
    const CommandResult result = signIn();
    EXPECT_FALSE(result.resolved);
    EXPECT_EQ(result.error, c.error);
    browser.waitForVisits();
    EXPECT_EQ(browser.answers().back(), callbackCompletionAnswer());
  }
  EXPECT_TRUE(google.tokenRequests().empty());
  EXPECT_TRUE(google.userInfoAuthorizations().empty());
}

TEST_F(DesktopSignInTest, CancelEndsTheWaitFreesThePortAndReopenUsesTheSameAddress) {
  // The user abandoned the browser tab: nothing ever comes back to the loopback port.
  PendingCommand waiting(*registry, QStringLiteral("oauth_google_desktop"));
  // The address is opened from a worker thread, so the test polls for at most 200 x 10 ms, about
  // two seconds. The assertion after it keeps front() from being called on an empty list.
  for (int i = 0; i < 200 && browser.openedAddresses().empty(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(browser.openedAddresses().size(), 1u);
  const QUrl address = browser.openedAddresses().front();
  const quint16 port = testing::callbackPort(address);
  EXPECT_TRUE(acceptsConnections(port));

  const CommandResult reopened = PendingCommand(*registry, QStringLiteral("reopen_google_sign_in")).result();
  EXPECT_TRUE(reopened.resolved) << reopened;
  ASSERT_EQ(browser.openedAddresses().size(), 2u);
  // An equal address means the same port, state and challenge, so the callback from either tab
  // would fit the attempt that is still waiting.
  EXPECT_EQ(browser.openedAddresses().back(), address);
  EXPECT_FALSE(waiting.answeredAlready());

  const CommandResult cancel = PendingCommand(*registry, QStringLiteral("cancel_google_sign_in")).result();
  EXPECT_EQ(cancel.value, QJsonObject({{"cancelled", 1}}));
  // The cancel command has its own answer; the sign-in ends on its own worker, so its result is
  // waited for separately before the port is checked.
  const CommandResult ended = waiting.result();
  EXPECT_FALSE(ended.resolved);
  EXPECT_EQ(ended.error, kCancelledText);
  EXPECT_FALSE(acceptsConnections(port));

  // Nothing waits any more: reopening says so, and a new attempt starts normally.
  EXPECT_FALSE(PendingCommand(*registry, QStringLiteral("reopen_google_sign_in")).result().resolved);
  browser.setVisit(testing::answerWithCode(QStringLiteral("c2")));
  EXPECT_TRUE(signIn().resolved);
}

TEST_F(DesktopSignInTest, TokenFailuresEndTheCommandWithTheirText) {
  const struct {
    const char* name;
    // The 400 reply is still read as JSON and fails for want of an id_token, not for its status.
    // Only a body that cannot be parsed gives the other text.
    GoogleStandIn::Reply reply;
    const char* error;  // the whole text, or its start when it ends with "..."
  } cases[] = {
      {"400 with a JSON error",
       {400, R"({"error":"invalid_grant","error_description":"Bad Request"})"},
       "No id_token in token response"},
      {"id_token not text", {200, R"({"id_token":42,"access_token":"a"})"}, "No id_token in token response"},
      {"JSON array", {200, "[]"}, "No id_token in token response"},
      {"not JSON", {502, "<html>Bad gateway</html>"}, "Token response is not JSON: ..."},
  };
  browser.setVisit(testing::answerWithCode("c1"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    google.setTokenReply(c.reply);
    const CommandResult result = signIn();
    EXPECT_FALSE(result.resolved);
    const QString expected = QString::fromLatin1(c.error);
    // Dropping the three dots leaves the fixed start, "Token response is not JSON: ", so the rest
    // of the message is left open.
    if (expected.endsWith("...")) {
      EXPECT_TRUE(result.error.startsWith(expected.chopped(3))) << result.error.toStdString();
    } else {
      EXPECT_EQ(result.error, expected);
    }
  }
  // One of the replies did carry an access token, yet without a usable id_token the user-info
  // endpoint must not be asked.
  EXPECT_TRUE(google.userInfoAuthorizations().empty());

  qputenv("VESSRA_GOOGLE_TOKEN_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(closedPort()) + "/token");
  const CommandResult unreachable = signIn();
  EXPECT_FALSE(unreachable.resolved);
  EXPECT_TRUE(unreachable.error.contains("refused", Qt::CaseInsensitive)) << unreachable.error.toStdString();
}

TEST_F(DesktopSignInTest, UserInfoFailuresLeaveNoPictureButSignInSucceeds) {
  // The first reply has a valid picture but status 500, so here the status alone is enough to
  // discard it. The others have a good status and an unusable body.
  const GoogleStandIn::Reply cases[] = {
      {500, R"({"picture":"https://pics.example/me.png"})"},
      {200, "not json"},
      {200, R"({"picture":7})"},
      {200, R"({"sub":"1"})"},
  };
  browser.setVisit(testing::answerWithCode("c1"));
  for (const auto& reply : cases) {
    SCOPED_TRACE(reply.body);
    google.setUserInfoReply(reply);
    const CommandResult result = signIn();
    ASSERT_TRUE(result.resolved) << result;
    // The key stays in the answer with a null value rather than being left out. The inner
    // parentheses are needed because the macro would otherwise split its arguments at the commas
    // between the braces.
    EXPECT_EQ(result.value, (QJsonObject{{"id_token", "id-token-1"}, {"profile_image", QJsonValue::Null}}));
  }

  // Without an access token the user-info endpoint is not asked at all.
  const auto asked = google.userInfoAuthorizations().size();
  google.setTokenReply({200, R"({"id_token":"id-token-2"})"});
  const CommandResult result = signIn();
  EXPECT_EQ(result.value, (QJsonObject{{"id_token", "id-token-2"}, {"profile_image", QJsonValue::Null}}));
  EXPECT_EQ(google.userInfoAuthorizations().size(), asked);

  qputenv("VESSRA_GOOGLE_USERINFO_URL",
          QByteArray("http://127.0.0.1:") + QByteArray::number(closedPort()) + "/v1/userinfo");
  // The access token is back in the reply, so the user-info request is really attempted and fails
  // on the closed port.
  google.setTokenReply({200, R"({"id_token":"id-token-3","access_token":"a"})"});
  EXPECT_EQ(signIn().value, (QJsonObject{{"id_token", "id-token-3"}, {"profile_image", QJsonValue::Null}}));
}

TEST_F(DesktopSignInTest, MissingClientIdFailsAtOnceAndOpensNothing) {
  // Unset, empty and undecodable: the bytes FF and FE never occur in valid UTF-8. All three must
  // be reported as a missing id.
  const std::optional<QByteArray> values[] = {std::nullopt, QByteArray(""), QByteArray("\xFF\xFEid")};
  for (const auto& value : values) {
    if (value) {
      qputenv("GOOGLE_CLIENT_ID", *value);
    } else {
      qunsetenv("GOOGLE_CLIENT_ID");
    }
    PendingCommand command(*registry, QStringLiteral("oauth_google_desktop"));
    // Holds without waiting because the handler rejects the command while PendingCommand is still
    // being constructed.
    EXPECT_TRUE(command.answeredAlready());
    const CommandResult result = command.result();
    EXPECT_FALSE(result.resolved);
    EXPECT_EQ(result.error, "Missing GOOGLE_CLIENT_ID");
  }
  EXPECT_TRUE(browser.openedAddresses().empty());

  // Read again on every call: setting it now is enough.
  qputenv("GOOGLE_CLIENT_ID", "late-id");
  browser.setVisit(testing::answerWithCode("c1"));
  EXPECT_TRUE(signIn().resolved);
  EXPECT_EQ(testing::queryValue(browser.openedAddresses().back(), "client_id"), "late-id");
}

TEST_F(DesktopSignInTest, BrowserLaunchFailureEndsTheCommandAndClosesTheListener) {
  browser.setLaunchError("No application can open the address");
  const CommandResult result = signIn();
  EXPECT_FALSE(result.resolved);
  EXPECT_EQ(result.error, "No application can open the address");
  // The test browser records the address even though its launch fails, which is how the port of
  // the abandoned attempt is known here.
  EXPECT_FALSE(acceptsConnections(testing::callbackPort(browser.openedAddresses().back())));
}

TEST_F(DesktopSignInTest, ConcurrentAttemptsShareNothing) {
  // One visit serves both attempts because it takes the port and the state from the address it is
  // given.
  browser.setVisit(testing::answerWithCode("c1"));
  PendingCommand first(*registry, QStringLiteral("oauth_google_desktop"));
  PendingCommand second(*registry, QStringLiteral("oauth_google_desktop"));
  EXPECT_EQ(first.result().value, kSignedIn);
  EXPECT_EQ(second.result().value, kSignedIn);

  // The two addresses may come in either order, so they are compared only with each other and not
  // matched to `first` or `second`.
  const auto opened = browser.openedAddresses();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_NE(testing::callbackPort(opened[0]), testing::callbackPort(opened[1]));
  EXPECT_NE(testing::queryValue(opened[0], "state"), testing::queryValue(opened[1], "state"));
  EXPECT_NE(testing::queryValue(opened[0], "code_challenge"), testing::queryValue(opened[1], "code_challenge"));
}

TEST_F(DesktopSignInTest, ShuttingDownCancelsAWaitingAttempt) {
  PendingCommand waiting(*registry, QStringLiteral("oauth_google_desktop"));  // the browser never calls back
  while (browser.openedAddresses().empty()) std::this_thread::sleep_for(10ms);
  // Destroying the registry must end the wait by itself. The result can still be read afterwards
  // because the promise belongs to the command's callbacks and to `waiting`, not to the registry.
  registry.reset();
  const CommandResult result = waiting.result();
  EXPECT_FALSE(result.resolved);
  EXPECT_EQ(result.error, "Google sign-in was cancelled");
}

// The shell's launcher hands the address to the user-interface thread and waits for it; shutting
// down there while a launch is under way must not leave both threads waiting for each other.
TEST(DesktopSignInShutdown, QuittingDuringALaunchThatNeedsTheUiThreadDoesNotHang) {
  // Imitates a launcher that depends on the main thread: the empty call is queued to the
  // application object's thread, and the worker blocks until it has run there. It is declared
  // before the registry, so it outlives the workers that use it.
  class UiThreadLauncher : public BrowserLauncher {
   public:
    QString open(const QUrl&) override {
      // Signals before blocking, so that the test starts the shutdown only once a launch is under
      // way. A promise can be set once, so this launcher serves a single launch.
      entered.set_value();
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [] {}, Qt::BlockingQueuedConnection);
      return {};
    }
    std::promise<void> entered;
  } launcher;
  qputenv("GOOGLE_CLIENT_ID", "client");
  auto registry = std::make_unique<CommandRegistry>();
  registerGoogleSignInCommands(*registry, GoogleSignInDeps{&launcher, nullptr});
  PendingCommand pending(*registry, QStringLiteral("oauth_google_desktop"));
  launcher.entered.get_future().wait();
  // Runs on the thread the worker is waiting for. It returns only if the queued call gets
  // processed during the shutdown; simply joining the worker here would leave both blocked.
  registry.reset();
  qunsetenv("GOOGLE_CLIENT_ID");
  EXPECT_EQ(pending.result().error, "Google sign-in was cancelled");
}

TEST(DesktopSignInTimeLimit, AnAbandonedWaitTimesOutAndClosesTheListener) {
  TestBrowser browser;  // opens nothing and never calls back
  GoogleSignInSettings settings;
  settings.clientId = QStringLiteral("client");
  settings.endpoints = googleEndpointsFromEnvironment();
  settings.callbackTimeLimit = 300ms;
  // Called directly, without the registry, so that the settings can carry a limit of 300 ms. It
  // blocks this thread until the attempt is over.
  const SignInOutcome outcome = runDesktopGoogleSignIn(settings, browser, nullptr);
  EXPECT_EQ(outcome.error, "Timed out waiting for Google sign-in");
  EXPECT_FALSE(acceptsConnections(testing::callbackPort(browser.openedAddresses().back())));
}

TEST(OpenGoogleLogin, OpensTheBareAuthorizationEndpointInASecondWindow) {
  qputenv("VESSRA_GOOGLE_AUTH_URL", "http://127.0.0.1:9/o/oauth2/v2/auth");
  // The window callback reports success with an empty text; any other text must become the
  // command's error unchanged.
  for (const QString& error : {QString(), QStringLiteral("window refused")}) {
    QUrl openedUrl;
    QString openedLabel, openedTitle;
    QSize openedSize;
    CommandRegistry registry;
    registerGoogleSignInCommands(registry, GoogleSignInDeps{nullptr, [&](const QUrl& url, const QString& label,
                                                                         const QString& title, QSize size) {
                                                              openedUrl = url;
                                                              openedLabel = label;
                                                              openedTitle = title;
                                                              openedSize = size;
                                                              return error;
                                                            }});
    const CommandResult result = PendingCommand(registry, QStringLiteral("open_google_login")).result();
    EXPECT_EQ(openedUrl, QUrl("http://127.0.0.1:9/o/oauth2/v2/auth"));
    EXPECT_EQ(openedLabel, "google-login");
    EXPECT_EQ(openedTitle, "Sign in with Google");
    EXPECT_EQ(openedSize, QSize(500, 600));
    EXPECT_EQ(result.resolved, error.isEmpty());
    EXPECT_EQ(result.error, error);
    // Null in both rounds: opening the window yields no value, and a rejection leaves the default
    // in place.
    EXPECT_TRUE(result.value.isNull());
  }
  qunsetenv("VESSRA_GOOGLE_AUTH_URL");
  CommandRegistry registry;
  registerGoogleSignInCommands(registry,
                               GoogleSignInDeps{nullptr, [&](const QUrl& url, auto&&...) {
                                                  // With the variable unset, the command falls back to
                                                  // Google's public address. The generic parameter
                                                  // pack takes the label, title and size, which the
                                                  // loop above has already checked.
                                                  EXPECT_EQ(url, QUrl("https://accounts.google.com/o/oauth2/v2/auth"));
                                                  return QString();
                                                }});
  EXPECT_TRUE(PendingCommand(registry, QStringLiteral("open_google_login")).result().resolved);
}

}  // namespace
}  // namespace vessra::shell
