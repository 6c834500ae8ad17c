/*
 * Runs one pass: checks size and name, writes the array's opening, then reads, packs and blanks
 * the view row by row. The packer carries a run across rows, so it is reset before the first and
 * flushed after the last.
 */
#include "pass.h"

#include <vector>

#include "array_name.h"
#include "error.h"

namespace pixpack {

void conversion::run(picture_view& view, byte_sink& out, std::string_view array_name) {
  const int w = view.width(), h = view.height();
  if (w < 0 || h < 0 || w > max_side || h > max_side)
    throw error(out.path(), "the picture is " + std::to_string(w) + " x " + std::to_string(h) +
                                " pixels; at most " + std::to_string(max_side) + " x " +
                                std::to_string(max_side) + " can be converted");
  check_array_name(array_name, out.path());
  // The last index, not the size, is stored: 32768 columns give 32767, which still fits 16 bits.
  wid = static_cast<std::int16_t>(w - 1);
  hei = static_cast<std::int16_t>(h - 1);

  file_.create(out);
  file_.write("#include <gba.h>");
  file_.end_line();
  file_.write("const u16 ");
  file_.write(array_name);
  file_.write("[]= {");
  file_.end_line();
  packer_.resetrle();

  std::vector<pixel_value> row(static_cast<std::size_t>(wid) + 1);
  const int last_row = hei;
  for (int y = 0; y <= last_row; ++y) {
    const int columns = wid + 1;
    view.read_row(y, std::span(row.data(), static_cast<std::size_t>(columns)));
    packer_.add_row(row.data(), columns);  // addrle(colour word, 1) for each pixel
    // Must follow read_row, as it paints over the pixels just packed.
    view.fill_row(y, columns, 0);
    if (!view.process_events() || !view.process_events()) throw cancelled(out.path());
    view.repaint_row(y);
  }
  // The marker equals no colour word, so it pushes out the pending run, without a comma.
  packer_.addrle(end_marker, 0);
  file_.end_line();
  file_.write("    };");
  file_.end_line();
  file_.close();
}

}  // namespace pixpack
