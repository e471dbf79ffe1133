/*
 * Tells a client how many seconds to wait before another authentication attempt, from failures
 * kept in memory. Callers ask `SignInThrottle::secondsUntilAllowed` first, then report the outcome
 * through `recordFailure` or `recordSignIn`; asking alone counts nothing. Registrations and resets
 * go to one `AttemptLimiter` per purpose, while a sign-in is counted by address, by account and by
 * the pair of both. Each limiter guards its own map with its own mutex, and the known addresses
 * have a separate one.
 */
#include "security/throttle.hpp"

#include <algorithm>

namespace vessra {
namespace {

// Keys whose every event is older than the window are dropped this often, so addresses and
// accounts that stopped trying do not stay in memory.
constexpr std::size_t kSweepEvery = 1024;
// The shift in `ProgressiveDelay::secondsUntilAllowed` doubles this once per failure beyond the
// limit.
constexpr long long kFirstDelaySeconds = 30;
// Failures beyond the limit that are kept: by then the delay is longer than any window.
constexpr std::size_t kDelaySteps = 24;
constexpr std::size_t kKnownAddressesPerAccount = 8;
constexpr std::size_t kMaxKnownAccounts = 100000;
constexpr auto kKnownAddressLifetime = std::chrono::hours(24 * 30);

// The newline keeps the parts apart, so account "ab" with address "c" and account "a" with address
// "bc" get different keys.
std::string pairKey(const std::string& address, const std::string& account) { return account + '\n' + address; }

}  // namespace

// With a limit of 3, a 60 s window and events at 0, 10 and 20 s, a call at 25 s returns 35: the
// event at 0 leaves the window at 60 s.
long long AttemptLimiter::secondsUntilAllowed(const std::string& key, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = events_.find(key);
  if (it == events_.end()) return 0;
  auto& times = it->second;
  while (!times.empty() && times.front() + window_ <= now) times.pop_front();
  if (times.size() < limit_) return 0;
  // The oldest counted event leaving the window frees one attempt.
  auto wait = std::chrono::ceil<std::chrono::seconds>(times.front() + window_ - now).count();
  return std::max<long long>(wait, 1);
}

// Events are counted even while the key is already blocked, and each one pushes out the oldest, so
// continued failures lengthen the wait.
void AttemptLimiter::record(const std::string& key, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The sweep comes before the lookup below, because erasing entries afterwards could leave
  // `times` dangling.
  if (++recordsSinceSweep_ >= kSweepEvery) forgetStale(now);
  auto& times = events_[key];
  times.push_back(now);
  // Only the newest `limit` events decide; older ones need not be kept.
  while (times.size() > limit_) times.pop_front();
}

// The caller must hold `mutex_`; it is not recursive, so locking it again here would deadlock.
void AttemptLimiter::forgetStale(Clock::time_point now) {
  recordsSinceSweep_ = 0;
  for (auto it = events_.begin(); it != events_.end();) {
    // Events are appended in time order, so once the newest is stale the whole entry is.
    if (it->second.empty() || it->second.back() + window_ <= now) it = events_.erase(it);
    else ++it;
  }
}

// The wait runs from the newest failure. With a limit of 5 and a window of 900 s, the fifth
// failure costs 30 s, the sixth 60 s, the seventh 120 s, and the tenth would cost 960 s but is cut
// to 900. Failures that leave the window stop counting, which shortens the delay again.
long long ProgressiveDelay::secondsUntilAllowed(const std::string& key, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = failures_.find(key);
  if (it == failures_.end()) return 0;
  auto& times = it->second;
  while (!times.empty() && times.front() + window_ <= now) times.pop_front();
  if (times.size() < limit_) return 0;
  std::size_t beyond = times.size() - limit_;
  // Capping the shift at 20 keeps the product far from overflow; the window bounds the result
  // anyway.
  long long delay = std::min<long long>(window_.count(), kFirstDelaySeconds << std::min<std::size_t>(beyond, 20));
  auto wait = std::chrono::ceil<std::chrono::seconds>(times.back() + std::chrono::seconds(delay) - now).count();
  // The delay may have run out while the failures still count, so a negative wait becomes 0.
  return std::max<long long>(wait, 0);
}

void ProgressiveDelay::record(const std::string& key, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (++recordsSinceSweep_ >= kSweepEvery) {
    recordsSinceSweep_ = 0;
    for (auto it = failures_.begin(); it != failures_.end();) {
      if (it->second.empty() || it->second.back() + window_ <= now) it = failures_.erase(it);
      else ++it;
    }
  }
  auto& times = failures_[key];
  times.push_back(now);
  while (times.size() > limit_ + kDelaySteps) times.pop_front();
}

void ProgressiveDelay::forget(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  failures_.erase(key);
}

// `perAccount` limits both the pair and the account counters, and `perAddress` applies separately
// to each of the four address counters.
SignInThrottle::SignInThrottle(std::chrono::seconds window, std::size_t perAccount, std::size_t perAddress)
    : pairs_(perAccount, window),
      accounts_(perAccount, window),
      signIns_(perAddress, window),
      registrations_(perAddress, window),
      resetMails_(perAddress, window),
      resetLinks_(perAddress, window) {}

// Expired entries are ignored here but not removed; `recordSignIn` does the removing. The function
// takes `knownMutex_`, so it must not be called with that mutex held.
bool SignInThrottle::known(const std::string& address, const std::string& account, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(knownMutex_);
  auto it = knownAddresses_.find(account);
  if (it == knownAddresses_.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(), [&](const auto& entry) {
    return entry.first == address && entry.second + kKnownAddressLifetime > now;
  });
}

long long SignInThrottle::secondsUntilAllowed(AuthPurpose purpose, const std::string& address,
                                              const std::string& account, Clock::time_point now) {
  switch (purpose) {
    case AuthPurpose::Registration: return registrations_.secondsUntilAllowed(address, now);
    case AuthPurpose::ResetMail: return resetMails_.secondsUntilAllowed(address, now);
    case AuthPurpose::ResetLink: return resetLinks_.secondsUntilAllowed(address, now);
    case AuthPurpose::SignIn: break;
  }
  // Without an account name there is no pair or account to look up, so only the address counts.
  if (account.empty()) return signIns_.secondsUntilAllowed(address, now);
  long long wait = pairs_.secondsUntilAllowed(pairKey(address, account), now);
  // From an address the account has signed in from, only that pair's own failures count:
  // nobody elsewhere can keep the owner out.
  if (known(address, account, now)) return wait;
  // From an unfamiliar address all three counters must agree, so the longest wait wins.
  wait = std::max(wait, signIns_.secondsUntilAllowed(address, now));
  return std::max(wait, accounts_.secondsUntilAllowed(account, now));
}

void SignInThrottle::recordFailure(AuthPurpose purpose, const std::string& address, const std::string& account,
                                   Clock::time_point now) {
  switch (purpose) {
    case AuthPurpose::Registration: return registrations_.record(address, now);
    case AuthPurpose::ResetMail: return resetMails_.record(address, now);
    case AuthPurpose::ResetLink: return resetLinks_.record(address, now);
    case AuthPurpose::SignIn: break;
  }
  // The address is charged even when no account was named, and also when it is a known one.
  signIns_.record(address, now);
  if (account.empty()) return;
  pairs_.record(pairKey(address, account), now);
  accounts_.record(account, now);
}

// Only the pair's failures are cleared. Those of the account and of the address stay, so one good
// sign-in does not reset the count for other addresses.
void SignInThrottle::recordSignIn(const std::string& address, const std::string& account, Clock::time_point now) {
  pairs_.forget(pairKey(address, account));
  std::lock_guard<std::mutex> lock(knownMutex_);
  // An account already in the map does not make it grow, so only a new one triggers the cleanup.
  if (knownAddresses_.size() >= kMaxKnownAccounts && !knownAddresses_.count(account)) {
    // Full: forget the accounts whose addresses have all expired, else start over.
    for (auto it = knownAddresses_.begin(); it != knownAddresses_.end();) {
      bool expired = std::all_of(it->second.begin(), it->second.end(),
                                 [&](const auto& entry) { return entry.second + kKnownAddressLifetime <= now; });
      it = expired ? knownAddresses_.erase(it) : std::next(it);
    }
    if (knownAddresses_.size() >= kMaxKnownAccounts) knownAddresses_.clear();
  }
  auto& addresses = knownAddresses_[account];
  // Removing the old entry before appending keeps the deque ordered by latest sign-in, so the
  // trimming below drops the address unused for longest.
  addresses.erase(
      std::remove_if(addresses.begin(), addresses.end(), [&](const auto& entry) { return entry.first == address; }),
      addresses.end());
  addresses.emplace_back(address, now);
  while (addresses.size() > kKnownAddressesPerAccount) addresses.pop_front();
}

}  // namespace vessra
