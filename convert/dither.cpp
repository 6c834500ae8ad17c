#include "dither.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace pixpack {
namespace {

constexpr std::uint32_t colour_bits = 0xFFFFFF;
constexpr int channels = 3;
// Errors are kept in sixteenths of a level, Floyd-Steinberg's unit.
constexpr int unit = 16;
constexpr int top_level = 255 * unit;
// A pixel takes the word of the one before it while that is within this of
// the colour it should have (the nearest word is within 4.1 levels): fewer
// runs are broken, so a photograph grows by 5 to 9% rather than 15%, and the
// mean is still kept, by the error passed on.
constexpr int keep_within = 6 * unit;

constexpr int shown(int c) { return (c << 3) | (c >> 2); }

// The 5-bit channel whose shown level is nearest to d (in sixteenths); the
// lower one on a tie.
int nearest(int d) {
  const int below = d / (unit * 8);  // shown(c) >= 8c, so the answer is near it
  int best = std::max(below - 1, 0);
  for (int c = best + 1; c <= std::min(below + 1, 31); ++c)
    if (std::abs(d - unit * shown(c)) < std::abs(d - unit * shown(best))) best = c;
  return best;
}

// An area of one colour keeps its words where a square of this side fits in
// it. Smaller, a slow gradient's steps (a level every 8 to 15 pixels) would
// count as such areas and keep their bands; larger, more of a picture's small
// areas would be dithered.
constexpr int flat_side = 16;

// 1 for each pixel that a square of flat_side pixels of one colour covers (of
// the picture's width or height, where that is smaller).
std::vector<std::uint8_t> flat_areas(std::span<const std::uint32_t> pixels, std::size_t stride,
                                     int width, int height) {
  const auto w = static_cast<std::size_t>(width);
  auto at = [&](int x, int y) {
    return pixels[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] & colour_bits;
  };
  const int across = std::min(flat_side, width), down = std::min(flat_side, height);
  std::vector<std::uint8_t> flat(w * static_cast<std::size_t>(height));
  // rows[x]: how many rows up to this one end at x in `across` pixels of
  // one colour, the same colour all the way up.
  std::vector<int> rows(w);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* line = flat.data() + static_cast<std::size_t>(y) * w;
    int same = 0;
    for (int x = 0; x < width; ++x) {
      same = x > 0 && at(x - 1, y) == at(x, y) ? same + 1 : 1;
      const bool run = same >= across;
      rows[x] = !run ? 0 : y > 0 && rows[x] > 0 && at(x, y - 1) == at(x, y) ? rows[x] + 1 : 1;
    }
    // Blocks end at the x where rows[x] >= down: mark each across pixels left.
    for (int x = width - 1, last = -1; x >= 0; --x) {
      if (rows[x] >= down) last = x;
      line[x] = last >= 0 && last - x < across;
    }
  }
  // And each down rows up from each such row.
  std::vector<int> below(w, -1);
  for (int y = height - 1; y >= 0; --y) {
    std::uint8_t* line = flat.data() + static_cast<std::size_t>(y) * w;
    for (std::size_t x = 0; x < w; ++x) {
      if (line[x]) below[x] = y;
      line[x] = below[x] >= 0 && below[x] - y < down;
    }
  }
  return flat;
}

struct share {
  int* error;
  int weight;
};

}  // namespace

void dither(std::span<std::uint32_t> pixels, std::size_t stride, int width, int height) {
  if (width <= 0 || height <= 0) return;
  const auto w = static_cast<std::size_t>(width);
  auto at = [&](int x, int y) -> std::uint32_t& {
    return pixels[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)];
  };

  const std::vector<std::uint8_t> flat = flat_areas(pixels, stride, width, height);

  std::vector<int> errors(2 * channels * w);
  int* this_error = errors.data();
  int* next_error = errors.data() + channels * w;
  for (int y = 0; y < height; ++y) {
    const bool last = y + 1 == height;
    const std::uint8_t* this_flat = flat.data() + static_cast<std::size_t>(y) * w;
    const std::uint8_t* next_flat = last ? this_flat : this_flat + w;

    // Serpentine: even rows left to right, odd rows back.
    const int step = y % 2 == 0 ? 1 : -1;
    for (int n = 0, x = step > 0 ? 0 : width - 1; n < width; ++n, x += step) {
      int* error = this_error + channels * x;
      if (this_flat[x]) {
        std::fill(error, error + channels, 0);
        continue;
      }
      // The error goes to the neighbours ahead that are dithered too, their
      // weights scaled up to the whole, so that none is lost at the edges.
      std::array<share, 4> ahead{};
      std::size_t count = 0;
      int total = 0;
      auto add = [&](int i, bool next_row, int weight) {
        if (i < 0 || i >= width || (next_row && last)) return;
        if ((next_row ? next_flat : this_flat)[i]) return;
        ahead[count++] = {(next_row ? next_error : this_error) + channels * i, weight};
        total += weight;
      };
      add(x + step, false, 7);
      add(x - step, true, 3);
      add(x, true, 5);
      add(x + step, true, 1);

      std::uint32_t& pixel = at(x, y);
      std::array<int, channels> wanted{};
      for (int k = 0; k < channels; ++k)
        wanted[k] =
            std::clamp(static_cast<int>((pixel >> (8 * k)) & 0xFF) * unit + error[k], 0, top_level);
      // The word of the pixel before, where it is near enough, so runs survive.
      bool keep = false;
      std::array<int, channels> before{};
      if (n > 0) {
        const std::uint32_t p = at(x - step, y);
        keep = true;
        for (int k = 0; k < channels; ++k) {
          before[k] = static_cast<int>((p >> (8 * k + 3)) & 0x1F);
          keep = keep && std::abs(wanted[k] - unit * shown(before[k])) <= keep_within;
        }
      }
      std::uint32_t out = pixel & ~colour_bits;
      for (int k = 0; k < channels; ++k) {
        const int c = keep ? before[k] : nearest(wanted[k]);
        const int left = wanted[k] - unit * shown(c);
        int given = 0;
        for (std::size_t s = 0; s < count; ++s) {
          const int part = left * ahead[s].weight / total;
          ahead[s].error[k] += part;
          given += part;
        }
        if (count > 0) ahead[0].error[k] += left - given;
        error[k] = 0;
        out |= static_cast<std::uint32_t>(c << 3) << (8 * k);
      }
      pixel = out;
    }
    std::swap(this_error, next_error);
  }
}

}  // namespace pixpack
