#include "security/html_sanitizer.hpp"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>

#include "core/html_escape.hpp"

namespace vessra::html {
namespace {

const std::set<std::string>& allowedTags() {
  static const std::set<std::string> tags = {
      "h1", "h2", "h3", "h4",  "h5",   "h6",  "p",          "br",    "hr",    "strong", "b",      "em",
      "i",  "u",  "s",  "ul",  "ol",   "li",  "blockquote", "table", "thead", "tbody",  "tfoot",  "tr",
      "th", "td", "a",  "img", "span", "div", "sub",        "sup",   "code",  "pre",    "caption"};
  return tags;
}

// Elements dropped with everything inside them: their content is code or foreign markup, not text.
const std::set<std::string>& droppedTags() {
  static const std::set<std::string> tags = {
      "script",   "style",    "iframe",  "frame",    "frameset", "object", "embed",  "applet",    "svg",   "math",
      "template", "noscript", "noembed", "noframes", "textarea", "select", "xmp",    "plaintext", "title", "head",
      "link",     "meta",     "base",    "form",     "button",   "input",  "option", "audio",     "video", "canvas"};
  return tags;
}

bool isVoid(const std::string& tag) { return tag == "br" || tag == "hr" || tag == "img"; }

std::string lowerTrimmed(const std::string& value) {
  std::string out;
  // Browsers ignore control characters and blanks inside a scheme ("java\tscript:").
  for (unsigned char c : value)
    if (c > 0x20) out += static_cast<char>(std::tolower(c));
  return out;
}

bool safeLink(const std::string& href) {
  std::string v = lowerTrimmed(href);
  return v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0 || v.rfind("mailto:", 0) == 0 ||
         (v.rfind('#', 0) == 0);
}

bool safeImage(const std::string& src) {
  std::string v = lowerTrimmed(src);
  if (v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0) return true;
  if (v.rfind('/', 0) == 0 && v.rfind("//", 0) != 0) return true;  // this service's own paths
  for (const char* type : {"data:image/png;base64,", "data:image/jpeg;base64,", "data:image/gif;base64,"})
    if (v.rfind(type, 0) == 0) return true;
  return false;
}

bool digits(const std::string& v) {
  return !v.empty() && v.size() <= 4 &&
         std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The attributes kept on `tag`, each with its checked value.
std::string attributes(const std::string& tag, const GumboVector& attrs) {
  std::string out;
  for (unsigned i = 0; i < attrs.length; ++i) {
    const auto* a = static_cast<const GumboAttribute*>(attrs.data[i]);
    std::string name = a->name, value = a->value;
    bool keep = false;
    // One rule per allowed attribute, some with the same outcome: a table reads better than merged conditions.
    // NOLINTBEGIN(bugprone-branch-clone)
    if (tag == "a" && name == "href") keep = safeLink(value);
    else if (tag == "a" && name == "title") keep = true;
    else if (tag == "img" && name == "src") keep = safeImage(value);
    else if (tag == "img" && name == "alt") keep = true;
    else if (tag == "img" && (name == "width" || name == "height")) keep = digits(value);
    else if ((tag == "td" || tag == "th") && (name == "colspan" || name == "rowspan")) keep = digits(value);
    else if (tag == "ol" && name == "start") keep = digits(value);
    // NOLINTEND(bugprone-branch-clone)
    if (keep) out += " " + name + "=\"" + escapeHtml(value) + "\"";
  }
  if (tag == "a" && out.find(" href=") != std::string::npos) out += " rel=\"noopener noreferrer\"";
  return out;
}

std::string tagName(const GumboElement& e) {
  if (e.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(e.tag);
  GumboStringPiece piece = e.original_tag;
  gumbo_tag_from_original_text(&piece);
  std::string name(piece.data ? std::string(piece.data, piece.length) : "");
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name;
}

void write(const GumboNode* node, std::string& out);

void writeChildren(const GumboVector& children, std::string& out) {
  for (unsigned i = 0; i < children.length; ++i) write(static_cast<const GumboNode*>(children.data[i]), out);
}

void write(const GumboNode* node, std::string& out) {
  switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA: out += escapeHtml(node->v.text.text); return;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
      const GumboElement& e = node->v.element;
      std::string tag = tagName(e);
      // Foreign content (SVG, MathML) is never kept, whatever its tag is called.
      if (e.tag_namespace != GUMBO_NAMESPACE_HTML || droppedTags().count(tag) || node->type == GUMBO_NODE_TEMPLATE)
        return;
      if (!allowedTags().count(tag)) {
        writeChildren(e.children, out);
        return;
      }
      out += "<" + tag + attributes(tag, e.attributes) + ">";
      if (isVoid(tag)) return;
      writeChildren(e.children, out);
      out += "</" + tag + ">";
      return;
    }
    default:  // comments, the document node
      return;
  }
}

const GumboNode* findBody(const GumboNode* node) {
  if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT) return nullptr;
  const GumboVector& children =
      node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
  if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_BODY) return node;
  for (unsigned i = 0; i < children.length; ++i)
    if (auto* found = findBody(static_cast<const GumboNode*>(children.data[i]))) return found;
  return nullptr;
}

}  // namespace

std::string sanitize(const std::string& html) {
  if (html.empty()) return "";
  std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> parsed(
      gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()),
      [](GumboOutput* o) { gumbo_destroy_output(&kGumboDefaultOptions, o); });
  std::string out;
  if (const GumboNode* body = findBody(parsed->root)) writeChildren(body->v.element.children, out);
  return out;
}

}  // namespace vessra::html
