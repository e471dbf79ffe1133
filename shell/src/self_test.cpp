/*
 * Drives the real shell through a fixed chain of steps and collects the results in report_. The
 * order is boot, bridge, download, outside addresses, print, printPopup, printExport, deep link,
 * context menus and finish. Nothing blocks: a step starts something, and a signal, a timer or a
 * script result starts the next one. waitFor polls the page and records what it gets, while run
 * evaluates a script and ignores its value. finish ends the chain once, on success or on the first
 * error, and writes the report.
 */
#include "self_test.h"

#include "shell.h"
#include "shell_page.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <memory>

namespace vessra::shell {
namespace {

// Limit for one waitFor. start uses five times this value for the whole run: 5 * 90,000 ms is 450
// seconds.
constexpr int kStepTimeoutMs = 90'000;  // generous: a loaded 2-core machine under the sanitizers

// Gives an empty string until the front end has drawn something and the bridge global exists,
// which waitFor reads as "not yet". The field stored holds the token that finish wrote in an
// earlier run, or null if there is none.
const QString kBootState = QStringLiteral(R"JS(
(() => {
  const root = document.getElementById('root');
  if (!root || root.childElementCount === 0 || !window.__VESSRA__) return '';
  return JSON.stringify({ title: document.title, userAgent: navigator.userAgent, origin: location.origin,
    path: location.pathname, loaded: window.__selfTestDocumentUrl || '',
    rootChildren: root.childElementCount, rootText: root.innerText.slice(0, 200),
    config: window.__VESSRA_CONFIG__ || null, stored: localStorage.getItem('vessra.selfTest') });
})()
)JS");

}  // namespace

// The shell is the parent, so the test, its timers and the connections made with it as context end
// with the shell.
SelfTest::SelfTest(Shell& shell, QString outputFolder)
    : QObject(&shell), shell_(shell), outputFolder_(std::move(outputFolder)) {}

// next runs once the script has been evaluated. Promises and timeouts the script started may still
// be pending then, so steps that need their outcome follow up with waitFor or a signal.
void SelfTest::run(const QString& script, Step next) {
  shell_.mainPage()->runJavaScript(script, [next = std::move(next)](const QVariant&) { next(); });
}

// Polls about every 100 ms. The time limit is checked when an empty answer comes back, so a step
// that succeeds late still counts as a success.
void SelfTest::waitFor(const QString& name, const QString& expression, Step next) {
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  // The function holds a shared pointer to itself, which keeps it alive between the timer ticks.
  // That cycle has to be cut by clearing *poll when polling ends.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [this, name, expression, next, clock, poll] {
    if (finished_) return;
    // The callback has its own copies of name, next and poll, so they remain usable after *poll is
    // cleared.
    shell_.mainPage()->runJavaScript(expression, [this, name, next, clock, poll](const QVariant& value) {
      const QString text = value.toString();
      if (!text.isEmpty()) {
        const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8());
        // A JSON object is stored as an object; other text, including a JSON array, is stored as a
        // plain string.
        report_.insert(name, json.isObject() ? QJsonValue(json.object()) : QJsonValue(text));
        *poll = nullptr;  // break the cycle
        next();
      } else if (clock->elapsed() > kStepTimeoutMs) {
        *poll = nullptr;
        finish(QStringLiteral("timed out waiting for %1").arg(name));
      } else {
        QTimer::singleShot(100, this, *poll);
      }
    });
  };
  (*poll)();
}

// The steps are defined from last to first, because each lambda copies the step that follows it.
// Only the connection at the end starts the chain, so start must be called before the main page's
// first load finishes.
void SelfTest::start() {
  QDir().mkpath(outputFolder_);
  // The address each document was created for, before the front end's router rewrites it.
  QWebEngineScript firstUrl;
  firstUrl.setName(QStringLiteral("vessra-self-test"));
  firstUrl.setSourceCode(QStringLiteral("window.__selfTestDocumentUrl = location.href;"));
  firstUrl.setInjectionPoint(QWebEngineScript::DocumentCreation);
  firstUrl.setWorldId(QWebEngineScript::MainWorld);
  shell_.mainPage()->scripts().insert(firstUrl);
  // Guards against a step whose signal does not come, since such a step has no limit of its own.
  // If the test has already ended, finish ignores this call.
  QTimer::singleShot(5 * kStepTimeoutMs, this, [this] { finish(QStringLiteral("the self-test took too long")); });

  const auto deepLink = [this] {
    connect(
        shell_.mainPage(), &QWebEnginePage::loadFinished, this,
        [this](bool) {
          waitFor(QStringLiteral("deepLink"), kBootState, [this] {
            // Let the compositor paint the frame before grabbing it.
            QTimer::singleShot(1000, this, [this] {
              const QString path = QDir(outputFolder_).filePath(QStringLiteral("shell-smoke.png"));
              // The picture shows the web view alone, while the title, width and height in the
              // report come from the frame around it.
              const QPixmap shot = shell_.mainWindow()->grab();
              const QRect frame = shell_.mainFrame()->geometry();
              report_.insert(QStringLiteral("window"),
                             QJsonObject{{QStringLiteral("title"), shell_.mainFrame()->windowTitle()},
                                         {QStringLiteral("width"), frame.width()},
                                         {QStringLiteral("height"), frame.height()},
                                         {QStringLiteral("viewWidth"), shell_.mainWindow()->width()},
                                         {QStringLiteral("viewHeight"), shell_.mainWindow()->height()}});
              report_.insert(QStringLiteral("screenshot"), QJsonObject{{QStringLiteral("path"), path},
                                                                       {QStringLiteral("saved"), shot.save(path)},
                                                                       {QStringLiteral("width"), shot.width()},
                                                                       {QStringLiteral("height"), shot.height()}});
              contextMenu();
            });
          });
        },
        Qt::SingleShotConnection);
    // Loaded after the connection above is made, so the single-shot handler belongs to this load
    // and not to the boot.
    shell_.mainPage()->load(QUrl(QStringLiteral("app://localhost/clients/42")));
  };

  // Each way the app prints: the main view, and a document written into a window of its own and
  // printed by the opener (the payslip, and the transactions export with its table: the new window
  // inherits the app's content security policy, so no inline script of its own prints it).
  const auto printStep = [this](const QString& name, const QString& script, Step next) {
    // Connected before the script runs, so the signal cannot be missed. For the main view Shell
    // emits printedToPdf only when it is not interactive, so the print step relies on running
    // without a display. The window count still includes a print window, because Shell emits the
    // signal before it schedules the close.
    connect(
        &shell_, &Shell::printedToPdf, this,
        [this, name, next](const QString& path, bool ok) {
          report_.insert(name, QJsonObject{{QStringLiteral("path"), path},
                                           {QStringLiteral("ok"), ok},
                                           {QStringLiteral("windows"), shell_.openWindowCount()}});
          // Let a closing print window go before the next step.
          QTimer::singleShot(300, this, next);
        },
        Qt::SingleShotConnection);
    run(script, [] {});
  };
  const auto printExport = [printStep, deepLink] {
    printStep(QStringLiteral("printExport"), QStringLiteral(R"JS(
      setTimeout(() => {
        const win = window.open('', '_blank');
        win.document.write('<!doctype html><html><head><title>Transactions</title></head><body><h1>Transactions</h1>' +
          '<table><tr><td>Opening balance</td><td>R 100.00</td></tr></table></body></html>');
        win.document.close();
        win.focus();
        win.print();
      }, 0);
    )JS"),
              deepLink);
  };
  const auto printPopup = [printStep, printExport] {
    printStep(QStringLiteral("printPopup"), QStringLiteral(R"JS(
      setTimeout(() => {
        const win = window.open('', '_blank');
        win.document.open();
        win.document.write('<!doctype html><html><head><title>Payslip</title></head><body><h1>Payslip</h1></body></html>');
        win.document.close();
        win.focus();
        win.print();
      }, 0);
    )JS"),
              printExport);
  };
  const auto print = [printStep, printPopup] {
    // The timeout lets the script return before printing begins, and the two pop-up steps do the
    // same.
    printStep(QStringLiteral("print"), QStringLiteral("setTimeout(() => window.print(), 0)"), printPopup);
  };

  const auto outside = [this, print] {
    // A link to an outside address and a pop-up of one: both go to the system browser.
    run(QStringLiteral("location.href = 'https://example.com/outside?from=link'; "
                       "window.open('https://example.com/outside?from=popup', '_blank');"),
        [this, print] {
          // Gives both requests time to be handled. The recorded origin and path then show whether
          // the main page stayed in the app. That expression is never empty, so waitFor records
          // its first answer.
          QTimer::singleShot(1500, this, [this, print] {
            waitFor(QStringLiteral("afterOutside"),
                    QStringLiteral("JSON.stringify({ origin: location.origin, path: location.pathname })"), print);
          });
        });
  };

  const auto download = [this, outside] {
    // Shell shows its saved notice before it emits downloadFinished, so the notice text can be
    // read here.
    connect(
        &shell_, &Shell::downloadFinished, this,
        [this, outside](const QString& path, bool ok) {
          report_.insert(QStringLiteral("download"),
                         QJsonObject{{QStringLiteral("path"), path},
                                     {QStringLiteral("ok"), ok},
                                     {QStringLiteral("notice"), shell_.mainFrame()->savedNoticeText()}});
          outside();
        },
        Qt::SingleShotConnection);
    run(QStringLiteral(R"JS(
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob(['saved by the self-test'], { type: 'text/plain' }));
      link.download = 'self-test.txt';
      document.body.appendChild(link);
      link.click();
      link.remove();
    )JS"),
        [] {});
  };

  const auto bridge = [this, download] {
    // Both outcomes of a call are stored as objects, so a refused command also counts as answered.
    // An undefined value becomes null because JSON.stringify would drop the field otherwise.
    run(QStringLiteral(R"JS(
      window.__selfTest = {};
      const record = (key, promise) => promise.then(
        (value) => { window.__selfTest[key] = { ok: true, value: value === undefined ? null : value }; },
        (error) => { window.__selfTest[key] = { ok: false, error: error instanceof Error ? error.message : String(error) }; });
      record('known', window.__VESSRA__.invoke('oauth_google_desktop', {}));
      record('unknown', window.__VESSRA__.invoke('no_such_command', {}));
      window.__VESSRA__.listen('self-test', () => {}).then((stop) => { window.__selfTest.listen = typeof stop; stop(); });
    )JS"),
        [this, download] {
          // Waits until both calls have settled and listen has returned its stop function; typeof
          // then gives the text "function".
          waitFor(QStringLiteral("bridge"),
                  QStringLiteral("(() => { const t = window.__selfTest; return t && t.known && t.unknown && t.listen ? "
                                 "JSON.stringify(t) : ''; })()"),
                  download);
        });
  };

  connect(
      shell_.mainPage(), &QWebEnginePage::loadFinished, this,
      [this, bridge](bool) { waitFor(QStringLiteral("boot"), kBootState, bridge); }, Qt::SingleShotConnection);
}

void SelfTest::contextMenu() {
  // Right clicks into a text field and onto the plain page of the sign-in view: the menus the user gets.
  contextMenuAt(QStringLiteral("input"), QStringLiteral("contextMenuField"), [this] {
    contextMenuAt(QStringLiteral("h1"), QStringLiteral("contextMenuPage"), [this] { finish(); });
  });
}

// Finds the middle of the first element matching selector, sends a right click there and records
// the texts of the menu that opens. The position is reported under name plus "At", for example
// contextMenuFieldAt, and read back from there. An element that does not appear ends the test
// through waitFor's time limit.
void SelfTest::contextMenuAt(const QString& selector, const QString& name, Step next) {
  const QString centre = QStringLiteral(R"JS(
    (() => { const element = document.querySelector('%1'); if (!element) return '';
      if (element.focus) element.focus(); const r = element.getBoundingClientRect();
      return JSON.stringify({ x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) }); })()
  )JS")
                             .arg(selector);
  const QString at = name + QStringLiteral("At");
  waitFor(at, centre, [this, at, name, next] {
    const QJsonObject where = report_.value(at).toObject();
    QWebEngineView* view = shell_.mainWindow();
    // The view passes its input to an inner widget, its focus proxy, so the mouse events have to
    // go there.
    QWidget* target = view->focusProxy() ? view->focusProxy() : view;
    // The script measures in CSS pixels and the widget in its own, which differ by the zoom: x =
    // 200 at zoom 1.25 becomes 250.
    const QPointF point(where.value(QStringLiteral("x")).toInt() * view->zoomFactor(),
                        where.value(QStringLiteral("y")).toInt() * view->zoomFactor());
    const QPointF global = target->mapToGlobal(point);
    QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    // The last button argument lists the buttons still held, which after the release is none.
    QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
    // The menu opens asynchronously, after the engine has handled the click. If none is visible by
    // then, an empty list is recorded and the test goes on.
    QTimer::singleShot(1500, this, [this, view, name, next] {
      QJsonArray items;
      for (QMenu* menu : view->findChildren<QMenu*>()) {
        if (!menu->isVisible()) continue;
        for (QAction* action : menu->actions()) {
          if (!action->isSeparator()) items.append(action->text());
        }
        // Closed so that the next right click does not find this menu still visible and record its
        // entries as well.
        menu->close();
      }
      report_.insert(name, items);
      next();
    });
  });
}

// The first call wins; a later timeout or step has no effect. An empty error means success and
// exit status 0, anything else gives 1. The report is written in the script's callback, after the
// token has been handed to local storage.
void SelfTest::finish(const QString& error) {
  if (finished_) return;
  finished_ = true;
  if (!error.isEmpty()) report_.insert(QStringLiteral("error"), error);
  // Written just before the end, so the next run shows whether quitting flushed local storage.
  const QString token = QString::number(QDateTime::currentMSecsSinceEpoch());
  // The token consists of digits only, so it fits between the quotes without escaping.
  shell_.mainPage()->runJavaScript(QStringLiteral("localStorage.setItem('vessra.selfTest', '%1')").arg(token),
                                   [this, token, error](const QVariant&) {
                                     report_.insert(QStringLiteral("storedToken"), token);
                                     QFile file(QDir(outputFolder_).filePath(QStringLiteral("self-test.json")));
                                     if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                                       file.write(QJsonDocument(report_).toJson());
                                     }
                                     // With VESSRA_SELF_TEST_STAY the test ends the program with a signal.
                                     if (!qEnvironmentVariableIsSet("VESSRA_SELF_TEST_STAY")) {
                                       QApplication::exit(error.isEmpty() ? 0 : 1);
                                     }
                                   });
}

}  // namespace vessra::shell
