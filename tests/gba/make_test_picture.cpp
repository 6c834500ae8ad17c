// make_test_picture KIND WIDTH HEIGHT OUT: writes one of the test pictures as a file
// (format from OUT's extension) for pixpack-convert to turn into a test ROM's array.

#include <QImage>
#include <cstdio>
#include <exception>
#include <string>

#include "test_pictures.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: make_test_picture KIND WIDTH HEIGHT OUT\n", stderr);
    return 2;
  }
  try {
    const auto p = pixpack::gba_test::make_picture(argv[1], std::stoi(argv[2]), std::stoi(argv[3]));
    QImage image(p.width, p.height, QImage::Format_RGB32);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const pixpack::pixel_value v =
            p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                     static_cast<std::size_t>(x)];
        image.setPixel(x, y, qRgb(static_cast<int>(v & 0xFF), static_cast<int>(v >> 8 & 0xFF),
                                  static_cast<int>(v >> 16 & 0xFF)));
      }
    if (!image.save(QString::fromLocal8Bit(argv[4]))) {
      std::fprintf(stderr, "make_test_picture: cannot write %s\n", argv[4]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_test_picture: %s\n", e.what());
    return 1;
  }
  return 0;
}
