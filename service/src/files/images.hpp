#pragma once
// Uploaded images: the type is decided by the file's first bytes (never by its name or the
// client's content type), the size and pixel count are bounded, and the stored name is one
// the service chose. Public paths look like "/uploads/logos/<32 hex>.png".
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vessra::images {

constexpr std::size_t kMaxBytes = 5 * 1024 * 1024;
constexpr std::uint64_t kMaxPixels = 40'000'000;
constexpr std::uint32_t kMaxSide = 12'000;

struct ImageInfo {
  std::string extension;  // png, jpg, gif, webp
  std::string mimeType;
  std::uint32_t width = 0, height = 0;
};

// Recognises PNG, JPEG, GIF and WebP and reads their dimensions; nullopt otherwise.
std::optional<ImageInfo> sniff(const std::string& bytes);

// Why `bytes` may not be stored or drawn (more than kMaxBytes, not a recognised image, or more
// pixels or a longer side than allowed), worded for `what` ("The logo ..."); nullopt when it may.
// Only the header is read: nothing is decoded.
std::optional<std::string> limitProblem(const std::string& bytes, const std::string& what);

// Folders that may hold public uploads.
bool isUploadKind(const std::string& kind);  // "avatars", "logos", "employer_signatures", "contract_signatures"

// Checks and stores an image; returns its public path. Throws ApiError 422 on `field`.
std::string store(const std::filesystem::path& dataDir, const std::string& kind, const std::string& bytes,
                  const std::string& field);

// Removes a file this service stored, given its public path; other paths are ignored.
void removeStored(const std::filesystem::path& dataDir, const std::string& publicPath);

// Replaces a stored image in one step: stores `bytes` (when given) under a new name, then runs
// `swap` with its public path ("" when no image was given). `swap` writes the row, in its own
// transaction, and returns the path the row held before ("" when nothing was replaced); that
// old file is removed after it returns. When `swap` throws, the new file is removed and the
// row and the old file stay as they were. Returns the new path ("" when none).
std::string replaceStored(const std::filesystem::path& dataDir, const std::string& kind, const std::string* bytes,
                          const std::string& field, const std::function<std::string(const std::string& newPath)>& swap);

// The file behind a public path "/uploads/<kind>/<name>", when the name is one the service
// could have chosen; nullopt for anything else (including any attempt at traversal).
std::optional<std::filesystem::path> resolvePublic(const std::filesystem::path& dataDir, const std::string& kind,
                                                   const std::string& name);

std::string mimeForExtension(const std::string& ext);

}  // namespace vessra::images
