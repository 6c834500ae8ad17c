// Arbitrary bytes as an array file: the reader and the unpacker must refuse
// or accept them cleanly, and what they accept must be consistent.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "array_reader.h"
#include "error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const pixpack::array_text file = pixpack::read_array_file(text, "fuzz.c");
    // The text held at least the fixed lines and 3 bytes a word.
    if (file.words.size() * 3 > size) __builtin_trap();
    const auto pixels = pixpack::unpack_words(file.words, "fuzz.c", std::size_t{1} << 24);
    if (pixels.size() < file.words.size()) __builtin_trap();  // every word is at least a pixel
  } catch (const pixpack::error&) {
  }
  // Decoded into rows of a width taken from the size, within 64 MiB:
  // the rows hold exactly the pixels.
  if (size > 0) {
    const int width = int(size % 16) + 1;
    try {
      const auto picture = pixpack::decode_array_file(text, "fuzz.c", width, 64);
      if (picture.width != width || picture.height < 1 ||
          picture.pixels.size() != std::size_t(width) * std::size_t(picture.height))
        __builtin_trap();
    } catch (const pixpack::error&) {
    }
  }
  // The unpacker alone, on the bytes read as words.
  std::vector<pixpack::word> words(size / 2);
  for (std::size_t i = 0; i < words.size(); ++i)
    words[i] = pixpack::word(data[2 * i] | data[2 * i + 1] << 8);
  try {
    pixpack::unpack_words(words, "fuzz.c", std::size_t{1} << 24);
  } catch (const pixpack::error&) {
  }
  return 0;
}
