/*
 * Mails waiting notifications from a background thread. A round takes a batch from the store in
 * one write and sends it after that write has ended, so a slow mail server does not hold the
 * database. The thread repeats rounds while they send something, then sleeps until the timeout or
 * the destructor's signal.
 */
#include "ops/notification_mail.hpp"

#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>

#include "app.hpp"
#include "domain/notifications.hpp"
#include "mail/mailer.hpp"
#include "store/store.hpp"

namespace vessra {

struct NotificationMail::Worker {
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  std::thread thread;
};

int NotificationMail::sendWaiting(App& app) {
  auto waiting = app.store->write([](soci::session& sql) { return notifications::takePendingMail(sql, 50); });
  int sent = 0;
  for (const auto& n : waiting) {
    std::string text = "Hello" + (n.firstName.empty() ? std::string() : " " + n.firstName) + ",\n\n" + n.message +
                       "\n\n" +
                       (n.link.empty() ? std::string() : "Open it in Vessra: " + app.publicUrl() + n.link + "\n\n") +
                       "You get this by e-mail because you asked to; change it under Notifications, Preferences.\n\n"
                       "Vessra\n";
    try {
      app.mailer->send({n.email, n.title, text}, MailSender{n.userId, n.portfolioId});
      ++sent;
    } catch (const std::exception& e) {
      // One refused mail must not stop the batch. Nothing here puts it back in the queue.
      std::cerr << "vessra-service: a notification mail was not sent: " << e.what() << std::endl;
    }
  }
  return sent;
}

NotificationMail::NotificationMail(App& app) : worker_(std::make_unique<Worker>()) {
  worker_->thread = std::thread([this, &app] {
    std::unique_lock<std::mutex> lock(worker_->mutex);
    while (!worker_->stopping) {
      lock.unlock();
      try {
        // A round of 50 with one success runs again; a round in which every send failed returns 0
        // and ends the loop.
        while (sendWaiting(app) > 0) {
        }
      } catch (const std::exception& e) {
        std::cerr << "vessra-service: notification mail: " << e.what() << std::endl;
      }
      lock.lock();
      // Short: the mail should follow the event it tells of within seconds.
      worker_->wake.wait_for(lock, std::chrono::seconds(2), [this] { return worker_->stopping; });
    }
  });
}

NotificationMail::~NotificationMail() {
  {
    // Set under the mutex, so the worker cannot miss it between testing the flag and starting to
    // wait.
    std::lock_guard<std::mutex> lock(worker_->mutex);
    worker_->stopping = true;
  }
  worker_->wake.notify_all();
  // Waits for a round in progress; the thread uses `worker_`, which is freed after this.
  worker_->thread.join();
}

}  // namespace vessra
