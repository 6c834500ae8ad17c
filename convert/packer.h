#pragma once
// Run-length packer: one colour word per pixel in, body words out.

#include <cstdint>

#include "array_file.h"
#include "colour.h"

namespace pixpack {

inline constexpr int end_marker = -1;  // never equals a colour word
inline constexpr int words_per_line = 100;

class packer {
 public:
  explicit packer(array_file& out) : out_(out) {}

  // Forgets any pending run and starts the word count at 0. Writes nothing.
  void resetrle() {
    tempdata = end_marker;
    tempnum = 0;
    outcount = 0;
    line_left_ = words_per_line;
  }

  // Counts value into the pending run, or writes that run and starts a new one.
  // value is a colour word or end_marker; more says whether a comma follows the
  // run's colour word.
  void addrle(int value, int more) {
    if (value == tempdata) {
      ++tempnum;
      return;
    }
    if (tempnum > 0) write_run(more);
    tempdata = value;
    tempnum = 1;
  }

  // addrle(colour_word(p), 1) for each pixel value p of a row, with the
  // pending run, the line count and the output cursor kept in registers.
  void add_row(const pixel_value* row, int count) {
    // Each pixel ends at most one run: two words and a line end. Splitting a
    // long run asks for the room again after each full run it writes.
    const std::size_t room = std::size_t(count + 2) * (2 * array_file::word_room + 2);
    char* out = out_.reserve(room);
    std::int32_t data = tempdata, num = tempnum, written = outcount;
    int line_left = line_left_;
    auto put = [&](int w) {
      ++written;
      out = array_file::put_word_at(out, word(w), true);
      if (--line_left == 0) {
        out = array_file::end_line_at(out);
        line_left = words_per_line;
      }
    };
    for (int x = 0; x < count; ++x) {
      const std::int32_t value = colour_word(row[x]);
      if (value == data) {
        ++num;
        continue;
      }
      if (num > 0) {
        while (num > max_run) [[unlikely]] {
          put(count_flag + max_run);
          put(data);
          num -= max_run;
          out_.advance(out);
          out = out_.reserve(room);
        }
        if (num > 1) put(count_flag + num);
        put(data);
      }
      data = value;
      num = 1;
    }
    out_.advance(out);
    tempdata = data;
    tempnum = num;
    outcount = written;
    line_left_ = line_left;
  }

  std::int32_t tempdata = end_marker;  // colour of the pending run; end_marker when none
  std::int32_t tempnum = 0;            // its length in pixels
  std::int32_t outcount = 0;           // words written to the body in this pass

 private:
  // Writes the pending run; more governs the comma after its colour word.
  void write_run(int more) {
    // A count word holds 15 bits: longer runs go out as several full runs.
    while (tempnum > max_run) [[unlikely]] {
      outword(count_flag + max_run, 1);
      outword(tempdata, 1);
      tempnum -= max_run;
    }
    if (tempnum > 1) outword(count_flag + tempnum, 1);
    outword(tempdata, more);
  }

  // One body word with its comma when more is set; a line end after every 100th.
  void outword(int w, int more) {
    ++outcount;
    out_.put_word(static_cast<word>(w), more != 0);
    if (--line_left_ == 0) {
      out_.end_line();
      line_left_ = words_per_line;
    }
  }

  array_file& out_;
  int line_left_ = words_per_line;  // outcount's distance to the next multiple of 100
};

}  // namespace pixpack
