#include "single_instance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QStringList>

Q_LOGGING_CATEGORY(lcInstance, "vessra.instance", QtInfoMsg)

namespace vessra::shell {
namespace {

constexpr int kHandOverTimeoutMs = 3000;
constexpr qint64 kMaxMessageBytes = 64 * 1024;

}  // namespace

QString singleInstanceKey() {
  // The profile lives in the user's data folder: one program per folder is what must be unique.
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  const QByteArray digest = QCryptographicHash::hash(QDir(folder).absolutePath().toUtf8(), QCryptographicHash::Sha256);
  return QStringLiteral("vessra-%1").arg(QString::fromLatin1(digest.toHex().left(24)));
}

SingleInstance::SingleInstance(QString key, QObject* parent) : QObject(parent), key_(std::move(key)) {}

bool SingleInstance::handOver(const QStringList& arguments) {
  QLocalSocket socket;
  socket.connectToServer(key_);
  if (!socket.waitForConnected(kHandOverTimeoutMs)) return false;
  QByteArray framed;
  QDataStream out(&framed, QIODevice::WriteOnly);
  out << arguments;
  socket.write(framed);
  if (!socket.waitForBytesWritten(kHandOverTimeoutMs)) return false;
  // The running instance answers once it has the message, so nothing is lost when this one ends.
  return socket.waitForReadyRead(kHandOverTimeoutMs) && socket.readAll().startsWith("ok");
}

bool SingleInstance::listen() {
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(key_)) {
    // Another start may have won the race; otherwise the socket was left by a program that crashed.
    QLocalSocket probe;
    probe.connectToServer(key_);
    if (probe.waitForConnected(500)) return false;
    QLocalServer::removeServer(key_);
    if (!server_->listen(key_)) {
      qCWarning(lcInstance).noquote() << "cannot make the single-instance socket:" << server_->errorString();
      return false;
    }
  }
  qCInfo(lcInstance) << "this is the running instance";
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* client = server_->nextPendingConnection()) {
      connect(client, &QLocalSocket::readyRead, this, [this, client] {
        if (client->bytesAvailable() > kMaxMessageBytes) {
          client->abort();
          return;
        }
        QDataStream in(client);
        in.startTransaction();
        QStringList arguments;
        in >> arguments;
        if (!in.commitTransaction()) return;  // the rest is still on its way
        client->write("ok");
        client->flush();
        client->disconnectFromServer();
        qCInfo(lcInstance).noquote() << "another start asked for the window" << arguments.join(QLatin1Char(' '));
        emit activationRequested(arguments);
      });
      connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    }
  });
  return true;
}

}  // namespace vessra::shell
