#pragma once
// Limits failed sign-in attempts in a sliding window, per client address and per account,
// so that passwords cannot be guessed at speed and the password-hash workers cannot be
// flooded. State is per process: a restart forgets it.
#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vessra {

// Up to `limit` events per key within `window`; older events no longer count.
class AttemptLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  AttemptLimiter(std::size_t limit, std::chrono::seconds window) : limit_(limit), window_(window) {}

  // Seconds until the key may try again; 0 when it may now.
  long long secondsUntilAllowed(const std::string& key, Clock::time_point now = Clock::now());
  void record(const std::string& key, Clock::time_point now = Clock::now());

 private:
  void forgetStale(Clock::time_point now);

  std::size_t limit_;
  std::chrono::seconds window_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<Clock::time_point>> events_;
  std::size_t recordsSinceSweep_ = 0;
};

class SignInThrottle {
 public:
  SignInThrottle(std::chrono::seconds window, std::size_t perAccount, std::size_t perAddress)
      : accounts_(perAccount, window), addresses_(perAddress, window) {}

  // Seconds until this client may try again (for this account, when one is named); 0 when it may now.
  long long secondsUntilAllowed(const std::string& address, const std::string& account = "");
  // Counts a failure against the address, and against the account when one is named.
  void recordFailure(const std::string& address, const std::string& account = "");

 private:
  AttemptLimiter accounts_, addresses_;
};

}  // namespace vessra
