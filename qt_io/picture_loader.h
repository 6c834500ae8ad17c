#pragma once
// Loading a picture file for conversion: the one loader the window and the
// command line share.

#include <QImage>
#include <QString>

namespace pixpack {

// Decoded pictures larger than this are refused before they are decoded.
inline constexpr int default_allocation_limit_mb = 1024;

// Reads path with Qt's image reader into a Format_RGB32 image; transparent
// parts are shown over background. Refuses, before decoding, a picture whose
// header claims more than max_side pixels a side or more than limit_mb of
// decoded pixels. Throws pixpack::error naming the file and the cause.
QImage load_picture(const QString& path, QRgb background,
                    int limit_mb = default_allocation_limit_mb);

}  // namespace pixpack
