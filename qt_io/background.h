#pragma once
// The colour transparent parts of a picture are shown over. One fixed colour,
// not the desktop theme's, so that the window and the command line write the
// same bytes for the same picture wherever they run.

#include <QRgb>
#include <QString>
#include <optional>

namespace pixpack {

// A light grey, the window background of Qt's own style.
inline constexpr QRgb default_background = 0xFFEFEFEF;

// "RRGGBB" (six hexadecimal digits, a leading # allowed) as an opaque colour;
// nothing for any other text.
std::optional<QRgb> parse_background(QString text);

}  // namespace pixpack
