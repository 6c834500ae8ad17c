// Arbitrary pixel streams through the pass: what is unpacked from the file
// must be exactly the pixels' colour words.
#include <cstddef>
#include <algorithm>
#include <cstdint>

#include "array_reader.h"
#include "vector_view.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // First byte: the width; the rest, three bytes a pixel, with a run length
  // byte every fourth so that long runs happen.
  const int width = data[0] + 1;
  std::vector<pixpack::pixel_value> pixels;
  for (std::size_t i = 1; i + 3 < size && pixels.size() < (1u << 20); i += 4) {
    const pixpack::pixel_value p = data[i] | data[i + 1] << 8 | data[i + 2] << 16;
    const std::size_t run = data[i + 3] < 240 ? 1 : std::size_t(data[i + 3] - 239) * 4096;
    pixels.insert(pixels.end(), run, p);
  }
  const int height = int(std::min<std::size_t>(pixels.size() / std::size_t(width), pixpack::max_side));
  pixels.resize(std::size_t(width) * std::size_t(height));
  pixpack::testing::vector_view view(width, height, pixels);
  const std::string text = pixpack::testing::convert_to_text(view, "fuzz");
  const auto file = pixpack::read_array_file(text, "fuzz.c");
  const auto unpacked = pixpack::unpack_words(file.words, "fuzz.c");
  if (unpacked.size() != pixels.size()) __builtin_trap();
  for (std::size_t i = 0; i < pixels.size(); ++i)
    if (unpacked[i] != pixpack::colour_word(pixels[i])) __builtin_trap();
  return 0;
}
