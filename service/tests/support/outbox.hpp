#pragma once
// Reads the mail the service under test wrote to DATA/outbox/ (one .eml file per message).
#include <string>
#include <vector>

#include "support/service_process.hpp"

namespace vessra::test {

// The link every sign-up mails to the new address: most tests are about other mail and skip it.
bool isSignUpConfirmation(const std::string& message);
// The full text of every message in the outbox but the sign-up confirmations (unless asked for).
std::vector<std::string> outboxMessages(const ServiceProcess& s, bool withSignUpConfirmations = false);
// The messages addressed to `to`.
std::vector<std::string> outboxMessagesTo(const ServiceProcess& s, const std::string& to,
                                          bool withSignUpConfirmations = false);
// The decoded bytes of the attachment named `fileName` in `message`; "" when it has none.
std::string attachment(const std::string& message, const std::string& fileName);

}  // namespace vessra::test
