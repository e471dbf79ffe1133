#pragma once
// The one HTML allowlist of the service. Every stored or generated document body goes through
// it: the text is parsed by a real HTML parser (gumbo, as a browser would parse it) and
// written out again with only the allowed elements and attributes. Anything able to run
// script (script and style elements, event handlers, javascript: addresses, SVG and MathML,
// frames, forms) is dropped; unknown elements give up their tags but keep their text.
#include <string>

namespace vessra::html {

// Allowed: headings, paragraphs, line breaks, rules, emphasis, lists, block quotes, simple
// tables (colspan, rowspan), links (http, https, mailto) and images (http, https, paths of
// this service, PNG/JPEG/GIF data addresses). No style, class or event attribute survives.
std::string sanitize(const std::string& html);

}  // namespace vessra::html
