#pragma once
// The pictures the decoder is tried on: the same in the host tests and in the test ROMs.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "colour.h"

namespace pixpack::gba_test {

struct picture {
  int width = 0, height = 0;
  std::vector<pixel_value> pixels;  // row-major
};

// kind is one of:
//   one_colour  a single run, longer than one count word holds on the GBA screen
//   gradient    short horizontal runs that change from row to row
//   runs        runs of 1, 2, ... 40 pixels over and over, crossing row ends
//   noise       no two neighbours alike, so every word is a colour word
//   mixed       bands of noise and of runs, so the decoder switches often
//   runs2       runs of exactly 2 pixels in two alternating colours, every run a count word
//   runs3       runs of exactly 3 pixels, so the runs start at both pixel alignments
//   runs21      a run of 2 then a single pixel, over and over: count, colour, colour
//   runs2to8    runs of 2 to 8 pixels at random
//   runs2odd    one single pixel, then runs of exactly 2: every count word in the high half
//   runs12      single pixels and runs of 2 at random
//   runs123     single pixels and runs of 2 and of 3 at random
//   runs312     a run of 3, then a single pixel and a run of 2 by turns, nine runs, over and
//               over: each run of 3 puts the words two bytes out of step with the pixels or
//               back, too often for a block of singles and runs of 2 (the slowest found)
//   pick:L      runs whose lengths are picked at random from the list L, say pick:1,2,4
//   photo:A     a smooth picture with noise of up to A (of 255) in each channel, as in a
//               photograph: mostly single pixels and short runs, more runs as A is smaller
//   seq:L       runs whose lengths are the list L in turn, over and over, say seq:32770,3,4:
//               runs just past a count word's longest and at each side of a --min-run
// The short-run kinds are the decoder's slowest input: a word or two for every run.
// The low three bits of each channel are random: the file keeps only the top five.
inline picture make_picture(std::string_view kind, int width, int height) {
  picture p{width, height, {}};
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  p.pixels.reserve(size);
  std::mt19937 random(20240607u + static_cast<unsigned>(width * 7 + height));
  auto low_bits = [&] { return static_cast<pixel_value>(random() & 0x070707u); };
  auto any = [&] { return static_cast<pixel_value>(random() & 0xFFFFFFu); };
  auto differs = [&](pixel_value from) {  // a colour other than from, in 5-bit space
    pixel_value c;
    do c = any();
    while (colour_word(c) == colour_word(from));
    return c;
  };

  if (kind == "one_colour") {
    p.pixels.assign(size, 0x40A0E0u);
  } else if (kind == "gradient") {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const unsigned r = static_cast<unsigned>(x * 255 / (width > 1 ? width - 1 : 1));
        const unsigned g = static_cast<unsigned>(y * 255 / (height > 1 ? height - 1 : 1));
        const unsigned b = 255u - (r + g) / 2;
        p.pixels.push_back((r | g << 8 | b << 16) & 0xF8F8F8u);
      }
  } else if (kind == "runs" || kind == "noise" || kind == "mixed") {
    pixel_value colour = any();
    int length = 0, left = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const bool noisy = kind == "noise" || (kind == "mixed" && (i / 97) % 3 == 0);
      if (noisy || left == 0) {
        colour = differs(colour);
        length = length % 40 + 1;
        left = length;
      }
      --left;
      p.pixels.push_back((colour & 0xF8F8F8u) | low_bits());
    }
  } else if (kind == "runs2" || kind == "runs3" || kind == "runs21" || kind == "runs2to8" ||
             kind == "runs2odd" || kind == "runs12" || kind == "runs123" || kind == "runs312") {
    const pixel_value first = any(), second = differs(first);
    pixel_value colour = first;
    int run = 0, left = 0;
    for (std::size_t i = 0; i < size; ++i) {
      if (left == 0) {
        ++run;
        if (kind == "runs2") {
          colour = run % 2 ? first : second;
          left = 2;
        } else {
          colour = differs(colour);
          if (kind == "runs3")
            left = 3;
          else if (kind == "runs21")
            left = run % 2 ? 2 : 1;
          else if (kind == "runs2odd")
            left = run == 1 ? 1 : 2;
          else if (kind == "runs12")
            left = 1 + static_cast<int>(random() % 2);
          else if (kind == "runs123")
            left = 1 + static_cast<int>(random() % 3);
          else if (kind == "runs312")
            left = (run - 1) % 10 == 0 ? 3 : (run - 1) % 10 % 2 ? 1 : 2;
          else
            left = 2 + static_cast<int>(random() % 7);
        }
      }
      --left;
      p.pixels.push_back((colour & 0xF8F8F8u) | low_bits());
    }
  } else if (kind.substr(0, 6) == "photo:") {
    const int amplitude = std::stoi(std::string(kind.substr(6)));
    auto wave = [](int x, int y, double fx, double fy, double phase) {
      return std::sin(x * fx + y * fy + phase);
    };
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        pixel_value v = 0;
        for (int c = 0; c < 3; ++c) {
          const double smooth = 128 + 60 * wave(x, y, 0.021 + 0.007 * c, 0.013, c) +
                                50 * wave(x, y, -0.009, 0.031 - 0.005 * c, 2.0 * c);
          const int noise = amplitude ? static_cast<int>(random() % (2 * amplitude + 1)) - amplitude : 0;
          const int level = std::clamp(static_cast<int>(smooth) + noise, 0, 255);
          v |= static_cast<pixel_value>(level) << (8 * c);
        }
        p.pixels.push_back(v);
      }
  } else if (kind.substr(0, 5) == "pick:" || kind.substr(0, 4) == "seq:") {
    const bool in_turn = kind[0] == 's';
    std::vector<int> lengths;
    for (std::size_t at = in_turn ? 4 : 5; at < kind.size();) {
      std::size_t used = 0;
      const int n = std::stoi(std::string(kind.substr(at)), &used);
      if (n < 1)
        throw std::invalid_argument("run lengths start at 1: " + std::string(kind));
      lengths.push_back(n);
      at += used + 1;
    }
    if (lengths.empty())
      throw std::invalid_argument("no run lengths: " + std::string(kind));
    pixel_value colour = any();
    for (std::size_t i = 0, run = 0; i < size; ++run) {
      colour = differs(colour);
      const std::size_t pick = in_turn ? run % lengths.size() : random() % lengths.size();
      for (int left = lengths[pick]; left && i < size; --left, ++i)
        p.pixels.push_back((colour & 0xF8F8F8u) | low_bits());
    }
  } else {
    throw std::invalid_argument("no such picture kind: " + std::string(kind));
  }
  return p;
}

}  // namespace pixpack::gba_test
