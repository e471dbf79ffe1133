#pragma once
// The signed-in user's own profile: names, phone and profile image.
#include "store/soci.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace vessra::profile {

struct ProfileFields {
  std::optional<std::string> firstName, lastName, phone;
  std::optional<std::string> image;  // a stored image's public path, "" to remove it
};

// Changes the fields given; returns the image path the user held before when `image` is
// given ("" otherwise), for the caller to remove after the commit. 401 when the user no
// longer exists (a valid token of a removed user is no session).
std::string update(soci::session& sql, std::int64_t userId, const ProfileFields& fields);

}  // namespace vessra::profile
