// Random request paths never crash the resolver and are only ever answered with an entry of the table.

#include "asset_fixture.h"
#include "resolve_asset.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>

namespace vessra::assets {
namespace {

// Joins up to 11 pieces picked for trouble: separators, dots, broken or odd percent escapes,
// invalid UTF-8 and zero bytes. The zero byte is built with a count because a plain literal would
// be an empty string.
std::string randomPath(std::mt19937& random) {
  static const std::array<std::string, 24> pieces = {"/",     "//",    "..",         "%2e%2e", "%2E",
                                                     "%2f",   "%2F",   "%",          "%z",     "%ff",
                                                     "\xFF",  "\xC3",  "%C3%A9",     "%00",    std::string(1, '\0'),
                                                     "index", ".html", "index.html", "assets", "robots.txt",
                                                     "?",     "#",     "\\",         "docs"};
  // Half of the paths lack the leading slash, and with no pieces the result is "" or "/".
  std::string path = random() % 2 ? "/" : "";
  const std::size_t count = random() % 12;
  for (std::size_t i = 0; i < count; ++i) path += pieces[random() % pieces.size()];
  // About one path in 50 also gets 20000 to 69999 copies of a single character, to try very long
  // input.
  if (random() % 50 == 0) path += std::string(20000 + random() % 50000, "a/%."[random() % 4]);
  return path;
}

TEST(ResolveAssetProperty, RandomPathsAreAnsweredOnlyFromTheTable) {
  testing::FixtureTable fixture(testing::shippingLikeFiles());
  AssetStore store(fixture.table());
  std::set<std::string> keys;
  for (const EmbeddedAsset& entry : fixture.table().entries()) keys.insert(std::string(entry.key));

  // The fixed seed repeats the same paths on each run, so a failure can be reproduced.
  std::mt19937 random(20261215);
  for (int i = 0; i < 8000; ++i) {
    const std::string path = randomPath(random);
    const AssetAnswer answer = resolveAsset(store, path, [](LogLevel, const std::string&) {});
    // The fixture has a boot page as the last fallback, so even nonsense must be answered.
    ASSERT_TRUE(answer.found) << path;
    ASSERT_EQ(keys.count(answer.key), 1u) << path;
    // Compares pointers, not text: the answer must share the content object held by the store.
    ASSERT_EQ(answer.content, store.contents(*fixture.table().find(answer.key))) << path;
    ASSERT_FALSE(answer.mimeType.empty());
  }
}

// Without a boot page there are two permitted outcomes: the single entry, or an error that names
// the missing asset.
TEST(ResolveAssetProperty, WithoutBootPageRandomPathsFailCleanly) {
  testing::FixtureTable fixture(testing::Files{{"/robots.txt", "User-agent: *"}});
  AssetStore store(fixture.table());
  std::mt19937 random(7);
  for (int i = 0; i < 5000; ++i) {
    const std::string path = randomPath(random);
    const AssetAnswer answer = resolveAsset(store, path);
    if (answer.found) {
      ASSERT_EQ(answer.key, "/robots.txt") << path;
    } else {
      // Searching backwards from position 0 can match just at the start, so this tests the prefix.
      ASSERT_EQ(answer.error.rfind("asset not found: ", 0), 0u) << path;
    }
  }
}

}  // namespace
}  // namespace vessra::assets
