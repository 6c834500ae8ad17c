#pragma once
// Picture files made at test time: formats Qt cannot write (GIF), and files
// with parts Qt's writers leave out (PNG text chunks, a JPEG's EXIF
// orientation). Large or hostile files are built here rather than kept.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>
#include <array>
#include <cstdint>

namespace picture_files {

inline std::uint32_t crc32(const QByteArray& bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (char b : bytes) c = table[(c ^ std::uint8_t(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

inline QByteArray big_endian32(std::uint32_t v) {
  QByteArray b(4, '\0');
  qToBigEndian(v, b.data());
  return b;
}

inline QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return bytes;
}

// A noisy picture with runs, so that every format stores it at some length.
inline QImage pattern(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(
          x, y,
          x < w / 3 ? qRgb(200, 30, 30) : qRgb((x * 37) & 0xFF, (y * 91) & 0xFF, (x * y) & 0xFF));
  return image;
}

inline QByteArray png_chunk(const char* type, const QByteArray& data) {
  const QByteArray body = QByteArray(type, 4) + data;
  return big_endian32(std::uint32_t(data.size())) + body + big_endian32(crc32(body));
}

// The PNG of image with chunks put in right after IHDR.
inline QByteArray png_with(const QImage& image, const QByteArray& chunks) {
  const qsizetype after_ihdr = 8 + 8 + 13 + 4;
  return encoded(image, "PNG").insert(after_ihdr, chunks);
}

// The PNG of image with chunks zTXt chunks, each holding text_size bytes of
// text once decompressed.
inline QByteArray png_with_text(const QImage& image, int chunks, qsizetype text_size) {
  // qCompress puts the size in front of a zlib stream, which is what zTXt holds.
  const QByteArray text = qCompress(QByteArray(text_size, 'a'), 9).mid(4);
  return png_with(image, png_chunk("zTXt", QByteArray("Comment\0\0", 9) + text).repeated(chunks));
}

// A GIF of a w x h pattern in a 256-colour palette. Each pixel is its own
// 9-bit code and a clear code comes before the table would grow, which every
// decoder reads without the encoder needing a dictionary.
inline QByteArray gif(int w, int h) {
  QByteArray g("GIF89a");
  auto put16 = [&g](int v) { g.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
  put16(w), put16(h);
  g.append(char(0xF7)).append('\0').append('\0');  // a global table of 256 colours
  for (int i = 0; i < 256; ++i)
    g.append(char(i)).append(char(255 - i)).append(char((i * 7) & 0xFF));
  g.append(',');
  put16(0), put16(0), put16(w), put16(h);
  g.append('\0').append(char(8));

  QByteArray codes;
  std::uint32_t bits = 0;
  int nbits = 0;
  auto code = [&](int c) {
    bits |= std::uint32_t(c) << nbits;
    for (nbits += 9; nbits >= 8; nbits -= 8, bits >>= 8) codes.append(char(bits & 0xFF));
  };
  int since_clear = 0;
  code(256);
  for (int i = 0; i < w * h; ++i) {
    if (since_clear == 254) code(256), since_clear = 0;
    code((i % w < w / 3) ? 7 : (i * 13 / 5) & 0xFF);
    ++since_clear;
  }
  code(257);
  if (nbits > 0) codes.append(char(bits & 0xFF));
  for (qsizetype at = 0; at < codes.size(); at += 255) {
    const QByteArray block = codes.mid(at, 255);
    g.append(char(block.size())).append(block);
  }
  g.append('\0').append(';');
  return g;
}

// The JPEG of image with an EXIF block that says how to turn it (1 to 8).
inline QByteArray jpeg_with_orientation(const QImage& image, int orientation) {
  QByteArray jpeg = encoded(image, "JPEG", 95);
  QByteArray tiff("MM\0\x2A\0\0\0\x08", 8);                  // big-endian, IFD0 at 8
  tiff += QByteArray("\0\x01\x01\x12\0\x03\0\0\0\x01", 10);  // one entry: Orientation, SHORT, 1
  tiff += char(0), tiff += char(orientation), tiff += QByteArray(2, '\0');
  tiff += QByteArray(4, '\0');  // no next IFD
  const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
  QByteArray app1("\xFF\xE1", 2);
  app1 += char(((exif.size() + 2) >> 8) & 0xFF), app1 += char((exif.size() + 2) & 0xFF);
  return jpeg.insert(2, app1 + exif);
}

}  // namespace picture_files
