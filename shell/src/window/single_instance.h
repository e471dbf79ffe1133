#pragma once
// One running program per user: the first start listens on a local socket named for the user; a
// later start hands its arguments (a vessra: link, say) to it and ends. Two programs cannot share
// the web profile, so a second one would start signed out and lose what it stored.

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace vessra::shell {

// The socket's name: per user (and per profile folder, so test runs with their own HOME stay apart).
QString singleInstanceKey();

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(QString key, QObject* parent = nullptr);

  // True when another instance took the arguments: this start should end. Waits at most a moment.
  bool handOver(const QStringList& arguments);
  // Becomes the running instance; false (with a warning) when the socket cannot be made.
  bool listen();

 signals:
  // Another start asked for the window; its arguments (without the program name).
  void activationRequested(const QStringList& arguments);

 private:
  QString key_;
  QLocalServer* server_ = nullptr;
};

}  // namespace vessra::shell
