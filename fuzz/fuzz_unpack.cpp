// The GBA decoder on arbitrary words, into destinations of any size, at both
// alignments, each buffer a heap block of its exact size (a read or a write
// past one is an AddressSanitizer report): the one-shot function gives what a
// plain loop gives, and the stream in random steps gives what the one-shot
// gives, for a run of pixels and for a rectangle.
//
// Input: a byte of shifts (bit 0 the words', bit 1 the pixels'), two of the
// destination's pixels, one of a rectangle's width and one of its stride's
// extra pixels, a byte seeding the steps, then the words, two bytes each.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "pixpack_unpack.h"

namespace {

using word = std::uint16_t;
constexpr word guard = 0xA5A5;  // bit 15 set: never a pixel

// The decoder's contract, a word at a time: pixel i goes to at(i).
template <typename At>
int reference(word* dst, At at, std::size_t pixels, const word* src, std::size_t count) {
  std::size_t d = 0, i = 0;
  while (d < pixels) {
    if (i == count) return PIXPACK_TOO_FEW;
    const word w = src[i++];
    if (!(w & 0x8000)) {
      dst[at(d++)] = w;
      continue;
    }
    if (i == count || (src[i] & 0x8000)) return PIXPACK_DANGLING_COUNT;
    const word colour = src[i++];
    std::size_t run = w & 0x7FFFu;
    for (; run && d < pixels; --run) dst[at(d++)] = colour;
    if (run) return PIXPACK_TOO_MANY;
  }
  return i < count ? PIXPACK_TOO_MANY : PIXPACK_OK;
}

// A heap block of exactly n words after `shift` more, filled with the guard.
struct block {
  block(std::size_t n, std::size_t shift) : mem(new word[n + shift]), at(mem.get() + shift), n(n) {
    std::fill(at, at + n, guard);
  }
  std::vector<word> contents() const { return std::vector<word>(at, at + n); }
  std::unique_ptr<word[]> mem;
  word* at;
  std::size_t n;
};

struct steps {
  std::uint32_t state;
  std::size_t pixels;
  std::size_t next() {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    switch (state % 8) {
      case 0: return 0;
      case 1: return SIZE_MAX;
      case 2: return 1 + state / 8 % 8;
      default: return 1 + state / 8 % (pixels / 4 + 2);
    }
  }
};

// The stream's answer after steps from `seed` until it is over.
template <typename Init>
int in_steps(Init init, std::uint8_t seed, std::size_t pixels) {
  pixpack_stream s;
  init(&s);
  steps pick{seed * 0x9E3779B9u | 1, pixels};
  int e;
  for (int i = 0; (e = pixpack_stream_step(&s, pick.next())) == PIXPACK_MORE; ++i)
    if (i > 1 << 20) __builtin_trap();  // no end
  if (pixpack_stream_step(&s, 5) != e) __builtin_trap();  // over: the same again
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const unsigned src_shift = data[0] & 1, dst_shift = data[0] >> 1 & 1;
  const std::size_t pixels = data[1] | std::size_t(data[2]) << 8;
  const std::size_t width = std::size_t(data[3]) + 1, stride = width + data[4] % 8;
  const std::uint8_t seed = data[5];
  const std::size_t count = (size - 6) / 2;
  block src(count, src_shift);
  for (std::size_t i = 0; i < count; ++i) src.at[i] = word(data[6 + 2 * i] | data[7 + 2 * i] << 8);

  // A run of pixels.
  {
    block want(pixels, dst_shift), once(pixels, dst_shift), stepped(pixels, dst_shift);
    const int expected = reference(want.at, [](std::size_t i) { return i; }, pixels, src.at, count);
    if (pixpack_unpack(once.at, pixels, src.at, count) != expected) __builtin_trap();
    if (once.contents() != want.contents()) __builtin_trap();
    const int e = in_steps(
        [&](pixpack_stream* s) { pixpack_stream_init(s, stepped.at, pixels, src.at, count); }, seed,
        pixels);
    if (e != expected || stepped.contents() != want.contents()) __builtin_trap();
  }

  // A rectangle of rows `stride` apart, its buffer ending with the last row.
  const std::size_t height = std::min<std::size_t>(pixels / width, 1024);
  const std::size_t extent = height ? (height - 1) * stride + width : 0;
  block want(extent, dst_shift), once(extent, dst_shift), stepped(extent, dst_shift);
  const int expected = reference(
      want.at, [&](std::size_t i) { return i / width * stride + i % width; }, width * height, src.at,
      count);
  if (pixpack_unpack_rect(once.at, stride, width, height, src.at, count) != expected) __builtin_trap();
  if (once.contents() != want.contents()) __builtin_trap();
  const int e = in_steps(
      [&](pixpack_stream* s) {
        pixpack_stream_init_rect(s, stepped.at, stride, width, height, src.at, count);
      },
      seed, width * height);
  if (e != expected || stepped.contents() != want.contents()) __builtin_trap();
  return 0;
}
