/*
 * Patches a user's row, reading the stored image path first because the patch may overwrite it.
 */
#include "domain/profile.hpp"

#include "domain/repository.hpp"

namespace vessra::profile {

std::string update(soci::session& sql, std::int64_t userId, const ProfileFields& fields) {
  std::vector<SqlSlot> into(1);
  bool found = false;
  std::string old;
  selectInto(sql, "SELECT profile_image FROM users WHERE id = :u", {userId}, into, [&] {
    // Tells a missing user from one without an image, since the path is empty for both.
    found = true;
    old = into[0].isNull() ? "" : into[0].text;
  });
  if (!found) throw unauthorized("Unauthenticated.");
  Columns changes;
  changes.setIf("first_name", fields.firstName).setIf("last_name", fields.lastName).setIf("phone", fields.phone);
  changes.setIf("profile_image", fields.image);
  applyPatch(sql, {"users", userId, std::nullopt, "Unauthenticated."}, changes);
  return fields.image ? old : "";
}

}  // namespace vessra::profile
