#pragma once
// Driving the real Form1 in tests: its controls by object name, pictures to
// load, the command line's output to compare with, and message boxes.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include "form1.h"
#include "picturebox.h"

namespace formdriver {

// The control of that name. When there is none (a control was renamed), the
// test fails here and gets a stand-in, so that it goes on to its end instead
// of crashing on a null pointer.
template <typename W>
W* control(const Form1& form, const char* name) {
  if (W* found = form.findChild<W*>(QString::fromLatin1(name))) return found;
  QTest::qFail(qPrintable(QStringLiteral("Form1 has no %1 named %2")
                              .arg(QString::fromLatin1(W::staticMetaObject.className()),
                                   QString::fromLatin1(name))),
               __FILE__, __LINE__);
  auto* stand_in = new W(const_cast<Form1*>(&form));
  stand_in->setObjectName(QStringLiteral("stand-in for ") + QString::fromLatin1(name));
  return stand_in;
}

inline QLineEdit* text(const Form1& form, const char* name) {
  return control<QLineEdit>(form, name);
}
inline PictureBox* picture(const Form1& form) { return control<PictureBox>(form, "Picture1"); }

// Types into a text field the way a user would, replacing what was there.
inline void type(const Form1& form, const char* name, const QString& value) {
  QLineEdit* field = text(form, name);
  field->clear();
  QTest::keyClicks(field, value);
}

// How many MessageCatchers are waiting for a message box.
inline int messageCatchers = 0;

// A click that may open a message box. One that no MessageCatcher waits for
// (say, after a control was renamed) fails the test with its text and is
// closed, so that it cannot hang the test.
inline void click(const Form1& form, const char* name) {
  QTimer guard;
  guard.setInterval(5);
  QObject::connect(&guard, &QTimer::timeout, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || messageCatchers > 0) return;
    QTest::qFail(qPrintable("unexpected message: " + box->text()), __FILE__, __LINE__);
    box->done(QMessageBox::Ok);
  });
  guard.start();
  QTest::mouseClick(control<QPushButton>(form, name), Qt::LeftButton);
}

// The three fields, then "Get".
inline void load(const Form1& form, const QString& in, const QString& out, const QString& name) {
  type(form, "Text1", in);
  type(form, "Text2", out);
  type(form, "Text3", name);
  click(form, "Command1");
}

inline QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll()
                                     : QByteArray("<cannot read " + path.toUtf8() + ">");
}

inline void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  QCOMPARE(f.write(bytes), bytes.size());
}

// What pixpack-convert writes for the picture; empty when it fails.
inline QByteArray commandLineOutput(const QString& in, const QString& out, const QString& name) {
  QProcess p;
  p.start(QStringLiteral(PIXPACK_CONVERT),
          {QStringLiteral("-o"), out, QStringLiteral("-n"), name, in});
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    qWarning("pixpack-convert failed: %s", p.readAllStandardError().constData());
    return {};
  }
  return readAll(out);
}

// A picture with runs that cross row ends, single pixels and, when alpha is
// set, fully and half transparent pixels.
inline QImage testPicture(int w, int h, bool alpha) {
  QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      QRgb c = (x + y) % 3 == 0 ? qRgb(255, 0, 0) : qRgb(x * 20 & 0xFF, y * 40 & 0xFF, 200);
      if (x >= w - 2) c = qRgb(0, 255, 0);  // a run from one row into the next
      if (alpha && y == 0) c = qRgba(10, 20, 30, 0);
      if (alpha && y == 1) c = qRgba(255, 255, 255, 128);
      image.setPixel(x, y, c);
    }
  return image;
}

// Form1's client area as the X server has it.
inline QImage onScreen(const Form1& form) {
  return form.screen()->grabWindow(form.winId()).toImage();
}

// Whether the screen shows the view's surface at Picture1's place.
inline bool showsSurface(const Form1& form) {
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

inline bool allBlack(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0) return false;
  return true;
}

// Answers the next message box: records its text and closes it. Polls from
// the event loop the box runs, so it works however late the box appears.
class MessageCatcher : public QObject {
 public:
  MessageCatcher() {
    ++messageCatchers;
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      texts.append(box->text());
      box->done(QMessageBox::Ok);
    });
    timer_.start();
  }
  ~MessageCatcher() override { --messageCatchers; }
  QStringList texts;

 private:
  QTimer timer_;
};

// The file names in dir, to see that a failed pass left nothing behind.
inline QStringList entries(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace formdriver
