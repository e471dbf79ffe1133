// Policy and contract templates, employer signatures and document drafting.
#include "app.hpp"
#include "domain/drafting.hpp"
#include "domain/signatures.hpp"
#include "domain/templates.hpp"
#include "files/images.hpp"
#include "http/request.hpp"
#include "routes/hr_routes.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

using templates::Kind;

// Kept below the 1,048,576 allowed for document bodies, so text taken from a template does not
// exceed that limit.
constexpr std::size_t kMaxBodyHtml = 1'000'000;

// Serves create and update alike, so no field is marked required here and missing ones stay unset
// for templates::create or templates::update to handle. Each kind has one field of its own; the
// other kind's field is never read.
templates::TemplateFields readTemplate(FieldReader& f, Kind kind) {
  templates::TemplateFields t;
  t.title = f.text("title", {.maxLength = 255});
  // The body is accepted under two names. When both are sent body_html wins, even if it is the
  // shorter or empty one.
  t.bodyHtml = f.text(f.has("body_html") ? "body_html" : "body", {.maxLength = kMaxBodyHtml, .multiline = true});
  if (kind == Kind::Policy) t.policyType = f.text("policy_type", {.maxLength = 100});
  else t.defaultOrientation = f.oneOf("default_orientation", {"portrait", "landscape"});
  return t;
}

void listTemplates(RequestContext& ctx, Kind kind) {
  json data = ctx.app.store->read([&](soci::session& sql) { return templates::list(sql, ctx.portfolioId, kind); });
  ctx.ok(data, data);
}

void createTemplate(RequestContext& ctx, Kind kind) {
  FieldReader f(ctx);
  auto fields = readTemplate(f, kind);
  f.check();
  auto t =
      ctx.app.store->write([&](soci::session& sql) { return templates::create(sql, ctx.portfolioId, kind, fields); });
  ctx.ok({{"template", toJson(t)}}, "Template created", 201);
}

// Id, kind and version all go to templates::update, together with the fields. Everything is read
// and checked before the write starts.
void updateTemplate(RequestContext& ctx, Kind kind) {
  auto id = ctx.idParam("template");
  auto version = bodyVersion(ctx);
  FieldReader f(ctx);
  auto fields = readTemplate(f, kind);
  f.check();
  auto t = ctx.app.store->write(
      [&](soci::session& sql) { return templates::update(sql, ctx.portfolioId, kind, id, version, fields); });
  ctx.ok({{"template", toJson(t)}}, "Template updated");
}

void deleteTemplate(RequestContext& ctx, Kind kind) {
  auto id = ctx.idParam("template");
  ctx.app.store->write([&](soci::session& sql) { templates::remove(sql, ctx.portfolioId, kind, id); });
  ctx.ok(nullptr, "Template deleted");
}

// Registers the same four routes for either kind. The kind is fixed by the path and captured by
// value, so a client cannot choose it in the body.
void registerTemplates(RouteTable& routes, const std::string& base, Kind kind, json example) {
  routes.portfolio("GET", base, "Template.view", [kind](RequestContext& ctx) { listTemplates(ctx, kind); });
  routes.portfolio(
      "POST", base, "Template.create", [kind](RequestContext& ctx) { createTemplate(ctx, kind); }, std::move(example));
  routes.portfolio("PATCH", base + "/{template}", "Template.update",
                   [kind](RequestContext& ctx) { updateTemplate(ctx, kind); });
  routes.portfolio("DELETE", base + "/{template}", "Template.delete",
                   [kind](RequestContext& ctx) { deleteTemplate(ctx, kind); });
}

void listSignatures(RequestContext& ctx) {
  json data = ctx.app.store->read([&](soci::session& sql) { return signatures::list(sql, ctx.portfolioId); });
  ctx.ok(data, "Employer signatures retrieved");
}

// The picture is optional. Fields are checked first, then the data URL is decoded, and only then
// is anything stored, so a bad image leaves no row behind.
void createSignature(RequestContext& ctx) {
  FieldReader f(ctx);
  signatures::SignatureFields fields;
  fields.name = f.text("name", {.required = true, .maxLength = 255}).value_or("");
  fields.position = f.text("position", {.maxLength = 255}).value_or("");
  fields.isDefault = f.boolean("is_default").value_or(false);
  // Base64 turns 3 bytes into 4 characters, hence the 4/3; the extra 64 leaves room for the data
  // URL prefix and padding. An image of 300 bytes, for example, needs 400 characters and would be
  // allowed 464.
  auto dataUrl = f.secret("signature_data_url", false, images::kMaxBytes * 4 / 3 + 64);
  f.check();
  std::optional<std::string> bytes;
  // Missing or empty text leaves bytes unset, which passes a null pointer to replaceStored below.
  if (dataUrl && !dataUrl->empty()) bytes = signatures::decodePngDataUrl(*dataUrl, "signature_data_url");
  // Declared outside the callback because the reply needs the row that is created inside it.
  signatures::EmployerSignature created;
  // The row is written inside the callback because signatures::create needs the path that
  // replaceStored hands over. The pointer refers to the local bytes, which outlive the call.
  images::replaceStored(ctx.app.config.dataDir, "employer_signatures", bytes ? &*bytes : nullptr, "signature_data_url",
                        [&](const std::string& path) {
                          created = ctx.app.store->write([&](soci::session& sql) {
                            return signatures::create(sql, ctx.portfolioId, fields, path);
                          });
                          return std::string();
                        });
  ctx.ok({{"signature", toJson(created)}}, "Employer signature created", 201);
}

void deleteSignature(RequestContext& ctx) {
  auto id = ctx.idParam("signature");
  // The row goes first and hands back its picture path. If this write throws, the file is still
  // there for the row that remains; in the opposite order a failed write would leave a row
  // pointing at a missing picture.
  std::string path =
      ctx.app.store->write([&](soci::session& sql) { return signatures::remove(sql, ctx.portfolioId, id); });
  images::removeStored(ctx.app.config.dataDir, path);
  ctx.ok(nullptr, "Signature deleted");
}

void setDefaultSignature(RequestContext& ctx) {
  auto id = ctx.idParam("signature");
  auto s = ctx.app.store->write([&](soci::session& sql) { return signatures::setDefault(sql, ctx.portfolioId, id); });
  ctx.ok({{"signature", toJson(s)}}, "Default signature set");
}

// Only gathers and checks the input, then passes it to drafting; nothing is read from or written
// to the store.
void generateDocument(RequestContext& ctx) {
  FieldReader f(ctx);
  drafting::Request r;
  r.documentType = f.text("document_type", {.required = true, .maxLength = 100}).value_or("");
  f.oneOf("person_type", {"employee", "client", "template"});
  r.extraContext = f.text("extra_context", {.maxLength = 20000, .multiline = true}).value_or("");
  const json& body = ctx.body();
  // The person may come under either key, and "person" wins as soon as it is present. With
  // {"person": null, "employee": {...}} the employee is therefore not used.
  const char* personKey = body.contains("person") ? "person" : "employee";
  // An object or null passes, and a missing key is skipped; text, numbers and arrays are reported
  // under the key the client used.
  for (const char* key : {personKey, "additional_details"})
    if (body.contains(key) && !body[key].is_object() && !body[key].is_null()) f.fail(key, "Must be an object.");
  f.check();
  // Tested again because null passes the check above; it then leaves r.person at its default, just
  // like a missing key.
  if (body.contains(personKey) && body[personKey].is_object()) r.person = body[personKey];
  if (body.contains("additional_details") && body["additional_details"].is_object())
    r.additionalDetails = body["additional_details"];
  ctx.ok(drafting::reply(drafting::draft(r)), "Document generated");
}

}  // namespace

// Policies and contracts get separate template paths from the same registration code, while the
// signature routes sit under contracts only.
void registerHrTemplateRoutes(RouteTable& routes) {
  registerTemplates(routes, "/portfolios/{portfolio}/policies/templates", Kind::Policy,
                    {{"title", "Leave policy"}, {"policy_type", "leave_policy"}, {"body_html", "<p>Leave</p>"}});
  registerTemplates(routes, "/portfolios/{portfolio}/contracts/templates", Kind::Contract,
                    {{"title", "Employment"}, {"default_orientation", "portrait"}, {"body_html", "<p>Terms</p>"}});
  const std::string sig = "/portfolios/{portfolio}/contracts/employer-signatures";
  routes.portfolio("GET", sig, "EmployerSignature.view", listSignatures);
  routes.portfolio("POST", sig, "EmployerSignature.create", createSignature, {{"name", "Thandi Mokoena"}});
  routes.portfolio("DELETE", sig + "/{signature}", "EmployerSignature.delete", deleteSignature);
  routes.portfolio("POST", sig + "/{signature}/default", "EmployerSignature.update", setDefaultSignature);
  // The path names no portfolio and the handler uses none, so being signed in is the condition
  // instead of a portfolio permission.
  routes.signedIn("POST", "/ai/generate-document", generateDocument);
}

}  // namespace vessra
