#include "security/throttle.hpp"

#include <algorithm>

namespace vessra {
namespace {

// Keys whose every event is older than the window are dropped this often, so addresses and
// accounts that stopped trying do not stay in memory.
constexpr std::size_t kSweepEvery = 1024;

}  // namespace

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

void AttemptLimiter::record(const std::string& key, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (++recordsSinceSweep_ >= kSweepEvery) forgetStale(now);
  auto& times = events_[key];
  times.push_back(now);
  // Only the newest `limit` events decide; older ones need not be kept.
  while (times.size() > limit_) times.pop_front();
}

void AttemptLimiter::forgetStale(Clock::time_point now) {
  recordsSinceSweep_ = 0;
  for (auto it = events_.begin(); it != events_.end();) {
    if (it->second.empty() || it->second.back() + window_ <= now) it = events_.erase(it);
    else ++it;
  }
}

long long SignInThrottle::secondsUntilAllowed(const std::string& address, const std::string& account) {
  long long wait = addresses_.secondsUntilAllowed(address);
  if (!account.empty()) wait = std::max(wait, accounts_.secondsUntilAllowed(account));
  return wait;
}

void SignInThrottle::recordFailure(const std::string& address, const std::string& account) {
  addresses_.record(address);
  if (!account.empty()) accounts_.record(account);
}

}  // namespace vessra
