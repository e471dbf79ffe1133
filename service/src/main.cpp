// vessra-service: the local business service. See --help.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <thread>

#include "app.hpp"
#include "commands.hpp"
#include "config.hpp"
#include "demo.hpp"
#include "http/server.hpp"
#include "ops/backup.hpp"
#include "ops/notification_mail.hpp"
#include "ops/recurring_runner.hpp"

int main(int argc, char** argv) {
  // Everything the service creates (data folder, database and its journals, secrets, outbox)
  // is for this account alone.
  ::umask(077);
  if (auto commandExit = vessra::runOperatorCommand(argc, argv)) return *commandExit;
  int exitCode = 0;
  auto config = vessra::parseConfig(argc, argv, exitCode);
  if (!config) return exitCode;

  // SIGINT/SIGTERM are taken by a waiting thread, which stops the server in an orderly way.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<vessra::backup::DataFolderLock> dataFolderLock;
  std::unique_ptr<vessra::App> app;
  try {
    dataFolderLock =
        std::make_unique<vessra::backup::DataFolderLock>(config->dataDir, vessra::backup::DataFolderLock::Mode::Shared);
    app = vessra::makeApp(*config);
    if (config->demo) vessra::seedDemo(*app);
  } catch (const std::exception& e) {
    std::cerr << "vessra-service: cannot start: " << e.what() << std::endl;
    return 1;
  }

  vessra::backup::DailyBackups dailyBackups(app->config);
  vessra::NotificationMail notificationMail(*app);
  vessra::HttpServer server(*app);
  errno = 0;
  int port = server.bind(config->listenAddress, config->port);
  if (port <= 0) {
    int error = errno;
    std::cerr << "vessra-service: cannot start: cannot listen on " << config->listenAddress << ":" << config->port
              << (error == EADDRINUSE ? ": the port is already in use (is another vessra-service running? choose "
                                        "another with --port)"
                  : error != 0        ? std::string(": ") + std::strerror(error)
                                      : std::string())
              << std::endl;
    return 1;
  }
  app->boundPort = port;
  std::cout << "vessra-service listening on http://" << config->listenAddress << ":" << port << "/business-api ("
            << (app->store->isPostgres() ? "PostgreSQL" : "SQLite") << ")" << std::endl;

  // After the port is known: the mail of issued invoices carries links to this service.
  vessra::RecurringInvoiceRunner recurringInvoices(*app);

  std::thread stopper([&] {
    int sig = 0;
    sigwait(&signals, &sig);
    server.stop();
  });
  bool ok = server.listen();
  // When listen ended by itself, wake the signal thread so it can be joined.
  // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread): the thread waits for SIGTERM in sigwait, it is not killed
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  return ok ? 0 : 1;
}
