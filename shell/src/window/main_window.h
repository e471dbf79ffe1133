#pragma once
// The main window: the app's view, an application menu with the standard shortcuts, a find bar
// and the notice shown after a download.

#include <QMainWindow>
#include <QString>

class QLabel;
class QLineEdit;
class QToolBar;
class QTimer;
class QWebEngineView;

namespace vessra::shell {

class AppView;
class ShellSettings;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  MainWindow(ShellSettings& settings, QWidget* parent = nullptr);

  AppView* view() const { return view_; }
  void applyZoom(double factor);
  // "Saved {name}" with Open and Show in folder, for a finished download.
  void showSavedNotice(const QString& path);
  QString savedNoticeText() const;  // empty while no notice shows
  void showFindBar();
  // Stores size, position and maximised state (on close and when the program quits).
  void rememberPlace();
  QString findText() const;

 signals:
  void printRequestedByMenu();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildMenus();
  void buildFindBar();
  void buildNotice();

  ShellSettings& settings_;
  AppView* view_ = nullptr;
  QToolBar* findBar_ = nullptr;
  QLineEdit* findField_ = nullptr;
  QToolBar* notice_ = nullptr;
  QLabel* noticeText_ = nullptr;
  QTimer* noticeTimer_ = nullptr;
  QString noticePath_;
};

// The About box's text: version and the licences of what ships inside the program.
QString aboutText();

}  // namespace vessra::shell
