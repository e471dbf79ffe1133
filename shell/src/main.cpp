// Vessra's desktop program: one window showing the embedded front end on app://localhost.

#include "app_origin.h"
#include "browser_launcher.h"
#include "embedded_asset_table.h"
#include "google_sign_in.h"
#include "self_test.h"
#include "shell.h"
#include "shell_page.h"
#include "termination_signals.h"
#include "window/single_instance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QScreen>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>

namespace {

// Host syntax gives addresses a host but no port, hence PortUnspecified. SecureScheme makes the
// engine treat the pages as a secure context, as it does for https, and CorsEnabled lets the
// scheme take part in cross-origin requests.
void registerAppScheme() {
  // Must happen before the application object exists.
  QWebEngineUrlScheme scheme(vessra::shell::kAppScheme.toUtf8());
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
  QWebEngineUrlScheme::Flags flags = QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
  // This flag exists from Qt 6.6 on, so the version check keeps older Qt 6 releases compiling.
  flags |= QWebEngineUrlScheme::FetchApiAllowed;
#endif
  scheme.setFlags(flags);
  QWebEngineUrlScheme::registerScheme(scheme);
}

// The offscreen and minimal platform plugins draw nothing a user could see. The result becomes
// ShellOptions::interactive, which decides whether Shell opens file and print dialogs or saves
// straight into a folder.
bool hasRealDisplay() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

// The order matters: scheme and attribute first, then the application object, then the
// single-instance check, and the shell last. A start that hands its arguments over returns before
// any profile or window is made.
int main(int argc, char** argv) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  try {
    registerAppScheme();
    // Qt WebEngine needs shared contexts, and the attribute has no effect once the application
    // object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // No display name: Qt would append it to every window title ("Vessra Beta 1.0 — Vessra").
    QApplication::setApplicationName(QStringLiteral("Vessra"));
    QApplication::setOrganizationName(QStringLiteral("io.vessra.desktop"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.vessra.desktop"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vessra/icons/icon.png")));
    vessra::shell::quitOnTerminationSignals(app);

    // One program per user: a second start brings the window forward, passes its link on and ends.
    QStringList arguments = QApplication::arguments().mid(1);
    vessra::shell::SingleInstance instance(vessra::shell::singleInstanceKey());
    // "--hand-over": only pass the arguments to a running program (status 0), or say there is none
    // (status 3); the Debian launcher asks before it starts a service of its own.
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("--hand-over")) {
      return instance.handOver(arguments.mid(1)) ? 0 : 3;
    }
    if (instance.handOver(arguments)) return 0;
    // The first handOver found no running program. If listen fails now, another start may have
    // taken the place in between, so the hand-over is tried once more; if that fails too, this
    // program carries on by itself.
    if (!instance.listen() && instance.handOver(arguments)) return 0;

    vessra::shell::SystemBrowserLauncher browser;
    vessra::shell::ShellOptions options;
    options.apiBaseUrl = qEnvironmentVariable("VESSRA_API_BASE_URL");
    options.interactive = hasRealDisplay();
    for (const QString& argument : arguments) {
      // With several links the last one wins here, while links forwarded to a running program are
      // each delivered by Shell::activate.
      if (argument.startsWith(QLatin1String("vessra:"), Qt::CaseInsensitive)) options.startupLink = argument;
    }
    // The constructor throws when index.html or a script resource is missing; the catch below
    // prints the reason and main returns 1. browser is declared earlier, so it outlives the shell
    // that refers to it.
    auto shell = std::make_unique<vessra::shell::Shell>(vessra::assets::embeddedAssetTable(), options, browser);

    vessra::shell::Shell* shellPtr = shell.get();
    vessra::shell::registerGoogleSignInCommands(
        shell->commands(), vessra::shell::GoogleSignInDeps{&browser, [shellPtr](const QUrl& url, const QString& label,
                                                                                const QString& title, QSize innerSize) {
                                                             return shellPtr->openWindow(url, label, title, innerSize);
                                                           }});

    shell->showMainWindow();
    QObject::connect(&instance, &vessra::shell::SingleInstance::activationRequested, shellPtr,
                     [shellPtr](const QStringList& forwarded) { shellPtr->activate(forwarded); });

    // SelfTest makes the shell its parent, so shell.reset() below deletes it. It starts before
    // exec, in time to connect to the first loadFinished.
    if (const QString folder = qEnvironmentVariable("VESSRA_SELF_TEST"); !folder.isEmpty()) {
      (new vessra::shell::SelfTest(*shell, folder))->start();
    }
    if (qEnvironmentVariableIsSet("VESSRA_BENCH_EXIT_ON_LOAD")) {
      // Start-up benchmark: report when the page has loaded, then leave.
      vessra::shell::ShellPage* page = shell->mainPage();
      // Capturing sinceStart by reference works because exec runs inside main, while the timer is
      // still in scope. The connection is single-shot, so a reload prints no second report.
      QObject::connect(
          page, &QWebEnginePage::loadFinished, &app,
          [&sinceStart, page, shellPtr](bool ok) {
            std::printf("loaded %s %lld ms\n", ok ? "ok" : "failed", static_cast<long long>(sinceStart.elapsed()));
            const QRect frame = shellPtr->mainFrame()->frameGeometry();
            const QScreen* screen = shellPtr->mainFrame()->screen();
            const QRect available = screen->availableGeometry();
            std::printf("window %d %d %d %d available %d %d %d %d ratio %.2f title %s\n", frame.x(), frame.y(),
                        frame.width(), frame.height(), available.x(), available.y(), available.width(),
                        available.height(), screen->devicePixelRatio(),
                        shellPtr->mainFrame()->windowTitle().toUtf8().constData());
            std::fflush(stdout);
            // Prints how many children the root element has: 0 means the front end drew nothing,
            // and -1 means the element is absent. Quitting waits for this answer, which arrives
            // asynchronously.
            page->runJavaScript(QStringLiteral("document.getElementById('root')?.childElementCount ?? -1"),
                                [](const QVariant& count) {
                                  std::printf("root %d\n", count.toInt());
                                  std::fflush(stdout);
                                  QCoreApplication::quit();
                                });
          },
          Qt::SingleShotConnection);
    }

    const int status = QApplication::exec();
    shell.reset();  // windows and profile go while the application still exists
    return status;
  } catch (const std::exception& error) {
    std::cerr << "Vessra could not start: " << error.what() << std::endl;
    return 1;
  }
}
