// pixpack-convert: the window's conversion, for build scripts.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <cstdio>
#include <string>
#include <vector>

#include "error.h"
#include "image_view.h"
#include "pass.h"
#include "picture_loader.h"
#include "save_file.h"

namespace {

constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

// Transparent pixels are shown over this, the window's default background.
constexpr QRgb background = 0xFFEFEFEF;

const char* const usage_text =
    "Usage: pixpack-convert [-o OUTPUT] [-n NAME] INPUT\n"
    "Converts the picture INPUT into a C source file that declares it as one\n"
    "run-length packed array of 15-bit GBA colour words.\n"
    "\n"
    "  -o OUTPUT   the file to write, - for standard output\n"
    "              (default: INPUT with its extension replaced by .c)\n"
    "  -n NAME     the array's name (default: INPUT's file name, made a C identifier)\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 written, 1 conversion failed, 2 usage error.\n";

int say(const std::string& what, int status) {
  std::fprintf(stderr, "pixpack-convert: %s\n", pixpack::printable(what).c_str());
  return status;
}

struct options {
  QString input, output, name;
  bool have_output = false, have_name = false;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();

  options opt;
  bool have_input = false, options_done = false;
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (options_done || a == "-" || !a.startsWith('-')) {
      if (have_input) return say(a.toStdString() + ": only one INPUT is taken", exit_usage);
      opt.input = a;
      have_input = true;
    } else if (a == "--") {
      options_done = true;  // what follows is INPUT, even if it starts with -
    } else if (a == "--help" || a == "-h") {
      std::fputs(usage_text, stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("pixpack-convert %s\n", PIXPACK_VERSION);
      return 0;
    } else if (a == "-o" || a == "-n") {
      if (i + 1 == args.size()) return say(a.toStdString() + ": needs a value", exit_usage);
      (a == "-o" ? opt.output : opt.name) = args[++i];
      (a == "-o" ? opt.have_output : opt.have_name) = true;
    } else {
      return say(a.toStdString() + ": unknown option (see --help)", exit_usage);
    }
  }
  if (!have_input) return say("no INPUT given (see --help)", exit_usage);

  const QFileInfo in(opt.input);
  if (!opt.have_output) {
    opt.output = in.dir().filePath(in.completeBaseName() + ".c");
  }
  if (!opt.have_name)
    opt.name = QString::fromStdString(pixpack::array_name_from(in.completeBaseName().toStdString()));
  const std::string out_path = opt.output.toStdString();
  const std::string name = opt.name.toStdString();

  try {
    pixpack::check_array_name(name, out_path);
  } catch (const pixpack::error& e) {
    return say(e.what(), exit_usage);
  }
  if (pixpack::same_file(opt.input, opt.output))
    return say(out_path + ": is the input picture; give another OUTPUT", exit_usage);

  try {
    QImage picture = pixpack::load_picture(opt.input, background);
    pixpack::image_view view(picture);
    pixpack::save_file_sink out(opt.output, pixpack::save_file_sink::dash::is_standard_output);
    pixpack::conversion pass;
    pass.run(view, out, name);
  } catch (const pixpack::error& e) {
    return say(e.what(), exit_failed);
  } catch (const std::bad_alloc&) {
    return say(opt.input.toStdString() + ": not enough memory", exit_failed);
  }
  return 0;
}
