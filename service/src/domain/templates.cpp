/*
 * Stores policy and contract templates in one table, told apart by the kind column, and turns them
 * into JSON. Writes go through changedColumns, which sanitises the body, and then read the row
 * back with require, so callers get it as stored. Update and remove also call require first,
 * because that lookup is where the kind is checked.
 */
#include "domain/templates.hpp"

#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "security/html_sanitizer.hpp"
#include "store/record.hpp"

namespace vessra::templates {
namespace {

const RecordColumns<Template>& columns() {
  static const RecordColumns<Template> c = {{"id", &Template::id},
                                            {"portfolio_id", &Template::portfolioId},
                                            {"kind", &Template::kind},
                                            {"title", &Template::title},
                                            {"body_html", &Template::bodyHtml},
                                            {"policy_type", &Template::policyType},
                                            {"default_orientation", &Template::defaultOrientation},
                                            {"created_at", &Template::createdAt},
                                            {"updated_at", &Template::updatedAt},
                                            {"version", &Template::version}};
  return c;
}

// Shared by create and update, so a body can't reach the table by either path unsanitised. A field
// that was not given leaves its column out. Policy type and orientation are both written if given,
// whatever the kind; toJson shows just the one that fits.
Columns changedColumns(const TemplateFields& f) {
  Columns c;
  std::optional<std::string> body;
  if (f.bodyHtml) body = html::sanitize(*f.bodyHtml);
  c.setIf("title", f.title).setIf("body_html", body).setIf("policy_type", f.policyType);
  c.setIf("default_orientation", f.defaultOrientation);
  return c;
}

}  // namespace

const char* kindName(Kind kind) { return kind == Kind::Policy ? "policy" : "contract"; }

json toJson(const Template& t) {
  json j = {{"id", t.id},
            {"portfolio_id", t.portfolioId},
            {"title", t.title},
            {"body_html", t.bodyHtml},
            {"created_at", t.createdAt},
            {"updated_at", t.updatedAt},
            {"version", t.version}};
  // An orientation stored as empty is reported as portrait, so readers of a contract template get
  // a usable value.
  if (t.kind == "policy") j["policy_type"] = t.policyType;
  else j["default_orientation"] = t.defaultOrientation.empty() ? "portrait" : t.defaultOrientation;
  return wire::withAliases(std::move(j), {{"body", "body_html"}});
}

Template require(soci::session& sql, std::int64_t portfolioId, Kind kind, std::int64_t id) {
  // The kind is part of the match, so a policy's id asked for as a contract gives the same 404 as
  // an id that doesn't exist.
  return requireRow(columns().one(sql, " FROM document_templates WHERE id = :id AND portfolio_id = :p AND kind = :k",
                                  {id, portfolioId, std::string(kindName(kind))}),
                    "Template not found");
}

Template create(soci::session& sql, std::int64_t portfolioId, Kind kind, TemplateFields fields) {
  if (!fields.title || fields.title->empty()) throw invalidField("title", "Title required");
  Columns values = changedColumns(fields);
  values.set("portfolio_id", portfolioId).set("kind", std::string(kindName(kind)));
  return require(sql, portfolioId, kind, insertRecord(sql, "document_templates", std::move(values)));
}

Template update(soci::session& sql, std::int64_t portfolioId, Kind kind, std::int64_t id,
                std::optional<std::int64_t> version, TemplateFields fields) {
  checkVersion(require(sql, portfolioId, kind, id).version, version, "template");
  // A missing title leaves the stored one alone; a title given as empty is refused, as in create.
  if (fields.title && fields.title->empty()) throw invalidField("title", "Title required");
  // The version goes into the patch as well as the check above, which covers a change made between
  // reading the row and writing it.
  applyVersionedPatch(sql, RowRef{"document_templates", id, portfolioId, "Template not found"}, changedColumns(fields),
                      *version, "template");
  return require(sql, portfolioId, kind, id);
}

void remove(soci::session& sql, std::int64_t portfolioId, Kind kind, std::int64_t id) {
  // The RowRef below carries no kind, so without this lookup a contract's id could delete a
  // policy.
  require(sql, portfolioId, kind, id);
  deleteRecord(sql, RowRef{"document_templates", id, portfolioId, "Template not found"});
}

json list(soci::session& sql, std::int64_t portfolioId, Kind kind) {
  auto records = columns().all(sql, " FROM document_templates WHERE portfolio_id = :p AND kind = :k ORDER BY id DESC",
                               {portfolioId, std::string(kindName(kind))});
  return wire::listReply("templates", records);
}

}  // namespace vessra::templates
