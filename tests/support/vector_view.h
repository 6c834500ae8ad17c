#pragma once
// A picture view over a plain pixel vector, for driving the pass in tests.

#include <vector>

#include "pass.h"

namespace pixpack::testing {

class vector_view : public picture_view {
 public:
  vector_view(int w, int h, std::vector<pixel_value> initial = {})
      : w_(w), h_(h), pixels(std::move(initial)) {
    pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  }
  int width() const override { return w_; }
  int height() const override { return h_; }
  pixel_value pixel(int x, int y) const override { return pixels[index(x, y)]; }
  void set_pixel(int x, int y, pixel_value p) override { pixels[index(x, y)] = p; }
  void repaint() override {}
  bool process_events() override {
    ++event_rounds;
    return stop_after < 0 || event_rounds <= stop_after;
  }

  int stop_after = -1;  // process_events() rounds before the view asks to stop; -1 never
  int event_rounds = 0;

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x);
  }
  int w_, h_;

 public:
  std::vector<pixel_value> pixels;
};

// Runs one pass over view into memory and returns the file's text.
inline std::string convert_to_text(picture_view& view, std::string_view name,
                                   int min_run = default_min_run) {
  string_sink sink("out.c");
  conversion pass(min_run);
  pass.run(view, sink, name);
  return sink.text;
}

}  // namespace pixpack::testing
