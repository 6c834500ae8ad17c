#pragma once
// A picture view over a QImage in Format_RGB32, with nothing on screen.

#include <QImage>

#include "pass.h"

namespace pixpack {

class image_view : public picture_view {
 public:
  explicit image_view(QImage& image) : image_(image) {}
  int width() const override { return image_.width(); }
  int height() const override { return image_.height(); }
  pixel_value pixel(int x, int y) const override;
  void set_pixel(int x, int y, pixel_value p) override;
  void read_row(int y, std::span<pixel_value> row) const override;
  void fill_row(int y, int count, pixel_value p) override;
  void repaint() override {}
  bool process_events() override { return true; }

 private:
  QImage& image_;
};

}  // namespace pixpack
