#pragma once
// Between Qt's QRgb (0xAARRGGBB) and the conversion's pixel value (red in the
// low byte, blue in the third).

#include <QRgb>
#include <cstdint>

namespace pixpack {

// The colour of a QRgb as the conversion reads it, and back.
constexpr std::uint32_t pixel_from_rgb(QRgb c) {
  return ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
}
constexpr QRgb rgb_from_pixel(std::uint32_t p) {
  return 0xFF000000u | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

}  // namespace pixpack
