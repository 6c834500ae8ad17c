// Arbitrary bytes as a picture file, loaded and converted exactly as the
// command line does: refused with a message, or converted into a
// well-formed file that holds every pixel.
#include <QFile>
#include <QImage>
#include <QString>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

#include "array_reader.h"
#include "error.h"
#include "image_view.h"
#include "pass.h"
#include "picture_loader.h"

namespace {

QString scratch_path() {
  const char* dir = std::getenv("TMPDIR");
  return QString("%1/pixpack-fuzz-%2.img").arg(dir ? dir : "/tmp").arg(getpid());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const QString path = scratch_path();
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
  file.write(reinterpret_cast<const char*>(data), qint64(size));
  file.close();
  // Gone before the next run, and after the last one.
  struct remove_after {
    QFile& file;
    ~remove_after() { file.remove(); }
  } scratch{file};
  try {
    // A smaller budget than the tools' keeps each run fast; the checks are the same.
    QImage picture = pixpack::load_picture(path, 0xFFEFEFEF, 64);
    pixpack::image_view view(picture);
    pixpack::string_sink sink("fuzz.c");
    pixpack::conversion pass;
    pass.run(view, sink, "fuzz");
    const auto words = pixpack::read_array_file(sink.text, "fuzz.c").words;
    const auto pixels = pixpack::unpack_words(words, "fuzz.c");
    if (pixels.size() != std::size_t(picture.width()) * std::size_t(picture.height()))
      __builtin_trap();
  } catch (const pixpack::error& e) {
    if (e.cause().empty()) __builtin_trap();
  }
  return 0;
}
