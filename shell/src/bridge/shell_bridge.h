#pragma once
// The native side of the page-to-native bridge: one per page, published on the page's web channel.
// The page's side is bridge.js (window.__VESSRA__).

#include "command_registry.h"

#include <QObject>
#include <QPointer>

class QWebEnginePage;

namespace vessra::shell {

class ShellBridge : public QObject {
  Q_OBJECT
 public:
  ShellBridge(const CommandRegistry& registry, QWebEnginePage* page);

  // Delivers an event to the page's listeners of that name. User-interface thread only.
  void emitEvent(const QString& name, const QJsonValue& payload);

  // Called by the page: runs the command and answers through answered(callId, ...).
  // Arguments travel as JSON text: QJsonValue signal arguments do not reach the page intact.
  Q_INVOKABLE void invoke(int callId, const QString& command, const QString& argsJson);

 signals:
  void answered(int callId, bool ok, const QString& payloadJson);
  void eventRaised(const QString& name, const QString& payloadJson);

 private:
  const CommandRegistry& registry_;
  QPointer<QWebEnginePage> page_;
};

// JSON text of any JSON value (a bare string or number too).
QString toJsonText(const QJsonValue& value);

}  // namespace vessra::shell
