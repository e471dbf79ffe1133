#pragma once
// The desktop shell: the web profile with the private origin, the windows, downloads and printing.

#include "../oauth/google_sign_in.h"
#include "asset_store.h"
#include "bridge/command_registry.h"
#include "window/main_window.h"
#include "window/shell_settings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>

class QWebEngineDownloadRequest;
class QWebEnginePage;
class QSystemTrayIcon;
class QWebEngineProfile;
class QWidget;

namespace vessra::shell {

class AppSchemeHandler;
class MainWindow;
class ShellPage;

struct ShellOptions {
  QString apiBaseUrl;       // injected as window.__VESSRA_CONFIG__.apiBaseUrl when set
  bool interactive = true;  // false without a real display: no dialogs, files go to Downloads
  QString startupLink;      // a vessra: link the program was started with, for the sign-in view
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

  // The window "main": title "Vessra Beta 1.0", 1200 by 800 or what fits the screen (or where the user
  // left it), showing the boot page of app://localhost.
  QWebEngineView* showMainWindow();
  // The main window's web view, and the window around it (menu, find bar, notices).
  QWebEngineView* mainWindow() const { return mainWindow_; }
  MainWindow* mainFrame() const { return mainFrame_; }
  // Another start asked for the window: bring it forward and hand its vessra: links to the page.
  void activate(const QStringList& arguments);
  // Prints what the view shows: the main view through the print dialog, a window the page opened
  // (a generated document) as a PDF through the engine, handed to the system's viewer.
  void print(QWebEngineView* view);
  ShellPage* mainPage() const;

  // A new window for a page's window.open; returns its page.
  QWebEnginePage* openAppWindow();
  // A plain second window in the same profile (no bridge, no navigation limits); an error text or empty.
  QString openWindow(const QUrl& url, const QString& label, const QString& title, QSize innerSize);
  QWidget* windowOf(const QWebEnginePage* page) const;
  int openWindowCount() const;  // visible windows, the main one included

  QString downloadFolder() const;

 signals:
  void downloadFinished(const QString& path, bool ok);
  void printedToPdf(const QString& path, bool ok);
  void linkDelivered(const QString& link);

 private:
  QWebEngineView* newWindow(QWebEnginePage* page, const QString& label, QWebEngineView* view = nullptr);
  void handleDownload(QWebEngineDownloadRequest* download);
  void printMainView(QWebEngineView* view);
  void printToPdfAndOpen(QWebEngineView* view);
  void presentNotifications();
  void deliverLink(const QString& link);

  ShellOptions options_;
  BrowserLauncher& browser_;
  ShellSettings settings_;
  assets::AssetStore store_;
  CommandRegistry commands_;
  QList<QWebEngineScript> pageScripts_;
  QWebEngineProfile* profile_ = nullptr;
  AppSchemeHandler* schemeHandler_ = nullptr;
  QPointer<MainWindow> mainFrame_;
  QPointer<QWebEngineView> mainWindow_;
  QList<QPointer<QWebEngineView>> windows_;
  QSystemTrayIcon* tray_ = nullptr;
};

}  // namespace vessra::shell
