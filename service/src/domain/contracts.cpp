/*
 * Carries a contract between a business and an employee or client from draft through sending,
 * signing, declining, counter-signing and voiding, and builds the JSON, PDFs and mails that go
 * with those steps. Reads go through one joined select, so a contract arrives with its person's
 * details and the hash of its final copy. Sending takes two steps: prepareSigningLink works out
 * the new state without writing, and issueSigningLink checks again and stores it. The database
 * holds the SHA-256 of a signing token, and the signer's side finds the contract by hashing the
 * token it presents. State changes are followed by an entry in the signing record, from which the
 * final document's audit page is built.
 */
#include "domain/contracts.hpp"

#include "core/calendar.hpp"
#include "core/text.hpp"
#include "domain/portfolios.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "files/embedded_images.hpp"
#include "security/crypto.hpp"
#include "security/html_sanitizer.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::contracts {
namespace {

// Pairs each SQL expression with the field it fills. The prefixes c, e, cl and sd are the table
// aliases of kFrom, so the two must change together. The person's e-mail comes from the employee,
// then the client, then the copy kept on the contract. COALESCE skips only NULL, so a person on
// file with an empty address gives an empty address, not the kept one.
const RecordColumns<Contract>& columns() {
  static const RecordColumns<Contract> c = {
      {"c.id", &Contract::id},
      {"c.portfolio_id", &Contract::portfolioId},
      {"c.contract_type", &Contract::contractType},
      {"c.employee_id", &Contract::employeeId},
      {"c.client_id", &Contract::clientId},
      {"c.template_id", &Contract::templateId},
      {"c.title", &Contract::title},
      {"c.body_html", &Contract::bodyHtml},
      {"c.status", &Contract::status},
      {"c.employer_signature_id", &Contract::employerSignatureId},
      {"c.sign_token_hash", &Contract::signTokenHash},
      {"c.sign_token_expires_at", &Contract::signTokenExpiresAt},
      {"c.signed_at", &Contract::signedAt},
      {"c.signed_by_name", &Contract::signedByName},
      {"c.signed_ip", &Contract::signedIp},
      {"c.signature_path", &Contract::signaturePath},
      {"c.created_at", &Contract::createdAt},
      {"c.updated_at", &Contract::updatedAt},
      {"c.version", &Contract::version},
      {"COALESCE(e.first_name, '')", &Contract::firstName},
      {"COALESCE(e.last_name, '')", &Contract::lastName},
      {"COALESCE(e.employee_id, '')", &Contract::employeeNumber},
      {"COALESCE(e.email, cl.email, c.person_email)", &Contract::personEmail},
      {"c.person_name", &Contract::keptPersonName},
      {"CASE WHEN e.id IS NOT NULL OR cl.id IS NOT NULL THEN 1 ELSE 0 END", &Contract::personRecordExists},
      {"c.sent_sha256", &Contract::sentSha256},
      {"c.sent_by_user_id", &Contract::sentByUserId},
      {"c.countersign_required", &Contract::countersignRequired},
      {"c.countersigned_at", &Contract::countersignedAt},
      {"c.countersigned_by_name", &Contract::countersignedByName},
      {"c.countersigned_by_position", &Contract::countersignedByPosition},
      {"c.countersign_signature_path", &Contract::countersignSignaturePath},
      {"c.declined_at", &Contract::declinedAt},
      {"c.decline_reason", &Contract::declineReason},
      {"c.voided_at", &Contract::voidedAt},
      {"c.void_reason", &Contract::voidReason},
      {"sd.sha256", &Contract::finalSha256},
      {"c.orientation", &Contract::orientation},
      {"COALESCE(CASE WHEN cl.company <> '' THEN cl.company ELSE cl.first_name || ' ' || cl.last_name END, '')",
       &Contract::clientName}};
  return c;
}

// Left joins keep a contract in the result when its employee or client record is gone or no final
// copy exists. The person joins also match the portfolio, so a person of another business never
// supplies a name. A contract needs at most one signed_documents row, or it would appear twice in
// a list.
const char* kFrom =
    " FROM contracts c LEFT JOIN employees e ON e.id = c.employee_id AND e.portfolio_id = c.portfolio_id"
    " LEFT JOIN clients cl ON cl.id = c.client_id AND cl.portfolio_id = c.portfolio_id"
    " LEFT JOIN signed_documents sd ON sd.contract_id = c.id";

// An absent value becomes an explicit JSON null, so the key stays in the reply.
template <class T>
json orNull(const std::optional<T>& v) {
  return v ? json(*v) : json(nullptr);
}

// Addresses a contract for the patch and delete helpers, with the portfolio beside the id and the
// same 404 wording that require uses.
RowRef row(std::int64_t portfolioId, std::int64_t id) { return {"contracts", id, portfolioId, "Contract not found"}; }

// The table name is joined into the SQL text because a name cannot be a bound parameter, so
// callers must pass a fixed literal and never input. A record of another portfolio gives false,
// just as a missing one does.
bool ownsRecord(soci::session& sql, const char* table, std::int64_t portfolioId, std::int64_t id) {
  return selectNumber(sql, std::string("SELECT COUNT(*) FROM ") + table + " WHERE id = :id AND portfolio_id = :p",
                      {id, portfolioId}) > 0;
}

// The trading name wins; the registered name field is used when the trading name is absent or
// empty.
std::string businessName(soci::session& sql, std::int64_t portfolioId) {
  auto p = portfolios::brief(sql, portfolioId, "");
  std::string name = p.value("trading_name", "");
  return name.empty() ? p.value("name", "") : name;
}

// What the contract keeps of its person, so that it stays listed and readable by name once
// their record is gone.
void keepPerson(soci::session& sql, const Contract& c) {
  // With the record gone, the stored copy is the last source of the name and address, so it is
  // left untouched.
  if (!c.personRecordExists) return;
  // Touches just these two columns, leaving the version as it is, so keeping the copy does not
  // make an open editor's version stale.
  execute(sql, "UPDATE contracts SET person_name = :n, person_email = :m WHERE id = :id",
          {c.personName(), c.personEmail, c.id});
}

// The person as the subject of a sending event. Address and user agent stay blank because the
// person has made no request at that point; signer fills them in when they act on the link.
signing::Actor personActor(const Contract& c) { return {c.personName(), c.personEmail, "", ""}; }

}  // namespace

// The kept name is used only once the record is gone, so a renamed employee or client shows under
// the current name until then. For employees the space is added only between two non-empty parts:
// first name "Ann" with no last name gives "Ann", without a trailing space.
std::string Contract::personName() const {
  if (!personRecordExists) return keptPersonName;
  if (contractType == "client") return clientName;
  std::string name = firstName + (firstName.empty() || lastName.empty() ? "" : " ") + lastName;
  return name;
}

// The token goes into the query as it is, without escaping, so it must consist of characters that
// are valid there.
std::string signingUrl(const std::string& publicUrl, const std::string& token) {
  return publicUrl + "/contracts/sign?token=" + token;
}

// The full view for the business's own members. The token hash is not given out: has_signing_link
// tells only whether one is stored, which stays true after signing because sign keeps the hash. A
// contract signed by the person but not yet complete reports awaiting_countersignature.
json toJson(const Contract& c) {
  json j = {{"id", c.id},
            {"portfolio_id", c.portfolioId},
            {"contract_type", c.contractType},
            {"employee_id", orNull(c.employeeId)},
            {"employee_number", c.employeeNumber},
            {"first_name", c.firstName},
            {"last_name", c.lastName},
            {"client_id", orNull(c.clientId)},
            {"client_name", c.clientId ? json(c.clientName) : json(nullptr)},
            {"template_id", orNull(c.templateId)},
            {"title", c.title},
            {"body_html", c.bodyHtml},
            {"status", c.status},
            {"employer_signature_id", orNull(c.employerSignatureId)},
            {"has_signing_link", c.signTokenHash.has_value()},
            {"sign_token_expires_at", orNull(c.signTokenExpiresAt)},
            {"signed_at", orNull(c.signedAt)},
            {"signed_by_name", orNull(c.signedByName)},
            {"signed_ip", orNull(c.signedIp)},
            {"signature_path", orNull(c.signaturePath)},
            {"person_name", c.personName()},
            {"person_email", c.personEmail},
            {"sent_sha256", orNull(c.sentSha256)},
            {"countersign_required", c.countersignRequired},
            {"countersigned_at", orNull(c.countersignedAt)},
            {"countersigned_by_name", orNull(c.countersignedByName)},
            {"awaiting_countersignature", c.signedAlready() && !c.complete()},
            {"declined_at", orNull(c.declinedAt)},
            {"decline_reason", orNull(c.declineReason)},
            {"voided_at", orNull(c.voidedAt)},
            {"void_reason", orNull(c.voidReason)},
            {"final_sha256", orNull(c.finalSha256)},
            {"orientation", c.orientation},
            {"created_at", c.createdAt},
            {"updated_at", c.updatedAt},
            {"version", c.version}};
  return wire::withAliases(std::move(j), {{"body", "body_html"}});
}

// The plain token is passed in because it cannot be recovered from the stored hash, so this reply
// has to be built while the caller still holds the token.
json issuedJson(const Contract& c, const std::string& publicUrl, const std::string& token) {
  json j = toJson(c);
  j["sign_token"] = token;
  j["sign_url"] = signingUrl(publicUrl, token);
  return j;
}

// The reduced view for whoever opens the link: it leaves out the portfolio, version, e-mail
// address, decline and void details and fingerprints. The name goes under employee_name for client
// contracts too. The image path is appended straight to "/public", so a stored path must begin
// with a slash.
json publicJson(const Contract& c) {
  const bool done = c.signedAlready();
  return {{"id", c.id},
          {"title", c.title},
          {"body_html", c.bodyHtml},
          {"status", c.status},
          {"employee_name", c.personName()},
          {"signed_at", orNull(c.signedAt)},
          {"signature",
           {{"signed", done},
            {"signer_name", orNull(c.signedByName)},
            {"signed_at", orNull(c.signedAt)},
            {"ip", orNull(c.signedIp)},
            {"signature_image_url", c.signaturePath ? json("/public" + *c.signaturePath) : json(nullptr)}}}};
}

// The portfolio is part of the condition, so the id of another business's contract gives the same
// 404 as an id that does not exist.
Contract require(soci::session& sql, std::int64_t portfolioId, std::int64_t id) {
  return requireRow(
      columns().one(sql, std::string(kFrom) + " WHERE c.id = :id AND c.portfolio_id = :p", {id, portfolioId}),
      "Contract not found");
}

Contract create(soci::session& sql, std::int64_t portfolioId, const ContractFields& f) {
  // Without a stated type, a client id alone makes a client contract. Naming both a client and an
  // employee, or neither, falls to "employee", and neither then fails on employee_id.
  std::string type = f.contractType.value_or(f.clientId && !f.employeeId ? "client" : "employee");
  if (type == "employee" && !f.employeeId) throw invalidField("employee_id", "Employee required");
  if (type == "client" && !f.clientId) throw invalidField("client_id", "Client required");
  if (!f.title || f.title->empty()) throw invalidField("title", "Title required");
  Columns values;
  values.set("portfolio_id", portfolioId).set("contract_type", type).set("title", *f.title);
  // Sanitizing comes first, so the image check sees exactly the text that will be stored.
  std::string body = html::sanitize(f.bodyHtml.value_or(""));
  images::checkEmbeddedImages(body, "body_html");
  values.set("body_html", body);
  // The person is named by record id and must belong to this business.
  if (type == "employee") {
    if (!ownsRecord(sql, "employees", portfolioId, *f.employeeId))
      throw invalidField("employee_id", "The employee was not found in this business.");
    values.set("employee_id", *f.employeeId);
  } else {
    if (!ownsRecord(sql, "clients", portfolioId, *f.clientId))
      throw invalidField("client_id", "The client was not found in this business.");
    values.set("client_id", *f.clientId);
  }
  // An orientation in the request wins, then the template's default, then portrait. A request for
  // "landscape" with a portrait template therefore stays landscape, and the template is not asked.
  std::string orientation = f.orientation.value_or("");
  if (f.templateId) {
    if (!ownsRecord(sql, "document_templates", portfolioId, *f.templateId))
      throw invalidField("template_id", "The template was not found in this business.");
    values.set("template_id", *f.templateId);
    if (orientation.empty()) {
      std::vector<SqlSlot> into(1);
      selectInto(sql, "SELECT default_orientation FROM document_templates WHERE id = :id", {*f.templateId}, into,
                 [&] { orientation = into[0].text; });
    }
  }
  // Any value other than "landscape" is stored as "portrait", including an empty one when neither
  // request nor template gave an orientation.
  values.set("orientation", orientation == "landscape" ? std::string("landscape") : std::string("portrait"));
  auto id = insertRecord(sql, "contracts", std::move(values));
  // The person's name and address come from the joined tables, so the row must exist before they
  // can be copied onto it. The second read returns the contract with that copy included.
  keepPerson(sql, require(sql, portfolioId, id));
  return require(sql, portfolioId, id);
}

// Edits title, orientation and body while the contract is open; the type, person and template are
// not changed here even if the fields name them. A sent contract can still be edited, at the price
// of its link.
Contract update(soci::session& sql, std::int64_t portfolioId, std::int64_t id, std::optional<std::int64_t> version,
                const ContractFields& f) {
  auto before = require(sql, portfolioId, id);
  checkVersion(before.version, version, "contract");
  if (before.closed())
    throw ApiError(409, before.signedAlready() ? "A signed contract cannot be changed."
                                               : "A " + before.status + " contract cannot be changed.");
  if (f.title && f.title->empty()) throw invalidField("title", "Title required");
  Columns changes;
  if (before.signTokenHash) {
    // The link sent shows the earlier text: it stops working; sending again mails a new one.
    changes.set("sign_token_hash", nullptr).set("sign_token_expires_at", nullptr);
    // Back to "pending", so requireAwaitingSignature refuses a reminder until the contract is sent
    // again. The fingerprint of the earlier sending stays on the row until issueSigningLink
    // replaces it.
    changes.set("status", std::string("pending"));
  }
  changes.setIf("title", f.title);
  changes.setIf("orientation", f.orientation);
  if (f.bodyHtml) {
    std::string body = html::sanitize(*f.bodyHtml);
    images::checkEmbeddedImages(body, "body_html");
    changes.set("body_html", body);
  }
  applyVersionedPatch(sql, row(portfolioId, id), changes, *version, "contract");
  return require(sql, portfolioId, id);
}

// Only a contract that is not closed may be deleted; the others keep their row because the signing
// record refers to it.
void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t id) {
  auto c = require(sql, portfolioId, id);
  if (c.closed())
    throw ApiError(409, c.status == "voided" ? "A voided contract is kept with its signing record."
                                             : "A " + c.status + " contract is kept: void it instead of deleting it.");
  deleteRecord(sql, row(portfolioId, id));
}

// Refuses only a contract that is void already, so a signed one can be voided too. Its signing
// details stay on the row; just the status, the void fields and the link change.
Contract voidContract(soci::session& sql, std::int64_t portfolioId, std::int64_t id, const std::string& reason,
                      const signing::Actor& by) {
  auto c = require(sql, portfolioId, id);
  if (c.status == "voided") throw ApiError(409, "This contract is void already.");
  if (reason.empty()) throw invalidField("reason", "Reason required");
  Columns changes;
  changes.set("status", std::string("voided")).set("voided_at", nowIso()).set("void_reason", reason);
  // Without the hash, findByToken no longer finds the contract, so a link already mailed answers
  // "not found".
  changes.set("sign_token_hash", nullptr).set("sign_token_expires_at", nullptr);
  applyPatch(sql, row(portfolioId, id), changes);
  // Raises the version so that an editor who loaded the contract before it was voided no longer
  // holds the current one.
  execute(sql, "UPDATE contracts SET version = version + 1 WHERE id = :id", {id});
  // The event carries the hash of the final signed copy, or an empty value when none was kept. It
  // is taken from the contract as read before the change.
  signing::record(sql, portfolioId, id, "voided", by, c.finalSha256.value_or(""), reason);
  return require(sql, portfolioId, id);
}

json list(soci::session& sql, std::int64_t portfolioId) {
  auto records =
      columns().all(sql, std::string(kFrom) + " WHERE c.portfolio_id = :p ORDER BY c.id DESC", {portfolioId});
  json items = json::array();
  for (const auto& c : records) items.push_back(toJson(c));
  return wire::listReply("contracts", std::move(items));
}

// Finds which portfolio a contract belongs to when only its id is known, limited to portfolios the
// user is a member of. An unknown contract and one the user has no access to both give an empty
// list.
std::vector<std::int64_t> portfoliosOfRecord(soci::session& sql, std::int64_t userId, std::int64_t contractId) {
  std::vector<std::int64_t> out;
  std::vector<SqlSlot> into(1);
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT c.portfolio_id FROM contracts c JOIN portfolio_members m ON m.portfolio_id = c.portfolio_id "
             "WHERE c.id = :id AND m.user_id = :u",
             {contractId, userId}, into, [&] { out.push_back(into[0].number); });
  return out;
}

// Returns the contract as it would be once sent, writing nothing, so a mail can be built from it
// before anything is stored. The caller keeps the plain token; the result holds its hash. An
// absent signature or counter-sign choice leaves the stored one in place.
Contract prepareSigningLink(soci::session& sql, std::int64_t portfolioId, std::int64_t id,
                            std::optional<std::int64_t> employerSignatureId, const std::string& token,
                            std::optional<bool> countersign) {
  auto c = require(sql, portfolioId, id);
  // Tested before closed() so that a signed contract gets its own message instead of the general
  // one.
  if (c.signedAlready()) throw ApiError(409, "This contract has already been signed.");
  if (c.closed()) throw ApiError(409, "This contract is " + c.status + ": no link can be sent.");
  const char* personField = c.contractType == "client" ? "client_id" : "employee_id";
  if (c.personEmail.empty()) throw invalidField(personField, "The person has no e-mail address to send the link to.");
  if (!validEmail(c.personEmail))
    throw invalidField(personField, "The person's e-mail address \"" + c.personEmail +
                                        "\" is not a valid address: correct it before sending.");
  if (countersign) c.countersignRequired = *countersign;
  // Fixes which text the person is being sent. issueSigningLink compares it with the text found at
  // writing time, and the final document prints it beside the fingerprint as signed.
  c.sentSha256 = signing::fingerprint(c.title, c.bodyHtml);
  if (employerSignatureId) {
    if (!ownsRecord(sql, "employer_signatures", portfolioId, *employerSignatureId))
      throw invalidField("employer_signature_id", "The employer signature was not found in this business.");
    c.employerSignatureId = employerSignatureId;
  }
  c.signTokenHash = crypto::sha256Hex(token);
  c.signTokenExpiresAt = isoAfter(kSigningLinkLifetime);
  c.status = "sent";
  return c;
}

Contract issueSigningLink(soci::session& sql, std::int64_t portfolioId, const Contract& prepared, std::int64_t senderId,
                          const std::string& event) {
  // The checks again, now inside the write (the contract may have been signed meanwhile).
  auto now = prepareSigningLink(sql, portfolioId, prepared.id, prepared.employerSignatureId, "");
  // Catches an edit made between preparing and storing. If the title was corrected in that gap,
  // the fingerprints differ and the sending stops with 409, so the link never stands for a text
  // other than the one prepared.
  if (now.sentSha256 != prepared.sentSha256) throw ApiError(409, "The contract was changed meanwhile: send it again.");
  Columns changes;
  // Hash and expiry come from the prepared contract, since that is the token the link carries; the
  // re-read serves for the checks alone. Overwriting the hash also ends any earlier link, as a
  // contract holds one hash at a time.
  changes.set("sign_token_hash", *prepared.signTokenHash).set("sign_token_expires_at", *prepared.signTokenExpiresAt);
  changes.set("status", std::string("sent")).set("employer_signature_id", nullable(prepared.employerSignatureId));
  changes.set("sent_sha256", *prepared.sentSha256).set("sent_by_user_id", senderId);
  changes.set("countersign_required", sqlValue(prepared.countersignRequired));
  applyPatch(sql, row(portfolioId, prepared.id), changes);
  // Refreshes the kept name and address at sending, so they match the person the link was issued
  // to.
  keepPerson(sql, prepared);
  signing::record(sql, portfolioId, prepared.id, event, personActor(prepared), *prepared.sentSha256);
  return require(sql, portfolioId, prepared.id);
}

// Both conditions are needed: a signed contract still has its hash, and is ruled out by its
// status. The expiry is not looked at, so a contract whose link has run out can still be reminded.
void requireAwaitingSignature(const Contract& c) {
  if (c.status != "sent" || !c.signTokenHash)
    throw ApiError(409, "Only a contract sent and not yet signed can be reminded: send it first.");
}

// Renders from the contract's current text. The employer's block comes first and the person's
// last, and an unsigned copy never shows the person's signature, even when the contract has one.
pdf::Document document(soci::session& sql, const Contract& c, bool unsigned_) {
  if (!unsigned_ && !c.wasSigned()) throw ApiError(409, "This contract is not signed yet.");
  pdf::Document d;
  d.title = c.title;
  d.bodyHtml = c.bodyHtml;
  d.landscape = c.orientation == "landscape";
  // The unsigned choice comes first, so a copy asked for without signatures is stamped "Unsigned
  // copy" even if the contract is complete. A signed contract still waiting for the employer names
  // the person who has signed.
  d.stamp = unsigned_      ? "Unsigned copy"
            : c.complete() ? "Signed electronically"
                           : "Signed by " + c.personName() + ": awaiting the employer's counter-signature";
  // With counter-signing asked for, the employer's block appears only after it has happened, and
  // is drawn from the details copied onto the contract. Otherwise the chosen employer signature is
  // looked up and shown on unsigned copies as well, without a date.
  if (c.countersignRequired) {
    if (c.countersignedAt && !unsigned_)
      d.signatures.push_back({"For the employer", c.countersignedByName.value_or(""),
                              c.countersignedByPosition.value_or(""), calendar::localStamp(*c.countersignedAt), "",
                              c.countersignSignaturePath.value_or("")});
  } else if (c.employerSignatureId) {
    // The employer signature of a signed contract whose record was deleted since is left out
    // of copies rendered now; the final copy kept at signing still shows it.
    if (auto s = signatures::find(sql, c.portfolioId, *c.employerSignatureId))
      d.signatures.push_back({"For the employer", s->name, s->position, "", "", s->signaturePath});
  }
  if (!unsigned_)
    d.signatures.push_back({"Signed by", c.signedByName.value_or(""), "", calendar::localStamp(c.signedAt.value_or("")),
                            c.signedIp.value_or(""), c.signaturePath.value_or("")});
  return d;
}

// The signed document plus its audit page. The events are read at this moment, so the signature or
// counter-signature that completes the contract must be recorded before this is called.
pdf::Document finalDocument(soci::session& sql, const Contract& c) {
  if (!c.complete()) throw ApiError(409, "This contract is not signed by everyone yet.");
  pdf::Document d = document(sql, c, false);
  // The fingerprint as sent is the stored one, while the one as signed is computed from the text
  // now on the contract; they agree when title and body have not changed since sending. Completion
  // is the counter-signing time if there is one, otherwise the signing time.
  std::vector<std::pair<std::string, std::string>> facts = {
      {"Document", c.title},
      {"Issued by", businessName(sql, c.portfolioId)},
      {"Issued to", c.personName() + (c.personEmail.empty() ? "" : " <" + c.personEmail + ">")},
      {"Fingerprint as sent (SHA-256)", c.sentSha256.value_or("")},
      {"Fingerprint as signed (SHA-256)", signing::fingerprint(c.title, c.bodyHtml)},
      {"Completed", calendar::localStamp(c.countersignedAt.value_or(c.signedAt.value_or("")))}};
  d.audit = signing::auditPage(std::move(facts), signing::events(sql, c.portfolioId, c.id));
  return d;
}

// Gives nothing when the contract was never sent, the sender has left the portfolio, or their
// address is not valid, so callers must cope with having no one to write to.
std::optional<std::string> senderEmail(soci::session& sql, const Contract& c) {
  if (!c.sentByUserId) return std::nullopt;
  std::optional<std::string> email;
  std::vector<SqlSlot> into(1);
  selectInto(sql,
             "SELECT u.email FROM users u JOIN portfolio_members m ON m.user_id = u.id "
             "WHERE u.id = :u AND m.portfolio_id = :p",
             {*c.sentByUserId, c.portfolioId}, into, [&] { email = into[0].text; });
  return email && validEmail(*email) ? email : std::nullopt;
}

// One mail in two wordings: the employer is told who signed and when, the person is thanked. The
// recipient is given separately, so toEmployer must agree with it.
MailMessage completedMail(soci::session& sql, const Contract& c, const std::string& to, bool toEmployer,
                          std::string pdf) {
  std::string business = businessName(sql, c.portfolioId);
  std::string body = toEmployer
                         ? "Hello,\n\n" + c.personName() + " has signed \"" + c.title + "\" (" +
                               calendar::localStamp(c.signedAt.value_or("")) +
                               "). The signed copy, with its signing record, is attached.\n\nVessra\n"
                         : "Hello" + (c.personName().empty() ? std::string() : " " + c.personName()) +
                               ",\n\nThank you for signing \"" + c.title +
                               "\". Your signed copy, with its signing record, is attached for your records.\n\n" +
                               business + "\n";
  MailMessage m{to, mailSubject("Signed contract from ", business + ": " + c.title), body};
  m.attachments.push_back({pdfFileName(c.id), "application/pdf", std::move(pdf)});
  return m;
}

// Needs the contract as prepared or issued for this very token, because the expiry printed comes
// from the contract and the link from the token. The link's lifetime travels with the message in
// seconds.
MailMessage signingMail(soci::session& sql, const Contract& c, const std::string& publicUrl, const std::string& token,
                        bool reminder) {
  std::string business = businessName(sql, c.portfolioId);
  std::string link = signingUrl(publicUrl, token);
  std::string greeting = "Hello" + (c.personName().empty() ? std::string() : " " + c.personName()) + ",\n\n";
  std::string opening = reminder ? "A reminder: " + business + " is waiting for your signature on \"" + c.title +
                                       "\". Please read and sign it electronically:\n\n"
                                 : business + " has sent you \"" + c.title + "\" to read and sign electronically:\n\n";
  std::string expiry = calendar::localStamp(c.signTokenExpiresAt.value_or(""));
  return {c.personEmail,
          mailSubject(reminder ? "Reminder: please sign a contract from " : "Please sign a contract from ",
                      business + ": " + c.title),
          greeting + opening + link + "\n\nThe link works once and expires on " + expiry + "." +
              (reminder ? " Any link sent before no longer works." : "") + "\n\n" + business + "\n",
          std::chrono::duration_cast<std::chrono::seconds>(kSigningLinkLifetime)};
}

// Repeats the signed check of document(), so a mail cannot call a contract signed before it is.
// The PDF is made by the caller and must be of the same kind as unsigned_ says.
MailMessage documentMail(soci::session& sql, const Contract& c, bool unsigned_, std::string pdf) {
  if (!unsigned_ && !c.wasSigned()) throw ApiError(409, "This contract is not signed yet.");
  if (c.personEmail.empty()) throw invalidField("email", "The person has no e-mail address.");
  std::string business = businessName(sql, c.portfolioId);
  MailMessage m{c.personEmail,
                mailSubject(unsigned_ ? "Contract from " : "Signed contract from ", business + ": " + c.title),
                "Hello" + (c.personName().empty() ? std::string() : " " + c.personName()) + ",\n\nPlease find \"" +
                    c.title + "\"" + (unsigned_ ? "" : ", signed,") + " attached as a PDF.\n\n" + business + "\n"};
  m.attachments.push_back({pdfFileName(c.id), "application/pdf", std::move(pdf)});
  return m;
}

// Built from the id alone, so contract 42 gives "contract-42.pdf" whatever characters its title
// has.
std::string pdfFileName(std::int64_t contractId) { return "contract-" + std::to_string(contractId) + ".pdf"; }

// Searches across portfolios, since the signer brings nothing but the token. The length limit
// turns away oversized input before hashing. A signed or expired contract is still returned;
// usableLink decides whether the link may be used.
std::optional<Contract> findByToken(soci::session& sql, const std::string& token) {
  if (token.empty() || token.size() > 64) return std::nullopt;
  return columns().one(sql, std::string(kFrom) + " WHERE c.sign_token_hash = :h", {crypto::sha256Hex(token)});
}

// Converts tokens stored in plain form. Links already mailed keep working because findByToken
// hashes what it receives in the same way. Running it again is harmless, as converted rows have no
// sign_token left to select.
void hashStoredSigningTokens(soci::session& sql) {
  std::vector<std::pair<std::int64_t, std::string>> plain;
  std::vector<SqlSlot> into(2);
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql, "SELECT id, sign_token FROM contracts WHERE sign_token IS NOT NULL AND sign_token <> :none",
             {std::string()}, into, [&] { plain.emplace_back(into[0].number, into[1].text); });
  // The rows are collected first and updated afterwards, so the table is not changed while the
  // select is still reading it.
  for (const auto& [id, token] : plain)
    execute(sql, "UPDATE contracts SET sign_token_hash = :h, sign_token = NULL WHERE id = :id",
            {crypto::sha256Hex(token), id});
}

namespace {

// The checks shared by signing and declining, ordered so the person gets the most telling answer:
// a signed contract reports that even when its link has also expired.
Contract usableLink(soci::session& sql, const Signing& s) {
  auto c = findByToken(sql, s.token);
  if (!c) throw notFound("Signing link not found");
  if (c->id != s.contractId) throw invalidField("contract_id", "This link belongs to another contract.");
  if (c->signedAlready()) throw ApiError(409, "This contract has already been signed.");
  if (c->closed()) throw ApiError(409, "This contract was " + c->status + ": it can no longer be signed.");
  // Times are compared as text, which orders them correctly only while both have the same ISO
  // form. A link expires at the exact moment stated, and a missing expiry counts as expired.
  if (c->signTokenExpiresAt.value_or("") <= nowIso()) throw ApiError(410, "This signing link has expired.");
  if (s.name.empty()) throw invalidField("name", "Name required");
  return *c;
}

signing::Actor signer(const Contract& c, const Signing& s) { return {s.name, c.personEmail, s.ip, s.userAgent}; }

}  // namespace

Contract decline(soci::session& sql, const Signing& s, const std::string& reason) {
  auto c = usableLink(sql, s);
  // The status and hash are tested again in the write itself. If the person signs, or a new link
  // is sent, after the check above, no row matches and the decline is refused. Clearing the hash
  // ends the link.
  long long changed = execute(sql,
                              "UPDATE contracts SET status = 'declined', declined_at = :at, decline_reason = :r, "
                              "sign_token_hash = NULL, updated_at = :u WHERE id = :id AND sign_token_hash = :h "
                              "AND status = 'sent'",
                              {nowIso(), reason, nowIso(), c.id, *c.signTokenHash});
  if (changed != 1) throw ApiError(409, "This contract was signed or declined meanwhile.");
  // Recorded only after the update took effect, so a refused attempt leaves no event.
  signing::record(sql, c.portfolioId, c.id, "declined", signer(c, s), signing::fingerprint(c.title, c.bodyHtml),
                  reason);
  return require(sql, c.portfolioId, c.id);
}

// The employer's signature after the person's, which may complete the contract. The person must
// have signed first, and the chosen signature must have a drawn image.
Contract countersign(soci::session& sql, std::int64_t portfolioId, std::int64_t id, std::int64_t employerSignatureId,
                     const signing::Actor& member) {
  auto c = require(sql, portfolioId, id);
  if (!c.countersignRequired) throw ApiError(409, "No counter-signature was asked for on this contract.");
  if (!c.signedAlready()) throw ApiError(409, "The person has not signed yet: the employer counter-signs after them.");
  if (c.countersignedAt) throw ApiError(409, "This contract is counter-signed already.");
  auto s = signatures::find(sql, portfolioId, employerSignatureId);
  if (!s) throw invalidField("employer_signature_id", "The employer signature was not found in this business.");
  if (s->signaturePath.empty())
    throw invalidField("employer_signature_id", "This employer signature has no drawn signature to sign with.");
  // Name, position and image path are copied onto the contract, so document() still shows them if
  // the employer signature is later edited or deleted. Of two members counter-signing at once, the
  // second finds countersigned_at filled and gets 409.
  long long changed = execute(sql,
                              "UPDATE contracts SET countersigned_at = :at, countersigned_by_name = :n, "
                              "countersigned_by_position = :pos, countersign_signature_path = :path, "
                              "employer_signature_id = :sid, version = version + 1, updated_at = :u "
                              "WHERE id = :id AND countersigned_at IS NULL",
                              {nowIso(), s->name, s->position, s->signaturePath, employerSignatureId, nowIso(), id});
  if (changed != 1) throw ApiError(409, "This contract is counter-signed already.");
  signing::record(sql, portfolioId, id, "countersigned", member, signing::fingerprint(c.title, c.bodyHtml),
                  "As " + s->name + (s->position.empty() ? "" : ", " + s->position));
  return require(sql, portfolioId, id);
}

// Unlike decline, signing leaves the token hash in place, so opening the same link again finds the
// contract and a second attempt is told it is already signed instead of "not found".
Contract sign(soci::session& sql, const Signing& s) {
  auto c = std::optional<Contract>(usableLink(sql, s));
  // Conditional on the contract still being unsigned, so two signings at once record one.
  long long changed = execute(sql,
                              "UPDATE contracts SET status = 'signed', signed_at = :at, signed_by_name = :n, "
                              "signed_ip = :ip, signature_path = :path, updated_at = :u "
                              "WHERE id = :id AND sign_token_hash = :h AND status <> 'signed'",
                              {nowIso(), s.name, s.ip, s.signaturePath, nowIso(), c->id, *c->signTokenHash});
  if (changed != 1) throw ApiError(409, "This contract has already been signed.");
  // The fingerprint is of the text read with the link, and the actor carries the name the signer
  // typed, which may differ from the name on file.
  signing::record(sql, c->portfolioId, c->id, "signed", signer(*c, s), signing::fingerprint(c->title, c->bodyHtml));
  return require(sql, c->portfolioId, c->id);
}

}  // namespace vessra::contracts
