#pragma once
// Opens web addresses in the system's default browser.

#include "../oauth/google_sign_in.h"

namespace vessra::shell {

// Uses the desktop's default browser, or the program named by the environment variable VESSRA_BROWSER
// (started directly with the address as its only argument, no shell), which tests use to capture it.
// Only http, https and mailto addresses are opened. Callable from any thread.
class SystemBrowserLauncher : public BrowserLauncher {
 public:
  QString open(const QUrl& url) override;
};

}  // namespace vessra::shell
