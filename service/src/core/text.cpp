/*
 * Checks and tidies text typed into forms, keeping no state between calls. The e-mail check
 * answers yes or no, while the phone and web address helpers return the form to keep, or turn
 * input down by giving back the typed text or an empty string. The web address helper folds case
 * first, so a scheme matches however it is written.
 */
#include "core/text.hpp"

#include <algorithm>
#include <cctype>

namespace vessra {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string label(const std::string& key) {
  std::string out = key;
  std::replace(out.begin(), out.end(), '_', ' ');
  return out;
}

bool validEmail(const std::string& s) {
  if (s.size() > 254) return false;
  auto at = s.find('@');
  if (at == std::string::npos || at == 0 || s.find('@', at + 1) != std::string::npos) return false;
  auto dot = s.find('.', at + 2);
  if (dot == std::string::npos || dot + 1 >= s.size()) return false;
  return std::none_of(s.begin(), s.end(),
                      [](unsigned char c) { return std::isspace(c) || c < 0x20 || c == '<' || c == '>' || c == ','; });
}

std::string internationalPhone(const std::string& typed) {
  std::string digits;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    if (c == ' ' || c == '-' || c == '(' || c == ')') continue;
    // A plus counts only as the first kept character; a later one reaches the digit test and the
    // typed text goes back.
    if (c == '+' && digits.empty()) {
      digits += c;
      continue;
    }
    if (c < '0' || c > '9') return typed;
    digits += c;
  }
  if (digits.size() == 10 && digits[0] == '0') return "+27" + digits.substr(1);
  if (digits.size() == 11 && digits.rfind("27", 0) == 0) return "+" + digits;
  return digits.empty() ? typed : digits;
}

std::string webAddress(const std::string& typed) {
  if (typed.empty()) return "";
  for (unsigned char c : typed)
    if (c <= ' ' || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '\\') return "";
  const std::string folded = lower(typed);
  if (folded.rfind("https://", 0) == 0 || folded.rfind("http://", 0) == 0)
    return folded.size() > folded.find("//") + 2 ? typed : "";
  // Any other scheme is refused; a bare host name (letters, digits, dots, a dot before the
  // top-level part) becomes an https address.
  const auto colon = typed.find(':');
  const auto slash = typed.find('/');
  // A colon ahead of the first slash is read as a scheme, so "data:x" gives "".
  if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) return "";
  const std::string host = typed.substr(0, slash);
  if (host.find('.') == std::string::npos || host.front() == '.' || host.back() == '.') return "";
  return "https://" + typed;
}

}  // namespace vessra
