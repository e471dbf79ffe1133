// What a PDF costs is bounded by what it draws: images beyond the upload limits are never
// decoded (a placeholder stands in), long runs of text get places to break, and text beyond
// the per-document limit is left out with a note.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/api_error.hpp"
#include "files/embedded_images.hpp"
#include "pdf/document_pdf.hpp"
#include "pdf/text_breaks.hpp"
#include "security/crypto.hpp"

// fontconfig keeps its caches until the process ends; that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace vessra {
namespace {

namespace fs = std::filesystem;

// A PNG whose header claims width x height; nothing after it decodes.
std::string pngHeader(std::uint32_t width, std::uint32_t height) {
  std::string b = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0dIHDR", 8);
  for (auto v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<char>((v >> shift) & 0xFF));
  b += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
  return b + std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
}

// A real 4 x 4 PNG, made by cairo.
std::string smallPng() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  std::string out;
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  cairo_surface_destroy(s);
  return out;
}

std::string dataAddress(const std::string& bytes) {
  std::string text = crypto::base64UrlEncode(bytes);
  for (char& c : text) c = c == '-' ? '+' : c == '_' ? '/' : c;
  return "data:image/png;base64," + text;
}

class PdfBounds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { crypto::init(); }
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vessra-pdf-" + crypto::randomHex(6));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string text(const std::string& pdf) {
    auto file = dir_ / "out.pdf";
    std::ofstream(file, std::ios::binary) << pdf;
    std::string out;
    FILE* pipe = popen(("pdftotext -layout '" + file.string() + "' -").c_str(), "r");
    char buf[4096];
    for (std::size_t n; pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    if (pipe) pclose(pipe);
    return out;
  }

  fs::path dir_;
};

// The alignment the editor keeps reaches the page: -layout places each line where it stands.
TEST_F(PdfBounds, ParagraphsAndHeadingsKeepTheirAlignment) {
  pdf::Document doc{"Letter",
                    "<h2 style=\"text-align: center\">Centred heading</h2><p style=\"text-align: right\">Right "
                    "line</p><p>Left line</p>",
                    false,
                    "",
                    {}};
  std::string out = text(pdf::documentPdf(doc, dir_));
  auto column = [&](const std::string& words) {
    auto at = out.find(words);
    if (at == std::string::npos) return std::string::npos;
    auto lineStart = out.rfind('\n', at);
    return at - (lineStart == std::string::npos ? 0 : lineStart + 1);
  };
  ASSERT_NE(column("Left line"), std::string::npos) << out;
  EXPECT_LT(column("Left line"), 5u) << out;
  EXPECT_GT(column("Centred heading"), 8u) << out;
  EXPECT_GT(column("Right line"), column("Centred heading")) << out;
}

TEST_F(PdfBounds, ImagesBeyondTheUploadLimitsAreLeftOutUndecoded) {
  const std::string placeholder = "Image left out";
  struct Case {
    const char* what;
    std::string png;
    bool drawn;
  };
  const Case cases[] = {{"a small image", smallPng(), true},
                        {"20 000 x 20 000", pngHeader(20'000, 20'000), false},
                        {"a side over 12 000", pngHeader(12'001, 10), false},
                        {"over 40 million pixels", pngHeader(7'000, 6'000), false}};
  for (const auto& c : cases) {
    // In the body as a data address, and as a stored signature image.
    pdf::Document doc{"Contract", "<p>Terms</p><p><img src=\"" + dataAddress(c.png) + "\"></p>", false, "", {}};
    std::string name = crypto::randomHex(16) + ".png";
    fs::create_directories(dir_ / "uploads" / "contract_signatures");
    std::ofstream(dir_ / "uploads" / "contract_signatures" / name, std::ios::binary) << c.png;
    doc.signatures.push_back({"Signed by", "Lerato", "", "", "", "/uploads/contract_signatures/" + name});
    std::string pdf = pdf::documentPdf(doc, dir_);
    std::string shown = text(pdf);
    std::size_t placeholders = 0;
    for (auto at = shown.find(placeholder); at != std::string::npos; at = shown.find(placeholder, at + 1))
      ++placeholders;
    EXPECT_EQ(placeholders, c.drawn ? 0u : 2u) << c.what << "\n" << shown;
    EXPECT_EQ(pdf.find("/Subtype /Image") != std::string::npos, c.drawn) << c.what;
  }
}

TEST_F(PdfBounds, StoredBodiesRefuseImagesBeyondTheUploadLimits) {
  EXPECT_NO_THROW(images::checkEmbeddedImages("<p><img src=\"" + dataAddress(smallPng()) + "\"></p>", "body_html"));
  EXPECT_NO_THROW(images::checkEmbeddedImages("<p>Write data:image/png;base64,abc in a sentence</p>", "body_html"));
  for (const auto& png : {pngHeader(20'000, 20'000), pngHeader(12'001, 10), std::string(6 << 20, 'x')}) {
    try {
      images::checkEmbeddedImages("<p>Terms</p><img src='" + dataAddress(png) + "'>", "body_html");
      ADD_FAILURE() << "accepted an image of " << png.size() << " bytes";
    } catch (const ApiError& e) {
      EXPECT_EQ(e.status, 422);
      EXPECT_NE(std::string(e.what()).find("image in the text"), std::string::npos) << e.what();
    }
  }
}

TEST_F(PdfBounds, LongRunsGetPlacesToBreak) {
  const std::string zw = "\xE2\x80\x8B";
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"abcdefgh", "abcd" + zw + "efgh"},
      {"abcd efgh", "abcd efgh"},                    // a space resets the run
      {"ab<b>cd</b>ef", "ab<b>cd</b>" + zw + "ef"},  // tags are passed over whole
      {"a&amp;bcde", "a&amp;bc" + zw + "de"},        // an entity is one character
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" + zw + "\xC3\xA9"},  // UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(pdf::breakLongRuns(c.in, 4), c.out) << c.in;
  EXPECT_EQ(pdf::breakLongRunsInText("a<b&c>d", 4), "a<b&" + zw + "c>d");

  // One 100 000-character word is laid out whole (the time it takes is in bench/).
  std::string word(100'000, 'x');
  std::string shown = text(pdf::documentPdf({"Letter", "<p>" + word + "</p>", false, "", {}}, dir_));
  std::size_t xs = 0;
  for (char c : shown) xs += c == 'x';
  EXPECT_EQ(xs, word.size());
}

TEST_F(PdfBounds, TextBeyondTheDocumentLimitIsLeftOutWithANote) {
  std::string body;
  for (int i = 0; i < 400; ++i) body += "<p>" + std::string(1'000, 'y') + " paragraph " + std::to_string(i) + "</p>";
  std::string shown = text(pdf::documentPdf({"Policy", body, false, "", {}}, dir_));
  EXPECT_NE(shown.find("paragraph 10"), std::string::npos);
  EXPECT_EQ(shown.find("paragraph 399"), std::string::npos);
  EXPECT_NE(shown.find("The rest of this document is left out"), std::string::npos);
}

}  // namespace
}  // namespace vessra
