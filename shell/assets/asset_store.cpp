#include "asset_store.h"

#include "text_codec.h"

#include <brotli/decode.h>

namespace vessra::assets {

AssetStore::AssetStore(const EmbeddedAssetTable& table) : table_(table), slots_(table.entries().size()) {}

std::shared_ptr<const std::string> AssetStore::contents(const EmbeddedAsset& entry) {
  Slot& slot = slots_.at(table_.indexOf(entry));
  std::call_once(slot.once, [&] {
    std::unique_ptr<std::string> bytes = brotliDecompress(entry.compressed, entry.compressedSize);
    if (!bytes) return;
    const std::string_view key = entry.key;
    if (key.size() >= 5 && key.substr(key.size() - 5) == ".html") *bytes = toValidUtf8(*bytes);
    slot.bytes = std::move(bytes);
  });
  return slot.bytes;
}

std::unique_ptr<std::string> brotliDecompress(const unsigned char* data, std::size_t size) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return nullptr;
  auto out = std::make_unique<std::string>();
  std::size_t availableIn = size;
  const uint8_t* nextIn = data;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::size_t availableOut = 0;
    result = BrotliDecoderDecompressStream(state, &availableIn, &nextIn, &availableOut, nullptr, nullptr);
    std::size_t chunkSize = 0;
    while (const uint8_t* chunk = BrotliDecoderTakeOutput(state, &chunkSize)) {
      if (chunkSize == 0) break;
      out->append(reinterpret_cast<const char*>(chunk), chunkSize);
    }
  }
  const bool ok = result == BROTLI_DECODER_RESULT_SUCCESS && availableIn == 0;
  BrotliDecoderDestroyInstance(state);
  if (!ok) return nullptr;
  return out;
}

const EmbeddedAsset* EmbeddedAssetTable::find(std::string_view key) const {
  std::size_t low = 0, high = entries_.size();
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (entries_[mid].key < key) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low < entries_.size() && entries_[low].key == key) return &entries_[low];
  return nullptr;
}

}  // namespace vessra::assets
