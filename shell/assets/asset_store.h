#pragma once
// Decompressed assets, each decompressed once on first use and kept for the life of the store.

#include "embedded_asset_table.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vessra::assets {

class AssetStore {
 public:
  explicit AssetStore(const EmbeddedAssetTable& table);

  const EmbeddedAssetTable& table() const { return table_; }

  // The entry's bytes as served: decompressed, and for ".html" entries made valid UTF-8.
  // Null when the compressed bytes are damaged. Safe to call from several threads.
  std::shared_ptr<const std::string> contents(const EmbeddedAsset& entry);

 private:
  struct Slot {
    std::once_flag once;
    std::shared_ptr<const std::string> bytes;
  };
  const EmbeddedAssetTable& table_;
  std::vector<Slot> slots_;
};

// Brotli-decompresses one buffer; null on damaged or truncated input.
std::unique_ptr<std::string> brotliDecompress(const unsigned char* data, std::size_t size);

}  // namespace vessra::assets
