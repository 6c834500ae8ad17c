#include "background.h"

namespace pixpack {

std::optional<QRgb> parse_background(QString text) {
  if (text.startsWith(QLatin1Char('#'))) text.remove(0, 1);
  if (text.size() != 6) return std::nullopt;
  QRgb rgb = 0;
  for (const QChar c : text) {
    // Digits one by one: toUInt() would also take a sign, spaces or 0x.
    const qsizetype digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
    if (digit < 0) return std::nullopt;
    rgb = rgb << 4 | QRgb(digit);
  }
  return 0xFF000000u | rgb;
}

}  // namespace pixpack
