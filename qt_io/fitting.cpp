#include "fitting.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <new>

#include "dither.h"
#include "pass.h"

namespace pixpack {
namespace {

// Where the picture goes on the fitted one: the part of it that is used
// (crop_*), the size that part is scaled to and where its top left corner
// lands, which is off the picture for fill. factor is the whole number the
// part is enlarged by, pixel for pixel, or 0 when it is scaled smoothly.
struct placement {
  int crop_x = 0, crop_y = 0, crop_width = 0, crop_height = 0;
  int scaled_width = 0, scaled_height = 0, at_x = 0, at_y = 0;
  int factor = 0;
};

// One side of a placement.
struct side {
  std::int64_t crop_at = 0, crop_length = 0, scaled = 0, at = 0;
};

std::int64_t rounded(std::int64_t num, std::int64_t den) { return (2 * num + den) / (2 * den); }

// The side along which the scale is set: n pixels become exactly target.
side binding(std::int64_t n, std::int64_t target) { return {0, n, target, 0}; }

// The other side, m pixels against target, scaled by ratio = to / from (or
// by the whole factor f when f > 0).
side other(std::int64_t m, std::int64_t target, std::int64_t to, std::int64_t from, std::int64_t f,
           fitting::way how) {
  if (how == fitting::way::fit) {
    const std::int64_t scaled =
        f ? m * f : std::clamp<std::int64_t>(rounded(m * to, from), 1, target);
    return {0, m, scaled, (target - scaled) / 2};
  }
  if (f) {
    // Only the source pixels the middle touches, enlarged; the part past the
    // edges is cut off where it lands.
    const std::int64_t off = (m * f - target) / 2;
    const std::int64_t first = off / f, end = (off + target + f - 1) / f;
    return {first, end - first, (end - first) * f, first * f - off};
  }
  const std::int64_t length = std::clamp<std::int64_t>(rounded(target * from, to), 1, m);
  return {(m - length) / 2, length, target, 0};
}

placement place(int width, int height, const fitting& to) {
  const std::int64_t w = width, h = height, tw = to.width, th = to.height;
  // fit: the side that reaches its target first sets the scale; fill: the last.
  const bool by_width = to.how == fitting::way::fit ? tw * h <= th * w : tw * h >= th * w;
  // A whole factor when the scale is one: pixel art stays sharp.
  const std::int64_t n = by_width ? w : h, target = by_width ? tw : th;
  const std::int64_t f = target % n == 0 ? target / n : 0;
  side x, y;
  if (by_width) {
    x = binding(w, tw);
    y = other(h, th, tw, w, f, to.how);
  } else {
    y = binding(h, th);
    x = other(w, tw, th, h, f, to.how);
  }
  placement p;
  p.crop_x = int(x.crop_at), p.crop_width = int(x.crop_length);
  p.crop_y = int(y.crop_at), p.crop_height = int(y.crop_length);
  p.scaled_width = int(x.scaled), p.scaled_height = int(y.scaled);
  p.at_x = int(x.at), p.at_y = int(y.at);
  p.factor = int(f);
  return p;
}

}  // namespace

std::optional<std::string> parse_fitted_size(const QString& text, fitting& size) {
  static const QRegularExpression form(QStringLiteral("^([0-9]+)x([0-9]+)$"));
  const QRegularExpressionMatch match = form.match(text);
  if (!match.hasMatch()) return "not a size WxH, such as 240x160";
  // Past int, a side is as much too large as max_side + 1.
  auto number = [](const QString& digits) {
    bool fits = false;
    const int value = digits.toInt(&fits);
    return fits ? value : max_side + 1;
  };
  const int width = number(match.captured(1)), height = number(match.captured(2));
  for (auto [value, what] : {std::pair{width, "width"}, {height, "height"}})
    if (value < 1 || value > max_side)
      return std::string("the ") + what + " must be from 1 to " + std::to_string(max_side);
  if (std::int64_t(width) * height > max_fitted_pixels)
    return std::to_string(std::int64_t(width) * height) + " pixels, more than the " +
           std::to_string(max_fitted_pixels) + " a cartridge can hold";
  size.width = width;
  size.height = height;
  return std::nullopt;
}

QImage fit_picture(const QImage& picture, const fitting& to, QRgb background) {
  const placement p = place(picture.width(), picture.height(), to);
  // What is copied onto the result, from which corner, each pixel f times.
  QImage source = picture;
  int from_x = p.crop_x, from_y = p.crop_y, f = p.factor;
  if (f == 0) {
    // Qt's smooth scaling of Format_RGB32 averages the areas each pixel
    // covers when it shrinks, so fine detail turns grey rather than into moiré.
    const bool whole = p.crop_width == picture.width() && p.crop_height == picture.height();
    source = (whole ? picture : picture.copy(p.crop_x, p.crop_y, p.crop_width, p.crop_height))
                 .scaled(p.scaled_width, p.scaled_height, Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation)
                 .convertToFormat(QImage::Format_RGB32);
    if (source.isNull()) throw std::bad_alloc();
    from_x = from_y = 0;
    f = 1;
  }
  QImage out(to.width, to.height, QImage::Format_RGB32);
  if (out.isNull()) throw std::bad_alloc();
  const int x0 = std::max(p.at_x, 0), x1 = std::min(p.at_x + p.scaled_width, to.width);
  const int y0 = std::max(p.at_y, 0), y1 = std::min(p.at_y + p.scaled_height, to.height);
  if (x0 > 0 || y0 > 0 || x1 < to.width || y1 < to.height) out.fill(background);
  // Whole factors by hand: Qt's fast scaling steps in fixed point and drifts
  // by a pixel on wide pictures.
  for (int y = y0; y < y1; ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(from_y + (y - p.at_y) / f));
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    if (f == 1) {
      std::memcpy(line + x0, in + from_x + (x0 - p.at_x), std::size_t(x1 - x0) * sizeof(QRgb));
      continue;
    }
    for (int x = x0; x < x1; ++x) line[x] = in[from_x + (x - p.at_x) / f];
  }
  return out;
}

void dither_picture(QImage& picture) {
  dither({reinterpret_cast<std::uint32_t*>(picture.bits()),
          std::size_t(picture.sizeInBytes()) / sizeof(std::uint32_t)},
         std::size_t(picture.bytesPerLine()) / sizeof(std::uint32_t), picture.width(),
         picture.height());
}

}  // namespace pixpack
