// Portfolios: list, create (JSON or multipart with `logo`), get, update, delete, logo upload.
#include <regex>

#include "app.hpp"
#include "core/text.hpp"
#include "domain/audit_events.hpp"
#include "domain/portfolios.hpp"
#include "domain/wire.hpp"
#include "files/images.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "security/crypto.hpp"

namespace vessra {
namespace {

// Reads and checks the portfolio fields present in the body. On create, `name` is required
// and absent fields keep the table's defaults; on update, only the given fields change.
portfolios::PortfolioFields readFields(FieldReader& f, bool creating) {
  // A list of key and value pairs in reading order. `put` skips an absent field but keeps an empty
  // one: `{"notes": ""}` gives the pair notes and "", which blanks the notes, while `{}` gives no
  // pair. A field that failed its check may still be in the list, so callers must run `f.check()`
  // before they use it.
  portfolios::PortfolioFields out;
  auto put = [&](const std::string& key, const std::optional<std::string>& v) {
    if (v) out.emplace_back(key, *v);
  };
  auto name = f.text("name", {.required = creating, .maxLength = 255});
  // `required` covers a name that is absent on create; this also stops an update from blanking it.
  if (name && name->empty()) f.fail("name", "The name field is required.");
  put("name", name);
  put("description", f.text("description", {.maxLength = 5000, .multiline = true}));
  put("trading_name", f.text("trading_name", {.maxLength = 255}));
  auto type = f.oneOf("company_type", {"private_company", "public_company", "close_corporation", "sole_proprietorship",
                                       "partnership", "npc", "other"});
  // An empty choice is dropped and not stored, so it leaves the default or the present value in
  // place. Currency, timezone and status below are treated the same way.
  if (type && !type->empty()) put("company_type", type);
  put("industry", f.text("industry", {.maxLength = 100}));
  put("registration_number", f.text("registration_number", {.maxLength = 100}));
  put("tax_number", f.text("tax_number", {.maxLength = 100}));
  put("registration_date", f.date("registration_date"));
  auto phone = f.text("phone_number", {.maxLength = 32});
  // Static, so the pattern is compiled once and not on each request. `regex_match` must match the
  // whole text: "12" fails for its length and "12x4" for its letter. An empty number is let
  // through, which clears it.
  static const std::regex phonePattern(R"([+0-9 ()\-]{3,32})");
  if (phone && !phone->empty() && !std::regex_match(*phone, phonePattern))
    f.fail("phone_number", "The phone number may hold only digits, spaces, +, - and brackets.");
  put("phone_number", phone);
  put("email", f.email("email", false));
  auto website = f.text("website_url", {.maxLength = 500});
  if (website && !website->empty()) {
    // The address is printed as a link on documents and pages: only http and https.
    std::string safe = webAddress(*website);
    // `webAddress` gives an empty string for an address it does not accept. An empty field skips
    // this block altogether, so the website can still be cleared.
    if (safe.empty())
      f.fail("website_url", "The website must be an http or https address, such as https://example.co.za.");
    // What is stored is the form that `webAddress` returned, not the text as typed.
    website = safe;
  }
  put("website_url", website);
  put("address_street", f.text("address_street", {.maxLength = 255}));
  put("address_city", f.text("address_city", {.maxLength = 100}));
  put("address_province", f.text("address_province", {.maxLength = 100}));
  put("address_postal_code", f.text("address_postal_code", {.maxLength = 20}));
  put("address_country", f.text("address_country", {.maxLength = 100}));
  auto currency = f.text("currency", {.maxLength = 3});
  // Capitals only, and exactly three: "ZAR" passes, "zar" and "ZA" fail.
  static const std::regex currencyPattern("[A-Z]{3}");
  if (currency && !currency->empty() && !std::regex_match(*currency, currencyPattern))
    f.fail("currency", "The currency must be a three-letter code such as ZAR.");
  if (currency && !currency->empty()) put("currency", currency);
  auto tz = f.text("timezone", {.maxLength = 64});
  if (tz && !tz->empty()) put("timezone", tz);
  put("color_primary", f.text("color_primary", {.maxLength = 32}));
  put("color_secondary", f.text("color_secondary", {.maxLength = 32}));
  put("color_tertiary", f.text("color_tertiary", {.maxLength = 32}));
  auto status = f.oneOf("status", {"active", "inactive"});
  if (status && !status->empty()) put("status", status);
  put("notes", f.text("notes", {.maxLength = 5000, .multiline = true}));
  return out;
}

// Opens a read of its own, so it is for handlers outside a store callback. The writing handlers
// call `portfolios::details` with the session they already hold, which lets the reply show their
// own changes.
json details(RequestContext& ctx) {
  return ctx.app.store->read(
      [&](soci::session& sql) { return portfolios::details(sql, ctx.portfolioId, ctx.memberRole); });
}

// Lists by user, since this route has no portfolio in its path. The reply is built by hand because
// the same list appears in three places, one of them a top-level `portfolios` key.
void listPortfolios(RequestContext& ctx) {
  json list = ctx.app.store->read([&](soci::session& sql) { return portfolios::listFor(sql, ctx.userId); });
  // `message` carries the list too: the sign-in's portfolio refresh reads it from there.
  ctx.reply(200, {{"success", true},
                  {"message", list},
                  {"data", wire::listReply("portfolios", list)},
                  {"errors", nullptr},
                  {"portfolios", list}});
}

void createPortfolio(RequestContext& ctx) {
  FieldReader f(ctx);
  auto fields = readFields(f, true);
  const auto* logo = ctx.file("logo");
  // Stops bad fields before `replaceStored` is called, so a refused form does not leave a logo
  // behind.
  f.check();
  // Filled from inside the callback, whose return value is already taken: `replaceStored` expects
  // the path of the logo being replaced.
  json portfolio;
  images::replaceStored(ctx.app.config.dataDir, "logos", logo ? &logo->content : nullptr, "logo",
                        [&](const std::string& path) {
                          // The path is empty when no logo was uploaded; then no `logo_url` is
                          // added and the table's default stands.
                          if (!path.empty()) fields.emplace_back("logo_url", path);
                          portfolio = ctx.app.store->write([&](soci::session& sql) {
                            // The creator is described as the owner outright, because a signed-in
                            // route without a portfolio in its path has no member role to pass.
                            return portfolios::details(sql, portfolios::create(sql, ctx.userId, fields), "owner");
                          });
                          // A new portfolio has no earlier logo to replace, so the old path is
                          // empty.
                          return std::string();
                        });
  ctx.ok({{"portfolio", portfolio}}, "Portfolio created successfully", 201);
}

void getPortfolio(RequestContext& ctx) { ctx.ok({{"portfolio", details(ctx)}}, "Portfolio retrieved"); }

void updatePortfolio(RequestContext& ctx) {
  FieldReader f(ctx);
  auto fields = readFields(f, false);
  // The logo changes only by upload; the edit dialog may ask to remove it with null.
  bool removeLogo = false;
  // Both spellings are accepted. Null and "" ask for removal, any other text is refused, and a
  // body with neither key leaves the logo alone. Null is turned into "" first so that one test
  // covers both.
  for (const char* key : {"logo_url", "logoUrl"}) {
    if (!f.has(key)) continue;
    auto v = f.isNull(key) ? std::optional<std::string>("") : f.text(key, {.maxLength = 1000});
    if (v && v->empty()) removeLogo = true;
    else if (v) f.fail(key, "The logo can only be changed by uploading an image.");
  }
  f.check();
  json portfolio;
  // No new image is given, yet the change still runs through `replaceStored`, because `removeLogo`
  // may leave an old logo behind. The callback returns that path after `store->write` has
  // returned, so it is not handed over when the write throws.
  images::replaceStored(ctx.app.config.dataDir, "logos", nullptr, "logo", [&](const std::string&) {
    return ctx.app.store->write([&](soci::session& sql) {
      std::string old = portfolios::update(sql, ctx.portfolioId, fields, removeLogo);
      // The audit event names the fields sent but not their values: `{"notes": "x", "logo_url":
      // null}` is recorded as notes and logo. It is written in the same callback as the update.
      json changed = json::array();
      for (const auto& field : fields) changed.push_back(field.first);
      if (removeLogo) changed.push_back("logo");
      audit_events::business(sql, ctx.portfolioId, ctx.userId, "business_settings_changed", "portfolio",
                             std::to_string(ctx.portfolioId), {{"fields", changed}});
      portfolio = portfolios::details(sql, ctx.portfolioId, ctx.memberRole);
      return old;
    });
  });
  ctx.ok({{"portfolio", portfolio}}, "Portfolio updated successfully");
}

void deletePortfolio(RequestContext& ctx) {
  // Everything the portfolio owns goes with it through ON DELETE CASCADE.
  images::replaceStored(ctx.app.config.dataDir, "logos", nullptr, "logo", [&](const std::string&) {
    // What `remove` returns stands in for the old logo path, handed to `replaceStored` after the
    // write.
    return ctx.app.store->write([&](soci::session& sql) { return portfolios::remove(sql, ctx.portfolioId); });
  });
  ctx.ok(nullptr, "Portfolio deleted successfully");
}

// Shared by both logo routes: stores the image, swaps it in, answers with its paths.
void saveLogo(RequestContext& ctx, const std::string& bytes) {
  json portfolio;
  // `replaceStored` passes the new image's path to the callback and returns it as well, so the
  // reply and the row name the same file.
  std::string path =
      images::replaceStored(ctx.app.config.dataDir, "logos", &bytes, "logo", [&](const std::string& newPath) {
        return ctx.app.store->write([&](soci::session& sql) {
          std::string old = portfolios::setLogo(sql, ctx.portfolioId, newPath);
          audit_events::business(sql, ctx.portfolioId, ctx.userId, "business_settings_changed", "portfolio",
                                 std::to_string(ctx.portfolioId), {{"fields", json::array({"logo"})}});
          portfolio = portfolios::details(sql, ctx.portfolioId, ctx.memberRole);
          return old;
        });
      });
  // The two parts are joined without a separator, so the stored path has to begin with a slash.
  json data = {{"logo_url", path}, {"public_logo_url", "/public" + path}, {"portfolio", portfolio}};
  ctx.ok(data, "Logo uploaded successfully");
}

void uploadLogoAvatar(RequestContext& ctx) {
  const auto* file = ctx.file("avatar");
  // Either part name is accepted; when both are sent, `avatar` wins.
  if (!file) file = ctx.file("logo");
  if (!file) throw invalidField("avatar", "The avatar field is required.");
  saveLogo(ctx, file->content);
}

// Takes the image as a `logo` part or as base64 text in a JSON body. A multipart request without
// the part is refused here, before the JSON fields are tried.
void uploadLogo(RequestContext& ctx) {
  if (const auto* file = ctx.file("logo")) return saveLogo(ctx, file->content);
  if (ctx.isMultipart()) throw invalidField("logo", "The logo field is required.");
  FieldReader f(ctx);
  // Base64 spends four characters on three bytes, so 8 MiB of text holds an image of about 6 MiB.
  auto encoded = f.secret("logo_base64", true, 8 * 1024 * 1024);
  f.check();
  // Accept a data: URL as well as bare base64.
  std::string text = *encoded;
  // `rfind("data:", 0) == 0` tests the start of the text only. "data:image/png;base64,AAAA" is cut
  // to "AAAA"; text without the prefix or a comma stays whole.
  if (auto comma = text.find(','); text.rfind("data:", 0) == 0 && comma != std::string::npos)
    text = text.substr(comma + 1);
  std::string bytes;
  std::string normalised;
  // The decoder takes the URL alphabet, so the two characters that differ are swapped and line
  // breaks dropped: "ab+/" becomes "ab-_". Anything else is passed on for the decoder to judge.
  for (char c : text) {
    if (c == '+') normalised += '-';
    else if (c == '/') normalised += '_';
    else if (c != '\n' && c != '\r') normalised += c;
  }
  if (!crypto::base64UrlDecode(normalised, bytes)) throw invalidField("logo_base64", "The logo is not valid base64.");
  saveLogo(ctx, bytes);
}

}  // namespace

// Listing and creating need only a sign-in, as neither names a portfolio. PUT shares the PATCH
// handler, so it too changes just the fields sent and does not reset the rest.
void registerPortfolioRoutes(RouteTable& routes) {
  routes.signedIn("GET", "/portfolios", listPortfolios);
  routes.signedIn("POST", "/portfolios", createPortfolio);
  routes.portfolio("GET", "/portfolios/{portfolio}", "Portfolio.view", getPortfolio);
  routes.portfolio("PATCH", "/portfolios/{portfolio}", "Portfolio.update", updatePortfolio);
  routes.portfolio("PUT", "/portfolios/{portfolio}", "Portfolio.update", updatePortfolio);
  routes.portfolio("DELETE", "/portfolios/{portfolio}", "Portfolio.delete", deletePortfolio);
  routes.portfolio("POST", "/portfolios/{portfolio}/logo/avatar", "Portfolio.update", uploadLogoAvatar);
  routes.portfolio("POST", "/portfolios/{portfolio}/logo", "Portfolio.update", uploadLogo);
}

}  // namespace vessra
