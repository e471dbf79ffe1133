/*
 * Builds an asset table in memory from plain text, so that tests can run the real lookup and
 * decompression without the built front end. FixtureTable compresses the contents and owns the
 * bytes its entries point to, so it must outlive the table and any store built on it.
 */
#include "asset_fixture.h"

#include <brotli/encode.h>

#include <algorithm>
#include <stdexcept>

namespace vessra::assets::testing {

std::string brotliCompress(const std::string& input) {
  // Going in, size is the room available; coming out, it is the length written, to which the
  // output is then cut. The bound is 0 when it can't be computed, and a plain estimate replaces
  // it.
  std::size_t size = BrotliEncoderMaxCompressedSize(input.size());
  if (size == 0) size = input.size() + 1024;
  std::string output(size, '\0');
  if (!BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, input.size(),
                             reinterpret_cast<const uint8_t*>(input.data()), &size,
                             reinterpret_cast<uint8_t*>(output.data()))) {
    throw std::runtime_error("compression failed");
  }
  output.resize(size);
  return output;
}

FixtureTable::FixtureTable(std::vector<std::pair<std::string, std::string>> files) {
  // Lookup by key needs sorted entries, so callers may list files in any order.
  std::sort(files.begin(), files.end());
  keys_.reserve(files.size());
  compressed_.reserve(files.size());
  for (auto& [key, content] : files) {
    keys_.push_back(key);
    compressed_.push_back(content == "!damaged" ? std::string("not brotli at all") : brotliCompress(content));
  }
  // A second loop, because the entries point into compressed_: strings still being added could
  // move and leave those pointers dangling.
  for (std::size_t i = 0; i < files.size(); ++i) {
    entries_.push_back(
        EmbeddedAsset{keys_[i], reinterpret_cast<const unsigned char*>(compressed_[i].data()), compressed_[i].size()});
  }
  table_ = EmbeddedAssetTable(entries_);
}

// The icon gives its length of 8 explicitly, as its zero bytes would otherwise end the text at
// once. The report and raw.bin both hold invalid UTF-8, to show that HTML is repaired and other
// content isn't.
std::vector<std::pair<std::string, std::string>> shippingLikeFiles() {
  return {
      {"/index.html",
       "<!doctype html>\n<html lang=\"en\"><head><title>Boot</title></head>"
       "<body><div id=\"root\"></div></body></html>"},
      {"/assets/index-abc123.js", "import{a as b}from\"./pdf-def456.js\";console.log(b);"},
      {"/assets/index-abc123.css", "body{margin:0}"},
      {"/coming-soon.html", "<!DOCTYPE html><title>Soon</title>"},
      {"/robots.txt", "User-agent: *\nAllow: /\n"},
      {"/favicon.ico", std::string("\x00\x00\x01\x00\x01\x00\x10\x10", 8) + "icon"},
      {"/placeholder.svg", "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
      {"/docs/index.html", "<html><body>docs</body></html>"},
      {"/report.html", "<p>caf\xE9 \xFF</p>"},
      {"/raw.bin", "\xFF\xFE raw"},
  };
}

}  // namespace vessra::assets::testing
