#pragma once
// Handing a business to another member: an owner offers ownership, the member accepts (or
// declines), and only then does the role change. The giver may stay an owner or step down to
// admin; a business always keeps at least one owner.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace vessra::ownership {

using nlohmann::json;

// The open offer of the portfolio as {id, from_user_id, from_name, to_user_id, to_name,
// giver_stays_as, created_at}, or null.
json pending(soci::session& sql, std::int64_t portfolioId);

// 403 unless the actor is an owner; 422 when the member is already an owner or not a member;
// `giverStaysAs` is "owner" or "admin". An earlier open offer of the portfolio is replaced.
json offer(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t toUserId,
           const std::string& giverStaysAs);

// The member the offer is to makes it happen, or says no; the giver may withdraw it. 404 when
// there is no open offer for the actor to act on.
void accept(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId);
void decline(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId);

}  // namespace vessra::ownership
