/*
 * Carries commands from the page to registered handlers, and answers and events back as JSON text.
 * invoke checks the page's origin, finds the handler and gives it a reply whose two functions
 * share one Call record. That record lets the first answer through and drops later ones.
 */
#include "shell_bridge.h"

#include "../app_origin.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>

#include <atomic>
#include <exception>
#include <memory>

namespace vessra::shell {

QString toJsonText(const QJsonValue& value) {
  // QJsonDocument holds only arrays and objects: wrap the value and cut the brackets off.
  const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  // For the string hi the wrapped text is ["hi"], 6 bytes, and the middle 4 are "hi" with its
  // quotes.
  return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

ShellBridge::ShellBridge(const CommandRegistry& registry, QWebEnginePage* page)
    : QObject(page), registry_(registry), page_(page) {}

void ShellBridge::emitEvent(const QString& name, const QJsonValue& payload) {
  emit eventRaised(name, toJsonText(payload));
}

void ShellBridge::invoke(int callId, const QString& command, const QString& argsJson) {
  // Exactly one answer, delivered on the user-interface thread, and dropped if the page is gone.
  struct Call {
    // Becomes null when the bridge is destroyed, so a late answer finds nothing to signal.
    QPointer<ShellBridge> bridge;
    int id = 0;
    std::atomic_bool answered{false};
  };
  auto call = std::make_shared<Call>();
  call->bridge = this;
  call->id = callId;
  const auto answer = [call](bool ok, QString payload) {
    if (call->answered.exchange(true)) return;
    // Posted to the application object because the bridge may be gone by now. Queuing also means
    // the answer comes after invoke has returned.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [call, ok, payload = std::move(payload)] {
          if (call->bridge) emit call->bridge->answered(call->id, ok, payload);
        },
        Qt::QueuedConnection);
  };
  const auto reject = [answer](const QString& error) { answer(false, toJsonText(error)); };

  if (!page_ || !isAppUrl(page_->url())) {
    reject(QStringLiteral("Commands are only available to the app's own pages"));
    return;
  }
  const CommandHandler* handler = registry_.find(command);
  if (!handler) {
    reject(QStringLiteral("Unknown command: %1").arg(command));
    return;
  }
  // Text that is not a JSON object reaches the handler as an empty object.
  const QJsonDocument args = QJsonDocument::fromJson(argsJson.toUtf8());
  try {
    (*handler)(args.isObject() ? args.object() : QJsonObject{},
               CommandReply{[answer](const QJsonValue& result) { answer(true, toJsonText(result)); }, reject});
  } catch (const std::exception& error) {
    // Has no effect if the handler answered before it threw.
    reject(QString::fromUtf8(error.what()));
  }
}

}  // namespace vessra::shell
