#include "domain/contracts.hpp"

#include "domain/portfolios.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "security/crypto.hpp"
#include "security/html_sanitizer.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::contracts {
namespace {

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
      {"c.sign_token", &Contract::signToken},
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
      {"COALESCE(e.email, cl.email, '')", &Contract::personEmail},
      {"COALESCE(CASE WHEN cl.company <> '' THEN cl.company ELSE cl.first_name || ' ' || cl.last_name END, '')",
       &Contract::clientName}};
  return c;
}

const char* kFrom =
    " FROM contracts c LEFT JOIN employees e ON e.id = c.employee_id AND e.portfolio_id = c.portfolio_id"
    " LEFT JOIN clients cl ON cl.id = c.client_id AND cl.portfolio_id = c.portfolio_id";

template <class T>
json orNull(const std::optional<T>& v) {
  return v ? json(*v) : json(nullptr);
}

RowRef row(std::int64_t portfolioId, std::int64_t id) { return {"contracts", id, portfolioId, "Contract not found"}; }

bool ownsRecord(soci::session& sql, const char* table, std::int64_t portfolioId, std::int64_t id) {
  return selectNumber(sql, std::string("SELECT COUNT(*) FROM ") + table + " WHERE id = :id AND portfolio_id = :p",
                      {id, portfolioId}) > 0;
}

std::string businessName(soci::session& sql, std::int64_t portfolioId) {
  auto p = portfolios::brief(sql, portfolioId, "");
  std::string name = p.value("trading_name", "");
  return name.empty() ? p.value("name", "") : name;
}

}  // namespace

std::string Contract::personName() const {
  if (contractType == "client") return clientName;
  std::string name = firstName + (firstName.empty() || lastName.empty() ? "" : " ") + lastName;
  return name;
}

std::string signingUrl(const std::string& publicUrl, const std::string& token) {
  return publicUrl + "/contracts/sign?token=" + token;
}

json toJson(const Contract& c, const std::string& publicUrl) {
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
            {"sign_token", orNull(c.signToken)},
            {"sign_token_expires_at", orNull(c.signTokenExpiresAt)},
            {"sign_url", c.signToken ? json(signingUrl(publicUrl, *c.signToken)) : json(nullptr)},
            {"signed_at", orNull(c.signedAt)},
            {"signed_by_name", orNull(c.signedByName)},
            {"signed_ip", orNull(c.signedIp)},
            {"signature_path", orNull(c.signaturePath)},
            {"created_at", c.createdAt},
            {"updated_at", c.updatedAt},
            {"version", c.version}};
  return wire::withAliases(std::move(j), {{"body", "body_html"}});
}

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

Contract require(soci::session& sql, std::int64_t portfolioId, std::int64_t id) {
  return requireRow(
      columns().one(sql, std::string(kFrom) + " WHERE c.id = :id AND c.portfolio_id = :p", {id, portfolioId}),
      "Contract not found");
}

Contract create(soci::session& sql, std::int64_t portfolioId, const ContractFields& f) {
  std::string type = f.contractType.value_or(f.clientId && !f.employeeId ? "client" : "employee");
  if (type == "employee" && !f.employeeId) throw invalidField("employee_id", "Employee required");
  if (type == "client" && !f.clientId) throw invalidField("client_id", "Client required");
  if (!f.title || f.title->empty()) throw invalidField("title", "Title required");
  Columns values;
  values.set("portfolio_id", portfolioId).set("contract_type", type).set("title", *f.title);
  values.set("body_html", html::sanitize(f.bodyHtml.value_or("")));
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
  if (f.templateId) {
    if (!ownsRecord(sql, "document_templates", portfolioId, *f.templateId))
      throw invalidField("template_id", "The template was not found in this business.");
    values.set("template_id", *f.templateId);
  }
  return require(sql, portfolioId, insertRecord(sql, "contracts", std::move(values)));
}

Contract update(soci::session& sql, std::int64_t portfolioId, std::int64_t id, std::optional<std::int64_t> version,
                const ContractFields& f) {
  auto before = require(sql, portfolioId, id);
  checkVersion(before.version, version, "contract");
  if (before.signedAlready()) throw ApiError(409, "A signed contract cannot be changed.");
  if (f.title && f.title->empty()) throw invalidField("title", "Title required");
  Columns changes;
  changes.setIf("title", f.title);
  if (f.bodyHtml) changes.set("body_html", html::sanitize(*f.bodyHtml));
  applyVersionedPatch(sql, row(portfolioId, id), changes, *version, "contract");
  return require(sql, portfolioId, id);
}

void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t id) { deleteRecord(sql, row(portfolioId, id)); }

json list(soci::session& sql, std::int64_t portfolioId, const std::string& publicUrl) {
  auto records =
      columns().all(sql, std::string(kFrom) + " WHERE c.portfolio_id = :p ORDER BY c.id DESC", {portfolioId});
  json items = json::array();
  for (const auto& c : records) items.push_back(toJson(c, publicUrl));
  return wire::listReply("contracts", std::move(items));
}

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

Contract prepareSigningLink(soci::session& sql, std::int64_t portfolioId, std::int64_t id,
                            std::optional<std::int64_t> employerSignatureId, const std::string& token) {
  auto c = require(sql, portfolioId, id);
  if (c.signedAlready()) throw ApiError(409, "This contract has already been signed.");
  if (c.personEmail.empty())
    throw invalidField(c.contractType == "client" ? "client_id" : "employee_id",
                       "The person has no e-mail address to send the link to.");
  if (employerSignatureId) {
    if (!ownsRecord(sql, "employer_signatures", portfolioId, *employerSignatureId))
      throw invalidField("employer_signature_id", "The employer signature was not found in this business.");
    c.employerSignatureId = employerSignatureId;
  }
  c.signToken = token;
  c.signTokenExpiresAt = isoAfter(kSigningLinkLifetime);
  c.status = "sent";
  return c;
}

Contract issueSigningLink(soci::session& sql, std::int64_t portfolioId, const Contract& prepared) {
  prepareSigningLink(sql, portfolioId, prepared.id, prepared.employerSignatureId, *prepared.signToken);
  Columns changes;
  changes.set("sign_token", *prepared.signToken).set("sign_token_expires_at", *prepared.signTokenExpiresAt);
  changes.set("status", std::string("sent")).set("employer_signature_id", nullable(prepared.employerSignatureId));
  applyPatch(sql, row(portfolioId, prepared.id), changes);
  return require(sql, portfolioId, prepared.id);
}

pdf::Document document(soci::session& sql, const Contract& c, bool unsigned_) {
  if (!unsigned_ && !c.signedAlready()) throw ApiError(409, "This contract is not signed yet.");
  pdf::Document d;
  d.title = c.title;
  d.bodyHtml = c.bodyHtml;
  d.stamp = unsigned_ ? "Unsigned copy" : "Signed electronically";
  if (c.employerSignatureId) {
    auto s = signatures::require(sql, c.portfolioId, *c.employerSignatureId);
    d.signatures.push_back({"For the employer", s.name, s.position, "", "", s.signaturePath});
  }
  if (!unsigned_)
    d.signatures.push_back({"Signed by", c.signedByName.value_or(""), "", c.signedAt.value_or(""),
                            c.signedIp.value_or(""), c.signaturePath.value_or("")});
  return d;
}

MailMessage signingMail(soci::session& sql, const Contract& c, const std::string& publicUrl) {
  std::string business = businessName(sql, c.portfolioId);
  std::string link = signingUrl(publicUrl, c.signToken.value_or(""));
  std::string greeting = "Hello" + (c.personName().empty() ? std::string() : " " + c.personName()) + ",\n\n";
  return {c.personEmail, "Please sign: " + c.title + " from " + business,
          greeting + business + " has sent you \"" + c.title + "\" to read and sign electronically:\n\n" + link +
              "\n\nThe link works once and expires on " + c.signTokenExpiresAt.value_or("") + ".\n\n" + business + "\n",
          std::chrono::duration_cast<std::chrono::seconds>(kSigningLinkLifetime)};
}

MailMessage documentMail(soci::session& sql, const Contract& c, bool unsigned_, std::string pdf) {
  if (!unsigned_ && !c.signedAlready()) throw ApiError(409, "This contract is not signed yet.");
  if (c.personEmail.empty()) throw invalidField("email", "The person has no e-mail address.");
  std::string business = businessName(sql, c.portfolioId);
  MailMessage m{c.personEmail, c.title + " from " + business + (unsigned_ ? "" : " (signed)"),
                "Hello" + (c.personName().empty() ? std::string() : " " + c.personName()) + ",\n\nPlease find \"" +
                    c.title + "\"" + (unsigned_ ? "" : ", signed,") + " attached as a PDF.\n\n" + business + "\n"};
  m.attachments.push_back({pdfFileName(c.id), "application/pdf", std::move(pdf)});
  return m;
}

std::string pdfFileName(std::int64_t contractId) { return "contract-" + std::to_string(contractId) + ".pdf"; }

std::optional<Contract> findByToken(soci::session& sql, const std::string& token) {
  if (token.empty() || token.size() > 64) return std::nullopt;
  return columns().one(sql, std::string(kFrom) + " WHERE c.sign_token = :t", {token});
}

Contract sign(soci::session& sql, const Signing& s) {
  auto c = findByToken(sql, s.token);
  if (!c) throw notFound("Signing link not found");
  if (c->id != s.contractId) throw invalidField("contract_id", "This link belongs to another contract.");
  if (c->signedAlready()) throw ApiError(409, "This contract has already been signed.");
  if (c->signTokenExpiresAt.value_or("") <= nowIso()) throw ApiError(410, "This signing link has expired.");
  if (s.name.empty()) throw invalidField("name", "Name required");
  // Conditional on the contract still being unsigned, so two signings at once record one.
  long long changed = execute(sql,
                              "UPDATE contracts SET status = 'signed', signed_at = :at, signed_by_name = :n, "
                              "signed_ip = :ip, signature_path = :path, updated_at = :u "
                              "WHERE id = :id AND sign_token = :t AND status <> 'signed'",
                              {nowIso(), s.name, s.ip, s.signaturePath, nowIso(), c->id, s.token});
  if (changed != 1) throw ApiError(409, "This contract has already been signed.");
  return require(sql, c->portfolioId, c->id);
}

}  // namespace vessra::contracts
