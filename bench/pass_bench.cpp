// Where the command line's time goes: decoding, the pass into memory, and the
// pass into a file. usage: pass_bench PICTURE OUTPUT
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "background.h"
#include "image_view.h"
#include "pass.h"
#include "picture_loader.h"
#include "save_file.h"

namespace {

// Counts bytes and throws them away: the pass alone, no file.
class null_sink : public pixpack::byte_sink {
 public:
  const std::string& path() const override { return path_; }
  void open() override {}
  void write(const char*, std::size_t size) override { bytes += size; }
  void commit() override {}
  std::size_t bytes = 0;

 private:
  std::string path_ = "<null>";
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: pass_bench PICTURE OUTPUT\n");
    return 2;
  }
  QElapsedTimer t;
  t.start();
  QImage picture = pixpack::load_picture(argv[1], pixpack::default_background);
  const double load_ms = double(t.nsecsElapsed()) / 1e6;

  QImage copy = picture;  // each pass paints its own copy black
  copy.detach();
  pixpack::image_view view(copy);
  null_sink null;
  pixpack::conversion pass;
  t.restart();
  pass.run(view, null, "pic");
  const double pass_ms = double(t.nsecsElapsed()) / 1e6;

  pixpack::image_view view2(picture);
  pixpack::save_file_sink file(argv[2]);
  t.restart();
  pass.run(view2, file, "pic");
  const double file_ms = double(t.nsecsElapsed()) / 1e6;

  const double pixels = double(picture.width()) * picture.height();
  std::printf("load %.1f ms, pass into memory %.1f ms (%.2f ns a pixel, %zu bytes), pass into %s %.1f ms\n",
              load_ms, pass_ms, pass_ms * 1e6 / pixels, null.bytes, argv[2], file_ms);
  return 0;
}
