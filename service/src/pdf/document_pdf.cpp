/*
 * Turns a document's HTML body, signatures and optional signing record into a PDF. The body is
 * sanitised and parsed, and a walker flattens the tree into a list of blocks whose text is already
 * Pango markup. A writer then draws the blocks in order with cairo and Pango, keeping one vertical
 * position and starting pages as needed. Plain fields such as titles and names skip the walker, so
 * they are escaped just before drawing. Finishing the writer completes the PDF and reports errors,
 * so it must come before the output is returned.
 */
#include "pdf/document_pdf.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gumbo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "files/embedded_images.hpp"
#include "files/images.hpp"
#include "pdf/bounded_png.hpp"
#include "pdf/text_breaks.hpp"
#include "security/html_sanitizer.hpp"

namespace vessra::pdf {
namespace {

constexpr double kMargin = 50;
// Text beyond this much markup is left out, with a note: it bounds the time and size of a PDF.
constexpr std::size_t kMaxTextChars = 300'000;

// One drawable piece of the body. `markup` and the table cells hold Pango markup, already escaped.
// Blocks are built by position, from the kind to the image source, so inserting or reordering
// fields among those seven changes what the existing initialisers mean.
struct Block {
  enum class Kind { Text, Rule, Table, Image } kind = Kind::Text;
  std::string markup;
  double size = 10;
  bool bold = false;
  double indent = 0;
  std::vector<std::vector<std::string>> rows;  // tables: cell markup
  std::string image;                           // images: the src
  PangoAlignment align = PANGO_ALIGN_LEFT;     // text: from the sanitiser's one kept style
  bool justify = false;
};

// The alignment the sanitiser kept on a paragraph or heading ("text-align: center").
void alignmentOf(const GumboNode* n, Block& b) {
  // The style is compared as a whole string, so a different spacing or a second property leaves
  // the block at its left default.
  const GumboAttribute* style = gumbo_get_attribute(&n->v.element.attributes, "style");
  if (!style) return;
  std::string v = style->value;
  if (v == "text-align: center") b.align = PANGO_ALIGN_CENTER;
  if (v == "text-align: right") b.align = PANGO_ALIGN_RIGHT;
  b.justify = v == "text-align: justify";
}

// GLib allocates the escaped copy, so it is copied into a string and released with g_free. "A & B"
// becomes "A &amp; B"; unescaped, the ampersand would make the markup invalid for Pango.
std::string escapeMarkup(const std::string& s) {
  gchar* e = g_markup_escape_text(s.c_str(), static_cast<gssize>(s.size()));
  std::string out(e);
  g_free(e);
  return out;
}

// Gives an empty string for text and comment nodes, so callers can compare tags without testing
// the node type first.
std::string tagOf(const GumboNode* n) {
  return n->type == GUMBO_NODE_ELEMENT ? gumbo_normalized_tagname(n->v.element.tag) : "";
}

// Valid for element nodes alone: `v` is a union, and a text node keeps other data in the same
// place.
const GumboVector& childrenOf(const GumboNode* n) { return n->v.element.children; }

std::string inlineMarkup(const GumboNode* n);

// Calls inlineMarkup() for the children, which calls back here for nested elements; the two
// together walk an inline subtree in document order.
std::string inlineChildren(const GumboNode* n) {
  std::string out;
  const GumboVector& c = childrenOf(n);
  for (unsigned i = 0; i < c.length; ++i) out += inlineMarkup(static_cast<const GumboNode*>(c.data[i]));
  return out;
}

// Pango markup of a node's inline content; lists and tables inside are left to the block walk.
std::string inlineMarkup(const GumboNode* n) {
  if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE) {
    std::string t = n->v.text.text;
    // Pango starts a new line at a newline character, whereas in HTML source it is mere spacing.
    // After this replacement a line break comes from a br element.
    std::replace(t.begin(), t.end(), '\n', ' ');
    return escapeMarkup(t);
  }
  if (n->type != GUMBO_NODE_ELEMENT) return "";
  std::string tag = tagOf(n);
  if (tag == "br") return "\n";
  if (tag == "ul" || tag == "ol" || tag == "table" || tag == "img") return "";
  // Opening and closing tags are added around the finished children, so the markup stays balanced
  // at any depth, as Pango requires: bold text with an italic word gives "<b>one <i>two</i></b>".
  auto wrap = [&](const char* open, const char* close) { return open + inlineChildren(n) + close; };
  if (tag == "strong" || tag == "b") return wrap("<b>", "</b>");
  if (tag == "em" || tag == "i") return wrap("<i>", "</i>");
  // A link is drawn underlined like a u element; its target is not carried into the PDF.
  if (tag == "u" || tag == "a") return wrap("<u>", "</u>");
  if (tag == "s") return wrap("<s>", "</s>");
  if (tag == "sub") return wrap("<sub>", "</sub>");
  if (tag == "sup") return wrap("<sup>", "</sup>");
  if (tag == "code") return wrap("<tt>", "</tt>");
  // An element without a style of its own, such as a span, contributes just its content.
  return inlineChildren(n);
}

// Searches depth first, so the images of one paragraph keep their order in the document. An img
// without a src adds no block.
void collectImages(const GumboNode* n, std::vector<Block>& out) {
  if (n->type != GUMBO_NODE_ELEMENT) return;
  if (tagOf(n) == "img") {
    if (const GumboAttribute* src = gumbo_get_attribute(&n->v.element.attributes, "src"))
      out.push_back(Block{Block::Kind::Image, "", 0, false, 0, {}, src->value});
    return;
  }
  const GumboVector& c = childrenOf(n);
  for (unsigned i = 0; i < c.length; ++i) collectImages(static_cast<const GumboNode*>(c.data[i]), out);
}

// Text of nothing but blanks and line breaks gives an empty string, which callers use to skip a
// block; the check on `b` keeps substr from being called with npos.
std::string trimmed(const std::string& s) {
  auto b = s.find_first_not_of(" \n\t"), e = s.find_last_not_of(" \n\t");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Flattens the tree into blocks. Loose inline content gathers in `pending_` until a block element
// or the end of the container flushes it, which keeps the reading order: "one
// <b>two</b><p>three</p>" gives a block for "one <b>two</b>" and then one for "three".
class Walker {
 public:
  std::vector<Block> blocks;

  void container(const GumboNode* n, double indent) {
    const GumboVector& c = childrenOf(n);
    for (unsigned i = 0; i < c.length; ++i) node(static_cast<const GumboNode*>(c.data[i]), indent);
    // Text after the last block element has nothing behind it to trigger a flush, so the container
    // does it.
    flush(indent);
  }

 private:
  std::string pending_;

  void flush(double indent) {
    // The blanks between two block elements trim to nothing and add no empty paragraph.
    std::string text = trimmed(pending_);
    pending_.clear();
    if (!text.empty()) blocks.push_back(Block{Block::Kind::Text, text, 10, false, indent, {}, ""});
  }

  // `from` is the element whose alignment applies. List items pass none and stay left-aligned.
  void text(const std::string& markup, double size, bool bold, double indent, const GumboNode* from = nullptr) {
    std::string t = trimmed(markup);
    if (t.empty()) return;
    blocks.push_back(Block{Block::Kind::Text, t, size, bold, indent, {}, ""});
    if (from) alignmentOf(from, blocks.back());
  }

  // Numbering counts li elements and skips the whitespace nodes between them. Items sit 14 to the
  // right of the list: at indent 0 they are at 14, and those of a nested list are at 28.
  void list(const GumboNode* n, double indent, bool ordered) {
    int number = 1;
    const GumboVector& c = childrenOf(n);
    for (unsigned i = 0; i < c.length; ++i) {
      auto* li = static_cast<const GumboNode*>(c.data[i]);
      if (tagOf(li) != "li") continue;
      std::string mark = ordered ? std::to_string(number++) + ". " : "• ";
      text(mark + trimmed(inlineChildren(li)), 10, false, indent + 14);
      // Nested lists and tables of the item follow it, further in.
      const GumboVector& inner = childrenOf(li);
      // inlineChildren() has left these children out of the item's own text, so visiting them here
      // does not draw them twice.
      for (unsigned j = 0; j < inner.length; ++j) {
        auto* child = static_cast<const GumboNode*>(inner.data[j]);
        std::string t = tagOf(child);
        if (t == "ul" || t == "ol" || t == "table") node(child, indent + 14);
      }
    }
  }

  void table(const GumboNode* n) {
    // Tables take no indent: they start at the left margin even inside a list or a quotation.
    Block b{Block::Kind::Table, "", 9, false, 0, {}, ""};
    // A std::function because the lambda calls itself to reach the rows inside thead, tbody and
    // tfoot.
    std::function<void(const GumboNode*)> rows = [&](const GumboNode* x) {
      const GumboVector& c = childrenOf(x);
      for (unsigned i = 0; i < c.length; ++i) {
        auto* child = static_cast<const GumboNode*>(c.data[i]);
        std::string t = tagOf(child);
        if (t == "thead" || t == "tbody" || t == "tfoot") rows(child);
        if (t != "tr") continue;
        std::vector<std::string> cells;
        const GumboVector& cc = childrenOf(child);
        for (unsigned j = 0; j < cc.length; ++j) {
          auto* cell = static_cast<const GumboNode*>(cc.data[j]);
          std::string ct = tagOf(cell);
          if (ct == "th") cells.push_back("<b>" + trimmed(inlineChildren(cell)) + "</b>");
          else if (ct == "td") cells.push_back(trimmed(inlineChildren(cell)));
        }
        // Rows without cells are dropped, and a table left without rows gives no block.
        // Writer::table() divides by the column count and depends on this.
        if (!cells.empty()) b.rows.push_back(std::move(cells));
      }
    };
    rows(n);
    if (!b.rows.empty()) blocks.push_back(std::move(b));
  }

  // Block elements flush the gathered text before adding their own blocks; without that, the text
  // ahead of them would appear after them. Whatever is not recognised as a block joins the pending
  // text.
  void node(const GumboNode* n, double indent) {
    if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE) {
      pending_ += inlineMarkup(n);
      return;
    }
    if (n->type != GUMBO_NODE_ELEMENT) return;
    std::string tag = tagOf(n);
    static const char* headings[] = {"h1", "h2", "h3", "h4", "h5", "h6"};
    static const double sizes[] = {18, 15, 13, 12, 11, 11};
    for (int i = 0; i < 6; ++i)
      if (tag == headings[i]) {
        flush(indent);
        text(inlineChildren(n), sizes[i], true, indent, n);
        return;
      }
    if (tag == "p" || tag == "pre" || tag == "caption") {
      flush(indent);
      text(inlineChildren(n), 10, false, indent, n);
      // Text and images of a paragraph become separate blocks, so its images come below the whole
      // text, wherever they stood in it.
      collectImages(n, blocks);
      return;
    }
    if (tag == "ul" || tag == "ol") {
      flush(indent);
      list(n, indent, tag == "ol");
      return;
    }
    if (tag == "table") {
      flush(indent);
      table(n);
      return;
    }
    if (tag == "hr") {
      flush(indent);
      blocks.push_back(Block{Block::Kind::Rule, "", 0, false, 0, {}, ""});
      return;
    }
    if (tag == "img") {
      flush(indent);
      collectImages(n, blocks);
      return;
    }
    if (tag == "div" || tag == "blockquote") {
      flush(indent);
      // The nested container ends with its own flush, so quoted text gets the larger indent and
      // what follows returns to the outer one.
      container(n, indent + (tag == "blockquote" ? 18 : 0));
      return;
    }
    pending_ += inlineMarkup(n);
  }
};

// A PNG the document may show: a stored upload of this service or a PNG data address.
BoundedPng loadPng(const std::string& src, const std::filesystem::path& dataDir) {
  // Both address forms lead to the same file: "/public/uploads/a/b.png" loses the 7 characters of
  // "/public" and becomes "/uploads/a/b.png".
  std::string path = src.rfind("/public/uploads/", 0) == 0 ? src.substr(7) : src;
  if (path.rfind("/uploads/", 0) == 0) {
    // Drops the 9 characters of "/uploads/" and splits at the first slash: "a/b.png" gives "a" and
    // "b.png". Without a second part there is no file to look up.
    std::string rest = path.substr(9);
    auto slash = rest.find('/');
    if (slash == std::string::npos) return {};
    auto file = images::resolvePublic(dataDir, rest.substr(0, slash), rest.substr(slash + 1));
    if (!file || file->extension() != ".png") return {};
    return loadBoundedPng(*file);
  }
  if (auto bytes = images::decodeDataAddress(src)) return decodeBoundedPng(*bytes);
  return {};
}

// Owns the cairo and Pango objects and the position `y_` at which the next item is drawn. One
// layout object serves all text, so measuring or drawing replaces what it held before. The output
// string is written through a pointer and must outlive the writer.
class Writer {
 public:
  Writer(std::string& out, bool landscape, std::filesystem::path dataDir)
      : width_(landscape ? 841.89 : 595.28), height_(landscape ? 595.28 : 841.89), dataDir_(std::move(dataDir)) {
    // cairo takes a plain function pointer, so the lambda captures nothing and receives the output
    // string through `closure`.
    surface_ = cairo_pdf_surface_create_for_stream(
        [](void* closure, const unsigned char* data, unsigned int length) {
          static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
          return CAIRO_STATUS_SUCCESS;
        },
        &out, width_, height_);
    cr_ = cairo_create(surface_);
    layout_ = pango_cairo_create_layout(cr_);
    // pangocairo assumes 96 dpi; the PDF surface measures in points.
    pango_cairo_context_set_resolution(pango_layout_get_context(layout_), 72);
    y_ = kMargin;
  }
  // Releases in reverse order of creation, and also runs when drawing throws before finish() was
  // reached.
  ~Writer() {
    g_object_unref(layout_);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  // A copy would hold the same raw handles and release them a second time.
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  double contentWidth() const { return width_ - 2 * kMargin; }

  // Leaves the layout set up with this text, and paragraph() uses that. Pango reports sizes in its
  // own units, PANGO_SCALE to a point.
  double measure(const std::string& markup, double width, double size, bool bold) {
    setup(markup, width, size, bold);
    int w = 0, h = 0;
    pango_layout_get_size(layout_, &w, &h);
    return static_cast<double>(h) / PANGO_SCALE;
  }

  void draw(const std::string& markup, double x, double y, double width, double size, bool bold) {
    setup(markup, width, size, bold);
    cairo_move_to(cr_, x, y);
    pango_cairo_show_layout(cr_, layout_);
  }

  // Starts a new page when `h` does not fit. In portrait the limit is 841.89 - 50 = 791.89, so at
  // 780 an item 20 high moves on. The second condition keeps an item taller than a page from
  // leaving an empty page before it.
  void room(double h) {
    if (y_ + h > height_ - kMargin && y_ > kMargin) {
      cairo_show_page(cr_);
      y_ = kMargin;
    }
  }

  // The alignment of the paragraphs drawn next (a block's own; left again after it).
  void align(PangoAlignment a, bool justify) {
    align_ = a;
    justify_ = justify;
  }

  void paragraph(const std::string& markup, double size, bool bold, double indent, double after = 6) {
    double w = contentWidth() - indent;
    double h = measure(markup, w, size, bold);
    if (h > height_ - 2 * kMargin) {
      // Works on the layout that measure() has just set up, so nothing may call setup() in
      // between.
      linesAcrossPages(kMargin + indent);
      y_ += after;
      return;
    }
    room(h);
    draw(markup, kMargin + indent, y_, w, size, bold);
    y_ += h + after;
  }

  void rule() {
    room(12);
    // The source colour is shared with text, so it is set back to black after the line; otherwise
    // the following text would be grey.
    cairo_set_source_rgb(cr_, 0.7, 0.7, 0.7);
    cairo_set_line_width(cr_, 0.6);
    cairo_move_to(cr_, kMargin, y_ + 4);
    cairo_line_to(cr_, width_ - kMargin, y_ + 4);
    cairo_stroke(cr_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    y_ += 12;
  }

  void table(const std::vector<std::vector<std::string>>& rows) {
    // The longest row sets the number of columns, all equally wide; shorter rows leave the right
    // side open. `rows` needs at least one cell, since the width is divided by this count.
    std::size_t columns = 0;
    for (const auto& r : rows) columns = std::max(columns, r.size());
    double cw = contentWidth() / static_cast<double>(columns);
    for (const auto& r : rows) {
      double h = 0;
      // The tallest cell sets the row height. The 8 is padding of 4 on both sides: four columns in
      // portrait are 495.28 / 4 = 123.82 wide, with 115.82 for text. Measuring must use the same
      // width and size as drawing.
      for (const auto& cell : r) h = std::max(h, measure(cell, cw - 8, 9, false));
      h += 8;
      room(h);
      for (std::size_t i = 0; i < r.size(); ++i) {
        double x = kMargin + cw * static_cast<double>(i);
        cairo_set_source_rgb(cr_, 0.6, 0.6, 0.6);
        cairo_set_line_width(cr_, 0.5);
        cairo_rectangle(cr_, x, y_, cw, h);
        cairo_stroke(cr_);
        cairo_set_source_rgb(cr_, 0, 0, 0);
        draw(r[i], x + 4, y_ + 4, cw - 8, 9, false);
      }
      y_ += h;
    }
    y_ += 8;
  }

  // Draws a PNG scaled into the box, or a placeholder for one beyond the image limits; false
  // when the source is not a usable PNG.
  bool image(const std::string& src, double maxWidth, double maxHeight, double indent = 0) {
    BoundedPng png = loadPng(src, dataDir_);
    // A refused image has no surface, so this test comes before the null check; otherwise no
    // placeholder would be drawn.
    if (png.overLimit) {
      paragraph("<span foreground=\"#777777\">[Image left out: it is larger than a document may show]</span>", 9, false,
                indent);
      return false;
    }
    cairo_surface_t* img = png.surface;
    if (!img) return false;
    bool ok = cairo_surface_status(img) == CAIRO_STATUS_SUCCESS;
    if (ok) {
      double w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
      // The 1.0 stops small images from being enlarged. An image of 1000 by 400 in a box of 495.28
      // by 300 gets the smaller of 0.495 and 0.75, so it is drawn about 198 high.
      double scale = std::min({maxWidth / w, maxHeight / h, 1.0});
      room(h * scale);
      // Saved and restored so that the shift and scale do not apply to what is drawn next.
      cairo_save(cr_);
      cairo_translate(cr_, kMargin + indent, y_);
      cairo_scale(cr_, scale, scale);
      cairo_set_source_surface(cr_, img, 0, 0);
      cairo_paint(cr_);
      cairo_restore(cr_);
      y_ += h * scale + 6;
    }
    // The loader hands over ownership, so the surface is released here whether or not it was
    // drawn.
    cairo_surface_destroy(img);
    return ok;
  }

  // May move past the bottom margin; the next item that asks for room then starts a new page.
  void space(double h) { y_ += h; }

  void newPage() {
    cairo_show_page(cr_);
    y_ = kMargin;
  }

  // Emits the last page and makes cairo write the remaining bytes. Write errors stay in the
  // surface's status, so it is checked after finishing, when it covers the whole output.
  void finish() {
    cairo_show_page(cr_);
    cairo_surface_finish(surface_);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("PDF rendering failed");
  }

 private:
  // The layout set up last, taller than a page, drawn a line at a time onto as many pages as it needs.
  void linesAcrossPages(double x) {
    PangoLayoutIter* iter = pango_layout_get_iter(layout_);
    double shift = 0;  // the layout's y where the current page began
    do {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(iter, nullptr, &logical);
      double top = static_cast<double>(logical.y) / PANGO_SCALE - shift;
      double lineHeight = static_cast<double>(logical.height) / PANGO_SCALE;
      if (y_ + top + lineHeight > height_ - kMargin) {
        cairo_show_page(cr_);
        shift += top + (y_ - kMargin);
        y_ = kMargin;
        top = 0;
      }
      double baseline = static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE - shift;
      cairo_move_to(cr_, x, y_ + baseline);
      pango_cairo_show_layout_line(cr_, pango_layout_iter_get_line_readonly(iter));
    } while (pango_layout_iter_next_line(iter));
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    y_ += static_cast<double>(logical.y + logical.height) / PANGO_SCALE - shift;
    pango_layout_iter_free(iter);
  }

  // Sets everything the shared layout needs, including the alignment last given to align(), so
  // nothing is left over from the previous text. Measuring and drawing both come through here, so
  // equal arguments give equal line breaks and heights.
  void setup(const std::string& markup, double width, double size, bool bold) {
    std::string font = std::string("DejaVu Sans ") + (bold ? "Bold " : "") + std::to_string(size);
    PangoFontDescription* desc = pango_font_description_from_string(font.c_str());
    pango_layout_set_font_description(layout_, desc);
    pango_font_description_free(desc);
    pango_layout_set_width(layout_, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_markup(layout_, breakLongRuns(markup).c_str(), -1);
    pango_layout_set_alignment(layout_, align_);
    pango_layout_set_justify(layout_, justify_);
  }

  PangoAlignment align_ = PANGO_ALIGN_LEFT;
  bool justify_ = false;
  double width_, height_, y_ = 0;
  std::filesystem::path dataDir_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  PangoLayout* layout_ = nullptr;
};

// The blocks own copies of their strings and hold no pointers into the tree, so they remain valid
// after the parse result is destroyed here.
std::vector<Block> layoutBlocks(const std::string& bodyHtml) {
  std::string clean = html::sanitize(bodyHtml);
  std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> parsed(
      gumbo_parse_with_options(&kGumboDefaultOptions, clean.data(), clean.size()),
      [](GumboOutput* o) { gumbo_destroy_output(&kGumboDefaultOptions, o); });
  Walker walker;
  const GumboVector& top = parsed->root->v.element.children;  // head, body
  for (unsigned i = 0; i < top.length; ++i) {
    auto* n = static_cast<const GumboNode*>(top.data[i]);
    if (n->type == GUMBO_NODE_ELEMENT && n->v.element.tag == GUMBO_TAG_BODY) walker.container(n, 0);
  }
  return walker.blocks;
}

// Starts on a page of its own. Labels, values and event fields are plain text and are escaped
// here, because table() takes markup.
void auditPage(Writer& w, const AuditPage& audit) {
  w.newPage();
  w.paragraph("Signing record", 16, true, 0, 4);
  w.paragraph(
      "<span foreground=\"#555555\">Every step of this document's electronic signing. Times are South "
      "African Standard Time (SAST, UTC+2).</span>",
      8.5, false, 0, 8);
  std::vector<std::vector<std::string>> facts;
  for (const auto& [label, value] : audit.facts)
    facts.push_back({"<b>" + escapeMarkup(label) + "</b>", escapeMarkup(value)});
  // An empty list is skipped because table() needs a column; the event table has its heading row
  // even without events.
  if (!facts.empty()) w.table(facts);
  std::vector<std::vector<std::string>> rows = {
      {"<b>Event</b>", "<b>Time</b>", "<b>By</b>", "<b>Address</b>", "<b>Device</b>"}};
  for (const auto& e : audit.events)
    rows.push_back({escapeMarkup(e.what), escapeMarkup(e.when), escapeMarkup(e.who), escapeMarkup(e.address),
                    escapeMarkup(e.device)});
  w.table(rows);
}

}  // namespace

std::string documentPdf(const Document& doc, const std::filesystem::path& dataDir) {
  std::string out;
  Writer w(out, doc.landscape, dataDir);
  w.paragraph(escapeMarkup(doc.title), 18, true, 0, 4);
  if (!doc.stamp.empty())
    w.paragraph("<span foreground=\"#555555\">" + escapeMarkup(doc.stamp) + "</span>", 8.5, false, 0);
  w.space(8);
  // The budget counts bytes of markup, so tags and escapes use it up too: "&amp;" costs 5. Image
  // addresses are not counted.
  std::size_t textLeft = kMaxTextChars;
  for (const auto& b : layoutBlocks(doc.bodyHtml)) {
    std::size_t length = b.markup.size();
    for (const auto& r : b.rows)
      for (const auto& cell : r) length += cell.size();
    // A block is kept whole or left out: after 200,000 bytes, one of 150,000 exceeds the 100,000
    // left and ends the body. The signatures and the signing record below are still drawn.
    if (length > textLeft) {
      w.paragraph("<i>The rest of this document is left out: a PDF shows at most " +
                      std::to_string(kMaxTextChars / 1000) + " 000 characters of text.</i>",
                  10, false, 0);
      break;
    }
    textLeft -= length;
    switch (b.kind) {
      case Block::Kind::Text:
        w.align(b.align, b.justify);
        w.paragraph(b.markup, b.size, b.bold, b.indent, b.bold ? 4 : 6);
        // The alignment stays in force until changed, so it is reset before tables, notes and
        // signatures use the same layout.
        w.align(PANGO_ALIGN_LEFT, false);
        break;
      case Block::Kind::Rule: w.rule(); break;
      case Block::Kind::Table: w.table(b.rows); break;
      case Block::Kind::Image: w.image(b.image, w.contentWidth(), 300); break;
    }
  }
  for (const auto& s : doc.signatures) {
    w.space(16);
    w.paragraph(escapeMarkup(s.heading), 11, true, 0, 4);
    if (!s.imagePath.empty()) w.image(s.imagePath, 220, 80);
    // The blank line to sign on appears when it is asked for and no signature image was given.
    if (s.signatureLine && s.imagePath.empty()) {
      w.space(18);
      w.paragraph("Signature: ________________________________     Date: ________________", 10, false, 0, 2);
    }
    // Optional details are added when filled in, so missing ones leave no empty lines; a newline
    // in the markup starts a new line.
    std::string lines = escapeMarkup(s.name);
    if (!s.position.empty()) lines += "\n" + escapeMarkup(s.position);
    if (!s.signedAt.empty()) lines += "\nSigned at: " + escapeMarkup(s.signedAt);
    if (!s.ip.empty()) lines += "\nIP address: " + escapeMarkup(s.ip);
    w.paragraph(lines, 9.5, false, 0);
  }
  if (doc.audit) auditPage(w, *doc.audit);
  w.finish();
  return out;
}

}  // namespace vessra::pdf
