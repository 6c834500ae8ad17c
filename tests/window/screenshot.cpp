// Saves Form1 with the sample picture loaded, as the X server shows it, for
// the README. Run by docs/screenshot.sh on Xvfb.
// usage: window_screenshot SOURCE_DIR OUTPUT.png
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "formdriver.h"

using namespace formdriver;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_screenshot SOURCE_DIR OUTPUT.png\n");
    return 2;
  }
  const QString target = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  Form1 form;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  // Paths as a user in the source folder would type them.
  if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) return 1;
  load(form, "samples/sample.bmp", "sample.c", "sample");
  if (!QTest::qWaitFor([&] { return showsSurface(form); })) {
    std::fprintf(stderr, "window_screenshot: the picture never reached the screen\n");
    return 1;
  }
  if (!onScreen(form).save(target)) {
    std::fprintf(stderr, "window_screenshot: cannot write %s\n", qPrintable(target));
    return 1;
  }
  return 0;
}
