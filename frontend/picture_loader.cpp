/*
 * Loads a picture file as an opaque RGB32 image or throws error with the reason. The size is
 * checked twice with the same rules: on what the file claims, before memory is spent on decoding,
 * and on the image that was really decoded.
 */
#include "picture_loader.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include "error.h"
#include "pass.h"

namespace pixpack {
namespace {

[[noreturn]] void refuse(const QString& path, const QString& cause) {
  throw error(path.toStdString(), cause.toStdString());
}

void check_size(const QString& path, QSize size, int limit_mb) {
  if (size.width() > max_side || size.height() > max_side)
    refuse(path, QStringLiteral("the picture is %1 x %2 pixels; at most %3 x %3 can be converted")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(max_side));
  // Counted in 64 bits, because 32768 x 32768 x 4 bytes is 4 GiB and overflows an int. With a
  // limit of 64 MiB, 4096 x 4096 pixels take exactly 64 MiB and still pass.
  const qint64 bytes = qint64(size.width()) * size.height() * 4;
  if (bytes > qint64(limit_mb) * 1024 * 1024)
    refuse(path, QStringLiteral("the picture is %1 x %2 pixels, more than the %3 MiB limit")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(limit_mb));
}

}  // namespace

QImage load_picture(const QString& path, QRgb background, int limit_mb) {
  const QFileInfo info(path);
  if (!info.exists()) refuse(path, QStringLiteral("no such file"));
  if (info.isDir()) refuse(path, QStringLiteral("is a folder, not a picture"));

  QImageReader reader(path);
  // The allocation limit is global to Qt's reader; ours is at least as strict.
  QImageReader::setAllocationLimit(limit_mb);
  if (!reader.canRead())
    refuse(path, QStringLiteral("not a picture that can be read (unknown format or damaged header)"));
  const QSize claimed = reader.size();
  // Some formats give no size before decoding; the check after read() then does the work alone.
  if (claimed.isValid()) check_size(path, claimed, limit_mb);

  QImage image = reader.read();
  if (image.isNull()) refuse(path, reader.errorString().toLower());
  check_size(path, image.size(), limit_mb);

  // Each pixel is blended over the background by its alpha, so a fully transparent one takes the
  // background colour.
  if (image.hasAlphaChannel()) {
    QImage over(image.size(), QImage::Format_RGB32);
    over.fill(background);
    QPainter painter(&over);
    painter.drawImage(0, 0, image);
    // Finishes painting before the image is handed out, so that no painter is still active on it.
    painter.end();
    return over;
  }
  if (image.format() != QImage::Format_RGB32) image.convertTo(QImage::Format_RGB32);
  return image;
}

}  // namespace pixpack
