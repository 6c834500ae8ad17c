#pragma once
// pixpack-convert --rom: the viewer ROM this build made, with pictures appended.

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "pass.h"

namespace pixpack {

// The viewer ROM: beside the build's own pixpack-convert, the one the build
// made; elsewhere the one installed with it (../share/pixpack/viewer.gba from
// the program). Empty when there is none.
QString viewer_rom_path();

// Writes a ROM at out that shows the pictures at inputs, each converted by
// pass into the words a C file would hold (load gives the picture to
// convert, as for a C file), over background. Lines for --verbose go to
// report. Throws pixpack::error; nothing is written unless every picture
// converts and the whole ROM fits.
void write_rom(const QString& out, const QStringList& inputs,
               const std::function<QImage(const QString&)>& load, QRgb background, conversion& pass,
               std::vector<std::string>& report);

}  // namespace pixpack
