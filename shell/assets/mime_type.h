#pragma once
// The MIME type an asset is served with: content sniffing first, then the extension table.

#include <optional>
#include <string>
#include <string_view>

namespace vessra::assets {

// The type recognised from the content's leading bytes (binary signatures, HTML and XML markup),
// or nothing.
std::optional<std::string_view> sniffMimeType(std::string_view content);

// The type for the extension after the last "." of path: application/octet-stream without any ".",
// text/html for an extension the table does not know.
std::string_view mimeTypeForExtension(std::string_view path);

// Sniffing wins unless the path ends with ".svg" (an SVG that starts with an XML declaration must stay
// image/svg+xml) or the sniffed type is text/plain.
std::string mimeTypeFor(std::string_view path, std::string_view content);

}  // namespace vessra::assets
