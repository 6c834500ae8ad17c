#pragma once
// Loading a picture file for conversion: the one loader the window and the
// command line share.

#include <QImage>
#include <QString>

#include "input_file.h"

namespace pixpack {

// Decoded pictures larger than this are refused before they are decoded.
inline constexpr int default_allocation_limit_mb = 1024;

// Reads path with Qt's image reader into a Format_RGB32 image; transparent
// parts are shown over background. Refuses, before decoding, a picture whose
// header claims more than max_side pixels a side or more than limit_mb of
// decoded pixels; a picture of 16 bits a channel, whose decoding takes
// twice that, by its decoded size. The format is the content's, whatever the
// name. Throws pixpack::error naming the file and the cause, std::bad_alloc
// when memory runs out.
QImage load_picture(const QString& path, QRgb background,
                    int limit_mb = default_allocation_limit_mb, dash d = dash::is_a_file);

}  // namespace pixpack
