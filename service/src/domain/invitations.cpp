/*
 * Runs an invitation to a portfolio from its creation, through resending or revoking, to its
 * acceptance by a signed-in user or a newly created one. Creating and resending hand back the raw
 * token inside Issued, from which mail builds the link; the table holds its hash alone, so a lost
 * token can be replaced but not read back. The public side finds the row by that hash, and
 * requireUsable turns away revoked, accepted and expired invitations before anything is written.
 * Status is worked out from the stored stamps on each call and is not a column of its own.
 */
#include "domain/invitations.hpp"

#include "core/api_error.hpp"
#include "core/text.hpp"
#include "domain/audit_events.hpp"
#include "domain/email_links.hpp"
#include "domain/members.hpp"
#include "domain/notifications.hpp"
#include "domain/repository.hpp"
#include "domain/roles.hpp"
#include "domain/wire.hpp"
#include "security/crypto.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::invitations {
namespace {

// Pairs each selected expression with the member it fills. The expressions use the aliases i and
// r, so a query through these columns must continue with kFrom.
const RecordColumns<Invitation>& columns() {
  static const RecordColumns<Invitation> c = {{"i.id", &Invitation::id},
                                              {"i.portfolio_id", &Invitation::portfolioId},
                                              {"i.email", &Invitation::email},
                                              {"i.role_id", &Invitation::roleId},
                                              {"COALESCE(r.name, '')", &Invitation::roleName},
                                              {"i.invited_by", &Invitation::invitedBy},
                                              {"i.expires_at", &Invitation::expiresAt},
                                              {"i.accepted_at", &Invitation::acceptedAt},
                                              {"i.revoked_at", &Invitation::revokedAt},
                                              {"i.created_at", &Invitation::createdAt},
                                              {"i.updated_at", &Invitation::updatedAt}};
  return c;
}

// The left join keeps invitations that have no role or whose role is gone; their role name then
// reads as an empty string.
const char* kFrom = " FROM invitations i LEFT JOIN roles r ON r.id = i.role_id";

bool expired(const Invitation& i) { return timeFromIso(i.expiresAt) <= timeFromIso(nowIso()); }

// The order matters: an invitation accepted last month is also past its expiry, yet must show as
// Accepted. Expiry needs no write, since it follows from the clock.
std::string status(const Invitation& i) {
  if (i.revokedAt) return "Revoked";
  if (i.acceptedAt) return "Accepted";
  if (expired(i)) return "Expired";
  return "Pending";
}

// Matching the portfolio as well as the id makes another portfolio's invitation give the same 404
// as one that does not exist.
Invitation require(soci::session& sql, std::int64_t portfolioId, std::int64_t invitationId) {
  return requireRow(
      columns().one(sql, std::string(kFrom) + " WHERE i.id = :id AND i.portfolio_id = :p", {invitationId, portfolioId}),
      "Invitation not found");
}

// A fresh token and week for the invitation; returns the token.
std::string renewToken(soci::session& sql, std::int64_t portfolioId, std::int64_t invitationId) {
  // Overwriting the hash ends the earlier link, because requireUsable looks invitations up by
  // hash. The caller must pass the returned token on, as it cannot be recovered later.
  std::string token = crypto::randomToken();
  execute(sql,
          "UPDATE invitations SET token_hash = :h, expires_at = :e, updated_at = :t WHERE id = :id AND portfolio_id = "
          ":p",
          {crypto::sha256Hex(token), isoAfter(kLifetime), nowIso(), invitationId, portfolioId});
  return token;
}

std::string portfolioName(soci::session& sql, std::int64_t portfolioId) {
  std::string name;
  std::vector<SqlSlot> into(1);
  // NULLIF turns an empty trading name into null, so both an empty and a null one fall back to the
  // registered name column.
  selectInto(sql, "SELECT COALESCE(NULLIF(trading_name, ''), name) FROM portfolios WHERE id = :p", {portfolioId}, into,
             [&] { name = into[0].text; });
  return name;
}

// Gathers what mail needs beyond the row itself. The inviter's name stays empty when no inviter is
// recorded, and mail then writes "A colleague".
Issued issued(soci::session& sql, const Invitation& invitation, std::string token) {
  return {invitation, std::move(token), portfolioName(sql, invitation.portfolioId),
          invitation.invitedBy ? members::displayName(sql, *invitation.invitedBy) : std::string()};
}

// Both sides are lower-cased, so accounts stored with capitals in their address are found too.
std::optional<std::int64_t> userWithEmail(soci::session& sql, const std::string& email) {
  std::optional<std::int64_t> id;
  std::vector<SqlSlot> into(1);
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql, "SELECT id FROM users WHERE LOWER(email) = :e", {lower(email)}, into, [&] { id = into[0].number; });
  return id;
}

std::string emailOf(soci::session& sql, std::int64_t userId) {
  std::string email;
  std::vector<SqlSlot> into(1);
  selectInto(sql, "SELECT email FROM users WHERE id = :u", {userId}, into, [&] { email = into[0].text; });
  return email;
}

}  // namespace

// The role's name goes out under both role_name and role, as null when there is none. The status
// is that of the moment of the call.
json toJson(const Invitation& i) {
  return {{"id", i.id},
          {"portfolio_id", i.portfolioId},
          {"email", i.email},
          {"role_id", i.roleId ? json(*i.roleId) : json(nullptr)},
          {"role_name", i.roleName.empty() ? json(nullptr) : json(i.roleName)},
          {"role", i.roleName.empty() ? json(nullptr) : json(i.roleName)},
          {"status", status(i)},
          {"expires_at", i.expiresAt},
          {"accepted_at", i.acceptedAt ? json(*i.acceptedAt) : json(nullptr)},
          {"revoked_at", i.revokedAt ? json(*i.revokedAt) : json(nullptr)},
          {"created_at", i.createdAt},
          {"updated_at", i.updatedAt}};
}

json list(soci::session& sql, std::int64_t portfolioId) {
  return wire::listReply(
      "invitations",
      columns().all(sql, std::string(kFrom) + " WHERE i.portfolio_id = :p ORDER BY i.id DESC", {portfolioId}));
}

std::string acceptUrl(const std::string& publicUrl, const std::string& token) {
  return publicUrl + "/accept-invite?token=" + token;
}

// The seven days are written out in the text, not computed from kLifetime, so the two have to be
// changed together.
MailMessage mail(const Issued& issued, const std::string& publicUrl) {
  std::string who = issued.inviterName.empty() ? std::string("A colleague") : issued.inviterName;
  std::string role = issued.invitation.roleName.empty() ? std::string() : " as " + issued.invitation.roleName;
  return {issued.invitation.email, mailSubject("Vessra invitation: join ", issued.portfolioName),
          "Hello,\n\n" + who + " invited you to join " + issued.portfolioName + role +
              " on Vessra. To accept, open this link within the next seven days:\n\n" +
              acceptUrl(publicUrl, issued.token) +
              "\n\nIf you have no Vessra account yet, the page lets you create one with this address.\n"
              "If you did not expect this invitation, you can ignore this e-mail.\n\nVessra\n",
          kLifetime};
}

// Makes all its checks before the first write, so a refused invitation leaves earlier ones to the
// same address untouched.
Issued create(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, const std::string& email,
              std::optional<std::int64_t> roleId, const std::vector<std::string>& keys) {
  roles::Role role = roleId ? roles::require(sql, portfolioId, *roleId) : roles::defaultRole(sql, portfolioId);
  if (role.baseRole == "owner" && members::baseRole(sql, portfolioId, actorId) != "owner")
    throw ApiError(403, "Only an owner can invite an owner.");
  // Uses the resolved role's id, not roleId, so the default role goes through the same check as a
  // named one.
  roles::requireGrantable(sql, portfolioId, actorId, role.id, keys);
  if (auto existing = userWithEmail(sql, email); existing && members::isMember(sql, portfolioId, *existing))
    throw invalidField("email", "This person is already a member of this portfolio.");
  std::string now = nowIso();
  // Closes the invitations still open for this address, expired ones included, since the condition
  // does not look at expires_at. The new row must be inserted after this, or it would be revoked
  // along with them.
  execute(sql,
          "UPDATE invitations SET revoked_at = :r, updated_at = :t WHERE portfolio_id = :p AND LOWER(email) = :e AND "
          "accepted_at IS NULL AND revoked_at IS NULL",
          {now, now, portfolioId, lower(email)});
  std::string token = crypto::randomToken();
  Columns values;
  values.set("portfolio_id", portfolioId).set("email", lower(email)).set("role_id", role.id);
  values.set("token_hash", crypto::sha256Hex(token)).set("invited_by", actorId).set("expires_at", isoAfter(kLifetime));
  auto id = insertRecord(sql, "invitations", std::move(values));
  audit_events::business(sql, portfolioId, actorId, "member_invited", "invitation", std::to_string(id),
                         {{"email", lower(email)}, {"role", role.name}});
  // Reads the row back because the role name comes from the join and the id and time stamps were
  // not set here.
  return issued(sql, require(sql, portfolioId, id), std::move(token));
}

// An expired invitation may be resent, which gives it a new term; a revoked or accepted one may
// not. The second read picks up the new expiry.
Issued resend(soci::session& sql, std::int64_t portfolioId, std::int64_t invitationId) {
  Invitation before = require(sql, portfolioId, invitationId);
  if (before.revokedAt) throw ApiError(409, "Invitation revoked");
  if (before.acceptedAt) throw ApiError(409, "Invitation already accepted");
  std::string token = renewToken(sql, portfolioId, invitationId);
  return issued(sql, require(sql, portfolioId, invitationId), std::move(token));
}

Invitation revoke(soci::session& sql, std::int64_t portfolioId, std::int64_t invitationId) {
  Invitation before = require(sql, portfolioId, invitationId);
  // Expiry is not checked, so an invitation past its term can still be revoked and then shows as
  // Revoked.
  if (before.revokedAt) throw ApiError(409, "Invitation revoked");
  if (before.acceptedAt) throw ApiError(409, "Invitation already accepted");
  std::string now = nowIso();
  execute(sql, "UPDATE invitations SET revoked_at = :r, updated_at = :t WHERE id = :id AND portfolio_id = :p",
          {now, now, invitationId, portfolioId});
  return require(sql, portfolioId, invitationId);
}

// The token is the sole key here: the person opening the link names no portfolio, and learns it
// from the row found.
Invitation requireUsable(soci::session& sql, const std::string& token) {
  auto found = columns().one(sql, std::string(kFrom) + " WHERE i.token_hash = :h", {crypto::sha256Hex(token)});
  if (!found) throw notFound("Invitation not found");
  // The same order as the status the list shows.
  if (found->revokedAt) throw ApiError(410, "Invitation revoked");
  if (found->acceptedAt) throw ApiError(409, "Invitation already accepted");
  if (expired(*found)) throw ApiError(410, "Invitation expired");
  return *found;
}

// Tells beforehand whether accept will ask for account details. A signed-in user gets false even
// under another address; accept is where that mismatch is refused.
bool needsAccount(soci::session& sql, const std::string& token, std::optional<std::int64_t> signedInUser) {
  Invitation invitation = requireUsable(sql, token);
  return !signedInUser && !userWithEmail(sql, invitation.email);
}

// Settles who is joining, adds the membership, then marks the invitation accepted. No transaction
// is opened here, though the last check can throw after the user and membership were written;
// those rows are undone only if the caller rolls back.
Accepted accept(soci::session& sql, const std::string& token, std::optional<std::int64_t> signedInUser,
                const std::optional<NewAccount>& account) {
  Invitation invitation = requireUsable(sql, token);
  // The user id 0 is a placeholder; each branch below either sets it or throws.
  Accepted out{invitation.portfolioId, 0, false};
  if (signedInUser) {
    // Holding the link is not enough for a signed-in user: the account's address must be the
    // invited one, compared without regard to case.
    if (lower(emailOf(sql, *signedInUser)) != lower(invitation.email))
      throw ApiError(409,
                     "This invitation was sent to " + invitation.email + ". Sign in with that address to accept it.");
    out.userId = *signedInUser;
  } else if (userWithEmail(sql, invitation.email)) {
    // Nobody is signed in but the address has an account, so its owner must sign in; the token
    // alone does not let anyone act for an existing account.
    throw ApiError(401, "An account with " + invitation.email + " already exists. Sign in first, then accept.");
  } else {
    if (!account) throw ApiError(422, "Additional details required to create your account.");
    Columns user;
    // The address comes from the invitation and not from the submitted details, which is what
    // allows it to be marked verified below. The password arrives already hashed.
    user.set("email", invitation.email).set("password_hash", account->passwordHash);
    user.set("first_name", account->firstName).set("last_name", account->lastName);
    out.userId = insertRecord(sql, "users", std::move(user));
    out.newAccount = true;
    // The invitation came to this address: opening its link proved it.
    email_links::markVerified(sql, out.userId);
  }
  // The role is looked up at acceptance, so an invitation without one gets the portfolio's default
  // role as it is now, not as it was when the invitation was sent.
  roles::Role role = invitation.roleId ? roles::require(sql, invitation.portfolioId, *invitation.roleId)
                                       : roles::defaultRole(sql, invitation.portfolioId);
  members::join(sql, invitation.portfolioId, out.userId, role);
  // Conditional, so of two parallel acceptances exactly one counts.
  std::string now = nowIso();
  if (execute(sql,
              "UPDATE invitations SET accepted_at = :a, accepted_by = :u, updated_at = :t WHERE id = :id AND "
              "accepted_at IS NULL AND revoked_at IS NULL",
              {now, out.userId, now, invitation.id}) != 1)
    throw ApiError(409, "Invitation already accepted");
  audit_events::business(sql, invitation.portfolioId, out.userId, "member_joined", "member", std::to_string(out.userId),
                         {{"role", role.name}});
  // The inviter may have left the portfolio since, or none may be recorded; then nobody is
  // notified and the acceptance stands.
  if (invitation.invitedBy && members::isMember(sql, invitation.portfolioId, *invitation.invitedBy)) {
    std::string who = members::displayName(sql, out.userId);
    notifications::notify(sql, invitation.portfolioId, *invitation.invitedBy, "system", "Invitation accepted",
                          who + " accepted your invitation and joined as " + role.name + ".", "/settings/users");
  }
  return out;
}

}  // namespace vessra::invitations
