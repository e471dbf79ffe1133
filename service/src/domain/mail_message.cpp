/*
 * Builds a mail subject from a fixed prefix and cleaned, length-limited user text.
 */
#include "domain/mail_message.hpp"

namespace vessra {
namespace {
constexpr std::size_t kMaxChosenInSubject = 100;  // bytes
}  // namespace

std::string mailSubject(const std::string& fixedPrefix, const std::string& chosen) {
  std::string text;
  for (unsigned char c : chosen) text.push_back(c < 0x20 || c == 0x7f ? ' ' : static_cast<char>(c));
  if (text.size() > kMaxChosenInSubject) {
    // With a two-byte character at bytes 99 and 100, cut steps back to 99 and drops it whole.
    std::size_t cut = kMaxChosenInSubject;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    text = text.substr(0, cut) + "…";
  }
  return fixedPrefix + text;
}

}  // namespace vessra
