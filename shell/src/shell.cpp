/*
 * Runs the windows, the shared web profile and everything pages ask of the desktop: downloads,
 * printing, notifications and links. The constructor prepares the profile, the scheme handler and
 * the start-up scripts; showMainWindow must follow before there is a main page to talk to. Windows
 * are set up by newWindow and tracked in windows_ as guarded pointers, whose entries turn null
 * when a window is deleted. options_.interactive chooses between dialogs and saving files unasked.
 * Results are announced through downloadFinished, printedToPdf and linkDelivered.
 */
#include "shell.h"

#include "app_origin.h"
#include "app_scheme_handler.h"
#include "bridge/shell_bridge.h"
#include "content_policy.h"
#include "shell_page.h"
#include "window/app_view.h"
#include "window/main_window.h"
#include "window/window_geometry.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNotification>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcShell, "vessra.shell", QtInfoMsg)

namespace vessra::shell {
namespace {

const QString kMainTitle = QStringLiteral("Vessra Beta 1.0");

// Throws instead of returning an empty text, so a missing script stops the start with a message
// rather than leaving a page without its bridge.
QString readResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("missing resource " + path.toStdString());
  return QString::fromUtf8(file.readAll());
}

// The script runs before the document's own scripts and in their world, so the globals it sets are
// there when the front end starts. Frames inside the page do not get it.
QWebEngineScript documentCreationScript(const QString& name, const QString& source) {
  QWebEngineScript script;
  script.setName(name);
  script.setSourceCode(source);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  return script;
}

// "name.ext", then "name (1).ext", ... : never overwrite what the user already has.
QString freeFileName(const QString& folder, const QString& wanted) {
  // An empty name becomes "download". Only the last extension is split off: if "report.tar.gz"
  // exists, the next try is "report.tar (1).gz". fileName drops any folder part of the wanted
  // name.
  const QFileInfo info(wanted.isEmpty() ? QStringLiteral("download") : wanted);
  const QString base = info.completeBaseName();
  const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  QString name = info.fileName();
  for (int n = 1; QFileInfo::exists(QDir(folder).filePath(name)); ++n) {
    name = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
  }
  return name;
}

// Set on the profile, so pages created on it start with these values.
void applyPageSettings(QWebEngineSettings* settings) {
  settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
  settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
  settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
  settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, true);
  settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);  // drops belong to the page
  settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
  settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);  // the PDF viewer for opened documents
  settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
  settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
}

}  // namespace

Shell::Shell(const assets::EmbeddedAssetTable& table, ShellOptions options, BrowserLauncher& browser)
    : options_(std::move(options)), browser_(browser), store_(table) {
  // Checked first, so a build without the front end fails with a clear message and not with an
  // empty window.
  if (!table.find("/index.html"))
    throw std::runtime_error("asset not found: index.html (the front end was not embedded)");

  // The profile is named so that it persists: local storage survives restarts.
  profile_ = new QWebEngineProfile(QStringLiteral("vessra"), this);
  profile_->setHttpUserAgent(profile_->httpUserAgent() + QStringLiteral(" VessraDesktop"));
  applyPageSettings(profile_->settings());
  // The policy is built from the API address, trimmed of surrounding blanks, and stays fixed for
  // the life of the handler. The handler must be installed before the first page loads from the
  // scheme.
  schemeHandler_ =
      new AppSchemeHandler(store_, assets::appContentSecurityPolicy(options_.apiBaseUrl.trimmed().toStdString()), this);
  profile_->installUrlSchemeHandler(kAppScheme.toUtf8(), schemeHandler_);
  connect(profile_, &QWebEngineProfile::downloadRequested, this, &Shell::handleDownload);
  profile_->setSpellCheckEnabled(true);
  profile_->setSpellCheckLanguages({QStringLiteral("en-ZA"), QStringLiteral("en-GB"), QStringLiteral("en-US")});
  presentNotifications();

  if (!options_.apiBaseUrl.isEmpty()) {
    // The address is written as JSON, which is also a valid script literal, so quotes and
    // backslashes in it are escaped. With no address set, the global is not defined at all.
    const QByteArray config =
        QJsonDocument(QJsonObject{{QStringLiteral("apiBaseUrl"), options_.apiBaseUrl}}).toJson(QJsonDocument::Compact);
    pageScripts_.append(documentCreationScript(
        QStringLiteral("vessra-config"),
        QStringLiteral("window.__VESSRA_CONFIG__ = Object.freeze(%1);").arg(QString::fromUtf8(config))));
  }
  if (!options_.startupLink.isEmpty()) {
    // Read once per session, so a reload does not exchange the same single-use code again.
    const QString link = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("link"), options_.startupLink}}).toJson(QJsonDocument::Compact));
    // The link is wrapped in an object and read back as .link, because QJsonDocument writes
    // objects and arrays but no bare string. The mark in sessionStorage survives a reload, so the
    // second pass leaves the global unset.
    pageScripts_.append(documentCreationScript(
        QStringLiteral("vessra-start-link"),
        QStringLiteral("try { if (!sessionStorage.getItem('vessra.startLinkRead')) {"
                       " sessionStorage.setItem('vessra.startLinkRead', '1'); window.__HANDSHAKE_URI__ = %1.link; } }"
                       " catch (_) {}")
            .arg(link)));
  }
  const QString channelScript = readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  const QString bridgeScript = readResource(QStringLiteral(":/vessra/bridge.js"));
  // Both scripts share one function scope: the bridge sees the channel's names, and the page's
  // globals stay free of them. The two-argument form of arg fills both places in one pass, so a
  // "%2" inside the first script is left alone.
  pageScripts_.append(
      documentCreationScript(QStringLiteral("vessra-bridge"),
                             QStringLiteral("(function () {\n%1\n%2\n})();").arg(channelScript, bridgeScript)));
}

Shell::~Shell() {
  // Pages must go before their profile, or the profile cannot flush its storage.
  for (const QPointer<QWebEngineView>& window : windows_) delete window.data();
  windows_.clear();
  // The main view was deleted in the loop above and has left its frame by then. Deleting a null
  // pointer has no effect, so windows closed earlier do no harm here.
  delete mainFrame_.data();
  // Deleted by hand although the shell is its parent, to fix the moment: after the pages and
  // before the remaining children.
  delete profile_;
}

// Common set-up for the main, app-opened and labelled windows. Without a view it creates one; the
// main window passes in the view that already sits in its frame.
QWebEngineView* Shell::newWindow(QWebEnginePage* page, const QString& label, QWebEngineView* view) {
  if (view == nullptr) view = new AppView();
  view->setObjectName(label);
  view->setPage(page);
  // setPage does not hand over ownership, so the parent is set here and the page is deleted with
  // its view.
  page->setParent(view);
  // The main window comes first, while the list is still empty. Closed windows leave a null entry
  // behind, so the list does not become empty again while the shell runs.
  if (!windows_.isEmpty()) view->setAttribute(Qt::WA_DeleteOnClose);  // only the main window is kept
  windows_.append(view);
  // Windows the page opened take its document's title; the main and sign-in windows keep theirs.
  if (label.startsWith(QLatin1String("window-"))) {
    connect(view, &QWebEngineView::titleChanged, view, [view](const QString& title) {
      if (!title.isEmpty()) view->setWindowTitle(title);
    });
  }
  // A script's window.close() is honoured except in the main window. mainWindow_ is read when the
  // signal arrives, since it is not yet assigned while the main view is being set up.
  connect(page, &QWebEnginePage::windowCloseRequested, view, [this, view] {
    if (view != mainWindow_) view->close();
  });
  connect(view, &QWebEngineView::printRequested, view, [this, view] { print(view); });
  // After a crash the view would stay blank, so the page is loaded again. A normal end of the
  // renderer is left alone.
  connect(page, &QWebEnginePage::renderProcessTerminated, view,
          [view](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
            if (status == QWebEnginePage::NormalTerminationStatus) return;
            qCCritical(lcShell) << "the page's renderer ended unexpectedly, exit code" << code << "; reloading";
            view->reload();
          });
  return view;
}

// Builds the frame, its page and its place, then starts loading and shows the window. mainFrame_
// and mainWindow_ are set here, and until then activate, deliverLink and mainPage do nothing or
// return null.
QWebEngineView* Shell::showMainWindow() {
  mainFrame_ = new MainWindow(settings_);
  mainFrame_->setObjectName(QStringLiteral("main-window"));
  mainFrame_->setWindowTitle(kMainTitle);
  auto* page = new ShellPage(*this, nullptr);
  mainWindow_ = newWindow(page, QStringLiteral("main"), mainFrame_->view());
  connect(mainFrame_, &MainWindow::printRequestedByMenu, this, [this] { print(mainWindow_); });
  // Quitting (Ctrl+Q, a signal, the session ending) closes no window: remember the place then too.
  connect(qApp, &QCoreApplication::aboutToQuit, mainFrame_, [this] {
    if (mainFrame_ && mainFrame_->isVisible()) mainFrame_->rememberPlace();
  });

  // The screen the window was left on, while it is still there; otherwise the primary one.
  const std::optional<QRect> remembered = settings_.windowGeometry();
  // The centre decides which screen counts. If that screen has been unplugged, screenAt gives null
  // and the primary one is used; with no screen at all, a 1200 by 800 area stands in.
  const QScreen* screen = remembered ? QGuiApplication::screenAt(remembered->center()) : nullptr;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1200, 800);
  const QRect place = initialWindowGeometry(available, remembered);
  mainFrame_->setGeometry(place);
  mainWindow_->setZoomFactor(settings_.zoom());
  connect(page, &QWebEnginePage::loadFinished, mainFrame_, [this] {
    // The engine may reset the zoom when a new document starts.
    if (mainWindow_) mainWindow_->setZoomFactor(settings_.zoom());
  });
  connect(
      page, &QWebEnginePage::loadFinished, this,
      [](bool ok) {
        if (!ok) qCCritical(lcShell) << "the front end did not load from app://localhost";
      },
      Qt::SingleShotConnection);
  // "/" is answered with the boot page index.html, and the front end's router starts at its home route.
  page->load(appUrl(QStringLiteral("/")));
  // The geometry was set before this, so a maximised window has a normal size to go back to.
  if (settings_.windowMaximized()) {
    mainFrame_->showMaximized();
  } else {
    mainFrame_->show();
  }
  mainFrame_->activateWindow();
  return mainWindow_;
}

// Serves a second start of the program, which passes its arguments, and a click on a notification,
// which passes none. Links are delivered one by one in the order given, and other arguments are
// skipped.
void Shell::activate(const QStringList& arguments) {
  if (!mainFrame_) return;
  // Clears just the minimised bit, so a window that was maximised before comes back maximised.
  if (mainFrame_->isMinimized()) mainFrame_->setWindowState(mainFrame_->windowState() & ~Qt::WindowMinimized);
  mainFrame_->show();
  mainFrame_->raise();
  mainFrame_->activateWindow();
  qCInfo(lcShell) << "brought the window forward; focused:"
                  << (QGuiApplication::focusWindow() == mainFrame_->windowHandle());
  for (const QString& argument : arguments) {
    if (!argument.startsWith(QLatin1String("vessra:"), Qt::CaseInsensitive)) continue;
    deliverLink(argument);
  }
}

void Shell::deliverLink(const QString& link) {
  ShellPage* page = mainPage();
  if (page == nullptr) return;
  // The sign-in view listens for "handshake-code" (the link of the first start is a page global).
  page->bridge()->emitEvent(QStringLiteral("handshake-code"), link);
  qCInfo(lcShell) << "handed a link to the page";
  emit linkDelivered(link);
}

// Null before the main window exists, after it is gone, or if its view holds a page of another
// type, so callers have to check.
ShellPage* Shell::mainPage() const { return mainWindow_ ? qobject_cast<ShellPage*>(mainWindow_->page()) : nullptr; }

QWebEnginePage* Shell::openAppWindow() {
  auto* page = new ShellPage(*this, nullptr);
  // The number is the length of windows_, which counts closed windows too. After the main window
  // the first is window-1 and the next window-2, even if window-1 has been closed, so labels do
  // not repeat.
  QWebEngineView* view = newWindow(page, QStringLiteral("window-%1").arg(windows_.size()));
  if (mainWindow_) view->resize(mainWindow_->size());
  view->setWindowTitle(kMainTitle);
  view->show();
  return page;
}

// Returns an empty string on success and the error text otherwise. The page is a plain
// QWebEnginePage on the shared profile, so it shares cookies and storage with the app but has no
// ShellPage bridge.
QString Shell::openWindow(const QUrl& url, const QString& label, const QString& title, QSize innerSize) {
  if (!url.isValid()) return QStringLiteral("Invalid window address: %1").arg(url.toString());
  // Closed windows are null here, so their label can be used again.
  for (const QPointer<QWebEngineView>& window : windows_) {
    if (window && window->objectName() == label) {
      return QStringLiteral("a window with the label `%1` already exists").arg(label);
    }
  }
  auto* page = new QWebEnginePage(profile_, nullptr);
  QWebEngineView* view = newWindow(page, label);
  view->setWindowTitle(title);
  view->resize(innerSize);
  page->load(url);
  view->show();
  view->activateWindow();
  return {};
}

QWidget* Shell::windowOf(const QWebEnginePage* page) const {
  for (const QPointer<QWebEngineView>& window : windows_) {
    if (window && window->page() == page) return window;
  }
  return nullptr;
}

// Asks the top-level widget, because the main view sits inside a frame. Hidden windows are not
// counted.
int Shell::openWindowCount() const {
  int count = 0;
  for (const QPointer<QWebEngineView>& window : windows_) {
    if (window && window->window()->isVisible()) ++count;
  }
  return count;
}

QString Shell::downloadFolder() const {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (folder.isEmpty()) folder = QDir::homePath();
  return folder;
}

// Picks the target, through a dialog or by a free name, and accepts the download last. Directory
// and file name have to be set before accept, as the engine ignores later changes.
void Shell::handleDownload(QWebEngineDownloadRequest* download) {
  const QString remembered = settings_.downloadFolder();
  // A remembered folder that has since been removed is passed over in favour of the standard one.
  const QString folder = remembered.isEmpty() || !QFileInfo(remembered).isDir() ? downloadFolder() : remembered;
  QString path;
  if (options_.interactive) {
    QWidget* parent = download->page() ? windowOf(download->page()) : mainWindow_.data();
    path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save file"),
                                        QDir(folder).filePath(download->suggestedFileName()));
    // An empty path means the user closed the dialog. The download is cancelled and the remembered
    // folder stays as it was.
    if (path.isEmpty()) {
      download->cancel();
      return;
    }
    settings_.saveDownloadFolder(QFileInfo(path).absolutePath());
  } else {
    QDir().mkpath(folder);
    path = QDir(folder).filePath(freeFileName(folder, download->suggestedFileName()));
  }
  const QFileInfo target(path);
  download->setDownloadDirectory(target.absolutePath());
  download->setDownloadFileName(target.fileName());
  connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download, path] {
    if (!download->isFinished()) return;
    const bool ok = download->state() == QWebEngineDownloadRequest::DownloadCompleted;
    if (!ok) qCWarning(lcShell).noquote() << "download failed:" << download->interruptReasonString();
    // The notice comes before the signal, so whoever handles downloadFinished can already read it.
    if (ok && mainFrame_) mainFrame_->showSavedNotice(path);
    emit downloadFinished(path, ok);
  });
  download->accept();
}

// The main view can go through the print dialog, while other windows become a PDF and close
// afterwards.
void Shell::print(QWebEngineView* view) {
  if (view == nullptr) return;
  if (view == mainWindow_) {
    printMainView(view);
  } else {
    printToPdfAndOpen(view);
  }
}

void Shell::printToPdfAndOpen(QWebEngineView* view) {
  // A document the page wrote into a window of its own: printing that window through the print
  // dialog brought the whole engine down. The engine renders it to a PDF instead, which the
  // system's viewer prints; the window has done its work and closes.
  QString folder;
  if (options_.interactive) {
    // With a display the PDF is just handed to the viewer, so it goes into the temporary folder.
    // Without one it is the result itself and goes where downloads go.
    folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("vessra-print"));
  } else {
    folder = downloadFolder();
  }
  QDir().mkpath(folder);
  const QString title = view->title().trimmed();
  QString name = title.isEmpty() || title.startsWith(QLatin1String("about:")) ? QStringLiteral("print") : title;
  // A run of blanks and characters that file names cannot hold becomes one dash: "Pay slip:
  // May/June" gives "Pay-slip-May-June". The name is then cut to 80 characters before ".pdf" is
  // added.
  name.replace(QRegularExpression(QStringLiteral(R"([\\/:*?"<>|\s]+)")), QStringLiteral("-"));
  const QString path = QDir(folder).filePath(freeFileName(folder, name.left(80) + QStringLiteral(".pdf")));
  // Rendering is asynchronous and the user may close the window meanwhile; the guarded pointer is
  // null then.
  QPointer<QWebEngineView> window(view);
  connect(
      view->page(), &QWebEnginePage::pdfPrintingFinished, this,
      [this, window](const QString& file, bool ok) {
        if (!ok) qCWarning(lcShell).noquote() << "could not render the document to" << file;
        if (ok && options_.interactive) QDesktopServices::openUrl(QUrl::fromLocalFile(file));
        emit printedToPdf(file, ok);
        // Closing deletes the view and its page, so it waits for the event loop instead of
        // happening inside the page's own signal.
        if (window) QTimer::singleShot(0, window, &QWidget::close);
      },
      Qt::SingleShotConnection);
  view->page()->printToPdf(path);
}

void Shell::printMainView(QWebEngineView* view) {
  if (!options_.interactive) {
    // Without a display there is no printer dialog: keep the printout as a PDF in Downloads.
    const QString folder = downloadFolder();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(freeFileName(folder, QStringLiteral("print.pdf")));
    connect(
        view->page(), &QWebEnginePage::pdfPrintingFinished, this,
        [this](const QString& file, bool ok) { emit printedToPdf(file, ok); }, Qt::SingleShotConnection);
    view->page()->printToPdf(path);
    return;
  }
  // Lives on the heap because view->print returns before the printing is done. It is deleted when
  // the dialog is cancelled or, after printing, in the printFinished handler.
  auto* printer = new QPrinter(QPrinter::HighResolution);
  QPrintDialog dialog(printer, view);
  if (dialog.exec() != QDialog::Accepted) {
    delete printer;
    return;
  }
  connect(
      view, &QWebEngineView::printFinished, this,
      [printer](bool ok) {
        if (!ok) qCWarning(lcShell) << "printing failed";
        delete printer;
      },
      Qt::SingleShotConnection);
  view->print(printer);
}

void Shell::presentNotifications() {
  // The page's notifications (the time tracker's alerts, new notifications) as the system's own,
  // shown while the window is in the background; in front, the page shows them itself.
  profile_->setNotificationPresenter([this](std::unique_ptr<QWebEngineNotification> notification) {
    const bool inFront = mainFrame_ && mainFrame_->isActiveWindow() && !mainFrame_->isMinimized();
    // Returning drops the notification, which the presenter owns, without showing it.
    if (inFront || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    // The tray icon is created with the first notification that needs it and then reused. Clicking
    // a message brings the window forward without delivering a link.
    if (tray_ == nullptr) {
      tray_ = new QSystemTrayIcon(QApplication::windowIcon(), this);
      connect(tray_, &QSystemTrayIcon::messageClicked, this, [this] { activate({}); });
    }
    tray_->show();
    tray_->showMessage(notification->title(), notification->message(), QSystemTrayIcon::Information);
    // Tells the page that its notification is on display, which fires the show event there.
    notification->show();
  });
}

}  // namespace vessra::shell
