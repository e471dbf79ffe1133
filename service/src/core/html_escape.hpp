#pragma once
// The one HTML escaper: text made safe as HTML text or as a quoted attribute value.
#include <string>

namespace vessra {

// & < > " ' as entities; everything else unchanged.
std::string escapeHtml(const std::string& text);

}  // namespace vessra
