/*
 * Turns a termination request from the system into a normal quit of the Qt event loop. Both
 * variants hand the request over to the event loop instead of doing the work in the handler:
 * Windows by a queued call, other systems by a byte through a socket pair.
 */
#include "termination_signals.h"

#include <QCoreApplication>

#ifdef _WIN32
#include <windows.h>
#else
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#endif

namespace vessra::shell {

#ifdef _WIN32

namespace {
// Windows runs this on a thread of its own, hence the queued call. TRUE marks the event as
// handled, so the default handler doesn't run.
BOOL WINAPI onConsoleEvent(DWORD) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
  return TRUE;
}
}  // namespace

void quitOnTerminationSignals(QCoreApplication&) { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

#else

namespace {
// Global because a signal handler gets no context: it writes to the second end, and the notifier
// watches the first.
int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: the event loop picks the byte up.
void onSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}
}  // namespace

void quitOnTerminationSignals(QCoreApplication& app) {
  // On failure no handlers are installed and the signals keep their default effect.
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
    char byte = 0;
    [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
    notifier->setEnabled(false);
    QCoreApplication::quit();
  });
  // Installed last, when the socket pair and its reader are ready. SA_RESTART lets interrupted
  // system calls resume instead of failing.
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

#endif

}  // namespace vessra::shell
