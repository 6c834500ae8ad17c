// Form1 on a real X server (Xvfb): what offscreen cannot show, the pixels
// that actually reach the screen, and the palette the xcb platform gives.

#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "formdriver.h"

using namespace formdriver;

namespace {

// Form1's client area as the X server has it.
QImage onScreen(const Form1& form) { return form.screen()->grabWindow(form.winId()).toImage(); }

// Whether the screen shows the view's surface at Picture1's place.
bool showsSurface(const Form1& form) {
  const PictureBox* view = picture(form);
  const QImage screen = onScreen(form);
  const QImage& surface = view->picture();
  const QPoint at = view->pos();
  for (int y = 0; y < surface.height(); ++y)
    for (int x = 0; x < surface.width(); ++x)
      if ((screen.pixel(at.x() + x, at.y() + y) & 0xFFFFFF) != (surface.pixel(x, y) & 0xFFFFFF))
        return false;
  return true;
}

}  // namespace

class TestForm1OnX : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }
  void getAndPutOnScreen();
  void screenshot();
};

void TestForm1OnX::getAndPutOnScreen() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString in = dir.filePath("see-through.png");
  QVERIFY(testPicture(40, 30, true).save(in));
  const QByteArray expected = commandLineOutput(in, dir.filePath("cli.c"), "pic");
  QVERIFY(!expected.isEmpty());

  Form1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(form.windowHandle()->geometry().size(), QSize(368, 293));
  // Transparency is composed over this colour by the window and pixpack-convert alike.
  QCOMPARE(picture(form)->picture().pixel(0, 0), QRgb(0xFFEFEFEF));
  QTRY_VERIFY(showsSurface(form));  // the 17 x 17 background

  load(form, in, dir.filePath("out.c"), "pic");
  QCOMPARE(picture(form)->size(), QSize(40, 30));
  QTRY_VERIFY(showsSurface(form));
  QVERIFY(!allBlack(onScreen(form).copy(QRect(picture(form)->pos(), QSize(40, 30)))));

  click(form, "Command2");
  QCOMPARE(readAll(dir.filePath("out.c")), expected);
  // Painted row by row during the pass; no full repaint is asked for afterwards.
  QVERIFY(allBlack(picture(form)->picture()));
  QTRY_VERIFY(showsSurface(form));
}

// Saves the window part-way through converting a photograph, the top rows
// black already, for the README, when PIXPACK_SCREENSHOT names the file to
// write (docs/make_pictures.sh).
void TestForm1OnX::screenshot() {
  const QString target = qEnvironmentVariable("PIXPACK_SCREENSHOT");
  if (target.isEmpty()) QSKIP("PIXPACK_SCREENSHOT is not set");
  const QString file = QFileInfo(target).absoluteFilePath();
  // Paths as a user would type them, in a folder of the user's.
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QVERIFY(QFile::copy(QStringLiteral(PIXPACK_SOURCE_DIR "/samples/coffee.png"),
                      dir.filePath("coffee.png")));
  QVERIFY(QDir::setCurrent(dir.path()));

  Form1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  load(form, "coffee.png", "coffee.c", "coffee");
  QTRY_VERIFY(showsSurface(form));
  PictureBox* view = picture(form);
  const QRect at(view->pos(), view->size());
  const int rows = view->height() * 2 / 5;  // converted when the picture is taken

  QImage shot;
  QTimer poll;
  poll.setInterval(0);
  connect(&poll, &QTimer::timeout, &form, [&] {
    if (shot.isNull() && allBlack(view->picture().copy(0, rows, view->width(), 1)))
      shot = onScreen(form);
  });
  poll.start();
  click(form, "Command2");
  QVERIFY(!shot.isNull());
  const QImage shown = shot.copy(at);
  QVERIFY(allBlack(shown.copy(0, 0, at.width(), rows - 1)));
  QVERIFY(!allBlack(shown.copy(0, rows + 1, at.width(), 1)));
  QVERIFY(shot.save(file));
}

QTEST_MAIN(TestForm1OnX)
#include "tst_form1_xcb.moc"
