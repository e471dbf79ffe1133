/*
 * Decodes PNG bytes into a cairo surface after checking their type and the image limits. The file
 * loader checks the size on disk, reads the bytes and hands them to the in-memory decoder, which
 * feeds cairo through a read callback.
 */
#include "pdf/bounded_png.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "files/images.hpp"

namespace vessra::pdf {
namespace {

struct Source {
  const std::string* bytes;
  std::size_t at = 0;
};

cairo_status_t readSource(void* closure, unsigned char* data, unsigned int length) {
  auto* source = static_cast<Source*>(closure);
  // cairo needs exactly `length` bytes: with 10 left and 16 asked for, the read fails, so a
  // truncated PNG yields no surface.
  if (source->at + length > source->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::copy_n(source->bytes->data() + source->at, length, data);
  source->at += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

BoundedPng decodeBoundedPng(const std::string& bytes) {
  auto info = images::sniff(bytes);
  if (!info || info->extension != "png") return {};
  if (images::limitProblem(bytes, "The image")) return {nullptr, true};
  Source source{&bytes};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readSource, &source);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    // On failure cairo returns an error surface, not null, and it still has to be released.
    cairo_surface_destroy(surface);
    return {};
  }
  return {surface, false};
}

BoundedPng loadBoundedPng(const std::filesystem::path& file) {
  std::error_code ec;
  auto size = std::filesystem::file_size(file, ec);
  if (ec) return {};
  if (size > images::kMaxBytes) return {nullptr, true};
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decodeBoundedPng(bytes);
}

}  // namespace vessra::pdf
