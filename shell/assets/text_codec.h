#pragma once
// Byte-level text helpers for request paths.

#include <string>
#include <string_view>

namespace vessra::assets {

// Replaces every invalid UTF-8 sequence with U+FFFD (one per maximal invalid subpart, as browsers do).
std::string toValidUtf8(std::string_view bytes);

// Decodes %XX escapes (an incomplete or non-hex escape stays as it is), then makes the result valid UTF-8.
std::string percentDecode(std::string_view text);

}  // namespace vessra::assets
