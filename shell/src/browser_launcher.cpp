/*
 * Opens an address in a browser after checking its scheme, and reports failure as text, with an
 * empty string for success. Calls from other threads are passed to the application's thread and
 * wait there for the result.
 */
#include "browser_launcher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QThread>

namespace vessra::shell {
namespace {

QString openOnThisThread(const QUrl& url) {
  const QString program = qEnvironmentVariable("VESSRA_BROWSER");
  if (!program.isEmpty()) {
    if (!QProcess::startDetached(program, {url.toString(QUrl::FullyEncoded)})) {
      return QStringLiteral("Could not start the browser program %1").arg(program);
    }
    return {};
  }
  if (!QDesktopServices::openUrl(url)) return QStringLiteral("Could not open the system browser");
  return {};
}

}  // namespace

QString SystemBrowserLauncher::open(const QUrl& url) {
  const QString scheme = url.scheme();
  if (!url.isValid() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))) {
    return QStringLiteral("Refusing to open %1 in the browser").arg(url.toString());
  }
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) return openOnThisThread(url);
  // The desktop services belong to the user-interface thread.
  QString error;
  // The caller is blocked until the lambda ends, so capturing locals by reference works. On the
  // application's own thread this call would deadlock, hence the direct call above.
  QMetaObject::invokeMethod(
      app, [&] { error = openOnThisThread(url); }, Qt::BlockingQueuedConnection);
  return error;
}

}  // namespace vessra::shell
