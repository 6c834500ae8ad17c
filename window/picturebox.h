#pragma once
// Picture1: a borderless view over a QImage that is its drawing surface. The
// conversion reads and paints the surface; the screen shows it.

#include <QImage>
#include <QWidget>

#include "image_view.h"
#include "pass.h"

class PictureBox : public QWidget, public pixpack::picture_view {
  Q_OBJECT

 public:
  // Before any picture is loaded the view is this many pixels a side.
  static constexpr int initialSide = 17;

  explicit PictureBox(QWidget* parent = nullptr);

  // Replaces the surface and takes its size; whatever was painted is gone.
  void setPicture(QImage picture);
  const QImage& picture() const { return surface_; }

  // Makes the next process_events() say stop; cleared when a pass starts.
  void requestStop() { stopRequested_ = true; }
  void clearStop() { stopRequested_ = false; }

  // picture_view. width() and height() are the surface's, which is the widget's size.
  int width() const override { return surface_.width(); }
  int height() const override { return surface_.height(); }
  pixpack::pixel_value pixel(int x, int y) const override { return pixels_.pixel(x, y); }
  void set_pixel(int x, int y, pixpack::pixel_value p) override { pixels_.set_pixel(x, y, p); }
  void read_row(int y, std::span<pixpack::pixel_value> row) const override {
    pixels_.read_row(y, row);
  }
  void fill_row(int y, int count, pixpack::pixel_value p) override {
    pixels_.fill_row(y, count, p);
  }
  using QWidget::repaint;
  void repaint() override { QWidget::repaint(); }
  void repaint_row(int y) override;
  bool process_events() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage surface_;
  pixpack::image_view pixels_{surface_};  // the row access the command line uses too
  bool stopRequested_ = false;
};
