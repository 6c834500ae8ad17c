// Form1 under the offscreen platform: layout, Get and Put, failures, and what
// happens to clicks and closing while a pass runs.

#include <unistd.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "array_reader.h"
#include "colour.h"
#include "formdriver.h"

using namespace formdriver;

namespace {

// The body words of the array file at path.
std::vector<pixpack::word> wordsOf(const QString& path) {
  const QByteArray bytes = readAll(path);
  return pixpack::read_array_file(std::string_view(bytes.constData(), bytes.size()),
                                  path.toStdString())
      .words;
}

// A run of n pixels of colour c as the packer writes it: full count words first.
std::vector<pixpack::word> run(int n, pixpack::word c) {
  std::vector<pixpack::word> words;
  for (; n > pixpack::max_run; n -= pixpack::max_run) words.insert(words.end(), {0xFFFF, c});
  if (n > 1) words.push_back(static_cast<pixpack::word>(pixpack::count_flag + n));
  words.push_back(c);
  return words;
}

}  // namespace

class TestForm1 : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dirHolder = std::make_unique<QTemporaryDir>();  // a fresh folder for every row
    QVERIFY(dir().isValid());
  }

  void layout_data();
  void layout();
  void getThenPut_data();
  void getThenPut();
  void putWithNothingLoaded();
  void failure_data();
  void failure();
  void eventsDuringPass_data();
  void eventsDuringPass();
  void closeDuringPass();
  void bitmapSuite_data();
  void bitmapSuite();

 private:
  QTemporaryDir& dir() const { return *dirHolder; }
  QString path(const QString& name) const { return dir().filePath(name); }
  std::unique_ptr<QTemporaryDir> dirHolder;
};

void TestForm1::layout_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<int>("focusOrder");  // -1: takes no focus

  // clang-format off
  QTest::newRow("Form1") << "Form1" << "Form1" << QRect(0, 0, 368, 293) << -1;
  QTest::newRow("Label1") << "QLabel" << "In" << QRect(16, 0, 49, 25) << -1;
  QTest::newRow("Text1") << "QLineEdit" << "" << QRect(8, 24, 137, 19) << 1;
  QTest::newRow("Command1") << "QPushButton" << "Get" << QRect(24, 48, 81, 17) << 2;
  QTest::newRow("Label2") << "QLabel" << "Out" << QRect(208, 0, 81, 33) << -1;
  QTest::newRow("Text2") << "QLineEdit" << "" << QRect(160, 24, 169, 19) << 3;
  QTest::newRow("Command2") << "QPushButton" << "Put" << QRect(160, 48, 97, 17) << 4;
  QTest::newRow("Text3") << "QLineEdit" << "" << QRect(256, 48, 73, 19) << 5;
  QTest::newRow("Picture1") << "PictureBox" << "" << QRect(8, 80, 17, 17) << 0;
  // clang-format on
}

void TestForm1::layout() {
  QFETCH(QString, kind);
  QFETCH(QString, caption);
  QFETCH(QRect, geometry);
  QFETCH(int, focusOrder);
  const QString name = QString::fromLatin1(QTest::currentDataTag());

  Form1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));

  QWidget* w = name == "Form1" ? &form : form.findChild<QWidget*>(name);
  QVERIFY2(w, qPrintable(name));
  QCOMPARE(w->objectName(), name);
  QVERIFY2(w->inherits(qPrintable(kind)), w->metaObject()->className());
  if (auto* label = qobject_cast<QLabel*>(w)) QCOMPARE(label->text(), caption);
  if (auto* button = qobject_cast<QPushButton*>(w)) QCOMPARE(button->text(), caption);
  if (auto* field = qobject_cast<QLineEdit*>(w)) QCOMPARE(field->text(), caption);
  if (w == &form) {
    QCOMPARE(form.windowTitle(), caption);
    QCOMPARE(form.size(), geometry.size());  // the position is the system's choice
  } else {
    QCOMPARE(w->geometry(), geometry);
  }

  // Where the widget comes in the focus order, walked with the Tab key from
  // the focus the window starts with.
  QStringList order;
  for (int i = 0; i < 7; ++i) {
    QWidget* focused = QApplication::focusWidget();
    order.append(focused ? focused->objectName() : QStringLiteral("<none>"));
    QTest::keyClick(&form, Qt::Key_Tab);
  }
  QCOMPARE(order.first(), QStringLiteral("Picture1"));
  QCOMPARE(order.last(), QStringLiteral("Picture1"));  // the order wraps round
  QCOMPARE(order.indexOf(name), focusOrder);
}

void TestForm1::getThenPut_data() {
  QTest::addColumn<QImage>("image");
  QTest::addColumn<QString>("file");

  QTest::newRow("bitmap") << testPicture(23, 5, false) << "pic.bmp";
  QTest::newRow("transparent png") << testPicture(9, 4, true) << "see-through.png";
  QTest::newRow("one colour 240x160") << [] {
    QImage i(240, 160, QImage::Format_RGB32);
    i.fill(qRgb(8, 8, 8));
    return i;
  }() << "grey.bmp";
}

// Get then Put writes what pixpack-convert writes, leaves the view black, and
// a second Put converts that black; Get again brings the picture back.
void TestForm1::getThenPut() {
  QFETCH(QImage, image);
  QFETCH(QString, file);
  const QString in = path(file);
  QVERIFY(image.save(in));
  const QByteArray expected = commandLineOutput(in, path("cli.c"), "pic");
  QVERIFY(!expected.isEmpty());

  Form1 form;
  form.show();
  PictureBox* view = picture(form);
  load(form, in, path("out.c"), "pic");
  QCOMPARE(view->size(), image.size());
  const QImage shown = view->picture().copy();

  click(form, "Command2");
  QCOMPARE(readAll(path("out.c")), expected);
  QVERIFY(allBlack(view->picture()));
  QCOMPARE(view->size(), image.size());

  type(form, "Text2", path("black.c"));
  click(form, "Command2");
  QVERIFY(wordsOf(path("black.c")) == run(image.width() * image.height(), 0));

  click(form, "Command1");
  QCOMPARE(view->picture(), shown);
  type(form, "Text2", path("again.c"));
  click(form, "Command2");
  QCOMPARE(readAll(path("again.c")), expected);
}

void TestForm1::putWithNothingLoaded() {
  Form1 form;
  form.show();
  const QRgb background = picture(form)->palette().color(QPalette::Window).rgb();
  // pixpack-convert composes transparency over the same colour.
  QCOMPARE(background, QRgb(0xFFEFEFEF));

  type(form, "Text2", path("empty.c"));
  type(form, "Text3", "empty");
  click(form, "Command2");
  QVERIFY(wordsOf(path("empty.c")) == run(17 * 17, 0x77BD));
  QVERIFY(allBlack(picture(form)->picture()));
}

void TestForm1::failure_data() {
  QTest::addColumn<QString>("in");  // "" keeps the picture that was loaded
  QTest::addColumn<QString>("out");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("message");  // @ stands for the folder
  QTest::addColumn<QString>("cause");    // a part of the cause

  const QString ok = "@/good.bmp", out = "@/out.c";
  // clang-format off
  QTest::newRow("In empty") << "" << out << "pic" << "Command1"
                            << "Cannot load a picture: no file name is typed under \"In\"" << "";
  QTest::newRow("In missing") << "@/missing.bmp" << out << "pic" << "Command1"
                              << "Cannot load @/missing.bmp: " << "no such file";
  QTest::newRow("In not a picture") << "@/junk.bmp" << out << "pic" << "Command1"
                                    << "Cannot load @/junk.bmp: " << "";
  QTest::newRow("In a folder") << "@" << out << "pic" << "Command1" << "Cannot load @: "
                               << "folder";
  QTest::newRow("In too wide") << "@/wide.bmp" << out << "pic" << "Command1"
                               << "Cannot load @/wide.bmp: " << "40000 x 1";
  QTest::newRow("In truncated") << "@/cut.bmp" << out << "pic" << "Command1"
                                << "Cannot load @/cut.bmp: " << "the file is truncated";
  QTest::newRow("Out is In") << ok << ok << "pic" << "Command2" << "Cannot write @/good.bmp: "
                             << "is the input picture";
  QTest::newRow("Out is In, spelt another way") << ok << "@/locked/../good.bmp" << "pic"
                                                << "Command2" << "Cannot write @/locked/../good.bmp: "
                                                << "is the input picture";
  QTest::newRow("Out is In through a link") << ok << "@/link.bmp" << "pic" << "Command2"
                                            << "Cannot write @/link.bmp: " << "is the input picture";
  QTest::newRow("Out is the picture shown") << "@/wide.bmp" << ok << "pic" << "Command2"
                                           << "Cannot write @/good.bmp: " << "is the input picture";
  QTest::newRow("Out is what In says now") << "@/wide.bmp" << "@/wide.bmp" << "pic" << "Command2"
                                           << "Cannot write @/wide.bmp: " << "is the input picture";
  QTest::newRow("Out empty") << ok << "" << "pic" << "Command2"
                             << "Cannot write the array file: " << "no output file name";
  QTest::newRow("Out a folder") << ok << "@" << "pic" << "Command2" << "Cannot write @: "
                                << "folder";
  QTest::newRow("Out in no folder") << ok << "@/none/out.c" << "pic" << "Command2"
                                    << "Cannot write @/none/out.c: " << "does not exist";
  QTest::newRow("Out read-only") << ok << "@/locked/out.c" << "pic" << "Command2"
                                 << "Cannot write @/locked/out.c: " << "cannot create";
  QTest::newRow("name empty") << ok << out << "" << "Command2" << "Cannot write @/out.c: "
                              << "empty";
  QTest::newRow("name no identifier") << ok << out << "2pic" << "Command2"
                                      << "Cannot write @/out.c: " << "digit";
  QTest::newRow("name a keyword") << ok << out << "int" << "Command2"
                                  << "Cannot write @/out.c: " << "keyword";
  // clang-format on
}

// Each failure says which file and why, and loses nothing: the view keeps its
// picture, the old output file stays, no temporary file is left.
void TestForm1::failure() {
  QFETCH(QString, in);
  QFETCH(QString, out);
  QFETCH(QString, name);
  QFETCH(QString, button);
  QFETCH(QString, message);
  QFETCH(QString, cause);
  const QString d = dir().path();
  for (QString* s : {&in, &out, &message}) s->replace('@', d);

  const QImage good = testPicture(6, 3, false);
  QVERIFY(good.save(path("good.bmp")));
  writeAll(path("junk.bmp"), "BM not really a bitmap");
  QImage wide(40000, 1, QImage::Format_RGB32);
  wide.fill(Qt::white);
  QVERIFY(wide.save(path("wide.bmp")));
  writeAll(path("cut.bmp"), readAll(path("good.bmp")).left(40));
  QVERIFY(QFile::link(path("good.bmp"), path("link.bmp")));
  const QByteArray pictures = readAll(path("good.bmp")) + readAll(path("wide.bmp"));
  const QByteArray old = "old array\r\n";
  writeAll(path("out.c"), old);
  QVERIFY(QDir(d).mkdir("locked"));
  QVERIFY(QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner));
  if (QTest::currentDataTag() == QByteArray("Out read-only") && geteuid() == 0)
    QSKIP("root writes into read-only folders");
  const QStringList before = entries(d);

  Form1 form;
  form.show();
  load(form, path("good.bmp"), out, name);
  const QImage shown = picture(form)->picture().copy();
  type(form, "Text1", in);

  MessageCatcher catcher;
  click(form, qPrintable(button));
  QCOMPARE(catcher.texts.size(), 1);
  QVERIFY2(catcher.texts[0].startsWith(message), qPrintable(catcher.texts[0]));
  QVERIFY2(catcher.texts[0].contains(cause), qPrintable(catcher.texts[0]));
  QCOMPARE(picture(form)->picture(), shown);
  QCOMPARE(readAll(path("out.c")), old);
  QCOMPARE(readAll(path("good.bmp")) + readAll(path("wide.bmp")), pictures);
  QCOMPARE(entries(d), before);
  QVERIFY(entries(path("locked")).isEmpty());
  QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestForm1::eventsDuringPass_data() {
  QTest::addColumn<QString>("during");
  QTest::newRow("Put clicked") << "Command2";
  QTest::newRow("Get clicked") << "Command1";
  QTest::newRow("Out edited") << "Text2";
}

// What the user does while the pass processes events: a click on "Put" or
// "Get" does nothing, an edit of "Out" takes effect for the next pass only.
void TestForm1::eventsDuringPass() {
  QFETCH(QString, during);
  const QString in = path("tall.bmp");
  QVERIFY(testPicture(5, 40, false).save(in));
  const QByteArray expected = commandLineOutput(in, path("cli.c"), "tall");
  QVERIFY(!expected.isEmpty());

  Form1 form;
  form.show();
  load(form, in, path("out.c"), "tall");
  PictureBox* view = picture(form);

  bool midPass = false;
  QTimer::singleShot(0, &form, [&] {
    const QImage now = view->picture();
    midPass = (now.pixel(0, 0) & 0xFFFFFF) == 0 && !allBlack(now);
    if (during == "Text2")
      QTest::keyClicks(text(form, "Text2"), "-edited");
    else
      click(form, qPrintable(during));
  });
  MessageCatcher catcher;
  click(form, "Command2");
  QVERIFY(midPass);
  QCOMPARE(catcher.texts, QStringList());
  QCOMPARE(readAll(path("out.c")), expected);
  QVERIFY(allBlack(view->picture()));
  QCOMPARE(entries(dir().path()), QStringList({"cli.c", "out.c", "tall.bmp"}));
  if (during == "Text2") QCOMPARE(text(form, "Text2")->text(), path("out.c-edited"));
}

// Closing the window during a pass stops it: no file is written, the old one
// stays, and the program's event loop ends as after any close.
void TestForm1::closeDuringPass() {
  const QString in = path("tall.bmp");
  QVERIFY(testPicture(5, 40, false).save(in));
  const QByteArray old = "old array\r\n";
  writeAll(path("out.c"), old);

  auto* form = new Form1;
  form->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<Form1> alive(form);
  form->show();
  load(*form, in, path("out.c"), "tall");
  PictureBox* view = picture(*form);

  bool stoppedEarly = false;
  QTimer::singleShot(0, form, [&] {
    QTimer::singleShot(0, form, &QWidget::close);
    click(*form, "Command2");
    stoppedEarly = alive && !allBlack(view->picture());
  });
  QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });  // not to hang on a fault
  QCOMPARE(QApplication::exec(), 0);
  QVERIFY(stoppedEarly);
  QVERIFY(!alive);  // closed, and deleted once the pass had unwound
  QCOMPARE(readAll(path("out.c")), old);
  QCOMPARE(entries(dir().path()), QStringList({"out.c", "tall.bmp"}));
}

void TestForm1::bitmapSuite_data() {
  QTest::addColumn<QString>("file");
  const QString suite = QStringLiteral(PIXPACK_TEST_DATA "/bmpsuite/");
  for (const char* folder : {"g", "q", "b"})
    for (const QString& name : QDir(suite + folder).entryList({"*.bmp"}, QDir::Files))
      QTest::newRow(qPrintable(QString("%1/%2").arg(folder, name))) << suite + folder + "/" + name;
}

// Every file of the public bitmap suite through "Get", as a user would load
// it: it is shown, or refused with a message while the view keeps its picture.
// Either way "Put" then writes a well-formed file of the view's pixels.
void TestForm1::bitmapSuite() {
  QFETCH(QString, file);
  Form1 form;
  form.show();
  PictureBox* view = picture(form);
  const QImage before = view->picture();

  MessageCatcher messages;
  load(form, file, path("out.c"), "pic");  // a message box comes and goes inside the click
  if (messages.texts.isEmpty()) {
    QVERIFY(view->picture() != before);
  } else {
    QVERIFY2(!file.contains("/g/"), qPrintable(messages.texts.first()));
    QVERIFY(messages.texts.first().startsWith("Cannot load " + file + ": "));
    QCOMPARE(view->picture(), before);
  }
  QCOMPARE(view->size(), view->picture().size());

  const QSize shown = view->picture().size();
  click(form, "Command2");
  QVERIFY2(messages.texts.size() <= 1, qPrintable(messages.texts.join('\n')));
  const auto words = wordsOf(path("out.c"));
  QCOMPARE(pixpack::unpack_words(words, "out.c").size(),
           std::size_t(shown.width()) * std::size_t(shown.height()));
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
