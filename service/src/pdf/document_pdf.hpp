#pragma once
// An HR document (contract, policy, letter) as a PDF: A4, cairo + pango, no browser. The body
// is first passed through the HTML sanitiser and then laid out from what its allowlist keeps:
// headings, paragraphs with emphasis, lists, rules, simple tables and PNG images (stored
// uploads or PNG data addresses). Signature blocks follow the body.
#include <filesystem>
#include <string>

#include "domain/printed_document.hpp"

namespace vessra::pdf {

std::string documentPdf(const Document& doc, const std::filesystem::path& dataDir);

}  // namespace vessra::pdf
