// Writes a picture file for the shell tests and benchmarks.
// usage: make_picture KIND FILE, KIND one of bmp png jpeg gif text-bomb half-text-bomb turned-jpeg
// deep-claim one-pixel big-array
#include <QFile>
#include <cstdio>
#include <cstring>

#include "picture_files.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_picture bmp|png|jpeg|gif|text-bomb|half-text-bomb|turned-jpeg|deep-claim|one-pixel|big-array FILE\n",
               stderr);
    return 2;
  }
  using namespace picture_files;
  const QImage image = pattern(100, 150);
  const char* kind = argv[1];
  QByteArray bytes;
  if (!std::strcmp(kind, "bmp"))
    bytes = encoded(image, "BMP");
  else if (!std::strcmp(kind, "png"))
    bytes = encoded(image, "PNG");
  else if (!std::strcmp(kind, "one-pixel"))  // a PNG: what a call costs beyond its pixels
    bytes = encoded(pattern(1, 1), "PNG");
  else if (!std::strcmp(kind, "jpeg"))
    bytes = encoded(image, "JPEG", 90);
  else if (!std::strcmp(kind, "gif"))
    bytes = gif(100, 150);
  // 200 chunks of 7 MiB of text each, about 1.4 MB on disk; and half of it.
  else if (!std::strcmp(kind, "text-bomb"))
    bytes = png_with_text(pattern(1, 1), 200, 7 << 20);
  else if (!std::strcmp(kind, "half-text-bomb"))
    bytes = png_with_text(pattern(1, 1), 100, 7 << 20);
  // 64 x 32 as stored, 32 x 64 as shown.
  else if (!std::strcmp(kind, "turned-jpeg"))
    bytes = jpeg_with_orientation(pattern(64, 32), 6);
  // A header claiming 12000 x 12000 pixels of 16-bit RGB, and no pixels.
  else if (!std::strcmp(kind, "deep-claim")) {
    QByteArray ihdr = big_endian32(12000) + big_endian32(12000);
    ihdr += QByteArray("\x10\x02\x00\x00\x00", 5);  // 16 bits, RGB
    bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", ihdr) +
            png_chunk("IDAT", qCompress(QByteArray(1, '\0')).mid(4)) + png_chunk("IEND", {});
  }
  // An array file of 8192 runs of 32767 black pixels, 50 a line: 32767 x
  // 8192 pixels, 1 GiB as 32-bit pixels, from 90 KB.
  else if (!std::strcmp(kind, "big-array")) {
    bytes = "#include <gba.h>\r\nconst u16 big[]= {\r\n";
    for (int i = 1; i <= 8192; ++i)
      bytes += i == 8192 ? "0xFFFF,0x0\r\n" : i % 50 == 0 ? "0xFFFF,0x0,\r\n" : "0xFFFF,0x0,";
    bytes += "    };\r\n";
  } else {
    std::fprintf(stderr, "make_picture: %s: unknown kind\n", kind);
    return 2;
  }
  QFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
    std::fprintf(stderr, "make_picture: %s: cannot write\n", argv[2]);
    return 1;
  }
  return 0;
}
