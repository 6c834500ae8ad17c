// Saves Form1 part-way through converting the photograph samples/coffee.png,
// its top rows black already, as the X server shows it, for the README. Run
// on Xvfb by docs/make_pictures.sh.
// usage: window_screenshot SOURCE_DIR OUTPUT.png
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "formdriver.h"

using namespace formdriver;

namespace {

int fail(const char* what) {
  std::fprintf(stderr, "window_screenshot: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_screenshot SOURCE_DIR OUTPUT.png\n");
    return 2;
  }
  const QString source = QString::fromLocal8Bit(argv[1]);
  const QString target = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  // Paths as a user would type them, in a folder of the user's.
  QTemporaryDir dir;
  if (!dir.isValid() ||
      !QFile::copy(source + "/samples/coffee.png", dir.filePath("coffee.png")) ||
      !QDir::setCurrent(dir.path()))
    return fail("cannot set up a scratch folder with the photograph");

  Form1 form;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return fail("the window was never shown");
  load(form, "coffee.png", "coffee.c", "coffee");
  if (!QTest::qWaitFor([&] { return showsSurface(form); }))
    return fail("the picture never reached the screen");
  PictureBox* view = picture(form);
  const QRect at(view->pos(), view->size());
  const int rows = view->height() * 2 / 5;  // converted when the picture is taken

  QImage shot;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, &form, [&] {
    if (shot.isNull() && allBlack(view->picture().copy(0, rows, view->width(), 1)))
      shot = onScreen(form);
  });
  poll.start();
  click(form, "Command2");
  if (shot.isNull()) return fail("the pass ended before it was caught");
  const QImage shown = shot.copy(at);
  if (!allBlack(shown.copy(0, 0, at.width(), rows - 1)) ||
      allBlack(shown.copy(0, rows + 1, at.width(), 1)))
    return fail("the screen did not show the rows converted so far");
  if (!shot.save(target)) return fail("cannot write the picture");
  return 0;
}
