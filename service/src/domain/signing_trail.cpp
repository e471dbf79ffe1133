/*
 * Appends the events of a contract's signing to signing_events and reads them back as JSON or as
 * rows of the PDF's audit page. The final PDF is kept in signed_documents as base64 text beside
 * the SHA-256 of its raw bytes, and each read checks one against the other. Storing a PDF reads
 * first, so a kept one is returned in place of the new bytes. Nothing here updates or deletes a
 * row of either table.
 */
#include "domain/signing_trail.hpp"

#include "core/calendar.hpp"
#include "domain/repository.hpp"
#include "security/crypto.hpp"
#include "store/bound_query.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::signing {
namespace {

const RecordColumns<Event>& columns() {
  static const RecordColumns<Event> c = {{"id", &Event::id},
                                         {"event", &Event::event},
                                         {"at", &Event::at},
                                         {"signer_name", &Event::signerName},
                                         {"signer_email", &Event::signerEmail},
                                         {"ip", &Event::ip},
                                         {"user_agent", &Event::userAgent},
                                         {"document_sha256", &Event::documentSha256},
                                         {"note", &Event::note}};
  return c;
}

// Bounded to the columns, so a long user agent never fails a signing.
std::string clipped(const std::string& text, std::size_t most) {
  if (text.size() <= most) return text;
  // The limit counts bytes. If the first byte left out continues a character, the cut moves back
  // to that character's start: "abcé" is five bytes, and a limit of 4 would split the é, so the
  // cut goes from 4 to 3 and leaves "abc".
  std::size_t cut = most;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
  return text.substr(0, cut);
}

// An event without a wording here is shown under its stored name.
std::string label(const std::string& event) {
  if (event == "sent") return "Sent for signing";
  if (event == "reminded") return "Reminder sent (new link)";
  if (event == "viewed") return "Viewed";
  if (event == "signed") return "Signed";
  if (event == "declined") return "Declined";
  if (event == "countersigned") return "Counter-signed by the employer";
  if (event == "voided") return "Voided";
  return event;
}

}  // namespace

// The trail stores the result, so changing the separator or the order would stop new fingerprints
// matching those already kept for the same document.
std::string fingerprint(const std::string& title, const std::string& bodyHtml) {
  return crypto::sha256Hex(title + "\n" + bodyHtml);
}

void record(soci::session& sql, std::int64_t portfolioId, std::int64_t contractId, const std::string& event,
            const Actor& actor, const std::string& documentSha256, const std::string& note) {
  // The time is taken here, not from the caller. The event name and the fingerprint are stored
  // unclipped, unlike the actor's details and the note.
  execute(sql,
          "INSERT INTO signing_events (portfolio_id, contract_id, event, at, signer_name, signer_email, ip, "
          "user_agent, document_sha256, note) VALUES (:p, :c, :e, :at, :n, :m, :ip, :ua, :h, :note)",
          {portfolioId, contractId, event, nowIso(), clipped(actor.name, 255), clipped(actor.email, 255),
           clipped(actor.ip, 64), clipped(actor.userAgent, 512), documentSha256, clipped(note, 1000)});
}

void recordView(soci::session& sql, std::int64_t portfolioId, std::int64_t contractId, const Actor& actor,
                const std::string& documentSha256) {
  // Only views count towards the limit, whoever made them: with 19 kept the next is stored, with
  // 20 it is dropped. Other events call record directly and are not held back.
  auto views = selectNumber(sql, "SELECT COUNT(*) FROM signing_events WHERE contract_id = :c AND event = :e",
                            {contractId, std::string("viewed")});
  if (views < kMaxViewEvents) record(sql, portfolioId, contractId, "viewed", actor, documentSha256);
}

std::vector<Event> events(soci::session& sql, std::int64_t portfolioId, std::int64_t contractId) {
  // Ordered by id rather than time, so events with equal times keep the order they were inserted
  // in.
  return columns().all(sql, " FROM signing_events WHERE contract_id = :c AND portfolio_id = :p ORDER BY id",
                       {contractId, portfolioId});
}

// The label and local time are worked out on each read, so a changed wording also shows on old
// events.
json toJson(const Event& e) {
  return {{"id", e.id},
          {"event", e.event},
          {"label", label(e.event)},
          {"at", e.at},
          {"at_local", calendar::localStamp(e.at)},
          {"signer_name", e.signerName},
          {"signer_email", e.signerEmail},
          {"ip", e.ip},
          {"user_agent", e.userAgent},
          {"document_sha256", e.documentSha256},
          {"note", e.note}};
}

json trailJson(const std::vector<Event>& trail) {
  json items = json::array();
  for (const auto& e : trail) items.push_back(toJson(e));
  return {{"events", items}, {"total", trail.size()}};
}

pdf::AuditPage auditPage(std::vector<std::pair<std::string, std::string>> facts, const std::vector<Event>& trail) {
  pdf::AuditPage page;
  page.facts = std::move(facts);
  for (const auto& e : trail) {
    std::string who = e.signerName;
    // The line break is added only after a name, so an event with just an e-mail has no blank
    // first line.
    if (!e.signerEmail.empty()) who += (who.empty() ? "" : "\n") + e.signerEmail;
    std::string what = label(e.event);
    if (!e.note.empty()) what += "\n" + e.note;
    page.events.push_back({what, calendar::localStamp(e.at), who, e.ip, e.userAgent});
  }
  return page;
}

std::optional<FinalPdf> finalPdf(soci::session& sql, std::int64_t portfolioId, std::int64_t contractId) {
  struct Row {
    std::string base64, sha256, createdAt;
  };
  static const RecordColumns<Row> c = {
      {"pdf_base64", &Row::base64}, {"sha256", &Row::sha256}, {"created_at", &Row::createdAt}};
  auto row =
      c.one(sql, " FROM signed_documents WHERE contract_id = :c AND portfolio_id = :p", {contractId, portfolioId});
  // No row means no final PDF is kept yet; a row that fails the check below throws instead, so
  // callers can tell the two apart.
  if (!row) return std::nullopt;
  FinalPdf out{"", row->sha256, row->createdAt};
  if (!crypto::base64UrlDecode(row->base64, out.bytes) || crypto::sha256Hex(out.bytes) != row->sha256)
    throw std::runtime_error("The stored signed document of contract " + std::to_string(contractId) +
                             " does not match its fingerprint");
  return out;
}

FinalPdf storeFinalPdf(soci::session& sql, std::int64_t portfolioId, std::int64_t contractId, std::string bytes) {
  // The first PDF stays, and `bytes` is dropped. If the kept one fails its check, finalPdf throws
  // and nothing is overwritten.
  if (auto kept = finalPdf(sql, portfolioId, contractId)) return *kept;
  FinalPdf out{std::move(bytes), "", nowIso()};
  // Hashed from `out.bytes`, since `bytes` has been moved from by now.
  out.sha256 = crypto::sha256Hex(out.bytes);
  // The byte count is that of the raw PDF, not of the longer encoded text: 3000 bytes are stored
  // as 4000 characters and counted as 3000.
  execute(sql,
          "INSERT INTO signed_documents (portfolio_id, contract_id, pdf_base64, sha256, byte_count, created_at) "
          "VALUES (:p, :c, :b, :h, :n, :at)",
          {portfolioId, contractId, crypto::base64UrlEncode(out.bytes), out.sha256,
           static_cast<std::int64_t>(out.bytes.size()), out.createdAt});
  return out;
}

}  // namespace vessra::signing
