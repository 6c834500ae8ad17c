/*
 * Shows a borrowed QImage as pixel_value; the row methods treat scan lines as QRgb, so the image
 * must keep 32-bit pixels.
 */
#include "image_view.h"

#include <algorithm>

#include "rgb_pixel.h"

namespace pixpack {

pixel_value image_view::pixel(int x, int y) const { return pixel_from_rgb(image_.pixel(x, y)); }

void image_view::set_pixel(int x, int y, pixel_value p) { image_.setPixel(x, y, rgb_from_pixel(p)); }

void image_view::read_row(int y, std::span<pixel_value> row) const {
  // row.size() sets how many pixels are read, so it must not exceed the width.
  const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
  std::transform(line, line + row.size(), row.begin(), pixel_from_rgb);
}

void image_view::fill_row(int y, int count, pixel_value p) {
  auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
  std::fill(line, line + count, rgb_from_pixel(p));
}

}  // namespace pixpack
