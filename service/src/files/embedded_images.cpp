#include "files/embedded_images.hpp"

#include <algorithm>
#include <cctype>

#include "core/api_error.hpp"
#include "files/images.hpp"
#include "security/crypto.hpp"

namespace vessra::images {
namespace {

bool startsWithNoCase(const std::string& s, std::size_t at, const std::string& prefix) {
  if (s.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[at + i])) != prefix[i]) return false;
  return true;
}

bool base64Char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '-' || c == '_' || c == '=';
}

}  // namespace

std::optional<std::string> decodeDataAddress(const std::string& address) {
  static const std::string prefix = "data:image/";
  if (!startsWithNoCase(address, 0, prefix)) return std::nullopt;
  auto marker = address.find(";base64,", prefix.size());
  if (marker == std::string::npos) return std::nullopt;
  std::string text;
  text.reserve(address.size() - marker);
  for (std::size_t i = marker + 8; i < address.size(); ++i) {
    char c = address[i];
    if (c == '=') break;
    if (!base64Char(c)) return std::nullopt;
    // The one decoder reads the URL-safe alphabet.
    text += c == '+' ? '-' : c == '/' ? '_' : c;
  }
  std::string bytes;
  if (!crypto::base64UrlDecode(text, bytes)) return std::nullopt;
  return bytes;
}

void checkEmbeddedImages(const std::string& html, const std::string& field) {
  static const std::string prefix = "data:image/";
  for (std::size_t at = 0; at < html.size(); ++at) {
    if (!startsWithNoCase(html, at, prefix)) continue;
    // The address runs to the end of the attribute value.
    std::size_t end = at + prefix.size();
    while (end < html.size() && html[end] != '"' && html[end] != '\'' && html[end] != '>' &&
           !std::isspace(static_cast<unsigned char>(html[end])))
      ++end;
    // Larger than the byte limit already in its encoded form: no need to decode it.
    if ((end - at) / 4 * 3 > kMaxBytes + 64)
      throw invalidField(field, "An image in the text may not be greater than 5 MB.");
    // What does not decode to a known image is never drawn: only real images are measured.
    auto bytes = decodeDataAddress(html.substr(at, end - at));
    if (bytes && sniff(*bytes)) {
      if (auto problem = limitProblem(*bytes, "An image in the text")) throw invalidField(field, *problem);
    }
    at = end;
  }
}

}  // namespace vessra::images
