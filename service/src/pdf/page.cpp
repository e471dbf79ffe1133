/*
 * Wraps a cairo PDF surface and one pango layout as a page to write on, with the text helpers the
 * documents share. Page keeps no cursor: callers pass positions in points and use the returned
 * heights to move down. A page is closed by next or finish, which draw the footer first. finish
 * must be the last call, as it completes the byte stream.
 */
#include "pdf/page.hpp"

#include <cairo-pdf.h>

#include <algorithm>
#include <stdexcept>

#include "domain/money.hpp"
#include "files/images.hpp"
#include "pdf/bounded_png.hpp"
#include "pdf/text_breaks.hpp"

namespace vessra::pdf {

// A missing key, a null or a value of another type all give "", which callers take as "leave this
// out".
std::string jsonText(const nlohmann::json& j, const char* key) {
  return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : "";
}

// The sign is set aside first, so it lands before the currency. A space goes in where the digits
// left are a multiple of three: 2818144 has the whole part "28181", split before its last three
// digits into "28 181".
std::string moneyText(std::int64_t cents, const std::string& currency) {
  std::string plain = money::centsText(cents < 0 ? -cents : cents);
  std::string whole = plain.substr(0, plain.size() - 3), grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ' ';
    grouped += whole[i];
  }
  // The screens' en-ZA form: "R 28 181,44", so a payslip or invoice reads the same everywhere.
  return (cents < 0 ? "-" : "") + (currency == "ZAR" ? std::string("R") : currency) + " " + grouped + "," +
         plain.substr(plain.size() - 2);
}

// Empty parts leave no blank line, so callers can pass optional fields as they are, or nest one
// call in another.
std::string joinLines(std::initializer_list<std::string> parts) {
  std::string out;
  for (const auto& p : parts)
    if (!p.empty()) out += (out.empty() ? "" : "\n") + p;
  return out;
}

// Only addresses that start with the logo upload prefix are looked up; the rest after it goes to
// images::resolvePublic.
std::optional<std::filesystem::path> logoFile(const nlohmann::json& portfolio, const std::filesystem::path& dataDir) {
  std::string url = jsonText(portfolio, "logo_url");
  const std::string prefix = "/uploads/logos/";
  if (url.rfind(prefix, 0) != 0) return std::nullopt;
  return images::resolvePublic(dataDir, "logos", url.substr(prefix.size()));
}

// Cairo keeps the address of `out` and appends to it as it produces output, so the string must
// outlive the Page and stay in place.
Page::Page(std::string& out) {
  surface_ = cairo_pdf_surface_create_for_stream(
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out, kPageWidth, kPageHeight);
  cr_ = cairo_create(surface_);
  layout_ = pango_cairo_create_layout(cr_);
  // pangocairo assumes 96 dpi; the PDF surface measures in points.
  pango_cairo_context_set_resolution(pango_layout_get_context(layout_), 72);
}

// Destroying an unfinished surface finishes it, which can still append to `out`; callers therefore
// declare the string before the Page.
Page::~Page() {
  g_object_unref(layout_);
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// `y` is the top of the text. Font, width, wrap and alignment are set on each call because the one
// layout is shared. Returns the height after wrapping, in points.
double Page::write(const std::string& s, double x, double y, double width, double size, bool bold,
                   PangoAlignment align) {
  std::string font = std::string("DejaVu Sans ") + (bold ? "Bold " : "") + std::to_string(size);
  PangoFontDescription* desc = pango_font_description_from_string(font.c_str());
  pango_layout_set_font_description(layout_, desc);
  pango_font_description_free(desc);
  pango_layout_set_width(layout_, static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout_, align);
  pango_layout_set_text(layout_, breakLongRunsInText(s).c_str(), -1);
  cairo_move_to(cr_, x, y);
  pango_cairo_show_layout(cr_, layout_);
  int w = 0, h = 0;
  pango_layout_get_size(layout_, &w, &h);
  return static_cast<double>(h) / PANGO_SCALE;
}

// Lays out without drawing, in regular weight only. Give it the width and size of the later write,
// or the heights will differ.
double Page::measure(const std::string& s, double width, double size) {
  std::string font = "DejaVu Sans " + std::to_string(size);
  PangoFontDescription* desc = pango_font_description_from_string(font.c_str());
  pango_layout_set_font_description(layout_, desc);
  pango_font_description_free(desc);
  pango_layout_set_width(layout_, static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_text(layout_, breakLongRunsInText(s).c_str(), -1);
  int w = 0, h = 0;
  pango_layout_get_size(layout_, &w, &h);
  return static_cast<double>(h) / PANGO_SCALE;
}

void Page::rule(double y, double grey) {
  cairo_set_source_rgb(cr_, grey, grey, grey);
  cairo_set_line_width(cr_, 0.6);
  cairo_move_to(cr_, kMargin, y);
  cairo_line_to(cr_, kPageWidth - kMargin, y);
  cairo_stroke(cr_);
  // Back to black, since text is drawn in the current source colour.
  cairo_set_source_rgb(cr_, 0, 0, 0);
}

double Page::logo(const std::filesystem::path& file, double maxWidth, double maxHeight) {
  cairo_surface_t* image = loadBoundedPng(file).surface;
  if (!image) return 0;
  double drawn = 0;
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
    double w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    // The smaller ratio keeps the proportions inside the box: 320 x 80 in 160 x 60 scales by 0.5
    // and returns 40. Small images are enlarged the same way.
    double scale = std::min(maxWidth / w, maxHeight / h);
    cairo_save(cr_);
    cairo_translate(cr_, kMargin, kMargin);
    cairo_scale(cr_, scale, scale);
    cairo_set_source_surface(cr_, image, 0, 0);
    cairo_paint(cr_);
    cairo_restore(cr_);
    drawn = h * scale;
  }
  cairo_surface_destroy(image);
  return drawn;
}

void Page::footer(const std::string& text, int totalPages) {
  footer_ = text;
  total_ = totalPages;
  footed_ = true;
}

// Total 0 prints just "Page 1", as in the counting pass.
void Page::drawFooter() {
  if (!footed_) return;
  const double y = kPageHeight - 40;
  cairo_set_source_rgb(cr_, 0.35, 0.35, 0.35);
  write(footer_, kMargin, y, kContentWidth / 2, 7.5);
  std::string n = "Page " + std::to_string(page_) + (total_ > 0 ? " of " + std::to_string(total_) : "");
  write(n, kMargin + kContentWidth / 2, y, kContentWidth / 2, 7.5, false, PANGO_ALIGN_RIGHT);
  cairo_set_source_rgb(cr_, 0, 0, 0);
}

// The footer has to go on before cairo_show_page, which ends the page. The caller resets its own
// `y`.
void Page::next() {
  drawFooter();
  cairo_show_page(cr_);
  ++page_;
}

void Page::finish() {
  drawFooter();
  cairo_show_page(cr_);
  cairo_surface_finish(surface_);
  // A cairo surface keeps its error status, so this one check after the last output also catches
  // earlier surface failures.
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("PDF rendering failed");
}

}  // namespace vessra::pdf
