/*
 * Turns the text of an array file back into words, and those words into rows of pixels.
 * read_array_file walks the text through a line_reader, which keeps the position and line number
 * that errors report. read_packed_picture adds the checks on width and memory, working from the
 * counts alone, and decode_array_file calls it before unpack_words expands a single run.
 */
#include "array_reader.h"

#include "array_file.h"
#include "error.h"

namespace pixpack {
namespace {

// Holds a view of the text and a reference to the path, so both must outlive it.
class line_reader {
 public:
  line_reader(std::string_view text, const std::string& path) : rest_(text), path_(path) {}

  // The next line without its CRLF.
  std::string_view next() {
    // Counted before the search, so fail() names the line being read, starting at 1, even when
    // that line is missing.
    ++line_;
    const std::size_t end = rest_.find("\r\n");
    if (end == std::string_view::npos) fail(rest_.empty() ? "ends early" : "has no CRLF line end");
    const std::string_view line = rest_.substr(0, end);
    // The search stops at the first CRLF pair, so a lone CR or LF ahead of it would otherwise pass
    // as part of the line.
    if (line.find('\n') != std::string_view::npos || line.find('\r') != std::string_view::npos)
      fail("has a stray line-end byte");
    rest_.remove_prefix(end + 2);
    return line;
  }
  bool at_end() const { return rest_.empty(); }
  [[noreturn]] void fail(const std::string& what) const {
    throw error(path_, "line " + std::to_string(line_) + " " + what);
  }

 private:
  std::string_view rest_;
  const std::string& path_;
  int line_ = 0;
};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses "0x1F" exactly as the writer makes it: upper case, no leading zeros.
bool parse_word(std::string_view s, word& out) {
  // Three to six characters means one to four digits after "0x", so v stays within 0xFFFF and the
  // cast to word loses nothing.
  if (s.size() < 3 || s.size() > 6 || s[0] != '0' || s[1] != 'x') return false;
  // "0x0" is accepted, "0x01F" is not.
  if (s[2] == '0' && s.size() > 3) return false;
  unsigned v = 0;
  for (char c : s.substr(2)) {
    const int d = hex_value(c);
    if (d < 0) return false;
    v = v * 16 + static_cast<unsigned>(d);
  }
  out = static_cast<word>(v);
  return true;
}

}  // namespace

array_text read_array_file(std::string_view text, const std::string& path) {
  line_reader lines(text, path);
  array_text result;
  if (lines.next() != "#include <gba.h>") lines.fail("is not \"#include <gba.h>\"");
  const std::string_view decl = lines.next();
  constexpr std::string_view head = "const u16 ", tail = "[]= {";
  if (decl.size() < head.size() + tail.size() || !decl.starts_with(head) || !decl.ends_with(tail))
    lines.fail("is not an array declaration");
  // For "const u16 pic[]= {" this takes 18 - 10 - 5 = 3 characters, "pic".
  result.name = decl.substr(head.size(), decl.size() - head.size() - tail.size());

  // Body lines: full lines of 100 words, each ending in ","; then the last line
  // of 1 to 100 words without a final comma, and an empty line after it when it
  // is full; an empty body is just the empty line.
  for (;;) {
    const std::string_view line = lines.next();
    if (line.empty()) {
      // Only an empty body goes straight to an empty line; a full line of words
      // ending in a comma must be followed by more words.
      if (!result.words.empty()) lines.fail("is empty after a comma");
      break;
    }
    std::size_t start = 0;
    int on_line = 0;
    bool last = false;
    while (start < line.size()) {
      std::size_t comma = line.find(',', start);
      const bool has_comma = comma != std::string_view::npos;
      if (!has_comma) comma = line.size();
      word w;
      if (!parse_word(line.substr(start, comma - start), w)) lines.fail("has a malformed word");
      result.words.push_back(w);
      ++on_line;
      // After a final comma start equals line.size(), so the loop ends with last still false and
      // the outer loop goes on to another line of words.
      start = comma + 1;
      if (!has_comma) {
        last = true;
        break;
      }
    }
    if (on_line > words_per_line) lines.fail("holds more than 100 words");
    if (last) {
      // The extra line is consumed only when the last line holds exactly 100 words; after a
      // shorter one the closing line comes next.
      if (on_line == words_per_line && !lines.next().empty())
        lines.fail("should be empty after a full last line");
      if (lines.next() != "    };") lines.fail("is not the closing \"    };\"");
      if (!lines.at_end()) lines.fail("is followed by more text");
      return result;
    }
    if (on_line != words_per_line) lines.fail("ends in a comma but holds fewer than 100 words");
  }
  // Reached only through the break above, for a body without words.
  if (lines.next() != "    };") lines.fail("is not the closing \"    };\"");
  if (!lines.at_end()) lines.fail("is followed by more text");
  return result;
}

std::vector<word> unpack_words(std::span<const word> words, const std::string& path,
                               std::size_t max_pixels) {
  std::vector<word> pixels;
  // for_each_run checks a run against max_pixels before passing it on, so the vector never grows
  // past that limit.
  for_each_run(words, path, max_pixels,
               [&pixels](word w, std::size_t n) { pixels.insert(pixels.end(), n, w); });
  return pixels;
}

packed_picture read_packed_picture(std::string_view text, const std::string& path, int width,
                                   int limit_mb) {
  array_text file = read_array_file(text, path);
  // The count the words claim, before unpacking them.
  std::uint64_t count = 0;
  // 0x8004,0x1F,0x7FFF counts as 4 + 1 = 5 pixels: the colour after a count is skipped. Malformed
  // runs are not refused here but by for_each_run when the words are unpacked.
  for (std::size_t i = 0; i < file.words.size(); ++i) {
    if (is_count(file.words[i]) && i + 1 < file.words.size()) {
      count += file.words[i] & run_length_mask;
      ++i;
    } else {
      ++count;
    }
  }
  const std::uint64_t w = std::uint64_t(width);
  // Has to precede count % w, which would divide by zero for a width of 0; a negative width has
  // already wrapped to a huge w.
  if (width <= 0) throw error(path, "the width must be at least 1");
  if (count == 0) throw error(path, "holds no pixels");
  if (count % w != 0)
    throw error(path, "holds " + std::to_string(count) + " pixels, not a whole number of rows of " +
                          std::to_string(width));
  // Four bytes a pixel, worked out in 64 bits: a limit of 1 MiB admits 262144 pixels.
  if (count * 4 > std::uint64_t(limit_mb) * 1024 * 1024)
    throw error(path, "holds " + std::to_string(width) + " x " + std::to_string(count / w) +
                          " pixels, more than the " + std::to_string(limit_mb) + " MiB limit");
  return {width, int(count / w), std::move(file.words)};
}

decoded_array decode_array_file(std::string_view text, const std::string& path, int width,
                                int limit_mb) {
  const packed_picture packed = read_packed_picture(text, path, width, limit_mb);
  decoded_array result;
  // The cap is exactly the pixel count already checked, multiplied as size_t so that large
  // dimensions do not overflow int.
  result.pixels = unpack_words(packed.words, path,
                               std::size_t(packed.width) * std::size_t(packed.height));
  result.width = packed.width;
  result.height = packed.height;
  return result;
}

}  // namespace pixpack
