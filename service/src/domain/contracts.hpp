#pragma once
// Contracts a portfolio issues to an employee or a client, their signing links and the public
// signature. A signing link carries a random token that expires and allows one signature;
// the signer's name, time, address and drawn signature are recorded with it. Only the
// token's SHA-256 is stored: the link exists in the mail and, once, in the reply to the
// member who sent it.
#include "store/soci.hpp"

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/mail_message.hpp"
#include "domain/printed_document.hpp"
#include "domain/signatures.hpp"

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
  std::optional<std::string> signTokenHash, signTokenExpiresAt, signedAt, signedByName, signedIp, signaturePath;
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

// The signed-in views' record: `has_signing_link` and its expiry, never the link itself.
json toJson(const Contract& c);
// The record with the link just issued (`sign_token`, `sign_url`): the reply to its sender.
json issuedJson(const Contract& c, const std::string& publicUrl, const std::string& token);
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
json list(soci::session& sql, std::int64_t portfolioId);  // {contracts, total}
std::vector<std::int64_t> portfoliosOfRecord(soci::session& sql, std::int64_t userId, std::int64_t contractId);

// The contract as it will be once a link with `token` is issued: 409 once signed, 422 when the
// person has no e-mail address or the employer signature is not this business's (none named:
// the one chosen before stays). Writes nothing, so the mail can be queued before anything changes.
Contract prepareSigningLink(soci::session& sql, std::int64_t portfolioId, std::int64_t id,
                            std::optional<std::int64_t> employerSignatureId, const std::string& token);
// Stores the token's hash (the earlier link stops working) and the chosen employer signature.
Contract issueSigningLink(soci::session& sql, std::int64_t portfolioId, const Contract& prepared);
MailMessage signingMail(soci::session& sql, const Contract& c, const std::string& publicUrl, const std::string& token);
// The PDF's content: unsigned (the employer's signature only) or signed (with the signer's).
pdf::Document document(soci::session& sql, const Contract& c, bool unsigned_);
// The e-mail to the person with the document's PDF (rendered from `document`) attached: 409
// for the signed copy of an unsigned contract, 422 when the person has no e-mail address.
MailMessage documentMail(soci::session& sql, const Contract& c, bool unsigned_, std::string pdf);
// "contract-{id}.pdf", the name of the download and of the attachment.
std::string pdfFileName(std::int64_t contractId);

// The contract of a signing token, signed or not (nullopt for an unknown token).
std::optional<Contract> findByToken(soci::session& sql, const std::string& token);

// Schema step 0018_access: plain tokens stored by earlier versions become their hashes.
void hashStoredSigningTokens(soci::session& sql);

struct Signing {
  std::string token;
  std::int64_t contractId = 0;
  std::string name, ip, signaturePath;
};
// 404 unknown token, 410 expired link, 422 another contract's id, 409 already signed.
Contract sign(soci::session& sql, const Signing& s);

}  // namespace vessra::contracts
