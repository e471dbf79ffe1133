#pragma once
// A hidden self-test for the smoke test (environment VESSRA_SELF_TEST=<output folder>): drives the real
// shell through start-up, the bridge, a download, outside addresses, printing and a deep link, writes
// self-test.json and a screenshot into the folder, and exits. The test checks the report.

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

namespace vessra::shell {

class Shell;

class SelfTest : public QObject {
  Q_OBJECT
 public:
  SelfTest(Shell& shell, QString outputFolder);
  void start();

 private:
  using Step = std::function<void()>;
  // Evaluates expression in the main page until it gives a non-empty text, then records it (parsed as
  // JSON) under name and runs next.
  void waitFor(const QString& name, const QString& expression, Step next);
  void run(const QString& script, Step next);
  void contextMenu();
  void contextMenuAt(const QString& selector, const QString& name, Step next);
  void finish(const QString& error = {});

  Shell& shell_;
  QString outputFolder_;
  QJsonObject report_;
  bool finished_ = false;
};

}  // namespace vessra::shell
