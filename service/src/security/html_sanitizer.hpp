#pragma once
// The one HTML allowlist of the service. Every stored or generated document body goes through
// it: the text is parsed by a real HTML parser (gumbo, as a browser would parse it) and
// written out again with only the allowed elements and attributes. Anything able to run
// script (script and style elements, event handlers, javascript: addresses, SVG and MathML,
// frames, forms) is dropped; unknown elements give up their tags but keep their text.
//
// A body nested deeper or holding more elements than any document needs is refused before
// it is parsed: parsing and walking cost grows with nesting, and one request of one user
// must not take the memory or the stack of the service.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace vessra::html {

// Allowed: headings, paragraphs, line breaks, rules, emphasis, lists, block quotes, simple
// tables (colspan, rowspan), links (http, https, mailto) and images (http, https, paths of
// this service, PNG/JPEG/GIF data addresses). No style, class or event attribute survives.
// Throws TooComplex beyond kMaxNesting levels or kMaxElements elements.
std::string sanitize(const std::string& html);

constexpr std::size_t kMaxNesting = 100;
constexpr std::size_t kMaxElements = 20000;

struct TooComplex : std::runtime_error {
  TooComplex();
};

}  // namespace vessra::html
