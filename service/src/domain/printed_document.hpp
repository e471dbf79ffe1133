#pragma once
// What an HR document's PDF shows, as the domain decides it: title, body, stamp and signature
// blocks. The PDF adapter (pdf/document_pdf.hpp) lays it out; the domain never draws.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vessra::pdf {

struct SignatureBlock {
  std::string heading;  // "Employer", "Signed by"
  std::string name, position, signedAt, ip;
  std::string imagePath;       // a stored upload "/uploads/<kind>/<name>.png", or ""
  bool signatureLine = false;  // a line to sign on paper, with the date, when nothing was signed electronically
};

// The last page of a signed document: what was signed, and each event of its signing.
struct AuditPage {
  std::vector<std::pair<std::string, std::string>> facts;  // label, value
  struct Event {
    std::string what, when, who, address, device;
  };
  std::vector<Event> events;
};

struct Document {
  std::string title;
  std::string bodyHtml;
  bool landscape = false;
  std::string stamp;  // a line under the title ("Unsigned copy", "Signed electronically ...")
  std::vector<SignatureBlock> signatures;
  std::optional<AuditPage> audit = std::nullopt;  // only on the final signed copy
};

}  // namespace vessra::pdf
