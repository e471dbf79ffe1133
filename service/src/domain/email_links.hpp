#pragma once
// Proving an address: a one-use link mailed to it, kept only as a hash and expiring. Signing up
// mails one to the new account's address ("verify"); moving an account to a new address mails
// one there ("change"), and the account keeps its old address until that link is opened.
#include "store/soci.hpp"

#include "domain/mail_message.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vessra::email_links {

inline constexpr std::chrono::seconds kLifetime{24 * 3600};
// Links one account may ask for within an hour (resends and changes together), so a
// signed-in stranger cannot turn the service into a mail cannon.
inline constexpr int kPerHour = 3;

struct Started {
  std::string token;  // for the link; only its hash is stored
  std::string firstName, currentEmail;
};

// A new "verify" link for the account's own address. 409 when the address is already
// confirmed, 429 past the hourly limit. A new link of a purpose ends the earlier ones.
Started startVerification(soci::session& sql, std::int64_t userId);

// A new "change" link for moving the account to `newEmail` (already validated, lower case).
// 422 on `email` when another account has it or it is the current address; 429 past the limit.
Started startChange(soci::session& sql, std::int64_t userId, const std::string& newEmail);

struct Confirmed {
  std::int64_t userId = 0;
  std::string purpose;  // verify or change
  std::string oldEmail, newEmail;
};

// The mails: the link to the address to be proved, and the notice to the old address that
// someone asked to move the account away from it.
MailMessage verificationMail(const Started& started, const std::string& publicUrl);
MailMessage changeMail(const Started& started, const std::string& newEmail, const std::string& publicUrl);
MailMessage changeNotice(const Started& started, const std::string& newEmail);

// Uses a link: marks the address confirmed, or moves the account to the new address (422 on
// `email` when another account took it meanwhile). Nullopt for an unknown, used or expired link.
std::optional<Confirmed> confirm(soci::session& sql, const std::string& token);

// The confirmed mark and the address waiting for confirmation, for the user reply.
struct State {
  bool verified = false;
  std::string pendingEmail;
};
State state(soci::session& sql, std::int64_t userId);

// A new account whose address is already proved (Google, the demo) counts as confirmed.
void markVerified(soci::session& sql, std::int64_t userId);

}  // namespace vessra::email_links
