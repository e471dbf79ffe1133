// The signed-in user's own profile and avatar.
#include <regex>

#include "app.hpp"
#include "core/text.hpp"
#include "domain/accounts.hpp"
#include "domain/profile.hpp"
#include "files/images.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"

namespace vessra {
namespace {

// Lets the signed-in user read and change their own profile; the user is taken from ctx.userId and
// not from the path. All changes go through saveProfile, which ties the avatar file to the
// database update. Each handler then calls loadUser, a separate read after the write, to build its
// reply.
json loadUser(RequestContext& ctx) {
  json user = ctx.app.store->read([&](soci::session& sql) { return accounts::userJson(sql, ctx.userId); });
  // A valid token of a user that no longer exists is no session.
  if (user.is_null()) throw unauthorized("Unauthenticated.");
  return user;
}

// Writes the profile fields and, when given, a new avatar; the replaced file goes after the
// commit. A refused image leaves the profile unchanged.
void saveProfile(RequestContext& ctx, profile::ProfileFields fields, const std::string* avatar) {
  images::replaceStored(ctx.app.config.dataDir, "avatars", avatar, "avatar", [&](const std::string& path) {
    // Without an upload the caller's own value stands: unset from updateProfile, "" from
    // deleteAvatar.
    if (avatar) fields.image = path;
    return ctx.app.store->write([&](soci::session& sql) { return profile::update(sql, ctx.userId, fields); });
  });
}

void getProfile(RequestContext& ctx) { ctx.ok({{"user", loadUser(ctx)}}, "Profile retrieved"); }

void updateProfile(RequestContext& ctx) {
  FieldReader f(ctx);
  profile::ProfileFields fields;
  fields.firstName = f.text("first_name", {.maxLength = 100});
  fields.lastName = f.text("last_name", {.maxLength = 100});
  fields.phone = f.text("phone", {.maxLength = 20});
  // Stored the way sign-up stores it: "+27…", whatever way it was typed.
  if (fields.phone) fields.phone = internationalPhone(*fields.phone);
  if (fields.firstName && fields.firstName->empty()) f.fail("first_name", "The first name field is required.");
  if (fields.lastName && fields.lastName->empty()) f.fail("last_name", "The last name field is required.");
  static const std::regex phonePattern(R"(\+?[0-9]{6,16})");
  if (fields.phone && !fields.phone->empty() && !std::regex_match(*fields.phone, phonePattern))
    f.fail("phone", "Enter a valid phone number: optional + and digits only, up to 16 digits.");
  const auto* avatar = ctx.file("avatar");
  f.check();
  saveProfile(ctx, fields, avatar ? &avatar->content : nullptr);
  ctx.ok({{"user", loadUser(ctx)}}, "Profile updated successfully");
}

void uploadAvatar(RequestContext& ctx) {
  const auto* avatar = ctx.file("avatar");
  if (!avatar) throw invalidField("avatar", "The avatar field is required.");
  // The empty braces leave the other fields unset, so only the image changes.
  saveProfile(ctx, {}, &avatar->content);
  json user = loadUser(ctx);
  json result = {{"avatar_url", user["avatar_url"]}, {"profile_image", user["profile_image"]}};
  // Copied before the user is added: the data carries the full user, the second argument just the
  // two image fields.
  json data = result;
  data["user"] = user;
  ctx.ok(data, result);
}

void deleteAvatar(RequestContext& ctx) {
  profile::ProfileFields removal;
  // An empty string asks for removal, while an unset image would leave the avatar in place.
  removal.image = "";
  saveProfile(ctx, removal, nullptr);
  ctx.ok({{"user", loadUser(ctx)}}, "Avatar removed");
}

}  // namespace

void registerProfileRoutes(RouteTable& routes) {
  routes.signedIn("GET", "/auth/profile", getProfile);
  routes.signedIn("PATCH", "/auth/profile", updateProfile);
  routes.signedIn("PUT", "/auth/profile", updateProfile);
  routes.signedIn("POST", "/auth/profile/avatar", uploadAvatar);
  routes.signedIn("DELETE", "/auth/profile/avatar", deleteAvatar);
}

}  // namespace vessra
