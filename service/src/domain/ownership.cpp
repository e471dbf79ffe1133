/*
 * Moves ownership of a business from one member to another through an offer that the receiver has
 * to accept. An offer is a row that starts as pending and is closed as replaced, lapsed, accepted,
 * declined or withdrawn. Roles change only on acceptance, after the giver's own role has been
 * checked again. The steps of one call are separate statements, so they hold together only within
 * the caller's transaction.
 */
#include "domain/ownership.hpp"

#include "core/api_error.hpp"
#include "domain/audit_events.hpp"
#include "domain/members.hpp"
#include "domain/notifications.hpp"
#include "store/bound_query.hpp"
#include "store/store.hpp"

namespace vessra::ownership {
namespace {

// An id of 0 means there is no open offer, and callers test for it before they use the other
// fields.
struct Offer {
  std::int64_t id = 0, from = 0, to = 0;
  std::string staysAs, createdAt;
};

// Returns a single offer, which fits because offer closes an earlier pending one before it adds
// another.
Offer open(soci::session& sql, std::int64_t portfolioId) {
  Offer o;
  std::vector<SqlSlot> into(5);
  into[0].kind = into[1].kind = into[2].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT id, from_user_id, to_user_id, giver_stays_as, created_at FROM ownership_transfers WHERE "
             "portfolio_id = :p AND status = 'pending'",
             {portfolioId}, into, [&] {
               o = {into[0].number, into[1].number, into[2].number, into[3].text, into[4].text};
             });
  return o;
}

// Matches on the id alone and does not look at the present status, so callers pass an id they have
// just got from open.
void close(soci::session& sql, std::int64_t id, const std::string& status) {
  execute(sql, "UPDATE ownership_transfers SET status = :s, decided_at = :t WHERE id = :i", {status, nowIso(), id});
}

// The base role of a member set directly: owner and admin are base roles, not custom ones.
void setBaseRole(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& role) {
  // Clearing role_id keeps a custom role the member held from staying attached beside the new base
  // role.
  execute(sql, "UPDATE portfolio_members SET role = :r, role_id = NULL WHERE portfolio_id = :p AND user_id = :u",
          {role, portfolioId, userId});
}

}  // namespace

json pending(soci::session& sql, std::int64_t portfolioId) {
  Offer o = open(sql, portfolioId);
  // The null pointer becomes a JSON null, which tells the client that nothing is pending.
  if (o.id == 0) return nullptr;
  return {{"id", o.id},
          {"from_user_id", o.from},
          {"from_name", members::displayName(sql, o.from)},
          {"to_user_id", o.to},
          {"to_name", members::displayName(sql, o.to)},
          {"giver_stays_as", o.staysAs},
          {"created_at", o.createdAt}};
}

json offer(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t toUserId,
           const std::string& giverStaysAs) {
  // The actor's right is checked first, so someone who is not an owner learns nothing about the
  // other member.
  if (members::baseRole(sql, portfolioId, actorId) != "owner")
    throw ApiError(403, "Only an owner can hand over the ownership of a business.");
  if (!members::isMember(sql, portfolioId, toUserId))
    throw invalidField("user_id", "Ownership can only go to a member of this business.");
  // This also stops an owner from offering the business to themselves, as the actor is known to be
  // an owner by now.
  if (members::baseRole(sql, portfolioId, toUserId) == "owner")
    throw invalidField("user_id", "That member is an owner already.");
  // The earlier offer is closed before the new one goes in, so that two are not pending together.
  // Its receiver can then no longer accept it.
  if (Offer earlier = open(sql, portfolioId); earlier.id != 0) close(sql, earlier.id, "replaced");
  const std::string now = nowIso();
  execute(sql,
          "INSERT INTO ownership_transfers (portfolio_id, from_user_id, to_user_id, giver_stays_as, status, "
          "created_at) VALUES (:p, :f, :t, :g, 'pending', :c)",
          {portfolioId, actorId, toUserId, giverStaysAs, now});
  // The audit entry names the receiver as its subject and the giver as the actor.
  audit_events::business(sql, portfolioId, actorId, "ownership_offered", "member", std::to_string(toUserId),
                         {{"to", members::displayName(sql, toUserId)}, {"giver_stays_as", giverStaysAs}});
  notifications::notify(sql, portfolioId, toUserId, "system", "Ownership offered to you",
                        members::displayName(sql, actorId) +
                            " offers you the ownership of this business. Accept or decline it under Users.",
                        "/settings/users");
  return pending(sql, portfolioId);
}

void accept(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId) {
  Offer o = open(sql, portfolioId);
  // An offer meant for someone else gives the same 404 as no offer at all, so its existence is not
  // revealed. The giver cannot accept it either.
  if (o.id == 0 || o.to != actorId) throw notFound("There is no ownership offer for you to accept.");
  // The giver may have left or stepped down since offering: only an owner's offer stands.
  if (!members::isMember(sql, portfolioId, o.from) || members::baseRole(sql, portfolioId, o.from) != "owner") {
    close(sql, o.id, "lapsed");
    throw ApiError(409, "The member who offered the ownership is no longer an owner, so the offer has lapsed.");
  }
  // The receiver is promoted before the giver steps down, so the business has an owner at each
  // point in between.
  setBaseRole(sql, portfolioId, o.to, "owner");
  // Only "admin" changes the giver's role; with any other value the giver remains an owner beside
  // the new one.
  if (o.staysAs == "admin") setBaseRole(sql, portfolioId, o.from, "admin");
  close(sql, o.id, "accepted");
  audit_events::business(sql, portfolioId, actorId, "ownership_transferred", "member", std::to_string(o.to),
                         {{"from", members::displayName(sql, o.from)},
                          {"to", members::displayName(sql, o.to)},
                          {"giver_stays_as", o.staysAs}});
  notifications::notify(sql, portfolioId, o.from, "system", "Ownership accepted",
                        members::displayName(sql, o.to) + " accepted the ownership of this business.",
                        "/settings/users");
}

// Serves both sides of the offer: the receiver declines it and the giver withdraws it, and anyone
// else gets a 404.
void decline(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId) {
  Offer o = open(sql, portfolioId);
  if (o.id == 0 || (o.to != actorId && o.from != actorId)) throw notFound("There is no ownership offer to decline.");
  // The one who acts decides the status. The offer held in o is a copy, so its names and ids can
  // still be used after the row is closed.
  close(sql, o.id, o.to == actorId ? "declined" : "withdrawn");
  // The giver is told about a refusal; a withdrawal sends no notification.
  if (o.to == actorId)
    notifications::notify(sql, portfolioId, o.from, "system", "Ownership declined",
                          members::displayName(sql, o.to) + " declined the ownership of this business.",
                          "/settings/users");
}

}  // namespace vessra::ownership
