/*
 * Builds what is needed to bring an HR document to its employee: the mail with the acknowledgement
 * link, the stored link itself, the content of the PDF and the mail that carries the PDF. For a
 * link, prepareSend checks the document, acknowledgementMail words the message, and issueLink then
 * stores the token's hash and marks the document sent. The raw token appears only in the URL, so
 * the same token must be given to acknowledgementUrl and issueLink. The PDF route needs no link
 * and leaves the document's status as it is.
 */
#include "domain/hr_documentation_delivery.hpp"

#include <cstdio>
#include <ctime>

#include "core/calendar.hpp"
#include "core/html_escape.hpp"
#include "domain/repository.hpp"
#include "security/crypto.hpp"
#include "store/store.hpp"

namespace vessra::hr_documentation {
namespace {

std::string greeting(const Document& d) {
  return "Hello" + (d.employeeName().empty() ? std::string() : " " + d.employeeName()) + ",\n\n";
}

void requireEmail(const Document& d) {
  if (d.employeeEmail.empty()) throw invalidField("employee_id", "This employee has no e-mail address");
}

// Any type other than verbal or final, an empty one included, is labelled as a written warning.
std::string warningLabel(const std::string& type) {
  if (type == "verbal") return "Verbal warning";
  if (type == "final") return "Final written warning";
  return "Written warning";
}

// The Johannesburg date of a stored UTC stamp, "YYYY-MM-DD".
std::string localDate(const std::string& utcIso) {
  std::time_t t = timeFromIso(utcIso);
  // Zero stands for a stamp that could not be used; without this check it would print as a day in
  // 1970.
  if (t == 0) return "";
  // The offset is added by hand and the result read with gmtime_r, so the server's own time zone
  // plays no part. Johannesburg is two hours ahead: 22:30 UTC on 31 March gives 1 April.
  t += calendar::kUtcOffsetSeconds;
  std::tm local{};
  gmtime_r(&t, &local);
  char out[16];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return out;
}

}  // namespace

std::string acknowledgementUrl(const std::string& publicUrl, const std::string& token) {
  // The token is appended unescaped, which works because base64url uses no character that a query
  // value would need encoded.
  return publicUrl + "/acknowledge?token=" + token;
}

Document prepareSend(soci::session& sql, Kind kind, std::int64_t portfolioId, std::int64_t id) {
  auto d = require(sql, kind, portfolioId, id);
  requireEmail(d);
  return d;
}

// The days in the text and the lifetime given to the message both come from the constant that
// issueLink uses for the expiry: 720 hours / 24 = 30 days.
MailMessage acknowledgementMail(soci::session& sql, const Document& d, const std::string& link) {
  std::string business = businessName(sql, d.portfolioId);
  return {d.employeeEmail, mailSubject("Please acknowledge a document from ", business + ": " + d.title),
          greeting(d) + business + " has sent you \"" + d.title +
              "\". Please read it and confirm that you received it:\n\n" + link + "\n\nThe link expires in " +
              std::to_string(kAcknowledgementLinkLifetime.count() / 24) + " days.\n\n" + business + "\n",
          std::chrono::duration_cast<std::chrono::seconds>(kAcknowledgementLinkLifetime)};
}

Document issueLink(soci::session& sql, const Document& prepared, const std::string& token) {
  const auto& kind = info(prepared.kind);
  // The document may have gone since the mail was prepared (404, nothing stored).
  auto d = require(sql, prepared.kind, prepared.portfolioId, prepared.id);
  // One link per document: a new one takes the place of the old, also when two sends meet.
  std::string now = nowIso();
  // The upsert needs a unique key on document_kind and document_id. On conflict the old hash is
  // overwritten, so the earlier link no longer matches any row, while created_at keeps its first
  // value.
  execute(sql,
          "INSERT INTO acknowledgement_links (portfolio_id, document_kind, document_id, token_hash, expires_at, "
          "created_at, updated_at) VALUES (:p, :k, :id, :h, :e, :c, :u) ON CONFLICT (document_kind, document_id) "
          "DO UPDATE SET token_hash = excluded.token_hash, expires_at = excluded.expires_at, "
          "updated_at = excluded.updated_at",
          {d.portfolioId, std::string(kind.name), d.id, crypto::sha256Hex(token),
           isoAfter(kAcknowledgementLinkLifetime), now, now});
  // An acknowledged document may get a new link, but its status must not fall back to sent, and
  // its sent_at stays as it was.
  if (!d.acknowledged()) {
    Columns changes;
    changes.set("status", std::string("sent")).set("sent_at", nowIso());
    applyPatch(sql, RowRef{kind.table, d.id, d.portfolioId, kind.missing}, changes);
  }
  return require(sql, prepared.kind, prepared.portfolioId, prepared.id);
}

std::string pdfFileName(const Document& d) {
  return std::string(info(d.kind).name) + "-" + std::to_string(d.id) + ".pdf";
}

pdf::Document pdfDocument(const Document& d, const std::string& business) {
  pdf::Document doc;
  doc.title = d.title;
  // The letter's facts above its text: the business, the date it was issued, to whom, and for
  // a warning or termination what it is and why.
  std::string facts;
  // Adds one paragraph per fact and leaves out a fact whose value is empty, so no label stands
  // alone. Label and value are both escaped because they are joined into HTML.
  auto fact = [&](const std::string& label, const std::string& value) {
    if (!value.empty()) facts += "<p><strong>" + escapeHtml(label) + ":</strong> " + escapeHtml(value) + "</p>";
  };
  fact("From", business);
  fact("Date issued", calendar::longDate(localDate(d.createdAt)));
  fact("Issued to", d.employeeName());
  if (d.kind == Kind::Warning) fact("Warning", warningLabel(d.warningType));
  if (d.kind == Kind::Termination) {
    fact("Last day of employment", calendar::longDate(d.effectiveDate));
    fact("Reason for termination", d.reason);
  }
  // displayHtml already returns sanitised HTML, so it is joined without escaping; escaping it
  // would print the tags as text.
  doc.bodyHtml = facts + "<hr>" + d.displayHtml();
  if (d.acknowledged())
    doc.stamp = "Acknowledged by " + d.acknowledgedByName.value_or(d.employeeName()) + " on " +
                calendar::localStamp(*d.acknowledgedAt);
  // Policies get no signature lines; warnings and terminations get both blocks, even when already
  // acknowledged through the link.
  if (d.kind != Kind::Policy) {
    // Lines to sign on paper, under the employer's name and the employee's.
    pdf::SignatureBlock employer{"For the employer", business, "", "", "", ""};
    employer.signatureLine = true;
    pdf::SignatureBlock employee{"Employee", d.employeeName(), "I acknowledge receiving this letter.", "", "", ""};
    employee.signatureLine = true;
    doc.signatures = {employer, employee};
  }
  return doc;
}

MailMessage pdfMail(soci::session& sql, const Document& d, const std::string& pdfBytes) {
  // Checked again here because this mail does not pass through prepareSend.
  requireEmail(d);
  std::string business = businessName(sql, d.portfolioId);
  MailMessage m;
  m.to = d.employeeEmail;
  m.subject = mailSubject("Document from ", business + ": " + d.title);
  m.body = greeting(d) + "Please find attached \"" + d.title + "\" from " + business + ".\n\n" + business + "\n";
  m.attachments.push_back({pdfFileName(d), "application/pdf", pdfBytes});
  return m;
}

}  // namespace vessra::hr_documentation
