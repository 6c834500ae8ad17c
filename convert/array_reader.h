#pragma once
// Reading array files back: the tests' oracle and the tools' way to check a file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "colour.h"
#include "error.h"

namespace pixpack {

struct array_text {
  std::string name;
  std::vector<word> words;
};

// Parses a whole array file, holding it to the exact layout the writer makes
// (CRLF lines, 100 words a line, commas, the closing lines). Throws
// error(path, cause) at the first byte that differs.
array_text read_array_file(std::string_view text, const std::string& path);

// Calls put(colour word, n) for each run of n pixels the body words give, in
// order. Throws error(path, cause) on a count word that is not followed by a
// colour word, a count below 2, or more than max_pixels pixels.
template <typename Put>
void for_each_run(std::span<const word> words, const std::string& path, std::size_t max_pixels,
                  Put&& put);

// Rebuilds the pixels' colour words from body words, as for_each_run checks them.
std::vector<word> unpack_words(std::span<const word> words, const std::string& path,
                               std::size_t max_pixels = std::size_t{1} << 31);

// The longest array file whose picture fits in limit_mb MiB at 4 bytes a
// pixel: at most a word a pixel, each at most "0x7FFF," (7 bytes), a line
// end for every 100 words, and the fixed lines with a name of up to 64 KiB.
constexpr std::uint64_t max_array_file_bytes(int limit_mb) {
  const std::uint64_t pixels = std::uint64_t(limit_mb) * 1024 * 1024 / 4;
  return pixels * 7 + (pixels / 100 + 1) * 2 + 64 * 1024;
}

// An array file's words, checked to give rows of width pixels.
struct packed_picture {
  int width = 0, height = 0;
  std::vector<word> words;  // the body, as for_each_run reads it
};

// The pixels of an array file laid out as rows of width pixels.
struct decoded_array {
  int width = 0, height = 0;
  std::vector<word> pixels;  // row-major colour words
};

// Reads an array file and checks, without unpacking it, that it holds a
// whole number of rows of width pixels within limit_mb MiB as 32-bit
// pixels; throws error(path, cause) as decode_array_file does.
packed_picture read_packed_picture(std::string_view text, const std::string& path, int width,
                                   int limit_mb);

// Reads an array file and unpacks it into rows of width pixels. Throws
// error(path, cause) when the file is malformed, holds no pixels or a pixel
// count that is not a whole number of rows, or when its pixels would take
// more than limit_mb MiB as 32-bit pixels; the limit is checked before any
// pixel is unpacked.
decoded_array decode_array_file(std::string_view text, const std::string& path, int width,
                                int limit_mb);

template <typename Put>
void for_each_run(std::span<const word> words, const std::string& path, std::size_t max_pixels,
                  Put&& put) {
  std::size_t pixels = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::size_t n = 1;
    if (is_count(words[i])) {
      n = words[i] & run_length_mask;
      if (n < 2) throw error(path, "word " + std::to_string(i) + " is a count below 2");
      if (++i == words.size())
        throw error(path, "the last word is a count with no colour after it");
      if (is_count(words[i]))
        throw error(path, "word " + std::to_string(i) + " is a count after a count");
    }
    if (n > max_pixels - pixels)
      throw error(path, "more than " + std::to_string(max_pixels) + " pixels");
    put(words[i], n);
    pixels += n;
  }
}

}  // namespace pixpack
