#pragma once
// The desktop Google sign-in commands "oauth_google_desktop" and "open_google_login".

#include "../src/bridge/command_registry.h"

#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>

namespace vessra::shell {

// Opens an address in the system's default browser; returns an error text, empty on success.
// An interface so tests can follow the authorization address themselves.
class BrowserLauncher {
 public:
  virtual ~BrowserLauncher() = default;
  virtual QString open(const QUrl& url) = 0;
};

struct GoogleSignInDeps {
  BrowserLauncher* browser = nullptr;
  // Opens a second top-level window showing url; returns an error text, empty on success.
  std::function<QString(const QUrl& url, const QString& label, const QString& title, QSize innerSize)> openWindow;
};

void registerGoogleSignInCommands(CommandRegistry& registry, GoogleSignInDeps deps);

}  // namespace vessra::shell
