#pragma once
// How much mail the service sends for one member and for one business: the settings alone,
// which the configuration reads and the mail layer enforces (mail/mailer_limits.hpp).
#include <chrono>
#include <cstddef>

namespace vessra {

struct MailLimitSettings {
  std::size_t perUser = 30;
  std::chrono::seconds userWindow{600};
  std::size_t perBusiness = 200;
  std::chrono::seconds businessWindow{3600};
};

}  // namespace vessra
