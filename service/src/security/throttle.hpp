#pragma once
// Limits failed attempts of the sign-in family (sign-in, registration, reset mails, reset
// links), so that passwords cannot be guessed at speed and the password-hash workers cannot
// be flooded, without letting a stranger lock an owner out:
// - each purpose has its own counter per client address (reset mails asked for do not
//   use up the sign-ins of the address);
// - a sign-in counts per account and address together: a guesser's failures delay only
//   that pair, and an account's failures from everywhere delay only addresses it has not
//   signed in from;
// - past its limit a pair or an account waits progressively longer (30 s, doubling, at most
//   the window) rather than being locked for the whole window.
// State is per process: a restart forgets it.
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

// Up to `limit` failures per key within `window` wait for nothing; each one after that
// makes the key wait, from its newest failure, 30 s doubled per failure beyond the limit,
// at most the window.
class ProgressiveDelay {
 public:
  using Clock = std::chrono::steady_clock;
  ProgressiveDelay(std::size_t limit, std::chrono::seconds window) : limit_(limit), window_(window) {}

  long long secondsUntilAllowed(const std::string& key, Clock::time_point now = Clock::now());
  void record(const std::string& key, Clock::time_point now = Clock::now());
  void forget(const std::string& key);

 private:
  std::size_t limit_;
  std::chrono::seconds window_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<Clock::time_point>> failures_;
  std::size_t recordsSinceSweep_ = 0;
};

enum class AuthPurpose { SignIn, Registration, ResetMail, ResetLink };

class SignInThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  SignInThrottle(std::chrono::seconds window, std::size_t perAccount, std::size_t perAddress);

  // Seconds until this client may try `purpose` again (for `account`, when one is named); 0 when it may now.
  long long secondsUntilAllowed(AuthPurpose purpose, const std::string& address, const std::string& account = "",
                                Clock::time_point now = Clock::now());
  // Counts a failure of `purpose` against the address, and for a sign-in against the account.
  void recordFailure(AuthPurpose purpose, const std::string& address, const std::string& account = "",
                     Clock::time_point now = Clock::now());
  // The account signed in (or was created) from the address: it is a known address of the
  // account from now on, and the pair's failures are forgiven.
  void recordSignIn(const std::string& address, const std::string& account, Clock::time_point now = Clock::now());

 private:
  bool known(const std::string& address, const std::string& account, Clock::time_point now);

  ProgressiveDelay pairs_, accounts_;
  AttemptLimiter signIns_, registrations_, resetMails_, resetLinks_;
  std::mutex knownMutex_;
  // account -> its known addresses with the time of their latest sign-in (a few per account).
  std::unordered_map<std::string, std::deque<std::pair<std::string, Clock::time_point>>> knownAddresses_;
};

}  // namespace vessra
