#pragma once
// Mails the notifications their users asked to get by e-mail. The domain only marks them
// (inside the write that made them); this worker sends them through the mailer a moment later.
#include <memory>

namespace vessra {

struct App;

class NotificationMail {
 public:
  explicit NotificationMail(App& app);
  ~NotificationMail();
  NotificationMail(const NotificationMail&) = delete;
  NotificationMail& operator=(const NotificationMail&) = delete;

  // One round: every waiting notification mailed (or, refused by the mail limits, dropped with
  // a line in the log). Returns how many were sent.
  static int sendWaiting(App& app);

 private:
  struct Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace vessra
