// The conversion pass into memory, in nanoseconds a pixel: a 4096 x 4096
// noise picture (every pixel its own word), a photograph tiled to the same
// size, and the photograph once at its own size, where the fixed costs show.
// Medians of several passes, each over a fresh copy (a pass paints it black).
// usage: pass_bench [PHOTOGRAPH] [RUNS]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "background.h"
#include "image_view.h"
#include "pass.h"
#include "picture_loader.h"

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

constexpr int side = 4096;
constexpr double goal_ns = 3.0;

QImage noise() {
  QImage image(side, side, QImage::Format_RGB32);
  std::mt19937 random(22);
  for (int y = 0; y < side; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < side; ++x) line[x] = 0xFF000000u | (random() & 0xFFFFFF);
  }
  return image;
}

QImage tiled(const QImage& photo) {
  QImage image(side, side, QImage::Format_RGB32);
  QPainter painter(&image);
  for (int y = 0; y < side; y += photo.height())
    for (int x = 0; x < side; x += photo.width()) painter.drawImage(x, y, photo);
  return image;
}

struct figure {
  double ns_a_pixel, ms;
  std::size_t bytes;
};

figure measure(const QImage& picture, int runs) {
  std::vector<double> ms;
  std::size_t bytes = 0;
  pixpack::conversion pass;
  for (int i = 0; i < runs; ++i) {
    QImage copy = picture;
    copy.detach();
    pixpack::image_view view(copy);
    null_sink null;
    QElapsedTimer t;
    t.start();
    pass.run(view, null, "pic");
    ms.push_back(double(t.nsecsElapsed()) / 1e6);
    bytes = null.bytes;
  }
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  return {median * 1e6 / (double(picture.width()) * picture.height()), median, bytes};
}

void print(const char* what, const figure& f, bool goal) {
  std::printf("%-44s %8.2f ms %6.2f ns a pixel", what, f.ms, f.ns_a_pixel);
  if (goal) std::printf("  (goal <= %.0f: %.2fx of it)", goal_ns, f.ns_a_pixel / goal_ns);
  std::printf("  %zu bytes\n", f.bytes);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString photo_path = argc > 1 ? QString(argv[1]) : QStringLiteral(PIXPACK_PHOTO);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  const QImage photo = pixpack::load_picture(photo_path, pixpack::default_background);

  std::printf("the pass into memory, medians of %d runs\n", runs);
  print("noise 4096x4096", measure(noise(), runs), true);
  print("photograph tiled to 4096x4096", measure(tiled(photo), runs), true);
  const std::string once = "photograph " + std::to_string(photo.width()) + "x" +
                           std::to_string(photo.height()) + ", one pass";
  print(once.c_str(), measure(photo, std::max(runs, 51)), false);
  return 0;
}
