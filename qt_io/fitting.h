#pragma once
// What --fit, --fill and --dither do to a picture before it is converted.

#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace pixpack {

// The most pixels a fitted picture may have: as colour words, 16 Mi of them
// fill a 32 MiB cartridge, the largest there is.
inline constexpr std::int64_t max_fitted_pixels = std::int64_t(1) << 24;

struct fitting {
  enum class way { fit, fill };
  way how = way::fit;
  int width = 0, height = 0;
};

// "WxH" as a size, or the reason it is not one: each side 1 to max_side,
// at most max_fitted_pixels in all.
std::optional<std::string> parse_fitted_size(const QString& text, fitting& size);

// The picture (Format_RGB32) scaled to exactly to.width x to.height: fit keeps
// it whole, centred on background; fill covers the size and keeps the middle.
// Smaller by area averaging, larger by whole factors pixel for pixel, else
// smoothly.
QImage fit_picture(const QImage& picture, const fitting& to, QRgb background);

// Dithers picture (Format_RGB32) in place to the 5 bits a channel it keeps.
void dither_picture(QImage& picture);

}  // namespace pixpack
