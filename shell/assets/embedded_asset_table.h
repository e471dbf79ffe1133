#pragma once
// The front end's build output, compiled into the executable as Brotli-compressed bytes.
// The generated source (see tools/embed_assets.cpp) defines embeddedAssetTable().

#include <cstddef>
#include <span>
#include <string_view>

namespace vessra::assets {

struct EmbeddedAsset {
  std::string_view key;  // the asset's path with a leading "/", e.g. "/index.html"
  const unsigned char* compressed;
  std::size_t compressedSize;
};

// Entries sorted by key (the generator sorts them); lookup is by exact key.
class EmbeddedAssetTable {
 public:
  constexpr EmbeddedAssetTable() = default;
  constexpr explicit EmbeddedAssetTable(std::span<const EmbeddedAsset> entries) : entries_(entries) {}

  const EmbeddedAsset* find(std::string_view key) const;
  std::span<const EmbeddedAsset> entries() const { return entries_; }
  // Position of an entry of this table, for per-entry caches.
  std::size_t indexOf(const EmbeddedAsset& entry) const { return static_cast<std::size_t>(&entry - entries_.data()); }

 private:
  std::span<const EmbeddedAsset> entries_;
};

// Defined by the generated source linked into the shell.
const EmbeddedAssetTable& embeddedAssetTable();

}  // namespace vessra::assets
