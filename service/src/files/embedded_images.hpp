#pragma once
// Images written into HTML as data addresses ("data:image/png;base64,..."): the same limits as
// uploads (files/images.hpp) apply, read from the image's header without decoding it, both when
// a body is stored and when it is drawn.
#include <optional>
#include <string>

namespace vessra::images {

// The bytes of a "data:image/<type>;base64,<data>" address (standard or URL-safe alphabet);
// nullopt for anything else.
std::optional<std::string> decodeDataAddress(const std::string& address);

// Refuses (422 on `field`) HTML holding a data-address image that breaks the upload limits.
void checkEmbeddedImages(const std::string& html, const std::string& field);

}  // namespace vessra::images
