#include "array_picture.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <new>
#include <string>
#include <string_view>

#include "array_reader.h"
#include "codec_messages.h"
#include "colour.h"
#include "error.h"
#include "rgb_pixel.h"

namespace pixpack {
namespace {

QRgb shown_rgb(word w) { return rgb_from_pixel(shown_colour(w)); }

// An image of 32-bit pixels, or std::bad_alloc.
QImage new_image(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) throw std::bad_alloc();
  return image;
}

}  // namespace

QImage shown_picture(const QImage& picture) {
  QImage shown = new_image(picture.width(), picture.height());
  for (int y = 0; y < picture.height(); ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    auto* to = reinterpret_cast<QRgb*>(shown.scanLine(y));
    for (int x = 0; x < picture.width(); ++x)
      to[x] = shown_rgb(colour_word(pixel_from_rgb(from[x])));
  }
  return shown;
}

QImage load_array_picture(const QString& path, int width, int limit_mb, dash d) {
  const std::string name = path.toStdString();
  packed_picture packed;
  {
    input_file file(path, d, "an array file");
    // The first lines first: what is plainly no array file (/dev/zero, a
    // picture) is refused without reading it all.
    QByteArray text = file.read_up_to(64 * 1024);
    constexpr std::string_view head = "#include <gba.h>\r\n";
    const std::string_view start(text.constData(), std::min<std::size_t>(text.size(), head.size()));
    const qint64 most = qint64(max_array_file_bytes(limit_mb));
    if (head.starts_with(start)) text += file.read_up_to(most + 1 - text.size());
    if (text.size() > most)
      throw error(name, "is longer than any array file of a picture within the " +
                            std::to_string(limit_mb) + " MiB limit");
    packed = read_packed_picture(std::string_view(text.constData(), std::size_t(text.size())),
                                 name, width, limit_mb);
  }
  // Straight from the words into the picture: no copy of it is held.
  QImage image = new_image(packed.width, packed.height);
  QRgb* at = reinterpret_cast<QRgb*>(image.bits());
  const std::size_t pixels = std::size_t(packed.width) * std::size_t(packed.height);
  // Rows of 32-bit pixels have no padding, so the rows are one run of memory.
  for_each_run(packed.words, name, pixels,
               [&at](word w, std::size_t n) { at = std::fill_n(at, n, shown_rgb(w)); });
  return image;
}

QByteArray png_bytes(const QImage& image, const QString& path) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  codec_messages messages;
  const bool written = writer.write(image);
  messages.restore_stderr();
  if (written) return bytes;
  // libpng's warning says what it refused, its error only that it stopped.
  std::string cause = messages.png_warning();
  if (cause.empty()) cause = messages.fault();
  if (cause.empty()) cause = writer.errorString().toStdString();
  throw error(path.toStdString(), "cannot write it as a PNG: " + cause);
}

}  // namespace pixpack
