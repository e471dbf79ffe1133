#pragma once
// How much mail one user, and one business, may have the service send: every message sent
// on a member's behalf counts against both, in sliding windows, so nobody can flood an
// inbox (or the business's sending reputation) by pressing "invite" or "send" in a loop.
// State is per process: a restart forgets it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/mail_limit_settings.hpp"
#include "domain/mail_message.hpp"
#include "security/throttle.hpp"

namespace vessra {

// Who a message is sent for: the signed-in member and the business they act in.
struct MailSender {
  std::int64_t userId = 0;
  std::int64_t portfolioId = 0;
};

class MailLimits {
 public:
  explicit MailLimits(const MailLimitSettings& settings);

  // Counts one message for the sender; when the user's or the business's allowance is spent
  // nothing is counted and ApiError 429 says which limit and when to try again.
  void admit(const MailSender& sender);

 private:
  MailLimitSettings settings_;
  std::mutex mutex_;  // the check of both windows and the counting are one step
  AttemptLimiter users_, businesses_;
};

}  // namespace vessra
