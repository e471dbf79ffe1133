#pragma once
// A page of the app: navigation kept to app://localhost, the bridge on board, new windows and
// outside addresses handled by the shell.

#include <QWebEnginePage>

namespace vessra::shell {

class Shell;
class ShellBridge;

class ShellPage : public QWebEnginePage {
  Q_OBJECT
 public:
  ShellPage(Shell& shell, QObject* parent);

  ShellBridge* bridge() const { return bridge_; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override;

 private:
  Shell& shell_;
  ShellBridge* bridge_ = nullptr;
  bool everNavigated_ = false;
};

}  // namespace vessra::shell
