#pragma once
// Run-length packer: one colour word per pixel in, body words out.

#include <cstdint>

#include "array_file.h"
#include "colour.h"

namespace pixpack {

inline constexpr int end_marker = -1;  // never equals a colour word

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
    if (tempnum > 0) {
      cursor c{out_.reserve(run_room), outcount, line_left_};
      write_run(c, tempdata, tempnum, more != 0, run_room);
      out_.advance(c.out);
    }
    tempdata = value;
    tempnum = 1;
  }

  // addrle(colour_word(p), 1) for each pixel value p of a row, with the
  // pending run, the line count and the output cursor kept in registers.
  void add_row(const pixel_value* row, int count) {
    // Each pixel ends at most one run.
    const std::size_t room = std::size_t(count + 1) * run_room;
    // Copies, not the fields: the bytes written through the cursor could be
    // them as far as the compiler knows.
    std::int32_t data = tempdata, num = tempnum, written = outcount;
    int line_left = line_left_;
    cursor c{out_.reserve(room), written, line_left};
    for (int x = 0; x < count; ++x) {
      const std::int32_t value = colour_word(row[x]);
      if (value == data) {
        ++num;
        continue;
      }
      if (num > 0) write_run(c, data, num, true, room);
      data = value;
      num = 1;
    }
    out_.advance(c.out);
    tempdata = data;
    tempnum = num;
    outcount = written;
    line_left_ = line_left;
  }

  std::int32_t tempdata = end_marker;  // colour of the pending run; end_marker when none
  std::int32_t tempnum = 0;            // its length in pixels
  std::int32_t outcount = 0;           // words written to the body in this pass

 private:
  // Where the next word goes, with the counts that say when a line ends.
  struct cursor {
    char* out;
    std::int32_t& written;  // outcount
    int& line_left;         // words until the next line end
  };

  // Room for one run as write_run writes it when no split is needed: a count
  // word and a colour word, each perhaps followed by a line end.
  static constexpr std::size_t run_room = 2 * (array_file::word_room + 2);

  // Writes a run of num >= 1 pixels of colour data: a count word when num > 1,
  // then the colour word with its comma when more is set. A count word holds
  // 15 bits, so a longer run goes out as several full runs first; after each
  // the buffer is asked for room again (room bytes at c.out were reserved).
  [[gnu::always_inline]] void write_run(cursor& c, std::int32_t data, std::int32_t num, bool more,
                                        std::size_t room) {
    while (num > max_run) [[unlikely]] {
        outword(c, count_flag + max_run, true);
        outword(c, data, true);
        num -= max_run;
        out_.advance(c.out);
        c.out = out_.reserve(room);
      }
    if (num > 1) outword(c, count_flag + num, true);
    outword(c, data, more);
  }

  // One body word with its comma when more is set; a line end after every 100th.
  [[gnu::always_inline]] static void outword(cursor& c, std::int32_t w, bool more) {
    ++c.written;
    c.out = array_file::put_word_at(c.out, word(w), more);
    if (--c.line_left == 0) {
      c.out = array_file::end_line_at(c.out);
      c.line_left = words_per_line;
    }
  }

  array_file& out_;
  int line_left_ = words_per_line;  // outcount's distance to the next multiple of 100
};

}  // namespace pixpack
