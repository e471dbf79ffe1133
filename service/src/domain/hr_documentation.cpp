/*
 * Keeps policies, warnings and terminations in three tables behind one Document type. The kind
 * selects the table, the column list and the messages, so reading, creating, updating and removing
 * share one path and branch only where the kinds differ. Work is done on the caller's database
 * session and no transaction is opened here, so steps that must succeed together rely on the
 * caller. Creating a termination also changes the employee's own record.
 */
#include "domain/hr_documentation.hpp"

#include "domain/employee_terminations.hpp"

#include "core/calendar.hpp"

#include "core/html_escape.hpp"
#include "domain/portfolios.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "files/embedded_images.hpp"
#include "security/html_sanitizer.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::hr_documentation {
namespace {

using Columns_ = RecordColumns<Document>;

// The employee it was issued to, read with every document (only this portfolio's employee).
const char* kEmployeeJoin = " d LEFT JOIN employees e ON e.id = d.employee_id AND e.portfolio_id = d.portfolio_id";

// Pairs each SQL expression with the member it fills; `d` and `e` are the aliases set in
// kEmployeeJoin. The LEFT JOIN gives NULL for a document without a matching employee, hence the
// COALESCE to empty text. d.employee_id is the employee's record id, while e.employee_id is a
// separate value that fills employeeNumber.
const Columns_& policyColumns() {
  static const Columns_ c = {{"d.id", &Document::id},
                             {"d.portfolio_id", &Document::portfolioId},
                             {"d.employee_id", &Document::employeeId},
                             {"d.template_id", &Document::templateId},
                             {"d.batch_id", &Document::batchId},
                             {"d.policy_type", &Document::policyType},
                             {"d.title", &Document::title},
                             {"d.body_html", &Document::bodyHtml},
                             {"d.status", &Document::status},
                             {"d.sent_at", &Document::sentAt},
                             {"d.acknowledged_at", &Document::acknowledgedAt},
                             {"d.acknowledged_by_name", &Document::acknowledgedByName},
                             {"d.created_at", &Document::createdAt},
                             {"d.updated_at", &Document::updatedAt},
                             {"COALESCE(e.first_name, '')", &Document::firstName},
                             {"COALESCE(e.last_name, '')", &Document::lastName},
                             {"COALESCE(e.employee_id, '')", &Document::employeeNumber},
                             {"COALESCE(e.email, '')", &Document::employeeEmail}};
  return c;
}

// Warnings have no template, batch or HTML body; those members of Document are not filled for
// them.
const Columns_& warningColumns() {
  static const Columns_ c = {{"d.id", &Document::id},
                             {"d.portfolio_id", &Document::portfolioId},
                             {"d.employee_id", &Document::employeeId},
                             {"d.warning_type", &Document::warningType},
                             {"d.title", &Document::title},
                             {"d.description", &Document::description},
                             {"d.status", &Document::status},
                             {"d.sent_at", &Document::sentAt},
                             {"d.acknowledged_at", &Document::acknowledgedAt},
                             {"d.acknowledged_by_name", &Document::acknowledgedByName},
                             {"d.created_at", &Document::createdAt},
                             {"d.updated_at", &Document::updatedAt},
                             {"COALESCE(e.first_name, '')", &Document::firstName},
                             {"COALESCE(e.last_name, '')", &Document::lastName},
                             {"COALESCE(e.employee_id, '')", &Document::employeeNumber},
                             {"COALESCE(e.email, '')", &Document::employeeEmail}};
  return c;
}

// Terminations carry both a plain `reason` and an HTML letter; displayHtml chooses between them.
const Columns_& terminationColumns() {
  static const Columns_ c = {{"d.id", &Document::id},
                             {"d.portfolio_id", &Document::portfolioId},
                             {"d.employee_id", &Document::employeeId},
                             {"d.title", &Document::title},
                             {"d.reason", &Document::reason},
                             {"d.effective_date", &Document::effectiveDate},
                             {"d.letter_body_html", &Document::letterBodyHtml},
                             {"d.status", &Document::status},
                             {"d.sent_at", &Document::sentAt},
                             {"d.acknowledged_at", &Document::acknowledgedAt},
                             {"d.acknowledged_by_name", &Document::acknowledgedByName},
                             {"d.created_at", &Document::createdAt},
                             {"d.updated_at", &Document::updatedAt},
                             {"COALESCE(e.first_name, '')", &Document::firstName},
                             {"COALESCE(e.last_name, '')", &Document::lastName},
                             {"COALESCE(e.employee_id, '')", &Document::employeeNumber},
                             {"COALESCE(e.email, '')", &Document::employeeEmail}};
  return c;
}

// Anything without its own case reads the policy columns, so a new kind needs a case both here and
// in info().
const Columns_& columns(Kind kind) {
  switch (kind) {
    case Kind::Warning: return warningColumns();
    case Kind::Termination: return terminationColumns();
    default: return policyColumns();
  }
}

// The text follows a select list, so it starts with a space, and the `where` passed to select()
// must start with one too. The table name comes from info(), not from input.
std::string from(Kind kind) { return std::string(" FROM ") + info(kind).table + kEmployeeJoin; }

std::vector<Document> select(soci::session& sql, Kind kind, const std::string& where, const SqlValues& values) {
  auto records = columns(kind).all(sql, from(kind) + where, values);
  // The kind is not a column, so it is set after reading; toJson and displayHtml branch on it.
  for (auto& d : records) d.kind = kind;
  return records;
}

// RowRef takes the record id before the portfolio id, the reverse of this function's parameters.
// Both are 64-bit integers, so a swap would still compile.
RowRef row(Kind kind, std::int64_t portfolioId, std::int64_t id) {
  return {info(kind).table, id, portfolioId, info(kind).missing};
}

// An absent value becomes an explicit null, so the key stays in the reply.
template <class T>
json orNull(const std::optional<T>& v) {
  return v ? json(*v) : json(nullptr);
}

// `table` and `extra` are joined into the SQL text, so pass only literals, as checkReferences
// does; the ids are bound.
bool owns(soci::session& sql, const std::string& table, const std::string& extra, std::int64_t portfolioId,
          std::int64_t id) {
  return selectNumber(sql, "SELECT COUNT(*) FROM " + table + " WHERE id = :id AND portfolio_id = :p" + extra,
                      {id, portfolioId}) > 0;
}

// Plain text as paragraphs: blank lines part them, single line breaks stay.
std::string paragraphs(const std::string& text) {
  // `block` collects lines until a blank one and flush writes it out. The text "a", "b", a blank
  // line and "c" gives two paragraphs, the first with a line break between a and b.
  std::string out, block;
  auto flush = [&] {
    auto b = block.find_first_not_of(" \t\r\n");
    // A block without visible text writes nothing, so several blank lines in a row leave no empty
    // paragraphs.
    if (b != std::string::npos) {
      auto e = block.find_last_not_of(" \t\r\n");
      // Escaping comes before the line breaks are put in; the other way round, the break tags
      // would be escaped as well.
      std::string escaped = escapeHtml(block.substr(b, e - b + 1));
      std::string withBreaks;
      for (char c : escaped) {
        if (c == '\r') continue;
        withBreaks += c == '\n' ? std::string("<br>") : std::string(1, c);
      }
      out += "<p>" + withBreaks + "</p>";
    }
    block.clear();
  };
  std::size_t start = 0;
  // `<=` lets the loop run once more when the text ends in a newline, where substr at the end is
  // valid and gives an empty line.
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (line.find_first_not_of(" \t\r") == std::string::npos) flush();
    else block += (block.empty() ? "" : "\n") + line;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // The last block has no blank line after it to trigger the flush.
  flush();
  return out;
}

// What a create or update writes besides the employee and the title.
void setKindFields(Kind kind, const DocumentFields& f, Columns& values) {
  // Shared by create and update, so fields that only one of them handles, such as template_id, are
  // left to the caller.
  if (kind == Kind::Policy) {
    values.setIf("policy_type", f.policyType);
    if (f.bodyHtml) {
      // Sanitizing comes first, so the image check sees exactly the text that will be stored.
      std::string body = html::sanitize(*f.bodyHtml);
      images::checkEmbeddedImages(body, "body_html");
      values.set("body_html", body);
    }
  } else if (kind == Kind::Warning) {
    values.setIf("warning_type", f.warningType).setIf("description", f.description);
  } else {
    values.setIf("reason", f.reason).setIf("effective_date", f.effectiveDate);
    if (f.letterBodyHtml) {
      std::string body = html::sanitize(*f.letterBodyHtml);
      images::checkEmbeddedImages(body, "letter_body_html");
      values.set("letter_body_html", body);
    }
  }
}

// A record of another portfolio gets the same message as one that does not exist. A template must
// also be of kind 'policy', and for warnings and terminations the template id is not looked at.
void checkReferences(soci::session& sql, Kind kind, std::int64_t portfolioId, const DocumentFields& f) {
  // The employee is named by record id and must be this business's.
  if (f.employeeId && !owns(sql, "employees", "", portfolioId, *f.employeeId))
    throw invalidField("employee_id", "Employee not found");
  if (kind == Kind::Policy && f.templateId &&
      !owns(sql, "document_templates", " AND kind = 'policy'", portfolioId, *f.templateId))
    throw invalidField("template_id", "Template not found");
}

}  // namespace

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> all = {Kind::Policy, Kind::Warning, Kind::Termination};
  return all;
}

// `name` is also written as document_kind in acknowledgement_links and `plural` is the key of the
// list reply, so changing either affects stored rows or clients. The objects are static, so the
// returned reference stays valid.
const KindInfo& info(Kind kind) {
  static const KindInfo policy{Kind::Policy, "policy", "policies", "policy_documents", "Policy", "Policy not found"};
  static const KindInfo warning{Kind::Warning,       "warning", "warnings",
                                "employee_warnings", "Warning", "Warning not found"};
  static const KindInfo termination{Kind::Termination,       "termination", "terminations",
                                    "employee_terminations", "Termination", "Termination not found"};
  switch (kind) {
    case Kind::Warning: return warning;
    case Kind::Termination: return termination;
    default: return policy;
  }
}

// Matches the singular name exactly: "policy" is found, "policies" and "Policy" are not.
std::optional<Kind> kindNamed(const std::string& name) {
  for (Kind k : kinds())
    if (name == info(k).name) return k;
  return std::nullopt;
}

std::string Document::employeeName() const {
  // The space is added only between two non-empty parts, so a lone first name has no trailing
  // space and a document without an employee gives "".
  return firstName + (firstName.empty() || lastName.empty() ? "" : " ") + lastName;
}

// Plain-text fields are escaped by paragraphs(), and stored HTML is sanitized again on the way
// out, so the result does not rely on how the row was written. A termination without a letter
// shows its reason.
std::string Document::displayHtml() const {
  switch (kind) {
    case Kind::Warning: return paragraphs(description);
    case Kind::Termination: return letterBodyHtml.empty() ? paragraphs(reason) : html::sanitize(letterBodyHtml);
    default: return html::sanitize(bodyHtml);
  }
}

// Gives the HTML fields as stored, for editing or further handling; displayHtml is the form meant
// for showing.
json toJson(const Document& d) {
  json j = {{"id", d.id},
            {"portfolio_id", d.portfolioId},
            {"employee_id", orNull(d.employeeId)},
            {"employee_number", d.employeeNumber},
            {"first_name", d.firstName},
            {"last_name", d.lastName},
            {"employee_email", d.employeeEmail},
            {"title", d.title},
            {"status", d.status},
            {"sent_at", orNull(d.sentAt)},
            {"acknowledged_at", orNull(d.acknowledgedAt)},
            {"acknowledged_by_name", orNull(d.acknowledgedByName)},
            {"created_at", d.createdAt},
            {"updated_at", d.updatedAt}};
  if (d.kind == Kind::Policy) {
    j["template_id"] = orNull(d.templateId);
    j["policy_type"] = d.policyType;
    j["batch_id"] = orNull(d.batchId);
    j["body_html"] = d.bodyHtml;
  } else if (d.kind == Kind::Warning) {
    j["warning_type"] = d.warningType;
    j["description"] = d.description;
  } else {
    j["reason"] = d.reason;
    j["effective_date"] = d.effectiveDate;
    j["letter_body_html"] = d.letterBodyHtml;
  }
  return j;
}

// A document of another portfolio answers exactly like a missing one. update calls this first, and
// both create and update call it last to return the row as stored.
Document require(soci::session& sql, Kind kind, std::int64_t portfolioId, std::int64_t id) {
  auto found = select(sql, kind, " WHERE d.id = :id AND d.portfolio_id = :p", {id, portfolioId});
  if (found.empty()) throw notFound(info(kind).missing);
  return found.front();
}

// Newest first by id, with every document of the portfolio in one reply.
json list(soci::session& sql, Kind kind, std::int64_t portfolioId) {
  json items = json::array();
  for (const auto& d : select(sql, kind, " WHERE d.portfolio_id = :p ORDER BY d.id DESC", {portfolioId}))
    items.push_back(toJson(d));
  return wire::listReply(info(kind).plural, std::move(items));
}

// All checks run before the first write. The document is read back at the end, so the result
// includes the joined employee fields and whatever the database filled in.
Document create(soci::session& sql, Kind kind, std::int64_t portfolioId, const DocumentFields& f) {
  if (!f.employeeId) throw invalidField("employee_id", "Employee required");
  if (!f.title || f.title->empty()) throw invalidField("title", "Title required");
  if (kind == Kind::Termination && (!f.effectiveDate || f.effectiveDate->empty()))
    throw invalidField("effective_date", "Effective date required");
  // Relies on the check above having refused a missing date; otherwise this would dereference an
  // empty optional.
  if (kind == Kind::Termination && !calendar::parse(*f.effectiveDate))
    throw invalidField("effective_date", "The effective date must be a date written YYYY-MM-DD.");
  checkReferences(sql, kind, portfolioId, f);
  Columns values;
  values.set("portfolio_id", portfolioId).set("employee_id", *f.employeeId).set("title", *f.title);
  // A new document starts as a draft whatever the request says.
  values.set("status", std::string("draft"));
  if (kind == Kind::Policy && f.templateId) values.set("template_id", *f.templateId);
  setKindFields(kind, f, values);
  auto id = insertRecord(sql, info(kind).table, std::move(values));
  // Runs only on creation: update and remove leave the employee's status and end date alone.
  if (kind == Kind::Termination)
    recordEmployeeTermination(sql, portfolioId, *f.employeeId, *f.effectiveDate, f.reason.value_or(""),
                              f.uifStatusCode.value_or(""));
  return require(sql, kind, portfolioId, id);
}

// Takes one of two routes. With a status code and no termination on record, employees::terminate
// does the whole job; otherwise only the status and end date are set here, and `reason` goes
// unused.
void recordEmployeeTermination(soci::session& sql, std::int64_t portfolioId, std::int64_t employeeId,
                               const std::string& lastDay, const std::string& reason,
                               const std::string& uifStatusCode) {
  // Without a code the lookup is skipped, as && stops at the first false.
  if (!uifStatusCode.empty() && !employees::findTermination(sql, portfolioId, employeeId)) {
    employees::terminate(sql, portfolioId, std::nullopt, employeeId, {lastDay, reason, uifStatusCode, ""});
    return;
  }
  // Raises `version` along with the change, so a reader comparing versions can see that the row
  // moved on. An employee outside the portfolio matches no row and nothing is reported.
  execute(sql,
          "UPDATE employees SET status = 'terminated', end_date = :d, version = version + 1, updated_at = :u "
          "WHERE id = :id AND portfolio_id = :p",
          {lastDay, nowIso(), employeeId, portfolioId});
}

// An absent field means no change, while a title or effective date sent empty is refused, so
// neither can be blanked by a patch.
Document update(soci::session& sql, Kind kind, std::int64_t portfolioId, std::int64_t id, const DocumentFields& f) {
  auto before = require(sql, kind, portfolioId, id);
  // Tested before anything else in the request, so an acknowledged document answers 409 even when
  // the new fields are invalid too.
  if (before.acknowledged())
    throw ApiError(409, "An acknowledged document cannot be changed: the employee acknowledged this text.");
  if (f.title && f.title->empty()) throw invalidField("title", "Title required");
  if (f.effectiveDate && f.effectiveDate->empty()) throw invalidField("effective_date", "Effective date required");
  checkReferences(sql, kind, portfolioId, f);
  Columns changes;
  changes.setIf("employee_id", f.employeeId).setIf("title", f.title);
  if (kind == Kind::Policy) {
    // A given template wins over clearTemplate when both are sent; nullptr stores NULL.
    if (f.templateId) changes.set("template_id", *f.templateId);
    else if (f.clearTemplate) changes.set("template_id", nullptr);
  }
  setKindFields(kind, f, changes);
  applyPatch(sql, row(kind, portfolioId, id), changes);
  return require(sql, kind, portfolioId, id);
}

// The links go first, while the document they point to still exists. Each kind has its own table,
// so policy 7 and warning 7 can both exist, and matching on the id alone would delete the other's
// links.
void remove(soci::session& sql, Kind kind, std::int64_t portfolioId, std::int64_t id) {
  execute(sql, "DELETE FROM acknowledgement_links WHERE document_kind = :k AND document_id = :id AND portfolio_id = :p",
          {std::string(info(kind).name), id, portfolioId});
  deleteRecord(sql, row(kind, portfolioId, id));
}

// Finds the portfolio from the record id alone, for callers that do not know it yet. Empty both
// when the record does not exist and when the user is not a member of its portfolio.
std::vector<std::int64_t> portfoliosOfRecord(soci::session& sql, Kind kind, std::int64_t userId, std::int64_t id) {
  std::vector<std::int64_t> out;
  std::vector<SqlSlot> into(1);
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             std::string("SELECT d.portfolio_id FROM ") + info(kind).table +
                 " d JOIN portfolio_members m ON m.portfolio_id = d.portfolio_id WHERE d.id = :id AND m.user_id = :u",
             {id, userId}, into, [&] { out.push_back(into[0].number); });
  return out;
}

// Prefers the trading name and falls back to `name` when it is empty; the result is "" when
// neither is there.
std::string businessName(soci::session& sql, std::int64_t portfolioId) {
  auto p = portfolios::brief(sql, portfolioId, "");
  std::string name = p.value("trading_name", "");
  return name.empty() ? p.value("name", "") : name;
}

}  // namespace vessra::hr_documentation
