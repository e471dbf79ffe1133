#pragma once
// The desktop shell: the web profile with the private origin, the windows, downloads and printing.

#include "../oauth/google_sign_in.h"
#include "asset_store.h"
#include "bridge/command_registry.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QUrl>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>

class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWebEngineProfile;
class QWidget;

namespace vessra::shell {

class AppSchemeHandler;
class ShellPage;

struct ShellOptions {
  QString apiBaseUrl;       // injected as window.__VESSRA_CONFIG__.apiBaseUrl when set
  bool interactive = true;  // false without a real display: no dialogs, files go to Downloads
};

class Shell : public QObject {
  Q_OBJECT
 public:
  // Throws std::runtime_error when the web engine's parts the shell needs are missing.
  Shell(const assets::EmbeddedAssetTable& table, ShellOptions options, BrowserLauncher& browser);
  ~Shell() override;

  CommandRegistry& commands() { return commands_; }
  BrowserLauncher& browser() { return browser_; }
  QWebEngineProfile* profile() const { return profile_; }
  const QList<QWebEngineScript>& pageScripts() const { return pageScripts_; }

  // The window "main": title "Vessra Beta 1.0", 1200 by 800, showing the boot page of app://localhost.
  QWebEngineView* showMainWindow();
  QWebEngineView* mainWindow() const { return mainWindow_; }
  ShellPage* mainPage() const;

  // A new window for a page's window.open; returns its page.
  QWebEnginePage* openAppWindow();
  // A plain second window in the same profile (no bridge, no navigation limits); an error text or empty.
  QString openWindow(const QUrl& url, const QString& label, const QString& title, QSize innerSize);
  QWidget* windowOf(const QWebEnginePage* page) const;

  QString downloadFolder() const;

 signals:
  void downloadFinished(const QString& path, bool ok);
  void printedToPdf(const QString& path, bool ok);

 private:
  QWebEngineView* newWindow(QWebEnginePage* page, const QString& label);
  void handleDownload(QWebEngineDownloadRequest* download);
  void handlePrint(QWebEngineView* view);

  ShellOptions options_;
  BrowserLauncher& browser_;
  assets::AssetStore store_;
  CommandRegistry commands_;
  QList<QWebEngineScript> pageScripts_;
  QWebEngineProfile* profile_ = nullptr;
  AppSchemeHandler* schemeHandler_ = nullptr;
  QPointer<QWebEngineView> mainWindow_;
  QList<QPointer<QWebEngineView>> windows_;
};

}  // namespace vessra::shell
