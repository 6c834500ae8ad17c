#pragma once
// Reading array files back: the tests' oracle and the tools' way to check a file.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "colour.h"

namespace pixpack {

struct array_text {
  std::string name;
  std::vector<word> words;
};

// Parses a whole array file, holding it to the exact layout the writer makes
// (CRLF lines, 100 words a line, commas, the closing lines). Throws
// error(path, cause) at the first byte that differs.
array_text read_array_file(std::string_view text, const std::string& path);

// Rebuilds the pixels' colour words from body words. Throws error(path, cause)
// on a count word that is not followed by a colour word, a count below 2, or
// more than max_pixels pixels.
std::vector<word> unpack_words(std::span<const word> words, const std::string& path,
                               std::size_t max_pixels = std::size_t{1} << 31);

// The pixels of an array file laid out as rows of width pixels.
struct decoded_array {
  int width = 0, height = 0;
  std::vector<word> pixels;  // row-major colour words
};

// Reads an array file and unpacks it into rows of width pixels. Throws
// error(path, cause) when the file is malformed, holds no pixels or a pixel
// count that is not a whole number of rows, or when its pixels would take
// more than limit_mb MiB as 32-bit pixels; the limit is checked before any
// pixel is unpacked.
decoded_array decode_array_file(std::string_view text, const std::string& path, int width,
                                int limit_mb);

}  // namespace pixpack
