/*
 * Builds the GBA ROM in memory from the installed or built viewer and the converted pictures, then
 * hands it to the output sink as one block. Each picture goes through the same text an array file
 * would hold: pass writes that text into a string_sink and read_array_file turns it back into
 * words. The viewer is read first, so a missing one fails before a picture is loaded.
 */
#include "rom_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "array_reader.h"
#include "changed_file.h"
#include "error.h"
#include "image_view.h"
#include "picture_loader.h"
#include "rgb_pixel.h"
#include "rom_image.h"

namespace pixpack {

QString viewer_rom_path() {
  // canonicalFilePath resolves links and gives an empty string for a folder that does not exist,
  // so a deleted build folder never equals the program's own.
  const QString here = QCoreApplication::applicationDirPath();
  // The build tree's viewer only for the build tree's program: a copy or an
  // installed program never reaches into a build folder.
  const QString candidate =
      QFileInfo(here).canonicalFilePath() == QFileInfo(PIXPACK_BUILD_BINDIR).canonicalFilePath()
          ? QString(PIXPACK_BUILD_VIEWER)
          : QDir(here).filePath(PIXPACK_INSTALLED_VIEWER);
  return QFileInfo(candidate).isFile() ? QDir::cleanPath(candidate) : QString();
}

namespace {

std::vector<std::uint8_t> read_viewer(const std::string& rom) {
  const QString path = viewer_rom_path();
  if (path.isEmpty())
    throw error(
        rom, "this build of pixpack has no GBA viewer ROM (building it needs arm-none-eabi-gcc)");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw error(path.toStdString(),
                "cannot read the viewer ROM: " + file.errorString().toStdString());
  const QByteArray bytes = file.readAll();
  return {bytes.begin(), bytes.end()};
}

}  // namespace

void write_rom(const QString& out, const QStringList& inputs,
               const std::function<QImage(const QString&)>& load, QRgb background, conversion& pass,
               std::vector<std::string>& report) {
  const std::string rom_path = out.toStdString();
  const std::vector<std::uint8_t> viewer = read_viewer(rom_path);

  std::vector<rom_picture> pictures;
  for (const QString& input : inputs) {
    const std::string path = input.toStdString();
    QImage picture = load(input);
    // Runs ahead of the conversion, so a refused size costs no pass and the error names the input,
    // not the ROM.
    check_rom_picture(picture.width(), picture.height(), path);
    rom_picture p{picture.width(), picture.height(), {}};
    image_view view(picture);
    string_sink text(path);
    pass.run(view, text, "picture");
    p.words = read_array_file(text.text, path).words;
    report.push_back(path + ": " + std::to_string(p.width) + " x " + std::to_string(p.height) +
                     " pixels, " + std::to_string(p.words.size()) + " words");
    pictures.push_back(std::move(p));
  }

  const std::vector<std::uint8_t> rom =
      rom_image(viewer, pictures, colour_word(pixel_from_rgb(background)),
                rom_title(QFileInfo(out).completeBaseName().toStdString()), rom_path);
  // Created only now, since a throw from the loop or from rom_image must leave out alone.
  changed_file_sink file(out, dash::is_standard_stream);
  file.open();
  // rom has to stay alive and unmodified until commit() returns, because a sink may still be
  // writing the block out after write() does.
  file.write(reinterpret_cast<const char*>(rom.data()), rom.size());
  file.commit();
  report.push_back(
      rom_path + ": " + std::to_string(pictures.size()) +
      (pictures.size() == 1 ? " picture; " : " pictures; ") +
      (file.unchanged() ? "unchanged" : std::to_string(rom.size()) + " bytes written"));
}

}  // namespace pixpack
