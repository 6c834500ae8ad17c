#pragma once
// Gradients and flat areas in plain pixel values, and how far what the GBA
// shows of them strays from their mean: for the dithering tests and benchmark.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "colour.h"

namespace pixpack::testing {

struct picture {
  int width, height;
  std::vector<pixel_value> pixels;
  pixel_value& at(int x, int y) {
    return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
  pixel_value at(int x, int y) const {
    return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
};

inline picture flat(int width, int height, pixel_value p) {
  return {width, height, std::vector<pixel_value>(std::size_t(width) * std::size_t(height), p)};
}

inline pixel_value rgb(int r, int g, int b) { return pixel_value(r | g << 8 | b << 16); }

// From (16, 40, 90) to (120, 160, 230) over x0 .. x1 - 1 and y0 .. y1 - 1,
// along the rows or along the diagonal; shift moves both ends' red and green.
inline void paint_gradient(picture& p, int x0, int y0, int x1, int y1, bool diagonal,
                           int shift = 0) {
  const int from[] = {16 + shift, 40, 90}, to[] = {120, 160 - shift, 230};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const double t = diagonal ? double(x - x0 + y - y0) / (x1 - x0 - 1 + y1 - y0 - 1)
                                : double(x - x0) / (x1 - x0 - 1);
      int c[3];
      for (int k = 0; k < 3; ++k) c[k] = int(std::lround(from[k] + t * (to[k] - from[k])));
      p.at(x, y) = rgb(c[0], c[1], c[2]);
    }
}

// The widest gap, in any channel, between the mean of the source and the
// mean of what the GBA shows of converted, over the blocks of size x size
// that lie in x0 .. x1 - 1, y0 .. y1 - 1 (the whole picture by default).
inline double worst_block(const picture& source, const picture& converted, int size, int x0 = 0,
                          int y0 = 0, int x1 = -1, int y1 = -1) {
  if (x1 < 0) x1 = source.width;
  if (y1 < 0) y1 = source.height;
  double worst = 0;
  for (int by = y0; by + size <= y1; by += size)
    for (int bx = x0; bx + size <= x1; bx += size)
      for (int k = 0; k < 3; ++k) {
        double wanted = 0, got = 0;
        for (int y = by; y < by + size; ++y)
          for (int x = bx; x < bx + size; ++x) {
            wanted += (source.at(x, y) >> (8 * k)) & 0xFF;
            got += (shown_colour(colour_word(converted.at(x, y))) >> (8 * k)) & 0xFF;
          }
        worst = std::max(worst, std::abs(wanted - got) / (size * size));
      }
  return worst;
}

}  // namespace pixpack::testing
