#pragma once
// Run-length packer: one colour word per pixel in, body words out.
//
// Every value goes through one loop, pack(): a value equal to the pending
// run's colour lengthens the run; any other value ends it, and put_run writes
// it. addrle feeds that loop one value, add_row a row of pixels.
//
// A run shorter than the packer's min_run goes out as that many colour words
// rather than a count and a colour: a decoder takes a colour word fastest.
// With the default, 2, only single pixels do, as the window writes them.

#include <cstdint>

#include "array_file.h"
#include "colour.h"

namespace pixpack {

inline constexpr int end_marker = -1;  // never equals a colour word

// The shortest run written with a count word: by default 2, and at most 16.
inline constexpr int default_min_run = 2;
inline constexpr int max_min_run = 16;

class packer {
 public:
  // min_run from default_min_run to max_min_run.
  explicit packer(array_file& out, int min_run = default_min_run)
      : out_(out), min_run_(min_run) {}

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
    const std::int32_t values[] = {value};
    pack(values, 1, more != 0, [](std::int32_t v) { return v; });
  }

  // addrle(colour_word(p), 1) for each pixel value p of a row.
  void add_row(const pixel_value* row, int count) {
    pack(row, count, true, [](pixel_value p) { return std::int32_t{colour_word(p)}; });
  }

  std::int32_t tempdata = end_marker;  // colour of the pending run; end_marker when none
  std::int32_t tempnum = 0;            // its length in pixels
  std::int32_t outcount = 0;           // words written to the body in this pass

 private:
  // The packer's state while a call runs: copies of the fields, in registers.
  // (The bytes written through out could be the fields as far as the compiler
  // knows, so the loop must not work on the fields themselves.)
  struct cursor {
    std::int32_t data, num;  // tempdata, tempnum
    std::int32_t written;    // outcount
    int line_left;           // words until the next line end
    std::int32_t min_run;    // the shortest run given a count word
    char* out;               // where the next word's text goes
    std::size_t room;        // bytes reserved at out for the runs still to come
  };

  // Room for one run as put_run writes it when no split is needed: a count
  // word and a colour word, each perhaps followed by a line end.
  static constexpr std::size_t run_room = 2 * (array_file::word_room + 2);

  // The one loop: count values[0 .. count-1], as to_word makes them, into runs.
  template <class value, class word_of>
  [[gnu::always_inline]] void pack(const value* values, int count, bool more, word_of to_word) {
    // Each value ends at most one run; the run pending from the last call may
    // go out as up to min_run - 1 colour words besides.
    const std::size_t room = std::size_t(count + min_run_) * run_room;
    cursor c{tempdata, tempnum, outcount, line_left_, min_run_, out_.reserve(room), room};
    for (int i = 0; i < count; ++i) {
      const std::int32_t v = to_word(values[i]);
      if (v == c.data) {
        ++c.num;
        continue;
      }
      if (c.num > 0) put_run(c, more);
      c.data = v;
      c.num = 1;
    }
    out_.advance(c.out);
    tempdata = c.data;
    tempnum = c.num;
    outcount = c.written;
    line_left_ = c.line_left;
  }

  // Writes the pending run: a count word when it is min_run pixels or longer,
  // then its colour word, with a comma when more is set; a shorter run as its
  // colour word that many times. A count word holds 15 bits, so a longer run
  // goes out as full runs first, the rest a run of its own; after each the
  // buffer is asked for the room again.
  [[gnu::always_inline]] void put_run(cursor& c, bool more) {
    std::int32_t num = c.num;
    while (num > max_run) [[unlikely]] {
        outword(c, count_flag + max_run, true);
        outword(c, c.data, true);
        num -= max_run;
        out_.advance(c.out);
        c.out = out_.reserve(c.room);
      }
    if (num >= c.min_run)
      outword(c, count_flag + num, true);
    else
      for (; num > 1; --num) outword(c, c.data, true);
    outword(c, c.data, more);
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
  std::int32_t min_run_;
};

}  // namespace pixpack
