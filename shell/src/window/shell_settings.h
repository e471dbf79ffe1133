#pragma once
// The little the shell itself remembers, in its own settings file (not the web profile): the main
// window's place and state, the page zoom and the last download folder.

#include <QRect>
#include <QSettings>
#include <QString>

#include <optional>

namespace vessra::shell {

class ShellSettings {
 public:
  ShellSettings();

  std::optional<QRect> windowGeometry() const;
  bool windowMaximized() const;
  void saveWindow(const QRect& normalGeometry, bool maximized);

  double zoom() const;  // 1.0 unless changed
  void saveZoom(double factor);

  QString downloadFolder() const;  // empty until a download was saved
  void saveDownloadFolder(const QString& folder);

 private:
  mutable QSettings settings_;
};

}  // namespace vessra::shell
