#pragma once
// The conversion pass: every pixel of a picture view, row by row, into an array file.

#include <cstdint>
#include <span>
#include <string_view>

#include "array_file.h"
#include "colour.h"
#include "packer.h"

namespace pixpack {

// What the pass needs of the thing that shows the picture. Coordinates are
// pixels, column x and row y from 0 at the top left corner. The row calls are
// what the pass uses; a view that has only pixel access gets them for free.
class picture_view {
 public:
  virtual ~picture_view() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual pixel_value pixel(int x, int y) const = 0;
  virtual void set_pixel(int x, int y, pixel_value p) = 0;
  virtual void repaint() = 0;
  // Lets pending window events run; false when the user asked the pass to stop.
  virtual bool process_events() = 0;

  // Pixels x = 0 .. row.size()-1 of row y.
  virtual void read_row(int y, std::span<pixel_value> row) const {
    for (std::size_t x = 0; x < row.size(); ++x) row[x] = pixel(static_cast<int>(x), y);
  }
  // Paints pixels x = 0 .. count-1 of row y in p.
  virtual void fill_row(int y, int count, pixel_value p) {
    for (int x = 0; x < count; ++x) set_pixel(x, y, p);
  }
  // Shows row y again after it changed; a full repaint will do.
  virtual void repaint_row(int /*y*/) { repaint(); }
};

// The largest side the pass converts: wid and hei are signed 16-bit.
inline constexpr int max_side = 32768;

// The object that runs a pass, holding the packer's and the pass's state.
class conversion {
 public:
  // min_run: the shortest run written with a count word (see packer.h).
  explicit conversion(int min_run = default_min_run) : packer_(file_, min_run) {}

  // Converts the whole view into an array named array_name, written to out.
  // Checks the size and the name before out is opened; on any error out is
  // left uncommitted, so the file that was there stays.
  void run(picture_view& view, byte_sink& out, std::string_view array_name);

  std::int16_t wid = 0;                                    // last column index
  std::int16_t hei = 0;                                    // last row index
  std::int32_t words() const { return packer_.outcount; }  // body words of the last pass

 private:
  array_file file_;
  packer packer_;
};

}  // namespace pixpack
