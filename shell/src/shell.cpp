/*
 * Sets up one persistent web profile and opens windows on it, then turns what their pages ask for,
 * such as downloads, printing and closing, into desktop actions. The constructor prepares the
 * profile, the app scheme and the scripts that a ShellPage copies when it is built, so it must
 * finish before a page exists. The window-opening methods go through newWindow, which wires the
 * signals and records the view in windows_. Those entries are guarded pointers that turn null when
 * a window deletes itself, so loops over them check first. Downloads and prints ask the user when
 * interactive is set and otherwise write to the download folder.
 */
#include "shell.h"

#include "app_origin.h"
#include "app_scheme_handler.h"
#include "shell_page.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcShell, "vessra.shell", QtInfoMsg)

namespace vessra::shell {
namespace {

// Reads a whole resource as UTF-8. A missing one throws, and since the constructor is the caller,
// the shell then fails to start instead of running without its bridge.
QString readResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("missing resource " + path.toStdString());
  return QString::fromUtf8(file.readAll());
}

// Builds a script that runs before the page's own scripts, so these can rely on what it defines.
// It runs in the main world because globals set in an isolated world would be invisible to the
// page, and it skips subframes so that embedded frames don't receive it.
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
  // An empty wish becomes "download". Only the last dot separates the suffix: "archive.tar.gz"
  // splits into "archive.tar" and ".gz", so the first alternative is "archive.tar (1).gz", while
  // "README" has no suffix and becomes "README (1)".
  const QFileInfo info(wanted.isEmpty() ? QStringLiteral("download") : wanted);
  const QString base = info.completeBaseName();
  const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  // Taking just the file name drops any folder part of the wanted name, so the result stays
  // directly inside the given folder.
  QString name = info.fileName();
  for (int n = 1; QFileInfo::exists(QDir(folder).filePath(name)); ++n) {
    name = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
  }
  return name;
}

// Applied to the profile's settings, so these are the defaults for all its pages, including the
// plain ones made by openWindow.
void applyPageSettings(QWebEngineSettings* settings) {
  settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
  settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
  settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
  // Pasting from script also needs the clipboard access granted in the line before.
  settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, true);
  settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);  // drops belong to the page
  settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
  settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);  // the PDF viewer for opened documents
  // The built-in viewer runs as a plugin, so this has no effect without PluginsEnabled.
  settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
  settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
}

}  // namespace

Shell::Shell(const assets::EmbeddedAssetTable& table, ShellOptions options, BrowserLauncher& browser)
    : options_(std::move(options)), browser_(browser), store_(table) {
  // Checked before anything is created: the boot page answers the first load, so without it the
  // main window would have nothing to show.
  if (!table.find("/index.html"))
    throw std::runtime_error("asset not found: index.html (the front end was not embedded)");

  // The profile is named so that it persists: local storage survives restarts.
  profile_ = new QWebEngineProfile(QStringLiteral("vessra"), this);
  // The suffix is added to the engine's own user agent, which keeps normal browser detection
  // working while still marking requests from the shell.
  profile_->setHttpUserAgent(profile_->httpUserAgent() + QStringLiteral(" VessraDesktop"));
  applyPageSettings(profile_->settings());
  schemeHandler_ = new AppSchemeHandler(store_, this);
  profile_->installUrlSchemeHandler(kAppScheme.toUtf8(), schemeHandler_);
  connect(profile_, &QWebEngineProfile::downloadRequested, this, &Shell::handleDownload);

  // With no address set, no config script is added and window.__VESSRA_CONFIG__ stays undefined.
  // Otherwise the value passes through QJsonDocument, which escapes quotes and backslashes, so it
  // can't break the script text: the value abc gives Object.freeze({"apiBaseUrl":"abc"}).
  if (!options_.apiBaseUrl.isEmpty()) {
    const QByteArray config =
        QJsonDocument(QJsonObject{{QStringLiteral("apiBaseUrl"), options_.apiBaseUrl}}).toJson(QJsonDocument::Compact);
    pageScripts_.append(documentCreationScript(
        QStringLiteral("vessra-config"),
        QStringLiteral("window.__VESSRA_CONFIG__ = Object.freeze(%1);").arg(QString::fromUtf8(config))));
  }
  const QString channelScript = readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  const QString bridgeScript = readResource(QStringLiteral(":/vessra/bridge.js"));
  // Both sources share one function, so the bridge script can use what qwebchannel.js declares
  // without that becoming a global of the page. The two-argument arg() fills both places in one
  // pass; chained calls would also replace a "%2" that occurs inside the first source.
  pageScripts_.append(
      documentCreationScript(QStringLiteral("vessra-bridge"),
                             QStringLiteral("(function () {\n%1\n%2\n})();").arg(channelScript, bridgeScript)));
}

Shell::~Shell() {
  // Pages must go before their profile, or the profile cannot flush its storage.
  for (const QPointer<QWebEngineView>& window : windows_) delete window.data();
  windows_.clear();
  // Deleted by hand although it is a child of the shell, which fixes its place after the pages.
  // Its destructor removes it from the shell's children, so it isn't deleted twice.
  delete profile_;
}

// Takes over the page by making it a child of the view, so both end together. The label is stored
// as the object name, which openWindow searches for duplicates and the title handler uses to
// recognise the main window.
QWebEngineView* Shell::newWindow(QWebEnginePage* page, const QString& label) {
  auto* view = new QWebEngineView();
  view->setObjectName(label);
  view->setPage(page);
  page->setParent(view);
  // The first window ever added counts as the main one, so showMainWindow must run before the
  // other opening methods. The list isn't shortened when a window closes, so later windows can't
  // be mistaken for the first.
  if (!windows_.isEmpty()) view->setAttribute(Qt::WA_DeleteOnClose);  // only the main window is kept
  windows_.append(view);
  connect(view, &QWebEngineView::titleChanged, view, [view](const QString& title) {
    // The main window keeps its fixed title. In other windows an empty title is ignored, which
    // leaves the previous one standing.
    if (view->objectName() != QLatin1String("main") && !title.isEmpty()) view->setWindowTitle(title);
  });
  // A page's window.close() closes secondary windows but leaves the main window open.
  connect(page, &QWebEnginePage::windowCloseRequested, view, [this, view] {
    if (view != mainWindow_) view->close();
  });
  connect(view, &QWebEngineView::printRequested, view, [this, view] { handlePrint(view); });
  connect(page, &QWebEnginePage::renderProcessTerminated, view,
          [view](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
            // A normal end of the renderer needs no action; after a crash or kill, the reload
            // brings the page back in a fresh process.
            if (status == QWebEnginePage::NormalTerminationStatus) return;
            qCCritical(lcShell) << "the page's renderer ended unexpectedly, exit code" << code << "; reloading";
            view->reload();
          });
  return view;
}

QWebEngineView* Shell::showMainWindow() {
  auto* page = new ShellPage(*this, nullptr);
  mainWindow_ = newWindow(page, QStringLiteral("main"));
  mainWindow_->setWindowTitle(QStringLiteral("Vessra Beta 1.0"));
  mainWindow_->resize(1200, 800);
  // Reports just the first load, since the connection removes itself after one signal.
  connect(
      page, &QWebEnginePage::loadFinished, this,
      [](bool ok) {
        if (!ok) qCCritical(lcShell) << "the front end did not load from app://localhost";
      },
      Qt::SingleShotConnection);
  // "/" is answered with the boot page index.html, and the front end's router starts at its home route.
  page->load(appUrl(QStringLiteral("/")));
  mainWindow_->show();
  mainWindow_->activateWindow();
  return mainWindow_;
}

// Null before showMainWindow has run or once the main window is gone.
ShellPage* Shell::mainPage() const { return mainWindow_ ? qobject_cast<ShellPage*>(mainWindow_->page()) : nullptr; }

QWebEnginePage* Shell::openAppWindow() {
  auto* page = new ShellPage(*this, nullptr);
  // The number is taken before the new view is added: with only the main window in the list, the
  // label is "window-1". Closed windows keep their places in the list, so numbers aren't reused.
  QWebEngineView* view = newWindow(page, QStringLiteral("window-%1").arg(windows_.size()));
  if (mainWindow_) view->resize(mainWindow_->size());
  view->setWindowTitle(QStringLiteral("Vessra"));
  view->show();
  // Nothing is loaded here, because the engine loads the requested address into the page that
  // createWindow returns.
  return page;
}

QString Shell::openWindow(const QUrl& url, const QString& label, const QString& title, QSize innerSize) {
  if (!url.isValid()) return QStringLiteral("Invalid window address: %1").arg(url.toString());
  // A label is free again once its closed window has been deleted, because the guarded pointer is
  // then null and skipped.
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
  // An empty text means success.
  return {};
}

// Null when no living window shows the page, so callers have to check.
QWidget* Shell::windowOf(const QWebEnginePage* page) const {
  for (const QPointer<QWebEngineView>& window : windows_) {
    if (window && window->page() == page) return window;
  }
  return nullptr;
}

QString Shell::downloadFolder() const {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (folder.isEmpty()) folder = QDir::homePath();
  return folder;
}

void Shell::handleDownload(QWebEngineDownloadRequest* download) {
  const QString folder = downloadFolder();
  QString path;
  if (options_.interactive) {
    // A download need not belong to a page; the dialog then sits on the main window.
    QWidget* parent = download->page() ? windowOf(download->page()) : mainWindow_.data();
    path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save file"),
                                        QDir(folder).filePath(download->suggestedFileName()));
    if (path.isEmpty()) {
      // A dismissed dialog cancels the request and returns before the signal is connected, so
      // downloadFinished isn't emitted for it.
      download->cancel();
      return;
    }
  } else {
    QDir().mkpath(folder);
    path = QDir(folder).filePath(freeFileName(folder, download->suggestedFileName()));
  }
  const QFileInfo target(path);
  // Folder and name are separate settings of the request and must be set before accept(), after
  // which they can't be changed. A path /tmp/out/a.pdf gives /tmp/out and a.pdf.
  download->setDownloadDirectory(target.absolutePath());
  download->setDownloadFileName(target.fileName());
  // Connected before accept() so that even a very quick end is noticed. Failures are emitted too,
  // with ok false, so a listener isn't left waiting.
  connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download, path] {
    if (!download->isFinished()) return;
    const bool ok = download->state() == QWebEngineDownloadRequest::DownloadCompleted;
    if (!ok) qCWarning(lcShell).noquote() << "download failed:" << download->interruptReasonString();
    emit downloadFinished(path, ok);
  });
  download->accept();
}

void Shell::handlePrint(QWebEngineView* view) {
  if (!options_.interactive) {
    // Without a display there is no printer dialog: keep the printout as a PDF in Downloads.
    const QString folder = downloadFolder();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(freeFileName(folder, QStringLiteral("print.pdf")));
    // Connected before printing starts. The single shot keeps an earlier print's handler from
    // announcing a later one again.
    connect(
        view->page(), &QWebEnginePage::pdfPrintingFinished, this,
        [this](const QString& file, bool ok) { emit printedToPdf(file, ok); }, Qt::SingleShotConnection);
    view->page()->printToPdf(path);
    return;
  }
  // Printing continues after this method returns, so the printer lives on the heap until
  // printFinished deletes it; a local one would be destroyed while still in use. When the dialog
  // is declined no print starts, so it is deleted right there.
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

}  // namespace vessra::shell
