/*
 * Puts menus, a find bar and a download notice around one web view. The constructor creates the
 * view and then the bars, whose actions later work on the view or its page. Zoom changes are
 * written to the shared settings at once, the window's place when it closes. The settings are held
 * by reference and must outlive the window. Printing is only announced by a signal.
 */
#include "main_window.h"

#include "app_view.h"
#include "shell_settings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWebEnginePage>

#include <algorithm>
#include <array>

namespace vessra::shell {
namespace {

constexpr std::array<double, 13> kZoomSteps{0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
constexpr int kNoticeMs = 15000;

// Finds the nearest step beyond the current factor, which need not be a step itself: from 1.2, up
// gives 1.25 and down gives 1.1. The 0.001 margin makes a factor that differs from a step only by
// rounding count as that step, so a key press is not spent on moving to the same zoom. Past either
// end the outermost step is returned: 3.0 stays 3.0. The upward search needs kZoomSteps in
// ascending order, the downward one reads it in reverse.
double nextZoom(double current, int direction) {
  if (direction > 0) {
    for (double step : kZoomSteps) {
      if (step > current + 0.001) return step;
    }
    return kZoomSteps.back();
  }
  for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it) {
    if (*it < current - 0.001) return *it;
  }
  return kZoomSteps.front();
}

// On Windows, Explorer is asked to select the file; elsewhere only the folder that contains it is
// opened.
void showInFolder(const QString& path) {
#ifdef Q_OS_WIN
  QProcess::startDetached(QStringLiteral("explorer.exe"), {QStringLiteral("/select,"), QDir::toNativeSeparators(path)});
#else
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
#endif
}

}  // namespace

// qVersion() gives the Qt library loaded at run time, which can differ from the one the program
// was built with.
QString aboutText() {
  return QStringLiteral(
             "<h3>Vessra Beta 1.0</h3><p>Version %1</p>"
             "<p>Business management for small businesses.</p>"
             "<p><b>Inside this program</b></p><ul>"
             "<li>Qt %2 (Core, GUI, Widgets, Network, WebChannel, Print Support): GNU LGPL 3</li>"
             "<li>Qt WebEngine with Chromium: GNU LGPL 3; Chromium and its third-party parts: BSD-style and "
             "other open licences (see chrome://credits in Chromium's sources)</li>"
             "<li>Brotli: MIT</li>"
             "<li>The front end's libraries (React, React Router, Radix UI, TanStack Query, zod, recharts, jsPDF, "
             "DOMPurify, Tiptap, date-fns and others): MIT, Apache 2.0 or ISC</li></ul>")
      .arg(QApplication::applicationVersion(), QString::fromLatin1(qVersion()));
}

MainWindow::MainWindow(ShellSettings& settings, QWidget* parent) : QMainWindow(parent), settings_(settings) {
  view_ = new AppView(this);
  setCentralWidget(view_);
  buildMenus();
  buildFindBar();
  buildNotice();
}

void MainWindow::buildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  // Triggering the entry emits the signal directly; whoever connects to it does the printing.
  QAction* print = file->addAction(tr("&Print…"), this, &MainWindow::printRequestedByMenu);
  print->setShortcut(QKeySequence::Print);
  file->addSeparator();
  QAction* quit = file->addAction(tr("&Quit"), qApp, &QApplication::quit);
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  // These four entries act on the page even when the find field has the focus. They set no
  // shortcuts, so the usual editing keys still reach the focused widget.
  edit->addAction(tr("Cu&t"), this, [this] { view_->page()->triggerAction(QWebEnginePage::Cut); });
  edit->addAction(tr("&Copy"), this, [this] { view_->page()->triggerAction(QWebEnginePage::Copy); });
  edit->addAction(tr("&Paste"), this, [this] { view_->page()->triggerAction(QWebEnginePage::Paste); });
  edit->addAction(tr("Select &all"), this, [this] { view_->page()->triggerAction(QWebEnginePage::SelectAll); });
  edit->addSeparator();
  edit->addAction(tr("&Find…"), this, &MainWindow::showFindBar)->setShortcut(QKeySequence::Find);

  QMenu* viewMenu = menuBar()->addMenu(tr("&View"));
  QAction* reload = viewMenu->addAction(tr("&Reload"), this, [this] { view_->reload(); });
  reload->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)});
  viewMenu->addSeparator();
  QAction* zoomIn = viewMenu->addAction(tr("Zoom &in"), this, [this] { applyZoom(nextZoom(view_->zoomFactor(), +1)); });
  // On many keyboards plus needs Shift, so Ctrl with the equals key zooms in too.
  zoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  QAction* zoomOut =
      viewMenu->addAction(tr("Zoom &out"), this, [this] { applyZoom(nextZoom(view_->zoomFactor(), -1)); });
  zoomOut->setShortcut(QKeySequence::ZoomOut);
  viewMenu->addAction(tr("&Actual size"), this, [this] { applyZoom(1.0); })
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(tr("&About Vessra"), this, [this] { QMessageBox::about(this, tr("About Vessra"), aboutText()); });
}

void MainWindow::buildFindBar() {
  findBar_ = new QToolBar(tr("Find"), this);
  findBar_->setMovable(false);
  findField_ = new QLineEdit(findBar_);
  findField_->setPlaceholderText(tr("Find in page"));
  findField_->setClearButtonEnabled(true);
  findBar_->addWidget(findField_);
  // Shared by typing, Enter and both buttons, each of which keeps its own copy. An empty field
  // clears the highlights.
  const auto find = [this](bool backwards) {
    view_->page()->findText(findField_->text(), backwards ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
  };
  connect(findField_, &QLineEdit::textChanged, this, [find] { find(false); });
  connect(findField_, &QLineEdit::returnPressed, this, [find] { find(false); });
  findBar_->addAction(tr("Previous"), this, [find] { find(true); });
  findBar_->addAction(tr("Next"), this, [find] { find(false); });
  QAction* close = findBar_->addAction(tr("Close"), this, [this] {
    // Searching for an empty string removes the highlights, which would otherwise stay on the page
    // after the bar is gone.
    view_->page()->findText(QString());
    findBar_->hide();
    view_->setFocus();
  });
  close->setShortcut(Qt::Key_Escape);
  // Limits Escape to when the focus is inside the bar; with the default window-wide context, an
  // open bar would take the key from the page.
  close->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addToolBar(Qt::BottomToolBarArea, findBar_);
  findBar_->hide();
}

// Also works while the bar is open: the old text is selected, so typing replaces it.
void MainWindow::showFindBar() {
  findBar_->show();
  findField_->setFocus();
  findField_->selectAll();
}

QString MainWindow::findText() const { return findField_->text(); }

void MainWindow::buildNotice() {
  notice_ = new QToolBar(tr("Download"), this);
  notice_->setMovable(false);
  noticeText_ = new QLabel(notice_);
  notice_->addWidget(noticeText_);
  // The path is read at the click, so the same bar serves one download after another.
  notice_->addAction(tr("Open"), this, [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(noticePath_)); });
  notice_->addAction(tr("Show in folder"), this, [this] { showInFolder(noticePath_); });
  notice_->addAction(tr("Dismiss"), notice_, &QWidget::hide);
  addToolBar(Qt::BottomToolBarArea, notice_);
  notice_->hide();
  noticeTimer_ = new QTimer(this);
  noticeTimer_->setSingleShot(true);
  connect(noticeTimer_, &QTimer::timeout, notice_, &QWidget::hide);
}

// A newer download replaces the text and path of the one before. start() restarts a running timer,
// so the notice stays its full 15 seconds and an earlier countdown cannot hide it early.
void MainWindow::showSavedNotice(const QString& path) {
  noticePath_ = path;
  noticeText_->setText(tr("Saved %1").arg(QFileInfo(path).fileName()));
  notice_->show();
  noticeTimer_->start(kNoticeMs);
}

// isVisible() is also false while the window itself is hidden, so the result is empty then too.
QString MainWindow::savedNoticeText() const { return notice_->isVisible() ? noticeText_->text() : QString(); }

void MainWindow::applyZoom(double factor) {
  view_->setZoomFactor(factor);
  settings_.saveZoom(factor);
}

// normalGeometry() is the place the window has when not maximised; storing the current one would
// lose the size to return to.
void MainWindow::rememberPlace() { settings_.saveWindow(normalGeometry(), isMaximized()); }

void MainWindow::closeEvent(QCloseEvent* event) {
  rememberPlace();
  QMainWindow::closeEvent(event);
}

}  // namespace vessra::shell
