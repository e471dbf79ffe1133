#pragma once
// The private origin the front end is served from.

#include <QString>
#include <QUrl>

namespace vessra::shell {

inline const QString kAppScheme = QStringLiteral("app");
inline const QString kAppHost = QStringLiteral("localhost");

inline bool isAppUrl(const QUrl& url) {
  return url.scheme() == kAppScheme && url.host() == kAppHost && url.port() == -1 && url.userInfo().isEmpty();
}

// blob: addresses made by a page of the private origin ("blob:app://localhost/<id>").
inline bool isAppBlobUrl(const QUrl& url) {
  return url.scheme() == QLatin1String("blob") && isAppUrl(QUrl(url.path()));
}

inline QUrl appUrl(const QString& path) { return QUrl(kAppScheme + QStringLiteral("://") + kAppHost + path); }

}  // namespace vessra::shell
