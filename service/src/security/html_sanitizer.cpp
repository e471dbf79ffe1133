#include "security/html_sanitizer.hpp"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

#include "core/html_escape.hpp"

namespace vessra::html {
namespace {

// Names must be in lower case, as tagName returns them. A new element that takes no closing tag
// has to be added to isVoid as well, or write will close it.
const std::set<std::string>& allowedTags() {
  static const std::set<std::string> tags = {
      "h1", "h2", "h3", "h4",  "h5",   "h6",  "p",          "br",    "hr",    "strong", "b",      "em",
      "i",  "u",  "s",  "ul",  "ol",   "li",  "blockquote", "table", "thead", "tbody",  "tfoot",  "tr",
      "th", "td", "a",  "img", "span", "div", "sub",        "sup",   "code",  "pre",    "caption"};
  return tags;
}

// Elements dropped with everything inside them: their content is code or foreign markup, not text.
const std::set<std::string>& droppedTags() {
  // write tests this set before allowedTags, so a name in both would be dropped.
  static const std::set<std::string> tags = {
      "script",   "style",    "iframe",  "frame",    "frameset", "object", "embed",  "applet",    "svg",   "math",
      "template", "noscript", "noembed", "noframes", "textarea", "select", "xmp",    "plaintext", "title", "head",
      "link",     "meta",     "base",    "form",     "button",   "input",  "option", "audio",     "video", "canvas"};
  return tags;
}

bool isVoid(const std::string& tag) { return tag == "br" || tag == "hr" || tag == "img"; }

// Removes bytes up to 0x20 anywhere in the value, not just at its ends. The result serves the
// prefix tests only; the attribute is written with its original value.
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

// Accepts one to four digits, "0" to "9999"; "50%", "-1" and an empty value are refused, and the
// attribute is left out.
bool digits(const std::string& v) {
  return !v.empty() && v.size() <= 4 &&
         std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A style attribute survives only as one text alignment, rewritten to its plain form
// ("text-align: center"); any other declaration drops the attribute.
std::string textAlignment(const std::string& style) {
  std::string v = lowerTrimmed(style);  // also drops blanks: "text-align:center;"
  if (!v.empty() && v.back() == ';') v.pop_back();
  for (const char* side : {"left", "center", "right", "justify"})
    if (v == std::string("text-align:") + side) return std::string("text-align: ") + side;
  return "";
}

bool alignable(const std::string& tag) {
  return tag == "p" || tag == "td" || tag == "th" ||
         (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6');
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
    else if (name == "style" && alignable(tag)) {
      value = textAlignment(value);
      keep = !value.empty();
    }
    // NOLINTEND(bugprone-branch-clone)
    if (keep) out += " " + name + "=\"" + escapeHtml(value) + "\"";
  }
  if (tag == "a" && out.find(" href=") != std::string::npos) out += " rel=\"noopener noreferrer\"";
  return out;
}

std::string tagName(const GumboElement& e) {
  // Gumbo has names only for tags it knows. For others the name is cut out of the source text and
  // lowered, so "<Foo-Bar x=1>" gives "foo-bar".
  if (e.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(e.tag);
  GumboStringPiece piece = e.original_tag;
  gumbo_tag_from_original_text(&piece);
  std::string name(piece.data ? std::string(piece.data, piece.length) : "");
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name;
}

bool isRawText(const std::string& tag) {
  return tag == "script" || tag == "style" || tag == "textarea" || tag == "title" || tag == "xmp" || tag == "noembed" ||
         tag == "noframes" || tag == "iframe";
}

// Elements whose start tag closes an open one of the same name ("<li>a<li>b" are siblings).
bool closesItsLike(const std::string& tag) {
  return tag == "p" || tag == "li" || tag == "dt" || tag == "dd" || tag == "tr" || tag == "td" || tag == "th" ||
         tag == "option";
}

bool htmlVoid(const std::string& tag) {
  static const std::set<std::string> tags = {"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                             "input", "link", "meta", "param", "source", "track", "wbr"};
  return tags.count(tag) > 0;
}

// Estimates, from the tags alone, how deep the parsed tree nests and how many elements it
// holds, and refuses a body beyond the limits before the parser spends anything on it. End
// tags close the nearest open element of their name, as the parser would; unclosed elements
// count as nested (they are, once parsed).
void checkShape(const std::string& html) {
  std::vector<std::string> open;
  std::size_t elements = 0;
  std::size_t i = 0;
  const std::size_t n = html.size();
  auto name = [&](std::size_t& at) {
    std::string tag;
    while (at < n && (std::isalnum(static_cast<unsigned char>(html[at])) || html[at] == '-' || html[at] == ':'))
      tag += static_cast<char>(std::tolower(static_cast<unsigned char>(html[at++])));
    return tag;
  };
  auto skipTag = [&](std::size_t& at) {  // to just past the '>', quoted values skipped whole
    char quote = 0;
    for (; at < n; ++at) {
      char c = html[at];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        ++at;
        return;
      }
    }
  };
  while ((i = html.find('<', i)) != std::string::npos) {
    ++i;
    if (html.compare(i, 3, "!--") == 0) {
      auto close = html.find("-->", i + 3);
      i = close == std::string::npos ? n : close + 3;
      continue;
    }
    bool endTag = i < n && html[i] == '/';
    if (endTag) ++i;
    if (i >= n || !std::isalpha(static_cast<unsigned char>(html[i]))) continue;
    std::string tag = name(i);
    skipTag(i);
    if (endTag) {
      auto it = std::find(open.rbegin(), open.rend(), tag);
      if (it != open.rend()) open.erase(std::next(it).base(), open.end());
      continue;
    }
    if (++elements > kMaxElements) throw TooComplex();
    if (htmlVoid(tag)) continue;
    if (isRawText(tag)) {  // its text holds no tags, however it looks
      auto close = html.find("</" + tag, i);
      i = close == std::string::npos ? n : close;
      continue;
    }
    if (closesItsLike(tag) && !open.empty() && open.back() == tag) open.pop_back();
    open.push_back(tag);
    if (open.size() > kMaxNesting) throw TooComplex();
  }
}

const GumboVector& childrenOf(const GumboNode* node) {
  return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

// The parser may nest a little deeper than the tags say (implied table sections, formatting
// elements it reopens); beyond this the tree is refused all the same.
constexpr std::size_t kMaxTreeDepth = 2 * kMaxNesting;
constexpr std::size_t kMaxTreeNodes = 4 * kMaxElements;

// Writes the allowed content of `root`'s children. Iterative: the depth of the tree never
// becomes the depth of the stack.
void writeChildren(const GumboNode* root, std::string& out) {
  struct Step {
    const GumboNode* node;  // to write, or null: write `close`
    std::string close;
    std::size_t depth;
  };
  std::vector<Step> todo;
  std::size_t nodes = 0;
  auto pushChildren = [&](const GumboNode* parent, std::size_t depth) {
    if (depth > kMaxTreeDepth) throw TooComplex();
    const GumboVector& children = childrenOf(parent);
    for (unsigned i = children.length; i-- > 0;)
      todo.push_back({static_cast<const GumboNode*>(children.data[i]), {}, depth});
  };
  pushChildren(root, 1);
  while (!todo.empty()) {
    Step step = std::move(todo.back());
    todo.pop_back();
    if (!step.node) {
      out += step.close;
      continue;
    }
    if (++nodes > kMaxTreeNodes) throw TooComplex();
    const GumboNode* node = step.node;
    switch (node->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA: out += escapeHtml(node->v.text.text); break;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        const GumboElement& e = node->v.element;
        std::string tag = tagName(e);
        // Foreign content (SVG, MathML) is never kept, whatever its tag is called.
        if (e.tag_namespace != GUMBO_NAMESPACE_HTML || droppedTags().count(tag) || node->type == GUMBO_NODE_TEMPLATE)
          break;
        if (!allowedTags().count(tag)) {
          pushChildren(node, step.depth + 1);
          break;
        }
        out += "<" + tag + attributes(tag, e.attributes) + ">";
        if (isVoid(tag)) break;
        todo.push_back({nullptr, "</" + tag + ">", step.depth});
        pushChildren(node, step.depth + 1);
        break;
      }
      default:  // comments, the document node
        break;
    }
  }
}

// <body> sits at most two levels down (document, html).
const GumboNode* findBody(const GumboNode* document) {
  std::vector<const GumboNode*> level = {document};
  for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
    std::vector<const GumboNode*> next;
    for (const GumboNode* node : level) {
      if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_BODY) return node;
      if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT) continue;
      const GumboVector& children = childrenOf(node);
      for (unsigned i = 0; i < children.length; ++i) next.push_back(static_cast<const GumboNode*>(children.data[i]));
    }
    level = std::move(next);
  }
  return nullptr;
}

}  // namespace

TooComplex::TooComplex()
    : std::runtime_error("The text is nested too deeply or has too many elements (at most " +
                         std::to_string(kMaxNesting) + " levels and " + std::to_string(kMaxElements) + " elements).") {}

std::string sanitize(const std::string& html) {
  if (html.empty()) return "";
  checkShape(html);
  GumboOptions options = kGumboDefaultOptions;
  // Each recorded parse error keeps a copy of the open elements: unclosed nesting made that
  // grow with the square of the depth. Errors are of no use here.
  options.max_errors = 0;
  std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> parsed(
      gumbo_parse_with_options(&options, html.data(), html.size()),
      [](GumboOutput* o) { gumbo_destroy_output(&kGumboDefaultOptions, o); });
  std::string out;
  if (const GumboNode* body = findBody(parsed->root)) writeChildren(body, out);
  return out;
}

}  // namespace vessra::html
