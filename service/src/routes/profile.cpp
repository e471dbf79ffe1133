// The signed-in user's own profile and avatar.
#include <regex>

#include "app.hpp"
#include "domain/accounts.hpp"
#include "files/images.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "store/rows.hpp"

namespace vessra {
namespace {

json loadUser(RequestContext& ctx) {
  json user = ctx.app.store->read([&](soci::session& sql) { return accounts::userJson(sql, ctx.userId); });
  // A valid token of a user that no longer exists is no session.
  if (user.is_null()) throw unauthorized("Unauthenticated.");
  return user;
}

// Stores the uploaded avatar and swaps it in; the old file is removed after the commit.
json replaceAvatar(RequestContext& ctx, const std::string& bytes) {
  std::string path = images::store(ctx.app.config.dataDir, "avatars", bytes, "avatar");
  std::string old;
  try {
    ctx.app.store->write([&](soci::session& sql) {
      soci::indicator ind = soci::i_ok;
      sql << "SELECT profile_image FROM users WHERE id = :u", soci::use(ctx.userId), soci::into(old, ind);
      if (ind == soci::i_null) old.clear();
      std::string now = nowIso();
      sql << "UPDATE users SET profile_image = :p, updated_at = :t WHERE id = :u", soci::use(path), soci::use(now),
          soci::use(ctx.userId);
    });
  } catch (...) {
    images::removeStored(ctx.app.config.dataDir, path);
    throw;
  }
  images::removeStored(ctx.app.config.dataDir, old);
  return loadUser(ctx);
}

void getProfile(RequestContext& ctx) { ctx.ok({{"user", loadUser(ctx)}}, "Profile retrieved"); }

void updateProfile(RequestContext& ctx) {
  FieldReader f(ctx);
  auto first = f.text("first_name", {.maxLength = 100});
  auto last = f.text("last_name", {.maxLength = 100});
  auto phone = f.text("phone", {.maxLength = 20});
  if (first && first->empty()) f.fail("first_name", "The first name field is required.");
  if (last && last->empty()) f.fail("last_name", "The last name field is required.");
  static const std::regex phonePattern(R"(\+?[0-9]{6,16})");
  if (phone && !phone->empty() && !std::regex_match(*phone, phonePattern))
    f.fail("phone", "Enter a valid phone number: optional + and digits only, up to 16 digits.");
  const auto* avatar = ctx.file("avatar");
  f.check();
  // The image is checked and stored first, so a refused image leaves the profile unchanged.
  std::string newImage = avatar ? images::store(ctx.app.config.dataDir, "avatars", avatar->content, "avatar") : "";
  std::string old;
  try {
    ctx.app.store->write([&](soci::session& sql) {
      std::string now = nowIso();
      if (first) sql << "UPDATE users SET first_name = :v WHERE id = :u", soci::use(*first), soci::use(ctx.userId);
      if (last) sql << "UPDATE users SET last_name = :v WHERE id = :u", soci::use(*last), soci::use(ctx.userId);
      if (phone) sql << "UPDATE users SET phone = :v WHERE id = :u", soci::use(*phone), soci::use(ctx.userId);
      if (avatar) {
        soci::indicator ind = soci::i_ok;
        sql << "SELECT profile_image FROM users WHERE id = :u", soci::use(ctx.userId), soci::into(old, ind);
        sql << "UPDATE users SET profile_image = :p WHERE id = :u", soci::use(newImage), soci::use(ctx.userId);
      }
      sql << "UPDATE users SET updated_at = :t WHERE id = :u", soci::use(now), soci::use(ctx.userId);
    });
  } catch (...) {
    images::removeStored(ctx.app.config.dataDir, newImage);
    throw;
  }
  images::removeStored(ctx.app.config.dataDir, old);
  ctx.ok({{"user", loadUser(ctx)}}, "Profile updated successfully");
}

void uploadAvatar(RequestContext& ctx) {
  const auto* avatar = ctx.file("avatar");
  if (!avatar) throw invalidField("avatar", "The avatar field is required.");
  json user = replaceAvatar(ctx, avatar->content);
  json result = {{"avatar_url", user["avatar_url"]}, {"profile_image", user["profile_image"]}};
  json data = result;
  data["user"] = user;
  ctx.ok(data, result);
}

void deleteAvatar(RequestContext& ctx) {
  std::string old;
  ctx.app.store->write([&](soci::session& sql) {
    soci::indicator ind = soci::i_ok;
    sql << "SELECT profile_image FROM users WHERE id = :u", soci::use(ctx.userId), soci::into(old, ind);
    if (ind == soci::i_null) old.clear();
    std::string empty, now = nowIso();
    sql << "UPDATE users SET profile_image = :p, updated_at = :t WHERE id = :u", soci::use(empty), soci::use(now),
        soci::use(ctx.userId);
  });
  images::removeStored(ctx.app.config.dataDir, old);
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
