// How the window starts: its arguments, FILE loaded as "Get" loads it, and
// the desktop entry that hands FILE over.

#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include "formdriver.h"
#include "picture_loader.h"
#include "start.h"

using namespace formdriver;

class TestStart : public QObject {
  Q_OBJECT

 private slots:
  void arguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("asked");  // help, version, file:FILE or error:TEXT
    QTest::newRow("nothing") << QStringList{} << "file:";
    QTest::newRow("a file") << QStringList{"a.png"} << "file:a.png";
    QTest::newRow("-- then a file like an option") << QStringList{"--", "-a.png"} << "file:-a.png";
    QTest::newRow("--help") << QStringList{"--help"} << "help";
    QTest::newRow("-h after a file") << QStringList{"a.png", "-h"} << "help";
    QTest::newRow("--version beside Qt's options, before QApplication took them")
        << QStringList{"-platform", "offscreen", "--version"} << "version";
    QTest::newRow("--help wins over an unknown option") << QStringList{"-x", "--help"} << "help";
    QTest::newRow("-- makes --help a file") << QStringList{"--", "--help"} << "file:--help";
    QTest::newRow("two files") << QStringList{"a.png", "b.png"}
                               << "error:one FILE at most (see --help)";
    QTest::newRow("unknown") << QStringList{"-x"} << "error:-x: unknown option (see --help)";
    QTest::newRow("unknown long") << QStringList{"--fit", "a.png"}
                                  << "error:--fit: unknown option (see --help)";
  }
  void arguments() {
    QFETCH(QStringList, args);
    QFETCH(QString, asked);
    const StartRequest r = parseStart(QStringList{"pixpack"} + args);
    const QString got = r.help      ? "help"
                        : r.version ? "version"
                        : r.error.isEmpty() ? "file:" + r.file
                                            : "error:" + r.error;
    QCOMPARE(got, asked);
  }

  // FILE is typed under "In" and loaded, and a file that will not load is
  // reported as "Get" reports it; with no FILE nothing is typed or loaded.
  void openAtStart_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("loads");
    QTest::newRow("a picture") << "pic3x2.bmp" << true;
    QTest::newRow("a missing file") << "missing.png" << false;
  }
  void openAtStart() {
    QFETCH(QString, file);
    QFETCH(bool, loads);
    const QString path = QStringLiteral(PIXPACK_TEST_DATA "/") + file;
    Form1 form;
    form.show();
    const QSize before = picture(form)->size();
    MessageCatcher catcher;
    ::openAtStart(form, path);
    QCOMPARE(text(form, "Text1")->text(), path);
    if (loads) {
      QCOMPARE(picture(form)->picture(), pixpack::load_picture(path, 0xFFEFEFEF));
      QVERIFY(catcher.texts.isEmpty());
    } else {
      QTRY_COMPARE(catcher.texts.size(), 1);
      QVERIFY2(catcher.texts[0].startsWith("Cannot load " + path), qPrintable(catcher.texts[0]));
      QCOMPARE(picture(form)->size(), before);
    }
  }

  // Every picture type the entry offers to open is one Qt reads here, and
  // the common ones are there.
  void desktopEntryTypes() {
    // Not QSettings: its INI format takes ';' for a comment.
    QMap<QString, QString> entry;
    for (const QString& line : QString::fromUtf8(readAll(PIXPACK_DESKTOP_FILE)).split('\n'))
      if (line.contains('=')) entry[line.section('=', 0, 0)] = line.section('=', 1);
    const QStringList offered = entry["MimeType"].split(';', Qt::SkipEmptyParts);
    QStringList read;
    for (const QByteArray& type : QImageReader::supportedMimeTypes()) read << type;
    for (const QString& type : offered) QVERIFY2(read.contains(type), qPrintable(type));
    for (const char* type : {"image/bmp", "image/png", "image/jpeg", "image/gif", "image/webp",
                             "image/tiff"})
      QVERIFY2(offered.contains(type), type);
    QCOMPARE(entry["Exec"], QString("pixpack %f"));
  }
};

QTEST_MAIN(TestStart)
#include "tst_start.moc"
