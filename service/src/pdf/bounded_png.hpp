#pragma once
// PNGs a PDF draws (stored uploads, data addresses in a body): the upload limits are checked
// on the image's header first, so an image that would cost too much memory is never decoded.
#include <cairo.h>

#include <filesystem>
#include <string>

namespace vessra::pdf {

struct BoundedPng {
  cairo_surface_t* surface = nullptr;  // owned by the caller; null when not drawn
  bool overLimit = false;              // refused by the limits (the caller shows a placeholder)
};

BoundedPng decodeBoundedPng(const std::string& bytes);
BoundedPng loadBoundedPng(const std::filesystem::path& file);

}  // namespace vessra::pdf
