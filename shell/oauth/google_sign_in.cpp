#include "google_sign_in.h"

#include "desktop_sign_in.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace vessra::shell {
namespace {

// One waiting attempt as the cancel and reopen commands see it.
struct LiveAttempt {
  std::atomic<bool> cancelled{false};
  std::mutex mutex;
  QUrl authorizationAddress;  // empty until the browser was opened
};

// Opens the browser for one attempt and remembers the address, so "Open the browser again" can.
class RememberingLauncher : public BrowserLauncher {
 public:
  RememberingLauncher(BrowserLauncher& browser, std::shared_ptr<LiveAttempt> attempt)
      : browser_(browser), attempt_(std::move(attempt)) {}
  QString open(const QUrl& url) override {
    {
      std::lock_guard lock(attempt_->mutex);
      attempt_->authorizationAddress = url;
    }
    return browser_.open(url);
  }

 private:
  BrowserLauncher& browser_;
  std::shared_ptr<LiveAttempt> attempt_;
};

// The worker threads of running sign-in attempts. Each attempt blocks one thread while it waits
// for the browser, so the pool is generous. Destroying it (or quitting the application) cancels
// the attempts still waiting, which then end within a fraction of a second.
class SignInWorkers {
 public:
  SignInWorkers() { pool_.setMaxThreadCount(32); }
  ~SignInWorkers() {
    cancelAll();
    // A worker may be handing work to the user-interface thread (the system browser launcher does):
    // keep delivering it while waiting there, or both threads would wait for each other.
    QCoreApplication* app = QCoreApplication::instance();
    const bool onAppThread = app != nullptr && QThread::currentThread() == app->thread();
    while (!pool_.waitForDone(50)) {
      if (onAppThread) QCoreApplication::sendPostedEvents();
    }
  }
  SignInWorkers(const SignInWorkers&) = delete;
  SignInWorkers& operator=(const SignInWorkers&) = delete;

  // Cancels every waiting attempt; answers how many there were. Their listeners close at once.
  int cancelAll() {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const auto& attempt : live_) {
      if (!attempt->cancelled.exchange(true)) ++count;
    }
    return count;
  }
  // The newest waiting attempt's authorization address, or empty.
  QUrl latestAddress() {
    std::lock_guard lock(mutex_);
    for (auto it = live_.rbegin(); it != live_.rend(); ++it) {
      if ((*it)->cancelled.load()) continue;
      std::lock_guard attemptLock((*it)->mutex);
      if (!(*it)->authorizationAddress.isEmpty()) return (*it)->authorizationAddress;
    }
    return {};
  }
  std::shared_ptr<LiveAttempt> begin() {
    auto attempt = std::make_shared<LiveAttempt>();
    std::lock_guard lock(mutex_);
    live_.push_back(attempt);
    return attempt;
  }
  void end(const std::shared_ptr<LiveAttempt>& attempt) {
    std::lock_guard lock(mutex_);
    std::erase(live_, attempt);
  }
  void start(std::function<void()> job) { pool_.start(std::move(job)); }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<LiveAttempt>> live_;
  QThreadPool pool_;  // declared last: joined before the attempts go away
};

void runAttempt(const GoogleSignInSettings& settings, BrowserLauncher& browser, const std::atomic<bool>* cancelled,
                const CommandReply& reply) {
  SignInOutcome outcome;
  try {
    outcome = runDesktopGoogleSignIn(settings, browser, cancelled);
  } catch (const std::exception& failure) {
    outcome.error = QString::fromLocal8Bit(failure.what());
  } catch (...) {
    outcome.error = QStringLiteral("Google sign-in failed");
  }
  if (outcome.error.isEmpty()) {
    reply.resolve(outcome.result);
  } else {
    reply.reject(outcome.error);
  }
}

}  // namespace

void registerGoogleSignInCommands(CommandRegistry& registry, GoogleSignInDeps deps) {
  auto workers = std::make_shared<SignInWorkers>();
  if (auto* app = QCoreApplication::instance()) {
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [weak = std::weak_ptr(workers)] {
      if (auto alive = weak.lock()) alive->cancelAll();
    });
  }

  registry.add(QStringLiteral("oauth_google_desktop"),
               [workers, browser = deps.browser](const QJsonObject&, CommandReply reply) {
                 // Settings come from the environment on every call, never from an earlier one.
                 const auto settings = readGoogleSignInSettings();
                 if (!settings) {
                   reply.reject(QString::fromLatin1(kMissingClientIdText));
                   return;
                 }
                 if (browser == nullptr) {
                   reply.reject(QStringLiteral("No system browser available"));
                   return;
                 }
                 auto attempt = workers->begin();
                 // The pool joins its jobs before the workers object goes, so a plain pointer is safe.
                 workers->start([settings = *settings, browser, pool = workers.get(), attempt, reply] {
                   RememberingLauncher launcher(*browser, attempt);
                   runAttempt(settings, launcher, &attempt->cancelled, reply);
                   pool->end(attempt);
                 });
               });

  // The page's "Cancel": the waiting attempt ends with kCancelledText and its loopback port is freed.
  registry.add(QStringLiteral("cancel_google_sign_in"),
               [weak = std::weak_ptr(workers)](const QJsonObject&, CommandReply reply) {
                 const auto alive = weak.lock();
                 reply.resolve(QJsonObject{{QStringLiteral("cancelled"), alive ? alive->cancelAll() : 0}});
               });
  // "Open the browser again": the same authorization address, for a tab the user closed.
  registry.add(QStringLiteral("reopen_google_sign_in"),
               [weak = std::weak_ptr(workers), browser = deps.browser](const QJsonObject&, CommandReply reply) {
                 const auto alive = weak.lock();
                 const QUrl address = alive ? alive->latestAddress() : QUrl();
                 if (address.isEmpty() || browser == nullptr) {
                   reply.reject(QStringLiteral("No Google sign-in is waiting for the browser"));
                   return;
                 }
                 if (const QString error = browser->open(address); !error.isEmpty()) {
                   reply.reject(error);
                 } else {
                   reply.resolve(QJsonValue());
                 }
               });

  registry.add(QStringLiteral("open_google_login"),
               [openWindow = deps.openWindow](const QJsonObject&, CommandReply reply) {
                 if (!openWindow) {
                   reply.reject(QStringLiteral("Cannot open a window"));
                   return;
                 }
                 const QUrl endpoint(googleEndpointsFromEnvironment().authorization);
                 const QString error = openWindow(endpoint, QStringLiteral("google-login"),
                                                  QStringLiteral("Sign in with Google"), QSize(500, 600));
                 if (error.isEmpty()) {
                   reply.resolve(QJsonValue());
                 } else {
                   reply.reject(error);
                 }
               });
}

}  // namespace vessra::shell
