#pragma once
// Invitations to a portfolio by e-mail. The link's token is random and only its SHA-256 is
// stored (like password-reset links); it works for seven days. A resend makes a new token
// and a new week; the old link stops working.
#include "store/soci.hpp"

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "domain/mail_message.hpp"

namespace vessra::invitations {

using nlohmann::json;

inline constexpr std::chrono::seconds kLifetime{7 * 24 * 3600};

struct Invitation {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::string email;
  std::optional<std::int64_t> roleId;
  std::string roleName;
  std::optional<std::int64_t> invitedBy;
  std::string expiresAt;
  std::optional<std::string> acceptedAt, revokedAt;
  std::string createdAt, updatedAt;
};

// With `status` ("Pending", "Accepted", "Revoked", "Expired"); the token is never listed.
json toJson(const Invitation& invitation);

// {invitations: [...]}, newest first.
json list(soci::session& sql, std::int64_t portfolioId);

// A just-made link: its token exists only here, for the e-mail (and the reply to the
// inviter, once).
struct Issued {
  Invitation invitation;
  std::string token;
  std::string portfolioName, inviterName;
};
// The link's address under the front end's base.
std::string acceptUrl(const std::string& publicUrl, const std::string& token);
MailMessage mail(const Issued& issued, const std::string& publicUrl);

// Invites an address with a role (none: the default role). 409 when the address is already
// a member; an earlier pending invitation of the address is revoked. Only an owner may
// invite an owner (403).
// A non-owner may invite only with a role whose keys they hold (403); `keys` are every key.
Issued create(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, const std::string& email,
              std::optional<std::int64_t> roleId, const std::vector<std::string>& keys);
// New token and week for a pending or expired invitation; 409 for accepted or revoked ones.
Issued resend(soci::session& sql, std::int64_t portfolioId, std::int64_t invitationId);
Invitation revoke(soci::session& sql, std::int64_t portfolioId, std::int64_t invitationId);

// The refusals a link can meet, in the words the acceptance page matches: 404 "Invitation
// not found", 410 "Invitation revoked", 409 "Invitation already accepted", 410 "Invitation
// expired". Returns the usable invitation.
Invitation requireUsable(soci::session& sql, const std::string& token);

struct NewAccount {
  std::string firstName, lastName, passwordHash;
};
struct Accepted {
  std::int64_t portfolioId = 0;
  std::int64_t userId = 0;
  bool newAccount = false;
};
// Accepts for the signed-in user (whose address must be the invited one, 409 otherwise), or
// without a sign-in: 401 when the address already has an account, else a new account from
// `account` (422 naming the missing details when there is none).
Accepted accept(soci::session& sql, const std::string& token, std::optional<std::int64_t> signedInUser,
                const std::optional<NewAccount>& account);

// True when a new account would be made for this link (no sign-in, no account yet).
bool needsAccount(soci::session& sql, const std::string& token, std::optional<std::int64_t> signedInUser);

}  // namespace vessra::invitations
