/*
 * Pins down how a request path becomes an entry of the table, with its key, type, content, log
 * lines and errors. Tests build a small fixture table with a store on top and call resolveAsset as
 * a caller would. The parameterised cases cover lookups that succeed, and the separate tests cover
 * the fallback log, failures, text repair and sharing between threads.
 */
#include "resolve_asset.h"
#include "asset_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace vessra::assets {
namespace {

using testing::FixtureTable;
using testing::shippingLikeFiles;

// A request path with the table key and type expected in the answer.
struct Case {
  const char* path;
  const char* key;
  const char* mimeType;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it, a failing case would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << '"' << c.path << '"'; }

class ResolveAssetTest : public ::testing::TestWithParam<Case> {};

TEST_P(ResolveAssetTest, AnswersFromTheTable) {
  FixtureTable fixture(shippingLikeFiles());
  AssetStore store(fixture.table());
  const Case& c = GetParam();
  const AssetAnswer answer = resolveAsset(store, c.path);
  ASSERT_TRUE(answer.found) << answer.error;
  EXPECT_EQ(answer.key, c.key);
  EXPECT_EQ(answer.mimeType, c.mimeType);
}

// The cases cover the steps in turn: an exact key, then the name with .html ("/coming-soon"), then
// its index.html ("/docs"), then the boot page ("/login"). Percent escapes are decoded first, so
// "/%69ndex.html" asks for "/index.html", and doubled slashes, "." components and a trailing slash
// make no difference.
INSTANTIATE_TEST_SUITE_P(
    Paths, ResolveAssetTest,
    ::testing::Values(Case{"/", "/index.html", "text/html"}, Case{"", "/index.html", "text/html"},
                      Case{"/clients/42", "/index.html", "text/html"}, Case{"/login", "/index.html", "text/html"},
                      Case{"/coming-soon", "/coming-soon.html", "text/html"},
                      Case{"/assets/index-abc123.js", "/assets/index-abc123.js", "text/javascript"},
                      Case{"/assets/index-abc123.css", "/assets/index-abc123.css", "text/css"},
                      Case{"/robots.txt", "/robots.txt", "text/plain"},
                      Case{"/favicon.ico", "/favicon.ico", "image/vnd.microsoft.icon"},
                      Case{"/placeholder.svg", "/placeholder.svg", "image/svg+xml"},
                      Case{"/index.html/", "/index.html", "text/html"},
                      Case{"/index%2Ehtml", "/index.html", "text/html"},
                      Case{"/%69ndex.html", "/index.html", "text/html"}, Case{"/docs", "/docs/index.html", "text/html"},
                      Case{"/docs/", "/docs/index.html", "text/html"},
                      Case{"//assets//index-abc123.js", "/assets/index-abc123.js", "text/javascript"},
                      Case{"/./robots.txt", "/robots.txt", "text/plain"},
                      // ".." is a literal component: it never climbs, the boot page answers.
                      Case{"/assets/../robots.txt", "/index.html", "text/html"},
                      Case{"/%2e%2e/%2e%2e/etc/passwd", "/index.html", "text/html"},
                      // The boot page is sniffed as HTML whatever path fetched it.
                      Case{"/missing.js", "/index.html", "text/html"}));

// The log shows the order of the attempts, one line for each fallback, with the path written
// without its leading slash.
TEST(ResolveAssetLog, WritesTheThreeFallbackLinesForADeepLink) {
  FixtureTable fixture(shippingLikeFiles());
  AssetStore store(fixture.table());
  std::vector<std::string> lines;
  resolveAsset(store, "/clients/42", [&](LogLevel level, const std::string& line) {
    EXPECT_EQ(level, LogLevel::Debug);
    lines.push_back(line);
  });
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Asset `clients/42` not found; fallback to clients/42.html",
                       "Asset `clients/42` not found; fallback to clients/42/index.html",
                       "Asset `clients/42` not found; fallback to index.html",
                   }));

  lines.clear();
  resolveAsset(store, "/coming-soon", [&](LogLevel, const std::string& line) { lines.push_back(line); });
  // A single line, because the search stops at the first candidate that exists.
  EXPECT_EQ(lines, std::vector<std::string>{"Asset `coming-soon` not found; fallback to coming-soon.html"});

  lines.clear();
  resolveAsset(store, "/", [&](LogLevel, const std::string& line) { lines.push_back(line); });
  // "/" means the boot page directly, so no fallback is logged.
  EXPECT_TRUE(lines.empty());
}

// The trailing slash is gone from the reported name: "/nothing/" becomes "nothing". Fallback lines
// may come before the error, so just the last line is compared.
TEST(ResolveAssetFailure, WithoutBootPageFailsWithErrorLog) {
  FixtureTable fixture(testing::Files{{"/robots.txt", "User-agent: *"}});
  AssetStore store(fixture.table());
  std::vector<std::pair<LogLevel, std::string>> lines;
  const AssetAnswer answer = resolveAsset(
      store, "/nothing/", [&](LogLevel level, const std::string& line) { lines.emplace_back(level, line); });
  EXPECT_FALSE(answer.found);
  EXPECT_EQ(answer.error, "asset not found: nothing");
  // Must stop the test when it fails, since back() on an empty vector is undefined.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), std::make_pair(LogLevel::Error, std::string("asset not found: nothing")));
}

// The boot page is in the table, yet it isn't used as a substitute: an entry that exists but can't
// be decompressed ends the lookup with its own error.
TEST(ResolveAssetFailure, DamagedEntryIsAnErrorNotGarbage) {
  FixtureTable fixture(testing::Files{{"/index.html", "<html></html>"}, {"/broken.js", "!damaged"}});
  AssetStore store(fixture.table());
  const AssetAnswer answer = resolveAsset(store, "/broken.js");
  EXPECT_FALSE(answer.found);
  EXPECT_EQ(answer.error, "asset damaged: /broken.js");
}

TEST(AssetContent, HtmlIsMadeValidUtf8AndOtherBytesStayAsTheyAre) {
  FixtureTable fixture(shippingLikeFiles());
  AssetStore store(fixture.table());
  // The bytes E9 and FF aren't valid UTF-8 here, and each is replaced by U+FFFD, written EF BF BD.
  // The same kind of bytes in raw.bin come back unchanged because it isn't HTML.
  EXPECT_EQ(*resolveAsset(store, "/report.html").content, "<p>caf\xEF\xBF\xBD \xEF\xBF\xBD</p>");
  EXPECT_EQ(*resolveAsset(store, "/raw.bin").content, "\xFF\xFE raw");
  EXPECT_EQ(*resolveAsset(store, "/robots.txt").content, "User-agent: *\nAllow: /\n");
}

// Asks for one entry from eight threads at once. Equal addresses show that all of them received
// the same object and not copies with equal text.
TEST(AssetContent, EachEntryIsDecompressedOnceAcrossThreads) {
  FixtureTable fixture(shippingLikeFiles());
  AssetStore store(fixture.table());
  const EmbeddedAsset* entry = fixture.table().find("/assets/index-abc123.js");
  ASSERT_NE(entry, nullptr);
  std::vector<std::shared_ptr<const std::string>> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // Each thread writes to its own slot of a vector that doesn't grow, so the slots need no lock;
    // they are read after all threads have been joined.
    threads.emplace_back([&, i] { seen[i] = store.contents(*entry); });
  }
  for (auto& thread : threads) thread.join();
  // The vector keeps the shared pointers alive, so a second copy couldn't appear at the same
  // address by chance.
  for (const auto& bytes : seen) EXPECT_EQ(bytes.get(), seen.front().get());
  EXPECT_EQ(store.contents(*entry).get(), seen.front().get());
}

}  // namespace
}  // namespace vessra::assets
