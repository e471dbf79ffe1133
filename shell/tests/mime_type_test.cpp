/*
 * Runs mimeTypeFor over a table of paths and contents to fix the order in which it decides:
 * recognisable content first, then the extension.
 */
#include "mime_type.h"

#include <gtest/gtest.h>

namespace vessra::assets {
namespace {

struct Case {
  std::string path;
  std::string content;
  std::string mimeType;
};

TEST(MimeType, SniffingFirstThenExtension) {
  const std::string png("\x89PNG\r\n\x1A\n....", 12);
  // The length is given because the text starts with zero bytes, which would otherwise end it
  // immediately.
  const std::string mp4 = std::string("\0\0\0\x18", 4) + "ftypisom";
  // A page.txt that starts with a doctype is HTML, so content beats the extension, while an .svg
  // stays SVG even with HTML inside. Extensions match in any letter case. A name without an
  // extension falls back to application/octet-stream, but an unknown extension gives text/html.
  const Case cases[] = {
      {"logo.png", png, "image/png"},
      {"logo", png, "image/png"},  // no extension, but the bytes say what it is
      {"page.txt", "<!DOCTYPE html><html>", "text/html"},
      {"page", "\xEF\xBB\xBF  \n<html lang=\"en\">", "text/html"},
      {"feed.rss", "<?xml version=\"1.0\"?><rss/>", "text/xml"},
      {"placeholder.svg", "<?xml version=\"1.0\"?><svg/>", "image/svg+xml"},  // never sniffed
      {"icon.SVG", "<html>", "image/svg+xml"},
      {"clip.mp4", mp4, "video/mp4"},
      {"doc.pdf", "%PDF-1.7", "application/pdf"},
      {"font.woff2", "wOF2....", "font/woff2"},
      {"robots.txt", "User-agent: *", "text/plain"},
      {"notes.txt", "BMX is not a bitmap", "text/plain"},
      {"notes.txt", "<abbr>not a document</abbr>", "text/plain"},  // "<a" needs a delimiter
      {"app.js", "export const a = 1;", "text/javascript"},
      {"app.mjs", "export{}", "text/javascript"},
      {"style.css", "a{}", "text/css"},
      {"style.less", "a{}", "text/css"},
      {"style.sass", "a", "text/css"},
      {"style.styl", "a", "text/css"},
      {"STYLE.CSS", "a{}", "text/css"},
      {"table.csv", "a,b", "text/csv"},
      {"data.json", "{}", "application/json"},
      {"data.jsonld", "{}", "application/ld+json"},
      {"letter.rtf", "{\\rtf1}", "application/rtf"},
      {"blob.bin", "abc", "application/octet-stream"},
      {"LICENSE", "MIT", "application/octet-stream"},
      {"chunk.map", "{}", "text/html"},  // an unknown extension
  };
  // EXPECT lets the remaining cases run after a failure, and the path names the failing one.
  for (const Case& c : cases) EXPECT_EQ(mimeTypeFor(c.path, c.content), c.mimeType) << c.path;
}

}  // namespace
}  // namespace vessra::assets
