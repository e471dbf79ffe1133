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
#include "domain/signing_trail.hpp"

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
  // Of the person it was issued to: their record's, else what the contract kept of them.
  std::string firstName, lastName, employeeNumber, personEmail, clientName, keptPersonName;
  bool personRecordExists = false;
  // The signing trail (signing_trail.hpp).
  std::optional<std::string> sentSha256;
  std::optional<std::int64_t> sentByUserId;
  bool countersignRequired = false;
  std::optional<std::string> countersignedAt, countersignedByName, countersignedByPosition, countersignSignaturePath;
  std::optional<std::string> declinedAt, declineReason, voidedAt, voidReason;
  std::optional<std::string> finalSha256;  // set once the final signed PDF is kept
  std::string orientation = "portrait";    // of its PDF: "portrait" or "landscape"

  bool signedAlready() const { return status == "signed"; }
  // Signed by the person, whatever happened since (a voided contract keeps its signed copy).
  bool wasSigned() const { return signedAt.has_value(); }
  // Signed, declined or voided: its text and its link are settled.
  bool closed() const { return status == "signed" || status == "declined" || status == "voided"; }
  // Every required signature is given: the final PDF can be rendered.
  bool complete() const { return wasSigned() && (!countersignRequired || countersignedAt.has_value()); }
  std::string personName() const;
};

struct ContractFields {
  std::optional<std::string> contractType;
  std::optional<std::int64_t> employeeId, clientId, templateId;  // record ids
  std::optional<std::string> title, bodyHtml;
  std::optional<std::string> orientation;  // none: the template's, else portrait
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
// A signed, declined or voided contract keeps its text (409), as does one changed since the
// editor loaded `version`. Changing a contract whose link was sent withdraws that link: the
// person never signs a text other than the one they were sent.
Contract update(soci::session& sql, std::int64_t portfolioId, std::int64_t id, std::optional<std::int64_t> version,
                const ContractFields& fields);
// Drafts and unsigned contracts only: a signed (or declined, or voided) one is kept (409) and voided instead.
void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t id);
// Marks the contract void with a reason (422 without one; 409 when void already): it stays
// listed with its trail and PDF, its link stops working.
Contract voidContract(soci::session& sql, std::int64_t portfolioId, std::int64_t id, const std::string& reason,
                      const signing::Actor& by);
json list(soci::session& sql, std::int64_t portfolioId);  // {contracts, total}
std::vector<std::int64_t> portfoliosOfRecord(soci::session& sql, std::int64_t userId, std::int64_t contractId);

// The contract as it will be once a link with `token` is issued: 409 once signed, declined or
// voided, 422 when the person has no valid e-mail address or the employer signature is not
// this business's (none named: the one chosen before stays). `countersign` asks for the
// employer's counter-signature after the person's (none: as chosen before). Writes nothing,
// so the mail can be queued before anything changes.
Contract prepareSigningLink(soci::session& sql, std::int64_t portfolioId, std::int64_t id,
                            std::optional<std::int64_t> employerSignatureId, const std::string& token,
                            std::optional<bool> countersign = std::nullopt);
// Stores the token's hash (the earlier link stops working), the chosen employer signature and
// the fingerprint of the text sent, and records `event` ("sent" or "reminded") in the trail.
Contract issueSigningLink(soci::session& sql, std::int64_t portfolioId, const Contract& prepared, std::int64_t senderId,
                          const std::string& event = "sent");
// A reminder is the same mail with a fresh link: 409 unless the contract waits for the person's signature.
void requireAwaitingSignature(const Contract& c);
MailMessage signingMail(soci::session& sql, const Contract& c, const std::string& publicUrl, const std::string& token,
                        bool reminder = false);
// The PDF's content: unsigned (the employer's signature only) or signed (with the signer's).
pdf::Document document(soci::session& sql, const Contract& c, bool unsigned_);
// The final signed copy: the signed document and its audit page (409 unless complete).
pdf::Document finalDocument(soci::session& sql, const Contract& c);
// Who is told once a contract is complete: the person, and the member who sent it (their
// e-mail address; none when that member is gone).
std::optional<std::string> senderEmail(soci::session& sql, const Contract& c);
MailMessage completedMail(soci::session& sql, const Contract& c, const std::string& to, bool toEmployer,
                          std::string pdf);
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
  std::string name, ip, userAgent, signaturePath;
};
// 404 unknown token, 410 expired link, 422 another contract's id, 409 already signed,
// declined or voided. Records "signed" in the trail.
Contract sign(soci::session& sql, const Signing& s);
// The person declines through their link (same refusals as sign); the link is spent.
Contract decline(soci::session& sql, const Signing& s, const std::string& reason);

// The employer's counter-signature, given in the app by a member: with one of the business's
// employer signatures. 409 unless the person has signed and a counter-signature was asked for
// and not yet given.
Contract countersign(soci::session& sql, std::int64_t portfolioId, std::int64_t id, std::int64_t employerSignatureId,
                     const signing::Actor& member);

}  // namespace vessra::contracts
