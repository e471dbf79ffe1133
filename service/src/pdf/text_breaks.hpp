#pragma once
// Pango's line breaking takes time growing with the square of the length of a run that offers
// no place to break, so one very long word could hold a PDF request for many seconds. Runs are
// given a break opportunity (a zero-width space) every so many characters before layout.
#include <cstddef>
#include <string>

namespace vessra::pdf {

inline constexpr std::size_t kLongestRun = 64;  // characters

// `markup` (pango markup or plain text) with U+200B after every `longest` characters of a run
// without spaces; tags and entities are passed over whole and count as nothing and one.
std::string breakLongRuns(const std::string& markup, std::size_t longest = kLongestRun);
// The same for plain text, where '<' and '&' are characters like any other.
std::string breakLongRunsInText(const std::string& text, std::size_t longest = kLongestRun);

}  // namespace vessra::pdf
