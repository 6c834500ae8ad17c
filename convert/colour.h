#pragma once
// Colour words and count words: the two kinds of word in an array body.
//
//   colour word   15 14 ...... 10 9 ....... 5 4 ....... 0
//                 0  | blue 5   | green 5   | red 5     |
//
//   count word    15 14 ............................... 0
//                 1  | run length n, 2 ... 32767          |
//
// A count word says that the colour word after it stands for n pixels in a
// row; any other word is one pixel. Pixels run in row-major order, rows joined
// without a marker, so a run may cross the end of a row.
//
// A pixel value is 24-bit colour in a 32-bit integer: red in bits 0-7, green
// in bits 8-15, blue in bits 16-23.

#include <cstdint>

namespace pixpack {

using pixel_value = std::uint32_t;
using word = std::uint16_t;

inline constexpr word count_flag = 0x8000;
inline constexpr word max_colour = 0x7FFF;
inline constexpr word run_length_mask = 0x7FFF;  // a count word's run length
inline constexpr int max_run = 0x7FFF;           // longest run one count word can hold
inline constexpr unsigned channel_mask = 0x1F;
inline constexpr int green_shift = 5;
inline constexpr int blue_shift = 10;

// Keeps the top five bits of each 8-bit channel (truncated, never rounded).
constexpr word colour_word(pixel_value p) {
  const unsigned r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
  return static_cast<word>((r >> 3) | ((g >> 3) << green_shift) | ((b >> 3) << blue_shift));
}

// Inverse of colour_word for the bits it keeps: each channel c as c << 3.
constexpr pixel_value pixel_of(word w) {
  const unsigned r = w & channel_mask, g = (w >> green_shift) & channel_mask,
                 b = (w >> blue_shift) & channel_mask;
  return (r << 3) | (g << 11) | (b << 19);
}

// The colour the GBA shows for a colour word: each 5-bit channel c widened to
// 8 bits by repeating its top bits, c << 3 | c >> 2, so 0x1F gives 0xFF.
constexpr pixel_value shown_colour(word w) {
  auto widen = [](unsigned c) { return (c << 3) | (c >> 2); };
  const unsigned r = w & channel_mask, g = (w >> green_shift) & channel_mask,
                 b = (w >> blue_shift) & channel_mask;
  return widen(r) | (widen(g) << 8) | (widen(b) << 16);
}

constexpr bool is_count(word w) { return (w & count_flag) != 0; }

}  // namespace pixpack
