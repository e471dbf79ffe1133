#pragma once
// Outgoing mail: every message is recorded in the mail_outbox table and written as an .eml
// file to DATA/outbox/; with VESSRA_SMTP_URL set it is also sent over SMTP by a background
// worker, so a slow mail server never holds up a request.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace vessra {

class Store;
struct Config;

struct MailMessage {
  std::string to;       // one address, already validated
  std::string subject;  // one line
  std::string body;     // plain text
};

class Mailer {
 public:
  Mailer(Store& store, const Config& config);
  ~Mailer();
  Mailer(const Mailer&) = delete;
  Mailer& operator=(const Mailer&) = delete;

  // Records the message and queues it for SMTP. Throws when it cannot be recorded.
  void send(const MailMessage& message);

  // The RFC 5322 text of a message (exposed for tests).
  static std::string compose(const MailMessage& m, const std::string& from, const std::string& messageId,
                             const std::string& date);

 private:
  struct Job {
    std::int64_t id;
    std::string to, text;
  };
  void run();
  void deliver(const Job& job);

  Store& store_;
  std::filesystem::path outbox_;
  std::string from_, smtpUrl_, smtpUser_, smtpPassword_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace vessra
