#pragma once
// An HR document (contract, policy, letter) as a PDF: A4, cairo + pango, no browser. The body
// is first passed through the HTML sanitiser and then laid out from what its allowlist keeps:
// headings, paragraphs with emphasis, lists, rules, simple tables and PNG images (stored
// uploads or PNG data addresses). Signature blocks follow the body.
#include <filesystem>
#include <string>
#include <vector>

namespace vessra::pdf {

struct SignatureBlock {
  std::string heading;  // "Employer", "Signed by"
  std::string name, position, signedAt, ip;
  std::string imagePath;  // a stored upload "/uploads/<kind>/<name>.png", or ""
};

struct Document {
  std::string title;
  std::string bodyHtml;
  bool landscape = false;
  std::string stamp;  // a line under the title ("Unsigned copy", "Signed electronically ...")
  std::vector<SignatureBlock> signatures;
};

std::string documentPdf(const Document& doc, const std::filesystem::path& dataDir);

}  // namespace vessra::pdf
