// Form1 on a real X server (Xvfb): what offscreen cannot show, the pixels
// that actually reach the screen, and the palette the xcb platform gives.

#include <QTemporaryDir>
#include <QtTest>

#include "formdriver.h"

using namespace formdriver;

class TestForm1OnX : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }
  void getAndPutOnScreen();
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

QTEST_MAIN(TestForm1OnX)
#include "tst_form1_xcb.moc"
