// The table the build embedded from the front end's output.

#include "resolve_asset.h"

#include <gtest/gtest.h>

namespace vessra::assets {
namespace {

// Checks the order and the key form that lookup depends on, then the presence of files the front
// end must deliver.
TEST(EmbeddedTable, HoldsTheBuiltFrontEndUnderSlashKeys) {
  const EmbeddedAssetTable& table = embeddedAssetTable();
  ASSERT_FALSE(table.entries().empty()) << "the front end was not built before the shell";
  std::string previous;
  for (const EmbeddedAsset& entry : table.entries()) {
    EXPECT_EQ(entry.key.front(), '/') << entry.key;
    // The comparison is strict, so duplicate keys fail as well. The first key is compared with the
    // empty string, which sorts before any other text.
    EXPECT_LT(previous, entry.key) << "keys must be sorted for lookup";
    previous = entry.key;
  }
  for (const char* key : {"/index.html", "/robots.txt", "/favicon.ico", "/placeholder.svg", "/coming-soon.html"}) {
    EXPECT_NE(table.find(key), nullptr) << key;
  }
}

// Follows the path of a real start: an app route is answered with the boot page, and the script
// named there must resolve too.
TEST(EmbeddedTable, ServesTheBootPageAndTheMainProgram) {
  AssetStore store(embeddedAssetTable());
  const AssetAnswer boot = resolveAsset(store, "/clients/42");
  ASSERT_TRUE(boot.found);
  EXPECT_EQ(boot.key, "/index.html");
  EXPECT_EQ(boot.mimeType, "text/html");
  EXPECT_NE(boot.content->find("id=\"root\""), std::string::npos);

  // The boot page names its main program; that path must come back as a script.
  const std::size_t at = boot.content->find("/assets/index-");
  ASSERT_NE(at, std::string::npos);
  // Cuts from the start of the path through ".js". With at 100 and ".js" found at 117, the length
  // is 117 + 3 - 100 = 20, which fits "/assets/index-abc.js". This relies on the script being the
  // first such path in the page.
  const std::string script = boot.content->substr(at, boot.content->find(".js", at) + 3 - at);
  const AssetAnswer program = resolveAsset(store, script);
  ASSERT_TRUE(program.found);
  EXPECT_EQ(program.key, script);
  EXPECT_EQ(program.mimeType, "text/javascript");

  EXPECT_EQ(resolveAsset(store, "/robots.txt").mimeType, "text/plain");
}

}  // namespace
}  // namespace vessra::assets
