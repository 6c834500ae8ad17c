#pragma once
// A zone plate, cos(k r^2): rings ever finer from the centre out, to see what
// a scaler does past the Nyquist limit of the picture it makes.

#include <QImage>
#include <cmath>
#include <numbers>

namespace pixpack::testing {

struct zone_plate {
  int width, height;
  // Rings of a quarter cycle a pixel in the corners, well inside the
  // source's own limit.
  double k = std::numbers::pi * 0.25 / std::hypot(width / 2.0, height / 2.0);

  QImage image() const {
    QImage plate(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
      auto* line = reinterpret_cast<QRgb*>(plate.scanLine(y));
      for (int x = 0; x < width; ++x) {
        const double dx = x + 0.5 - width / 2.0, dy = y + 0.5 - height / 2.0;
        const int v = int(std::lround(127.5 + 127.5 * std::cos(k * (dx * dx + dy * dy))));
        line[x] = qRgb(v, v, v);
      }
    }
    return plate;
  }

  // The contrast (rms about mid grey) of scaled, the plate made smaller, over
  // the pixels where the plate's rings are from to to times as fine as
  // scaled's Nyquist limit.
  double contrast(const QImage& scaled, double from, double to) const {
    const double step = double(width) / scaled.width();
    const double nyquist = 0.5 / step;  // cycles a source pixel
    double sum = 0;
    int count = 0;
    for (int y = 0; y < scaled.height(); ++y)
      for (int x = 0; x < scaled.width(); ++x) {
        const double r =
            std::hypot((x + 0.5) * step - width / 2.0, (y + 0.5) * step - height / 2.0);
        const double f = k * r / std::numbers::pi / nyquist;
        if (f < from || f >= to) continue;
        const double e = qGreen(scaled.pixel(x, y)) - 127.5;
        sum += e * e;
        ++count;
      }
    return count ? std::sqrt(sum / count) : 0;
  }
};

}  // namespace pixpack::testing
