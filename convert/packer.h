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
    if (tempnum > 0) {
      // A count word holds 15 bits: longer runs go out as several full runs.
      while (tempnum > max_run) {
        outword(count_flag + max_run, 1);
        outword(tempdata, 1);
        tempnum -= max_run;
      }
      if (tempnum > 1) outword(count_flag + tempnum, 1);
      outword(tempdata, more);
    }
    tempdata = value;
    tempnum = 1;
  }

  std::int32_t tempdata = end_marker;  // colour of the pending run; end_marker when none
  std::int32_t tempnum = 0;            // its length in pixels
  std::int32_t outcount = 0;           // words written to the body in this pass

 private:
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
