#pragma once
// Outgoing mail: every message is recorded in the mail_outbox table and written as an .eml
// file to DATA/outbox/ (without SMTP that folder is how mail reaches the user); with
// VESSRA_SMTP_URL set it is also sent over SMTP by a background worker, so a slow mail server
// never holds up a request. Queued mail survives a restart, and failed sends are retried with
// growing delays a bounded number of times. Messages are kept only as long as they are useful.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "domain/mail_message.hpp"
#include "mail/mailer_limits.hpp"

namespace vessra {

class Store;
struct Config;

// How a message reaches the SMTP server named by a smtp:// or smtps:// URL.
enum class SmtpSecurity {
  ImplicitTls,       // smtps://
  StartTlsRequired,  // smtp:// to another machine: refuse to send in clear text
  PlainAllowed,      // smtp:// on this machine, or clear text explicitly allowed
};

// Throws std::invalid_argument for any other kind of URL.
SmtpSecurity smtpSecurityFor(const std::string& url, bool allowPlaintext);

// Proof that a message was counted against its sender's limits (see Mailer::admit).
class MailPermit {
  friend class Mailer;
  MailPermit() = default;
};

class Mailer {
 public:
  // Delivery attempts of one message before it is marked failed.
  static constexpr int kMaxAttempts = 6;

  Mailer(Store& store, const Config& config);
  ~Mailer();
  Mailer(const Mailer&) = delete;
  Mailer& operator=(const Mailer&) = delete;

  // Counts one message against the member's and the business's limits; 429 when either is
  // spent. A handler that changes records before mailing admits first, so a refusal changes
  // nothing.
  MailPermit admit(const MailSender& sender);
  // For the one mail nobody signed in asks for (a password reset), which has limits of its
  // own per account and client address.
  MailPermit admitWithoutMember();

  // Records the message and queues it for SMTP. Throws when it cannot be recorded.
  void send(const MailMessage& message, const MailPermit& permit);
  void send(const MailMessage& message, const MailSender& sender) { send(message, admit(sender)); }

  // Deletes (file and row) messages whose link expired by `now`, and delivered or failed
  // ones finished longer than the retention before it. The worker runs it every minute.
  void purge(const std::string& now);

  // The wait after `failedAttempts` failed sends before the next; nullopt: give up.
  static std::optional<std::chrono::seconds> retryDelay(int failedAttempts);

  // The RFC 5322 text of a message (exposed for tests).
  static std::string compose(const MailMessage& m, const std::string& from, const std::string& messageId,
                             const std::string& date);

 private:
  struct Job {
    std::int64_t id = 0;
    int attempts = 0;
    std::string to, text;
  };
  void recoverQueue();
  void run();
  std::chrono::seconds doDueWork();
  std::optional<Job> claimDueJob();
  void finish(const Job& job, const std::string& error);
  std::string deliver(const Job& job);
  std::chrono::seconds untilNextDue();

  Store& store_;
  MailLimits limits_;
  std::filesystem::path outbox_;
  std::string from_, smtpUrl_, smtpUser_, smtpPassword_;
  SmtpSecurity security_ = SmtpSecurity::PlainAllowed;
  std::chrono::seconds retention_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool wake_ = false;
  std::atomic<bool> stopping_{false};
  std::thread worker_;
};

}  // namespace vessra
