/*
 * Works out a MIME type from an asset's bytes and, failing that, from its name. mimeTypeFor drives
 * it: it hands the content to sniffMimeType, which tries the fixed signatures, then the bitmap,
 * RIFF, ISO media and markup checks, and stops at the first hit. When nothing is recognised,
 * mimeTypeForExtension looks the path up in a second table. The functions keep no state between
 * calls, and the views they pass around point at string literals, so a result outlives the content
 * it came from.
 */
#include "mime_type.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vessra::assets {
namespace {

bool startsWith(std::string_view text, std::string_view prefix, std::size_t offset = 0) {
  // The size test must come first: substr throws when offset lies past the end, as with 3 bytes of
  // content and offset 4.
  return text.size() >= offset + prefix.size() && text.substr(offset, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string lowercase(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values, so bytes of 0x80 and up go through unsigned char.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

struct Signature {
  // May hold zero bytes, so table entries need the sv suffix. From a plain C string the icon's
  // magic would end at its first zero, become empty and match any content.
  std::string_view magic;
  std::size_t offset;
  std::string_view mimeType;
};

using namespace std::string_view_literals;

// Leading-byte signatures of the binary formats a web front end ships.
constexpr std::array kSignatures{
    Signature{"\x89PNG\r\n\x1A\n"sv, 0, "image/png"sv},
    Signature{"\xFF\xD8\xFF"sv, 0, "image/jpeg"sv},
    Signature{"GIF87a"sv, 0, "image/gif"sv},
    Signature{"GIF89a"sv, 0, "image/gif"sv},
    Signature{"\x00\x00\x01\x00"sv, 0, "image/vnd.microsoft.icon"sv},
    Signature{"%PDF-"sv, 0, "application/pdf"sv},
    Signature{"wOFF"sv, 0, "font/woff"sv},
    Signature{"wOF2"sv, 0, "font/woff2"sv},
    Signature{"\x00\x01\x00\x00\x00"sv, 0, "font/ttf"sv},
    Signature{"OTTO"sv, 0, "font/otf"sv},
    Signature{"PK\x03\x04"sv, 0, "application/zip"sv},
    Signature{"\x1F\x8B\x08"sv, 0, "application/gzip"sv},
    Signature{"\x00"
              "asm"sv,
              0, "application/wasm"sv},
    Signature{"ID3"sv, 0, "audio/mpeg"sv},
    Signature{"OggS"sv, 0, "audio/ogg"sv},
    Signature{"fLaC"sv, 0, "audio/x-flac"sv},
    Signature{"\x1A\x45\xDF\xA3"sv, 0, "video/webm"sv},
};

// Markup that opens an HTML document, matched case-insensitively and followed by a blank or ">".
constexpr std::array kHtmlOpenings{
    "<!doctype html"sv, "<html"sv, "<head"sv,  "<script"sv, "<iframe"sv, "<h1"sv,   "<div"sv, "<font"sv,
    "<table"sv,         "<a"sv,    "<style"sv, "<title"sv,  "<b"sv,      "<body"sv, "<br"sv,  "<p"sv,
    "<!--"sv,
};

// "BM" alone is too weak for text that happens to start with it: also require the zero reserved fields.
std::optional<std::string_view> sniffBitmap(std::string_view content) {
  if (!startsWith(content, "BM") || content.size() < 14) return std::nullopt;
  // The explicit length 4 keeps the zeros; without it the view would be empty and never equal the
  // four bytes at 6 to 9.
  if (content.substr(6, 4) != std::string_view("\0\0\0\0", 4)) return std::nullopt;
  return "image/bmp"sv;
}

std::optional<std::string_view> sniffRiff(std::string_view content) {
  // Twelve bytes cover the "RIFF" tag, a four-byte size and the form name at 8 to 11.
  if (!startsWith(content, "RIFF") || content.size() < 12) return std::nullopt;
  const std::string_view form = content.substr(8, 4);
  if (form == "WEBP") return "image/webp"sv;
  if (form == "WAVE") return "audio/x-wav"sv;
  if (form == "AVI ") return "video/x-msvideo"sv;
  return std::nullopt;
}

std::optional<std::string_view> sniffIsoMedia(std::string_view content) {
  if (!startsWith(content, "ftyp", 4) || content.size() < 12) return std::nullopt;
  const std::string_view brand = content.substr(8, 4);
  if (brand == "avif" || brand == "avis") return "image/avif"sv;
  if (brand == "heic" || brand == "heix") return "image/heic"sv;
  if (brand == "qt  ") return "video/quicktime"sv;
  // Any other brand counts as MP4, for example "isom".
  return "video/mp4"sv;
}

std::optional<std::string_view> sniffMarkup(std::string_view content) {
  std::size_t start = 0;
  if (startsWith(content, "\xEF\xBB\xBF")) start = 3;  // UTF-8 byte-order mark
  while (start < content.size() && (content[start] == ' ' || content[start] == '\t' || content[start] == '\n' ||
                                    content[start] == '\r' || content[start] == '\f')) {
    ++start;
  }
  const std::string_view rest = content.substr(start);
  if (startsWith(rest, "<?xml")) return "text/xml"sv;
  // Sixteen bytes suffice: the longest opening, "<!doctype html", has 14 and its delimiter makes
  // 15. A longer opening added to the table needs a larger cut.
  const std::string head = lowercase(rest.substr(0, 16));
  for (std::string_view opening : kHtmlOpenings) {
    if (!startsWith(head, opening)) continue;
    if (head.size() == opening.size()) continue;  // the delimiter must be there
    const char next = head[opening.size()];
    // A failed delimiter moves on to the next opening: "<br>" fails "<b" because "r" follows, then
    // matches "<br". "<header>" matches none.
    if (next == ' ' || next == '>' || next == '\t' || next == '\n' || next == '\r') return "text/html"sv;
  }
  return std::nullopt;
}

// Extensions are stored in lower case without the dot, the form the lookup compares against.
struct ExtensionType {
  std::string_view extension;
  std::string_view mimeType;
};

constexpr std::array kExtensions{
    ExtensionType{"html", "text/html"},
    ExtensionType{"js", "text/javascript"},
    ExtensionType{"mjs", "text/javascript"},
    ExtensionType{"css", "text/css"},
    ExtensionType{"less", "text/css"},
    ExtensionType{"sass", "text/css"},
    ExtensionType{"styl", "text/css"},
    ExtensionType{"csv", "text/csv"},
    ExtensionType{"ico", "image/vnd.microsoft.icon"},
    ExtensionType{"json", "application/json"},
    ExtensionType{"jsonld", "application/ld+json"},
    ExtensionType{"mp4", "video/mp4"},
    ExtensionType{"rtf", "application/rtf"},
    ExtensionType{"svg", "image/svg+xml"},
    ExtensionType{"txt", "text/plain"},
    ExtensionType{"bin", "application/octet-stream"},
};

}  // namespace

std::optional<std::string_view> sniffMimeType(std::string_view content) {
  for (const Signature& signature : kSignatures) {
    if (startsWith(content, signature.magic, signature.offset)) return signature.mimeType;
  }
  if (auto bitmap = sniffBitmap(content)) return bitmap;
  if (auto riff = sniffRiff(content)) return riff;
  if (auto media = sniffIsoMedia(content)) return media;
  return sniffMarkup(content);
}

std::string_view mimeTypeForExtension(std::string_view path) {
  // The last dot counts, so "app.min.js" gives "js"; a path ending in a dot gives an empty
  // extension, which gets the fallback for unknown ones.
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  const std::string extension = lowercase(path.substr(dot + 1));
  for (const ExtensionType& entry : kExtensions) {
    if (entry.extension == extension) return entry.mimeType;
  }
  return "text/html";
}

std::string mimeTypeFor(std::string_view path, std::string_view content) {
  // The path is lowered first, so ".SVG" also skips sniffing. That also protects an SVG opening
  // with "<!-- ", which would sniff as text/html.
  if (!endsWith(lowercase(path), ".svg")) {
    const auto sniffed = sniffMimeType(content);
    if (sniffed && *sniffed != "text/plain") return std::string(*sniffed);
  }
  return std::string(mimeTypeForExtension(path));
}

}  // namespace vessra::assets
