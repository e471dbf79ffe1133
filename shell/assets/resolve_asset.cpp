/*
 * Turns a request path into the bytes and MIME type of an embedded asset. resolveAsset normalizes
 * the path, converts it to a table key and looks up the path itself, then the path with ".html",
 * then its "/index.html", then the boot page, stopping at the first entry found. The store then
 * supplies that entry's bytes. On failure found stays false and error holds the reason.
 */
#include "resolve_asset.h"

#include "mime_type.h"
#include "text_codec.h"

namespace vessra::assets {

std::string normalizedAssetPath(std::string_view requestPath) {
  // Runs before decoding, so "/" becomes empty and selects index.html, while an encoded trailing
  // slash survives until assetKeyFor drops the empty component.
  if (!requestPath.empty() && requestPath.back() == '/') requestPath.remove_suffix(1);
  std::string path = percentDecode(requestPath);
  if (path.empty()) return "index.html";
  if (path.front() == '/') path.erase(0, 1);
  return path;
}

std::string assetKeyFor(std::string_view path) {
  std::string key;
  std::size_t start = 0;
  // With "a/", start reaches 2, equal to the size; substr then yields an empty component, which is
  // skipped, and start = 3 ends the loop.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(start, end - start);
    // Repeated separators and "." name nothing; ".." stays a literal component, which no key contains.
    if (!component.empty() && component != ".") {
      key += '/';
      key += component;
    }
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

AssetAnswer resolveAsset(AssetStore& store, std::string_view requestPath, const AssetLog& log) {
  const std::string path = normalizedAssetPath(requestPath);
  const auto debug = [&](const std::string& fallback) {
    if (log) log(LogLevel::Debug, "Asset `" + path + "` not found; fallback to " + fallback);
  };

  const EmbeddedAssetTable& table = store.table();
  const EmbeddedAsset* entry = table.find(assetKeyFor(path));
  if (!entry) {
    debug(path + ".html");
    entry = table.find(assetKeyFor(path + ".html"));
  }
  if (!entry) {
    debug(path + "/index.html");
    entry = table.find(assetKeyFor(path + "/index.html"));
  }
  if (!entry) {
    debug("index.html");
    entry = table.find("/index.html");
  }

  AssetAnswer answer;
  if (!entry) {
    answer.error = "asset not found: " + path;
    if (log) log(LogLevel::Error, answer.error);
    return answer;
  }
  answer.content = store.contents(*entry);
  if (!answer.content) {
    answer.error = "asset damaged: " + std::string(entry->key);
    if (log) log(LogLevel::Error, answer.error);
    return answer;
  }
  answer.found = true;
  answer.key = entry->key;
  // The type comes from the requested path, not the key: "about" served by "/about.html" is passed
  // as "about" with its bytes.
  answer.mimeType = mimeTypeFor(path, *answer.content);
  return answer;
}

}  // namespace vessra::assets
