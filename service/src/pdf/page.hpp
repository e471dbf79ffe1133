#pragma once
// The A4 page the invoice-style documents and the payslip are drawn on: a cairo PDF surface
// written into a string, with one pango layout for text. Also the small texts both print.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vessra::pdf {

inline constexpr double kPageWidth = 595.28, kPageHeight = 841.89;  // A4 in points
inline constexpr double kMargin = 48, kBottom = kPageHeight - 60;
inline constexpr double kContentWidth = kPageWidth - 2 * kMargin;

// The text member `key` of `j`; "" when it is missing or not text.
std::string jsonText(const nlohmann::json& j, const char* key);
// 1234567 cents -> "R 12 345.67" for ZAR, else "USD 12 345.67"; a negative amount leads with "-".
std::string moneyText(std::int64_t cents, const std::string& currency = "ZAR");
// The non-empty parts, one a line.
std::string joinLines(std::initializer_list<std::string> parts);
// The portfolio's uploaded logo (a logo_url under /uploads/logos/) when its file exists.
std::optional<std::filesystem::path> logoFile(const nlohmann::json& portfolio, const std::filesystem::path& dataDir);

class Page {
 public:
  // The PDF's bytes are appended to `out` as cairo writes them.
  explicit Page(std::string& out);
  ~Page();
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  // Draws `s` at (x, y) within `width` (DejaVu Sans, wrapped); returns its height.
  double write(const std::string& s, double x, double y, double width, double size = 9, bool bold = false,
               PangoAlignment align = PANGO_ALIGN_LEFT);
  // The height `s` would take in `width` (regular weight), without drawing it.
  double measure(const std::string& s, double width, double size = 9);
  // A thin horizontal line across the content width.
  void rule(double y, double grey = 0.75);
  // A PNG scaled into a box at the top left margin; returns the drawn height (0 for other formats).
  double logo(const std::filesystem::path& file, double maxWidth, double maxHeight);
  void next();
  // Ends the last page and the document; throws when cairo reports a failure.
  void finish();
  // From now on every page ends with `text` (the document's number) and "Page n of total"
  // ("Page n" while the total is not known, 0).
  void footer(const std::string& text, int totalPages);
  int pages() const { return page_; }

 private:
  void drawFooter();
  std::string footer_;
  int total_ = 0, page_ = 1;
  bool footed_ = false;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  PangoLayout* layout_ = nullptr;
};

}  // namespace vessra::pdf
