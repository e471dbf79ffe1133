#pragma once
// Getting an HR document to its employee: the acknowledgement link (mailed first, stored only
// once the mail is in the outbox), the PDF and the PDF by e-mail.
#include "store/soci.hpp"

#include <chrono>
#include <cstdint>
#include <string>

#include "domain/hr_documentation.hpp"
#include "domain/mail_message.hpp"
#include "domain/printed_document.hpp"

namespace vessra::hr_documentation {

// How long an acknowledgement link works after it was sent.
inline constexpr std::chrono::hours kAcknowledgementLinkLifetime{24 * 30};

// {publicUrl}/acknowledge?token=...
std::string acknowledgementUrl(const std::string& publicUrl, const std::string& token);

// The document to send, checked: 422 on employee_id when the employee has no e-mail address.
// Writes nothing, so the mail can be queued before anything changes.
Document prepareSend(soci::session& sql, Kind kind, std::int64_t portfolioId, std::int64_t id);
MailMessage acknowledgementMail(soci::session& sql, const Document& d, const std::string& link);
// Stores the link (the document's earlier link stops working) and marks the document sent,
// unless it was acknowledged already. 404 when the document went meanwhile.
Document issueLink(soci::session& sql, const Document& prepared, const std::string& token);

// "policy-12.pdf"
std::string pdfFileName(const Document& d);
// The PDF's content: the business, issue date and person above the text; warnings and
// terminations with their kind, reason and lines to sign.
pdf::Document pdfDocument(const Document& d, const std::string& business);
// The PDF attached to a mail to the employee (422 without an e-mail address).
MailMessage pdfMail(soci::session& sql, const Document& d, const std::string& pdfBytes);

}  // namespace vessra::hr_documentation
