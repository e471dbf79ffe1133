#pragma once
// What an HR document's PDF shows, as the domain decides it: title, body, stamp and signature
// blocks. The PDF adapter (pdf/document_pdf.hpp) lays it out; the domain never draws.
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

}  // namespace vessra::pdf
