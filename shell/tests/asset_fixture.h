#pragma once
// A small in-memory EmbeddedAssetTable, compressed the way the build tool does it.

#include "embedded_asset_table.h"

#include <string>
#include <utility>
#include <vector>

namespace vessra::assets::testing {

using Files = std::vector<std::pair<std::string, std::string>>;

class FixtureTable {
 public:
  // Pairs of key and uncompressed content. A content of "!damaged" stores bytes that are not Brotli.
  explicit FixtureTable(std::vector<std::pair<std::string, std::string>> files);
  FixtureTable(const FixtureTable&) = delete;
  FixtureTable& operator=(const FixtureTable&) = delete;

  const EmbeddedAssetTable& table() const { return table_; }

 private:
  std::vector<std::string> keys_;
  std::vector<std::string> compressed_;
  std::vector<EmbeddedAsset> entries_;
  EmbeddedAssetTable table_;
};

// The shipping set in miniature.
std::vector<std::pair<std::string, std::string>> shippingLikeFiles();

std::string brotliCompress(const std::string& input);

}  // namespace vessra::assets::testing
