#pragma once
// Contracts a portfolio issues to an employee or a client, their signing links and the public
// signature. A signing link carries a random token that expires and allows one signature;
// the signer's name, time, address and drawn signature are recorded with it.
#include "store/soci.hpp"

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/signatures.hpp"
#include "mail/mailer.hpp"
#include "pdf/document_pdf.hpp"

namespace vessra::contracts {

using nlohmann::json;

// How long a signing link works after it was sent.
inline constexpr std::chrono::hours kSigningLinkLifetime{24 * 14};

struct Contract {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::string contractType;  // "employee" or "client"
  std::optional<std::int64_t> employeeId, clientId, templateId;
  std::string title, bodyHtml, status;
  std::optional<std::int64_t> employerSignatureId;
  std::optional<std::string> signToken, signTokenExpiresAt, signedAt, signedByName, signedIp, signaturePath;
  std::string createdAt, updatedAt;
  std::int64_t version = 1;
  // Of the person it was issued to.
  std::string firstName, lastName, employeeNumber, personEmail, clientName;

  bool signedAlready() const { return status == "signed"; }
  std::string personName() const;
};

struct ContractFields {
  std::optional<std::string> contractType;
  std::optional<std::int64_t> employeeId, clientId, templateId;  // record ids
  std::optional<std::string> title, bodyHtml;
};

// The signed-in views' record; `sign_url` is the signing page under `publicUrl` when a link exists.
json toJson(const Contract& c, const std::string& publicUrl);
// What the public signing page reads: no ids of other records, no token.
json publicJson(const Contract& c);

// The signing page of a token: {publicUrl}/contracts/sign?token=...
std::string signingUrl(const std::string& publicUrl, const std::string& token);

Contract require(soci::session& sql, std::int64_t portfolioId, std::int64_t id);
// The person must be a record of the same portfolio (422 on employee_id or client_id).
Contract create(soci::session& sql, std::int64_t portfolioId, const ContractFields& fields);
// A signed contract keeps its text (409), as does one changed since the editor loaded `version`.
Contract update(soci::session& sql, std::int64_t portfolioId, std::int64_t id, std::optional<std::int64_t> version,
                const ContractFields& fields);
void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t id);
json list(soci::session& sql, std::int64_t portfolioId, const std::string& publicUrl);  // {contracts, total}
std::vector<std::int64_t> portfoliosOfRecord(soci::session& sql, std::int64_t userId, std::int64_t contractId);

// The contract as it will be once a link with `token` is issued: 409 once signed, 422 when the
// person has no e-mail address or the employer signature is not this business's. Writes nothing,
// so the mail can be queued before anything changes.
Contract prepareSigningLink(soci::session& sql, std::int64_t portfolioId, std::int64_t id,
                            std::optional<std::int64_t> employerSignatureId, const std::string& token);
// Stores the token (the earlier one stops working) and the chosen employer signature.
Contract issueSigningLink(soci::session& sql, std::int64_t portfolioId, const Contract& prepared);
MailMessage signingMail(soci::session& sql, const Contract& c, const std::string& publicUrl);
// The PDF's content: unsigned (the employer's signature only) or signed (with the signer's).
pdf::Document document(soci::session& sql, const Contract& c, bool unsigned_);
// The e-mail to the person with the document's PDF (rendered from `document`) attached: 409
// for the signed copy of an unsigned contract, 422 when the person has no e-mail address.
MailMessage documentMail(soci::session& sql, const Contract& c, bool unsigned_, std::string pdf);
// "contract-{id}.pdf", the name of the download and of the attachment.
std::string pdfFileName(std::int64_t contractId);

// The contract of a signing token, signed or not (nullopt for an unknown token).
std::optional<Contract> findByToken(soci::session& sql, const std::string& token);

struct Signing {
  std::string token;
  std::int64_t contractId = 0;
  std::string name, ip, signaturePath;
};
// 404 unknown token, 410 expired link, 422 another contract's id, 409 already signed.
Contract sign(soci::session& sql, const Signing& s);

}  // namespace vessra::contracts
