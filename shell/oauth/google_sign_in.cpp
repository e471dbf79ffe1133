#include "google_sign_in.h"

#include "desktop_sign_in.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <exception>
#include <memory>

namespace vessra::shell {
namespace {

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

  void cancelAll() { cancelled_.store(true); }
  const std::atomic<bool>* cancelFlag() const { return &cancelled_; }
  void start(std::function<void()> job) { pool_.start(std::move(job)); }

 private:
  std::atomic<bool> cancelled_{false};
  QThreadPool pool_;  // declared last: joined before the flag goes away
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
                 workers->start([settings = *settings, browser, cancelled = workers->cancelFlag(), reply] {
                   runAttempt(settings, *browser, cancelled, reply);
                 });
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
