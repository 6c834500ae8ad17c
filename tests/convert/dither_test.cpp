// Error diffusion to 5 bits a channel: gradients keep their mean, flat areas their words.
#include "dither.h"

#include <gtest/gtest.h>

#include <vector>

#include "colour.h"
#include "gradient.h"

namespace pixpack {
namespace {

using testing::flat;
using testing::paint_gradient;
using testing::picture;
using testing::rgb;
using testing::worst_block;

constexpr int screen_width = 240, screen_height = 160;

void dither(picture& p) { pixpack::dither(p.pixels, std::size_t(p.width), p.width, p.height); }

TEST(Dither, GradientKeepsItsMean) {
  const struct {
    const char* what;
    void (*paint)(picture&);
  } gradients[] = {
      {"along rows", [](picture& p) { paint_gradient(p, 0, 0, p.width, p.height, false); }},
      {"diagonal", [](picture& p) { paint_gradient(p, 0, 0, p.width, p.height, true); }},
      // Steps of 15 pixels, one short of an area that keeps its words.
      {"grey, slow",
       [](picture& p) {
         for (int y = 0; y < p.height; ++y)
           for (int x = 0; x < p.width; ++x)
             p.at(x, y) = rgb(100 + x / 15, 100 + x / 15, 100 + x / 15);
       }},
  };
  for (const auto& g : gradients) {
    picture source = flat(screen_width, screen_height, 0);
    g.paint(source);
    picture shown = source;
    EXPECT_GT(worst_block(source, shown, 8), 3.4) << g.what << ", truncated as without dithering";
    dither(shown);
    // Plain Floyd-Steinberg: 0.45 and 1.25 on the first two; keeping the word
    // before within 6 levels: 0.50 and 1.75 (within 7: 2.1 over 4 x 4).
    EXPECT_LE(worst_block(source, shown, 8), 1.0) << g.what;
    EXPECT_LE(worst_block(source, shown, 4), 2.0) << g.what;
  }
}

// A gradient on a flat background: the background keeps the words it has
// without dithering, to the edge of the gradient; the gradient its mean.
TEST(Dither, FlatAreasKeepTheirWords) {
  const pixel_value background = rgb(203, 101, 53);  // 3, 5 and 5 levels above a 5-bit one
  picture source = flat(screen_width, screen_height, background);
  paint_gradient(source, 40, 40, 200, 120, true);
  picture shown = source;
  dither(shown);
  int changed = 0;
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x)
      if (source.at(x, y) == background)
        changed += colour_word(shown.at(x, y)) != colour_word(background);
  EXPECT_EQ(changed, 0);
  EXPECT_LE(worst_block(source, shown, 8, 40, 40, 200, 120), 1.0);
}

// No error crosses a flat band, even one of the narrowest, 16 pixels wide:
// what lies left of it changes nothing on its right, in either direction of
// the serpentine.
TEST(Dither, NoErrorGoesThroughAFlatArea) {
  const pixel_value band = rgb(99, 99, 99);
  picture shown[2];
  for (int shift : {0, 1}) {
    picture p = flat(screen_width, screen_height, band);
    paint_gradient(p, 0, 0, 100, screen_height, false, shift * 9);
    paint_gradient(p, 116, 0, screen_width, screen_height, true);
    dither(p);
    shown[shift] = p;
  }
  int differ = 0;
  for (int y = 0; y < screen_height; ++y)
    for (int x = 100; x < screen_width; ++x) differ += shown[0].at(x, y) != shown[1].at(x, y);
  EXPECT_EQ(differ, 0);
}

// Tiny and padded pictures: the top byte and the padding past width stay, a
// picture of one colour is left as it is (a single pixel too), one of
// differing pixels is dithered to the edges.
TEST(Dither, EdgesAndPadding) {
  const struct { int width, height; } sizes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {3, 5}};
  for (const auto& s : sizes) {
    const std::size_t stride = std::size_t(s.width) + 2;
    std::vector<std::uint32_t> one_colour(stride * std::size_t(s.height),
                                          0xFF000000u | rgb(203, 101, 53));
    for (std::size_t y = 0; y < std::size_t(s.height); ++y)
      one_colour[y * stride + stride - 1] = 0x12345678;
    std::vector<std::uint32_t> varied = one_colour;
    for (std::size_t i = 0; i < varied.size(); ++i)
      if (varied[i] != 0x12345678) varied[i] = 0xFF000000u | rgb(int(i * 37 % 256), 77, 255);

    std::vector<std::uint32_t> kept = one_colour;
    pixpack::dither(kept, stride, s.width, s.height);
    EXPECT_EQ(kept, one_colour) << s.width << " x " << s.height;
    pixpack::dither(varied, stride, s.width, s.height);
    for (std::size_t y = 0; y < std::size_t(s.height); ++y) {
      EXPECT_EQ(varied[y * stride + stride - 1], 0x12345678u);
      EXPECT_EQ(varied[y * stride] >> 24, 0xFFu);
      if (s.width * s.height > 1) {
        EXPECT_EQ(varied[y * stride] & 0x070707, 0u) << "each channel a 5-bit value << 3";
      }
    }
  }
}

}  // namespace
}  // namespace pixpack
