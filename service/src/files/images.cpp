/*
 * Recognises images by their leading bytes, checks their limits and keeps them as files under the
 * data directory. The format readers feed sniff(), which limitProblem() uses to judge an image
 * before store() writes it. Paths coming back in go through resolvePublic(), which accepts only
 * names of the form store() produces, and removal relies on that same check. replaceStored() ties
 * file and database row together by writing the new file first and deleting the old one last.
 */
#include "files/images.hpp"

#include <fstream>

#include "core/api_error.hpp"
#include "security/crypto.hpp"

namespace vessra::images {
namespace {

// The byte readers do no bounds checks; callers must have made sure of the length. The casts to
// unsigned char keep bytes above 0x7F from being sign-extended.
std::uint32_t be16(const std::string& b, std::size_t i) {
  return (static_cast<unsigned char>(b[i]) << 8) | static_cast<unsigned char>(b[i + 1]);
}
std::uint32_t be32(const std::string& b, std::size_t i) { return (be16(b, i) << 16) | be16(b, i + 2); }
std::uint32_t le16(const std::string& b, std::size_t i) {
  return static_cast<unsigned char>(b[i]) | (static_cast<unsigned char>(b[i + 1]) << 8);
}
std::uint32_t le24(const std::string& b, std::size_t i) {
  return le16(b, i) | (static_cast<std::uint32_t>(static_cast<unsigned char>(b[i + 2])) << 16);
}

std::optional<ImageInfo> jpeg(const std::string& b) {
  // Walk the markers up to the first start-of-frame, which carries the dimensions.
  std::size_t i = 2;
  // The bound covers the furthest byte read below, i + 8, the low byte of a frame's width.
  while (i + 9 < b.size()) {
    if (static_cast<unsigned char>(b[i]) != 0xFF) return std::nullopt;
    unsigned char marker = b[i + 1];
    // A marker may be preceded by any number of 0xFF fill bytes, so step one byte and look again.
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    // These markers stand alone, with no length field; reading one would take unrelated bytes for
    // a size.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      i += 2;
      continue;
    }
    std::uint32_t len = be16(b, i + 2);
    if (len < 2) return std::nullopt;
    // C4, C8 and CC lie in the same range but do not start a frame, so their contents are not
    // dimensions.
    bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    // Height comes before width in a frame header: height at i + 5, width at i + 7.
    if (sof) return ImageInfo{"jpg", "image/jpeg", be16(b, i + 7), be16(b, i + 5)};
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;
    // The length counts its own two bytes but not the marker's two. A segment at 2 with length 16
    // puts the next marker at 20.
    i += 2 + len;
  }
  return std::nullopt;
}

std::optional<ImageInfo> webp(const std::string& b) {
  // Thirty bytes cover every read below, the last being byte 29.
  if (b.size() < 30) return std::nullopt;
  std::string chunk = b.substr(12, 4);
  // The extended header stores each side less one, so a stored 799 means 800 pixels.
  if (chunk == "VP8X") return ImageInfo{"webp", "image/webp", le24(b, 24) + 1, le24(b, 27) + 1};
  if (chunk == "VP8L" && static_cast<unsigned char>(b[20]) == 0x2F) {
    std::uint32_t bits = static_cast<unsigned char>(b[21]) | (static_cast<unsigned char>(b[22]) << 8) |
                         (static_cast<unsigned char>(b[23]) << 16) |
                         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[24])) << 24);
    // Two 14-bit fields, each a side less one. For 800 by 600 the low bits hold 799 and the next
    // fourteen 599.
    return ImageInfo{"webp", "image/webp", (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
  }
  // The lossy form stores the sides as they are. The mask drops the top two bits of each, which
  // hold a scaling hint.
  if (chunk == "VP8 " && static_cast<unsigned char>(b[23]) == 0x9D && static_cast<unsigned char>(b[24]) == 0x01 &&
      static_cast<unsigned char>(b[25]) == 0x2A)
    return ImageInfo{"webp", "image/webp", le16(b, 26) & 0x3FFF, le16(b, 28) & 0x3FFF};
  return std::nullopt;
}

// Exactly 32 lowercase hex digits, a dot and a known extension. Nothing else fits, so a slash or
// ".." cannot get through.
bool isHexName(const std::string& name, std::string& ext) {
  auto dot = name.find('.');
  if (dot != 32) return false;
  for (std::size_t i = 0; i < 32; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::isupper(static_cast<unsigned char>(name[i])))
      return false;
  ext = name.substr(33);
  return ext == "png" || ext == "jpg" || ext == "gif" || ext == "webp";
}

}  // namespace

std::optional<ImageInfo> sniff(const std::string& b) {
  static const std::string png = "\x89PNG\r\n\x1a\n";
  // The header chunk must come first, which puts width at byte 16 and height at byte 20.
  if (b.size() >= 24 && b.compare(0, 8, png) == 0 && b.compare(12, 4, "IHDR") == 0)
    return ImageInfo{"png", "image/png", be32(b, 16), be32(b, 20)};
  if (b.size() >= 4 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
      static_cast<unsigned char>(b[2]) == 0xFF)
    return jpeg(b);
  if (b.size() >= 10 && (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0))
    return ImageInfo{"gif", "image/gif", le16(b, 6), le16(b, 8)};
  if (b.size() >= 16 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WEBP") == 0) return webp(b);
  return std::nullopt;
}

bool isUploadKind(const std::string& kind) {
  return kind == "avatars" || kind == "logos" || kind == "employer_signatures" || kind == "contract_signatures";
}

std::string mimeForExtension(const std::string& ext) {
  if (ext == "png") return "image/png";
  if (ext == "jpg") return "image/jpeg";
  if (ext == "gif") return "image/gif";
  if (ext == "webp") return "image/webp";
  return "application/octet-stream";
}

std::optional<std::string> limitProblem(const std::string& bytes, const std::string& what) {
  if (bytes.size() > kMaxBytes) return what + " may not be greater than 5 MB.";
  auto info = sniff(bytes);
  if (!info) return what + " must be a PNG, JPEG, GIF or WebP image.";
  // A zero side is refused here too. 8000 by 5000 is exactly 40 million and passes; 12 000 by 12
  // 000 passes the side limit but not the pixel limit.
  if (info->width == 0 || info->height == 0 || info->width > kMaxSide || info->height > kMaxSide ||
      static_cast<std::uint64_t>(info->width) * info->height > kMaxPixels)
    return what + " has too many pixels (at most 12 000 a side and 40 million in all).";
  return std::nullopt;
}

std::string store(const std::filesystem::path& dataDir, const std::string& kind, const std::string& bytes,
                  const std::string& field) {
  if (!isUploadKind(kind)) throw std::logic_error("unknown upload kind " + kind);
  if (auto problem = limitProblem(bytes, "The " + field)) throw invalidField(field, *problem);
  // Cannot be empty, since limitProblem() has just recognised the same bytes.
  auto info = sniff(bytes);
  auto dir = dataDir / "uploads" / kind;
  std::filesystem::create_directories(dir);
  std::string name = crypto::randomHex(16) + "." + info->extension;
  // Written under a temporary name in the same folder and then renamed, so the public name never
  // shows a half-written file. resolvePublic() refuses the ".part" name.
  auto tmp = dir / (name + ".part");
  {
    std::ofstream out(tmp, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("could not write upload");
  }
  std::filesystem::rename(tmp, dir / name);
  return "/uploads/" + kind + "/" + name;
}

std::string replaceStored(const std::filesystem::path& dataDir, const std::string& kind, const std::string* bytes,
                          const std::string& field,
                          const std::function<std::string(const std::string& newPath)>& swap) {
  std::string path = bytes ? store(dataDir, kind, *bytes, field) : "";
  std::string old;
  try {
    old = swap(path);
  } catch (...) {
    // With no new image the path is "", which removeStored() ignores.
    removeStored(dataDir, path);
    throw;
  }
  // Only after the row has stopped naming the old file, so the row never points to a deleted one.
  removeStored(dataDir, old);
  return path;
}

std::optional<std::filesystem::path> resolvePublic(const std::filesystem::path& dataDir, const std::string& kind,
                                                   const std::string& name) {
  std::string ext;
  if (!isUploadKind(kind) || !isHexName(name, ext)) return std::nullopt;
  auto path = dataDir / "uploads" / kind / name;
  if (!std::filesystem::is_regular_file(path)) return std::nullopt;
  return path;
}

void removeStored(const std::filesystem::path& dataDir, const std::string& publicPath) {
  static const std::string prefix = "/uploads/";
  if (publicPath.rfind(prefix, 0) != 0) return;
  auto rest = publicPath.substr(prefix.size());
  auto slash = rest.find('/');
  if (slash == std::string::npos) return;
  // For "/uploads/logos/<name>" this passes "logos" and the name; a further slash would stay in
  // the name and be refused. The error code keeps a failed delete from throwing, so
  // replaceStored() still returns its new path or rethrows the original error.
  if (auto path = resolvePublic(dataDir, rest.substr(0, slash), rest.substr(slash + 1))) {
    std::error_code ec;
    std::filesystem::remove(*path, ec);
  }
}

}  // namespace vessra::images
