/*
 * Keeps a few values in an INI file of the current user. Readers supply a fallback for missing
 * entries, so a first start needs no setup.
 */
#include "shell_settings.h"

#include <algorithm>

namespace vessra::shell {

ShellSettings::ShellSettings()
    : settings_(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("vessra"), QStringLiteral("shell")) {}

std::optional<QRect> ShellSettings::windowGeometry() const {
  const QRect rect = settings_.value(QStringLiteral("window/geometry")).toRect();
  // A missing or unreadable entry becomes an invalid rectangle, reported as no stored place.
  if (!rect.isValid()) return std::nullopt;
  return rect;
}

bool ShellSettings::windowMaximized() const { return settings_.value(QStringLiteral("window/maximized")).toBool(); }

void ShellSettings::saveWindow(const QRect& normalGeometry, bool maximized) {
  // An invalid rectangle leaves the last good place stored; the maximised state is still updated.
  if (normalGeometry.isValid()) settings_.setValue(QStringLiteral("window/geometry"), normalGeometry);
  settings_.setValue(QStringLiteral("window/maximized"), maximized);
}

double ShellSettings::zoom() const {
  bool ok = false;
  const double factor = settings_.value(QStringLiteral("view/zoom"), 1.0).toDouble(&ok);
  // Text that is no number gives 1.0, and numbers are limited to the range: a stored 9 comes back
  // as 5.0.
  return ok ? std::clamp(factor, 0.25, 5.0) : 1.0;
}

void ShellSettings::saveZoom(double factor) { settings_.setValue(QStringLiteral("view/zoom"), factor); }

QString ShellSettings::downloadFolder() const { return settings_.value(QStringLiteral("downloads/folder")).toString(); }

void ShellSettings::saveDownloadFolder(const QString& folder) {
  settings_.setValue(QStringLiteral("downloads/folder"), folder);
}

}  // namespace vessra::shell
