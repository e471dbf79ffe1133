#pragma once
// Answering a request on the private origin from the embedded assets.

#include "asset_store.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vessra::assets {

enum class LogLevel { Debug, Error };
using AssetLog = std::function<void(LogLevel level, const std::string& line)>;

struct AssetAnswer {
  bool found = false;
  std::string key;                             // the table entry served, e.g. "/index.html"
  std::shared_ptr<const std::string> content;  // decompressed bytes
  std::string mimeType;
  std::string error;  // when !found: "asset not found: {path}"
};

// requestPath is the URL path as sent (still percent-encoded). Any path that names no asset is answered
// with the boot page "/index.html", so the front end's router can show deep links.
AssetAnswer resolveAsset(AssetStore& store, std::string_view requestPath, const AssetLog& log = {});

// The path of the lookup (step 3 of the rule): trailing "/" dropped, percent-decoded, "index.html" when
// empty, one leading "/" dropped.
std::string normalizedAssetPath(std::string_view requestPath);

// The table key for a normalized path: its non-empty components (without ".") joined by "/" after a "/".
std::string assetKeyFor(std::string_view path);

}  // namespace vessra::assets
