/*
 * Refuses a message with a 429 error while the user's or the business's window is full, and
 * otherwise records it in each window that applies. One lock spans the checks and the records, so
 * two threads cannot both take the last free place.
 */
#include "mail/mailer_limits.hpp"

#include "core/api_error.hpp"

namespace vessra {
namespace {

// Rounds up so that a wait is not understated: 61 seconds give "2 minutes", 60 or fewer "a
// minute".
std::string duration(long long seconds) {
  long long minutes = (seconds + 59) / 60;
  if (minutes < 2) return "a minute";
  return std::to_string(minutes) + " minutes";
}

ApiError limitReached(const std::string& who, std::size_t limit, std::chrono::seconds window, long long wait) {
  return ApiError(429, "Too many e-mails: " + who + " may send at most " + std::to_string(limit) + " in " +
                           duration(window.count()) + ". Please try again in " + duration(wait) + ".");
}

}  // namespace

MailLimits::MailLimits(const MailLimitSettings& settings)
    : settings_(settings),
      users_(settings.perUser, settings.userWindow),
      businesses_(settings.perBusiness, settings.businessWindow) {}

void MailLimits::admit(const MailSender& sender) {
  const std::string user = std::to_string(sender.userId);
  const std::string business = std::to_string(sender.portfolioId);
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto wait = users_.secondsUntilAllowed(user); wait > 0)
    throw limitReached("one user", settings_.perUser, settings_.userWindow, wait);
  // Without a positive portfolioId only the user's window applies; otherwise such senders would
  // all share the key "0".
  if (sender.portfolioId > 0)
    if (auto wait = businesses_.secondsUntilAllowed(business); wait > 0)
      throw limitReached("one business", settings_.perBusiness, settings_.businessWindow, wait);
  users_.record(user);
  if (sender.portfolioId > 0) businesses_.record(business);
}

}  // namespace vessra
