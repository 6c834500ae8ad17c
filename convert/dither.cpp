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
// runs are broken, so a photograph grows by some 5% rather than 15%, and the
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

  // centre(x, r): the 3 x 3 block around (x, r), as far as it lies in the
  // picture, is one colour. Kept for four rows, r - 1 ... r + 2, computed
  // before the rows it reads are dithered.
  std::vector<std::uint8_t> centre(4 * w);
  auto centre_row = [&](int r) { return centre.data() + static_cast<std::size_t>(r & 3) * w; };
  auto find_centres = [&](int r) {
    std::uint8_t* out = centre_row(r);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = at(x, r) & colour_bits;
      bool same = true;
      for (int y = std::max(r - 1, 0); y <= std::min(r + 1, height - 1); ++y)
        for (int i = std::max(x - 1, 0); i <= std::min(x + 1, width - 1); ++i)
          same = same && (at(i, y) & colour_bits) == p;
      out[x] = same;
    }
  };
  // flat(x, r): some such block covers (x, r).
  std::vector<std::uint8_t> flat(2 * w);
  auto find_flat = [&](int r, std::uint8_t* out) {
    for (int x = 0; x < width; ++x) {
      bool covered = false;
      for (int y = std::max(r - 1, 0); y <= std::min(r + 1, height - 1); ++y)
        for (int i = std::max(x - 1, 0); i <= std::min(x + 1, width - 1); ++i)
          covered = covered || centre_row(y)[i];
      out[x] = covered;
    }
  };

  std::vector<int> errors(2 * channels * w);
  int* this_error = errors.data();
  int* next_error = errors.data() + channels * w;
  std::uint8_t* this_flat = flat.data();
  std::uint8_t* next_flat = flat.data() + w;

  find_centres(0);
  if (height > 1) find_centres(1);
  find_flat(0, this_flat);
  for (int y = 0; y < height; ++y) {
    const bool last = y + 1 == height;
    if (y + 2 < height) find_centres(y + 2);
    if (!last) find_flat(y + 1, next_flat);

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
    std::swap(this_flat, next_flat);
  }
}

}  // namespace pixpack
