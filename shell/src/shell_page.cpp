/*
 * Decides, for each page of the app, which addresses may load inside it, and connects it to the
 * native side. The constructor attaches the web channel and copies the shell's scripts before
 * anything is loaded, so the first document already has the bridge. Navigation requests then
 * either stay in the page, go to the system browser through the shell, or are refused, and
 * window.open comes back to the shell for a new window.
 */
#include "shell_page.h"

#include "app_origin.h"
#include "bridge/shell_bridge.h"
#include "shell.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineScriptCollection>

// Info is the lowest level shown by default, so the debug lines for ordinary console messages stay
// hidden until this category is enabled.
Q_LOGGING_CATEGORY(lcPage, "vessra.page", QtInfoMsg)

namespace vessra::shell {

ShellPage::ShellPage(Shell& shell, QObject* parent) : QWebEnginePage(shell.profile(), parent), shell_(shell) {
  bridge_ = new ShellBridge(shell.commands(), this);
  auto* channel = new QWebChannel(this);
  // Scripts find the object as channel.objects.vessraBridge, so the name must match on both sides.
  // The channel uses the main world because the injected scripts run there.
  channel->registerObject(QStringLiteral("vessraBridge"), bridge_);
  setWebChannel(channel, QWebEngineScript::MainWorld);
  for (const QWebEngineScript& script : shell.pageScripts()) scripts().insert(script);

  connect(this, &QWebEnginePage::featurePermissionRequested, this,
          [this](const QUrl& origin, QWebEnginePage::Feature feature) {
            // Part of the app may notify the user; nothing else is granted.
            const bool allowed = isAppUrl(origin) && feature == QWebEnginePage::Notifications;
            setFeaturePermission(origin, feature, allowed ? PermissionGrantedByUser : PermissionDeniedByUser);
          });
}

// Returning true loads the address in this page. Subframes may otherwise hold just data:
// addresses; an https frame is refused without opening the browser.
bool ShellPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
  const bool firstNavigation = !everNavigated_;
  everNavigated_ = true;
  const QString scheme = url.scheme();
  if (isAppUrl(url) || isAppBlobUrl(url)) return true;
  if (scheme == QLatin1String("about")) return true;
  if (!isMainFrame) return scheme == QLatin1String("data");

  if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
    const QString error = shell_.browser().open(url);
    if (!error.isEmpty()) qCWarning(lcPage).noquote() << error;
  } else {
    qCWarning(lcPage).noquote() << "Blocked navigation to" << url.toString();
  }
  // A window opened only to show an outside address has nothing else to show.
  if (firstNavigation && url != this->url() &&
      (this->url().isEmpty() || this->url().scheme() == QLatin1String("about"))) {
    if (QWidget* window = shell_.windowOf(this)) {
      // Closing deletes the view together with this page, so it waits for the event loop instead
      // of happening inside the page's own callback. With the window as context, the timer does
      // nothing if the window is already gone.
      if (window != shell_.mainWindow()) QTimer::singleShot(0, window, &QWidget::close);
    }
  }
  return false;
}

QWebEnginePage* ShellPage::createWindow(WebWindowType) { return shell_.openAppWindow(); }

void ShellPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                         const QString& source) {
  if (level == ErrorMessageLevel) {
    qCInfo(lcPage).noquote() << QStringLiteral("%1:%2: %3").arg(source).arg(line).arg(message);
  } else {
    qCDebug(lcPage).noquote() << QStringLiteral("%1:%2: %3").arg(source).arg(line).arg(message);
  }
}

}  // namespace vessra::shell
