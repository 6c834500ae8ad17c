// Form1 under the offscreen platform: layout, Get and Put, failures, and what
// happens to clicks and closing while a pass runs.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>

#include "array_reader.h"
#include "colour.h"
#include "error.h"
#include "formdriver.h"
#include "picture_loader.h"

using namespace formdriver;

namespace {

// The body words of the array file at path.
// A file that is missing or malformed fails the test and gives no words.
std::vector<pixpack::word> wordsOf(const QString& path) {
  const QByteArray bytes = readAll(path);
  try {
    return pixpack::read_array_file(std::string_view(bytes.constData(), bytes.size()),
                                    path.toStdString())
        .words;
  } catch (const pixpack::error& e) {
    QTest::qFail(e.what(), __FILE__, __LINE__);
    return {};
  }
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
  void sameBytesOnAnyTheme_data();
  void sameBytesOnAnyTheme();
  void enterKey_data();
  void enterKey();
  void drop_data();
  void drop();
  void failure_data();
  void failure();
  void failedPutShowsThePicture_data();
  void failedPutShowsThePicture();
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
  // pixpack-convert composes transparency over the same colour.
  QCOMPARE(picture(form)->picture().pixel(0, 0), QRgb(0xFFEFEFEF));

  type(form, "Text2", path("empty.c"));
  type(form, "Text3", "empty");
  click(form, "Command2");
  QVERIFY(wordsOf(path("empty.c")) == run(17 * 17, 0x77BD));
  QVERIFY(allBlack(picture(form)->picture()));
}

void TestForm1::sameBytesOnAnyTheme_data() {
  QTest::addColumn<QString>("styleSheet");
  QTest::addColumn<QColor>("window");  // the theme's window colour; invalid: Qt's own

  QTest::newRow("Qt's own") << "" << QColor();
  QTest::newRow("dark style sheet")
      << "QWidget { background-color: #202020; color: #E0E0E0; }" << QColor(0x20, 0x20, 0x20);
  QTest::newRow("dark palette") << "" << QColor(0x30, 0x30, 0x38);
}

// Whatever the theme, the view starts in the fixed background and transparent
// parts are composed over it: the bytes are pixpack-convert's.
void TestForm1::sameBytesOnAnyTheme() {
  QFETCH(QString, styleSheet);
  QFETCH(QColor, window);
  const QString in = path("see-through.png");
  QVERIFY(testPicture(9, 4, true).save(in));
  const QByteArray expected = commandLineOutput(in, path("cli.c"), "pic");
  QVERIFY(!expected.isEmpty());

  const QString oldSheet = qApp->styleSheet();
  const QPalette oldPalette = QApplication::palette();
  const auto restore = qScopeGuard([&] {
    qApp->setStyleSheet(oldSheet);
    QApplication::setPalette(oldPalette);
  });
  if (!styleSheet.isEmpty()) {
    qApp->setStyleSheet(styleSheet);
  } else if (window.isValid()) {
    QPalette dark = oldPalette;
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(dark);
  }

  Form1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  if (window.isValid()) QCOMPARE(picture(form)->palette().color(QPalette::Window), window);

  type(form, "Text2", path("empty.c"));
  type(form, "Text3", "empty");
  click(form, "Command2");
  QVERIFY(wordsOf(path("empty.c")) == run(17 * 17, 0x77BD));

  load(form, in, path("out.c"), "pic");
  click(form, "Command2");
  QCOMPARE(readAll(path("out.c")), expected);
}

void TestForm1::enterKey_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("does");  // the button whose work is done

  QTest::newRow("Return in In") << "Text1" << int(Qt::Key_Return) << "Command1";
  QTest::newRow("keypad Enter in In") << "Text1" << int(Qt::Key_Enter) << "Command1";
  QTest::newRow("Return in Out") << "Text2" << int(Qt::Key_Return) << "Command2";
  QTest::newRow("keypad Enter in Out") << "Text2" << int(Qt::Key_Enter) << "Command2";
  QTest::newRow("Return in the name") << "Text3" << int(Qt::Key_Return) << "Command2";
  QTest::newRow("keypad Enter in the name") << "Text3" << int(Qt::Key_Enter) << "Command2";
}

// Enter in "In" loads the picture as "Get" does; Enter in "Out" or the name
// field converts the view as "Put" does, here the view as it starts.
void TestForm1::enterKey() {
  QFETCH(QString, field);
  QFETCH(int, key);
  QFETCH(QString, does);
  const QImage image = testPicture(6, 3, false);
  QVERIFY(image.save(path("pic.bmp")));

  Form1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  type(form, "Text1", path("pic.bmp"));
  type(form, "Text2", path("out.c"));
  type(form, "Text3", "pic");
  text(form, qPrintable(field))->setFocus();
  QTest::keyClick(text(form, qPrintable(field)), Qt::Key(key));

  const bool loaded = picture(form)->size() == image.size();
  const bool written = QFile::exists(path("out.c"));
  QCOMPARE(loaded, does == "Command1");
  QCOMPARE(written, does == "Command2");
  if (written) QVERIFY(wordsOf(path("out.c")) == run(17 * 17, 0x77BD));
  QCOMPARE(control<QPushButton>(form, qPrintable(does))->text(),
           does == "Command1" ? QString("Get") : QString("Put"));
}

void TestForm1::drop_data() {
  QTest::addColumn<QString>("onto");
  QTest::addColumn<QStringList>("urls");  // @ stands for the folder
  QTest::addColumn<int>("actions");       // what the file manager offers; negative: Shift held
  QTest::addColumn<bool>("taken");        // Form1 takes the drop and loads the file
  QTest::addColumn<QString>("message");   // what loading it says; @ stands for the folder

  const int copyOrMove = Qt::CopyAction | Qt::MoveAction;
  const QStringList pic{"@/drop.png"};
  // clang-format off
  QTest::newRow("onto the window") << "Form1" << pic << copyOrMove << true << "";
  QTest::newRow("onto the view") << "Picture1" << pic << int(Qt::CopyAction) << true << "";
  QTest::newRow("onto a button") << "Command2" << pic << copyOrMove << true << "";
  QTest::newRow("onto In") << "Text1" << pic << copyOrMove << true << "";
  QTest::newRow("onto Out") << "Text2" << pic << copyOrMove << true << "";
  QTest::newRow("Shift held") << "Form1" << pic << -copyOrMove << true << "";
  QTest::newRow("not a picture") << "Form1" << QStringList{"@/junk.png"} << copyOrMove << true
                                 << "Cannot load @/junk.png: ";
  QTest::newRow("a folder") << "Form1" << QStringList{"@"} << copyOrMove << true
                            << "Cannot load @: ";
  QTest::newRow("two files") << "Form1" << QStringList{"@/drop.png", "@/drop.png"} << copyOrMove
                             << false << "";
  QTest::newRow("not a local file") << "Form1" << QStringList{"http://127.0.0.1/drop.png"}
                                    << copyOrMove << false << "";
  QTest::newRow("only as a move") << "Form1" << pic << int(Qt::MoveAction) << false << "";
  // clang-format on
}

// A file dropped from a file manager onto the window goes into "In" and is
// loaded as "Get" would; anything else is refused and changes nothing.
void TestForm1::drop() {
  QFETCH(QString, onto);
  QFETCH(QStringList, urls);
  QFETCH(int, actions);
  QFETCH(bool, taken);
  QFETCH(QString, message);
  const QString d = dir().path();
  message.replace('@', d);
  const QImage image = testPicture(7, 5, true);
  QVERIFY(image.save(path("drop.png")));
  writeAll(path("junk.png"), "not a picture");

  Form1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  type(form, "Text1", "typed.bmp");
  type(form, "Text2", "out.c");
  const QImage before = picture(form)->picture();

  QMimeData data;
  QList<QUrl> list;
  for (QString url : urls)
    list.append(url.startsWith('@') ? QUrl::fromLocalFile(url.replace('@', d)) : QUrl(url));
  data.setUrls(list);  // file managers offer the addresses as text too
  data.setText(list.front().toString());
  QWidget* target = onto == "Form1" ? &form : form.findChild<QWidget*>(onto);
  QVERIFY(target);
  const QPoint at = target->rect().center();
  // Shift asks for a move, so that is what Qt proposes.
  const auto keys = actions < 0 ? Qt::ShiftModifier : Qt::NoModifier;
  const auto offered = Qt::DropActions(std::abs(actions));

  QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, keys);
  QApplication::sendEvent(target, &enter);
  QCOMPARE(enter.isAccepted(), taken);
  MessageCatcher catcher;
  if (taken) {
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &move);
    QVERIFY(move.isAccepted());
    QDropEvent dropped(at, offered, &data, Qt::LeftButton, keys);
    if (actions < 0) QCOMPARE(dropped.proposedAction(), Qt::MoveAction);
    QApplication::sendEvent(target, &dropped);
    QVERIFY(dropped.isAccepted());
    QCOMPARE(dropped.dropAction(), Qt::CopyAction);  // never a move, which removes the file
    QTRY_VERIFY(picture(form)->picture() != before || !catcher.texts.isEmpty());
  }
  QCOMPARE(text(form, "Text1")->text(), taken ? list.front().toLocalFile() : QString("typed.bmp"));
  QCOMPARE(text(form, "Text2")->text(), QString("out.c"));
  const bool loaded = taken && message.isEmpty();
  QCOMPARE(picture(form)->size(), loaded ? image.size() : before.size());
  if (loaded)
    QCOMPARE(picture(form)->picture(), pixpack::load_picture(path("drop.png"), 0xFFEFEFEF));
  QCOMPARE(catcher.texts.size(), message.isEmpty() ? 0 : 1);
  if (!message.isEmpty())
    QVERIFY2(catcher.texts[0].startsWith(message), qPrintable(catcher.texts[0]));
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
  QTest::newRow("Out a FIFO no one reads") << ok << "@/fifo" << "pic" << "Command2"
                                          << "Cannot write @/fifo: "
                                          << "no process is reading this FIFO";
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
  QCOMPARE(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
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

void TestForm1::failedPutShowsThePicture_data() {
  QTest::addColumn<QString>("out");    // @ stands for the folder
  QTest::addColumn<QString>("cause");  // a part of the message
  QTest::addColumn<bool>("diskFull");  // writes past 100 bytes fail during the pass
  QTest::addColumn<bool>("folder");    // a folder takes the output's name during the pass
  QTest::addColumn<bool>("paints");    // the failure comes after painting began

  const QString tooLong = "@/" + QString(260, 'a') + ".c";
  // clang-format off
  QTest::newRow("name too long") << tooLong << "File name too long" << false << false << false;
  QTest::newRow("disk full") << "@/out.c" << "File too large" << true << false << true;
  QTest::newRow("folder in the way") << "@/out.c" << "Is a directory" << false << true << true;
  // clang-format on
}

// A pass that fails, after it began painting or (a name the file system
// refuses is found at once) before, wrote nothing, so the picture is shown as
// it was; once the cause is gone, "Put" converts it, not black.
void TestForm1::failedPutShowsThePicture() {
  QFETCH(QString, out);
  QFETCH(QString, cause);
  QFETCH(bool, diskFull);
  QFETCH(bool, folder);
  QFETCH(bool, paints);
  out.replace('@', dir().path());
  const QString in = path("tall.bmp");
  QVERIFY(testPicture(5, 40, false).save(in));
  const QByteArray expected = commandLineOutput(in, path("cli.c"), "tall");
  QVERIFY(!expected.isEmpty());
  const QStringList before = entries(dir().path());

  Form1 form;
  form.show();
  load(form, in, out, "tall");
  PictureBox* view = picture(form);
  const QImage shown = view->picture().copy();

  bool painting = false;
  QTimer::singleShot(0, &form, [&] {
    painting = (view->picture().pixel(0, 0) & 0xFFFFFF) == 0;
    if (folder) QVERIFY(QDir(dir().path()).mkpath("out.c/inside"));
  });
  rlimit oldLimit{};
  QCOMPARE(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
  if (diskFull) {
    rlimit small = oldLimit;
    small.rlim_cur = 100;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
  }
  MessageCatcher catcher;
  click(form, "Command2");
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldSignal);

  QCOMPARE(painting, paints);
  QCOMPARE(catcher.texts.size(), 1);
  QVERIFY2(catcher.texts[0].startsWith("Cannot write " + out + ": "), qPrintable(catcher.texts[0]));
  QVERIFY2(catcher.texts[0].contains(cause), qPrintable(catcher.texts[0]));
  QCOMPARE(view->picture(), shown);
  QVERIFY(!QFileInfo(out).isFile());
  QStringList after = before;
  if (folder) after << "out.c";
  after.sort();
  QCOMPARE(entries(dir().path()), after);

  if (folder) QVERIFY(QDir(path("out.c")).removeRecursively());
  type(form, "Text2", path("out.c"));
  click(form, "Command2");
  QCOMPARE(readAll(path("out.c")), expected);
  QVERIFY(allBlack(view->picture()));
}

void TestForm1::eventsDuringPass_data() {
  QTest::addColumn<QString>("during");
  QTest::newRow("Put clicked") << "Command2";
  QTest::newRow("Get clicked") << "Command1";
  QTest::newRow("Out edited") << "Text2";
  QTest::newRow("Enter in the name") << "Return";
  QTest::newRow("file dropped") << "drop";
}

// What the user does while the pass processes events: a click on "Put" or
// "Get" or Enter does nothing, a dropped file is refused, an edit of "Out"
// takes effect for the next pass only.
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

  bool midPass = false, refused = true;
  QTimer::singleShot(0, &form, [&] {
    const QImage now = view->picture();
    midPass = (now.pixel(0, 0) & 0xFFFFFF) == 0 && !allBlack(now);
    if (during == "Text2") {
      QTest::keyClicks(text(form, "Text2"), "-edited");
    } else if (during == "Return") {
      QTest::keyClick(text(form, "Text3"), Qt::Key_Return);
    } else if (during == "drop") {
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(in)});
      QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&form, &enter);
      refused = !enter.isAccepted();
    } else {
      click(form, qPrintable(during));
    }
  });
  MessageCatcher catcher;
  click(form, "Command2");
  QVERIFY(midPass);
  QCOMPARE(catcher.texts, QStringList());
  QCOMPARE(readAll(path("out.c")), expected);
  QVERIFY(allBlack(view->picture()));
  QCOMPARE(entries(dir().path()), QStringList({"cli.c", "out.c", "tall.bmp"}));
  if (during == "Text2") QCOMPARE(text(form, "Text2")->text(), path("out.c-edited"));
  QVERIFY(refused);  // a drop would change "In" under the pass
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
    QTimer::singleShot(0, form, [form] {
      // Closed under a message box, Form1 would be deleted under its own
      // call; a box here means the pass never started, which fails below.
      if (!QApplication::activeModalWidget()) form->close();
    });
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
