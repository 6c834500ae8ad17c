#pragma once
// Pictures as the GBA shows them, and PNG files of them: what --decode and
// --preview write.

#include <QByteArray>
#include <QImage>
#include <QString>

#include "input_file.h"
#include "picture_loader.h"

namespace pixpack {

// picture (Format_RGB32) as the GBA shows it: each channel cut to 5 bits and
// widened back by repeating its top bits. Throws std::bad_alloc.
QImage shown_picture(const QImage& picture);

// The array file at path as the GBA shows it, in rows of width pixels. Reads
// no more than the longest array file a picture within limit_mb can have,
// from a file, a device or a pipe alike, and holds the picture once. Throws
// error(path, cause), std::bad_alloc.
QImage load_array_picture(const QString& path, int width,
                          int limit_mb = default_allocation_limit_mb, dash d = dash::is_a_file);

// The bytes of image as a PNG file; throws error(path, cause) when the
// encoder fails, std::bad_alloc.
QByteArray png_bytes(const QImage& image, const QString& path);

}  // namespace pixpack
