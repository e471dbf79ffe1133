#pragma once
// The signing trail of a contract: every event of its signing link with who, when, from which
// address and device, and the fingerprint of the document at that moment; and its final
// signed PDF, rendered once when the last required signature is given and kept with its
// SHA-256, so later changes to templates, employer signatures or the person never alter it.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/printed_document.hpp"

namespace vessra::signing {

using nlohmann::json;

// Views of the public page a stranger holding the link can add to one contract's trail.
inline constexpr int kMaxViewEvents = 20;

struct Actor {
  std::string name, email, ip, userAgent;
};

struct Event {
  std::int64_t id = 0;
  std::string event;  // sent, reminded, viewed, signed, declined, countersigned, voided
  std::string at;     // UTC
  std::string signerName, signerEmail, ip, userAgent, documentSha256, note;
};

// SHA-256 of what a person is asked to sign: the title and the stored body.
std::string fingerprint(const std::string& title, const std::string& bodyHtml);

void record(soci::session& sql, std::int64_t portfolioId, std::int64_t contractId, const std::string& event,
            const Actor& actor, const std::string& documentSha256 = "", const std::string& note = "");
// A view of the signing page; past kMaxViewEvents for the contract nothing more is kept.
void recordView(soci::session& sql, std::int64_t portfolioId, std::int64_t contractId, const Actor& actor,
                const std::string& documentSha256);

std::vector<Event> events(soci::session& sql, std::int64_t portfolioId, std::int64_t contractId);
json toJson(const Event& e);  // with `at_local`, the time as Johannesburg reads it
json trailJson(const std::vector<Event>& trail);

// The audit page of the final PDF: the facts given, then each event in SAST.
pdf::AuditPage auditPage(std::vector<std::pair<std::string, std::string>> facts, const std::vector<Event>& trail);

struct FinalPdf {
  std::string bytes, sha256, createdAt;
};
std::optional<FinalPdf> finalPdf(soci::session& sql, std::int64_t portfolioId, std::int64_t contractId);
// Keeps `bytes` as the contract's final PDF; when one is kept already it stays and is returned.
FinalPdf storeFinalPdf(soci::session& sql, std::int64_t portfolioId, std::int64_t contractId, std::string bytes);

}  // namespace vessra::signing
