#pragma once
// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF): text that passes
// here can always be written out as JSON, so it is checked before anything is stored.
#include <string>

namespace vessra {

bool validUtf8(const std::string& s);

// At most `maxChars` characters of valid UTF-8 text, cut on a character boundary.
std::string utf8Prefix(const std::string& s, std::size_t maxChars);

}  // namespace vessra
