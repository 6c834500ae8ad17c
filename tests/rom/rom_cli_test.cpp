// pixpack-convert --rom's refusals: no viewer in the build, a picture larger
// than the screen, a ROM past a cartridge's 32 MiB, options it does not take.
// Each leaves the file already at OUT as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <string>

#include "array_reader.h"

namespace {

struct outcome {
  int status;
  QString err;
};

outcome run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(-1);
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

outcome convert(const QStringList& args) { return run(PIXPACK_CONVERT, args); }

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

void write_file(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QString picture(const QTemporaryDir& dir, const QString& name, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(qRgb(10, 200, 30));
  const QString path = dir.filePath(name);
  image.save(path);
  return path;
}

// One line on stderr, "pixpack-convert: " and then message.
void expect_one_line(const outcome& o, int status, const QString& message) {
  EXPECT_EQ(o.status, status) << o.err.toStdString();
  EXPECT_TRUE(o.err.startsWith("pixpack-convert: ") && o.err.contains(message) &&
              o.err.count('\n') == 1)
      << o.err.toStdString() << " wanted " << message.toStdString();
}

TEST(RomCli, WithoutTheViewerSaysSoInOneLine) {
  QTemporaryDir dir;
  // A copy of the program, away from the build and with nothing installed beside it.
  const QString copy = dir.filePath("bin/pixpack-convert");
  ASSERT_TRUE(QDir().mkpath(dir.filePath("bin")));
  ASSERT_TRUE(QFile::copy(PIXPACK_CONVERT, copy));
  const QString out = dir.filePath("out.gba");
  const outcome o = run(copy, {"--rom", out, picture(dir, "a.png", 8, 8)});
  expect_one_line(o, 1, out + ": this build of pixpack has no GBA viewer ROM");
  EXPECT_FALSE(QFile::exists(out));
}

TEST(RomCli, RefusesAndLeavesTheOldFile) {
  QTemporaryDir dir;
  const QString out = dir.filePath("out.gba");
  const QString fits = picture(dir, "fits.png", 240, 160);
  struct refusal {
    QStringList args;
    int status;
    QString message;
  };
  const refusal refusals[] = {
      {{picture(dir, "wide.png", 241, 160)},
       1,
       "wide.png: 241 x 160 pixels, larger than the GBA screen, 240 x 160"},
      {{fits, picture(dir, "tall.png", 240, 161)}, 1, "tall.png: 240 x 161 pixels"},
      {{fits, dir.filePath("missing.png")}, 1, "missing.png: "},
      {{"-o", dir.filePath("x.c"), fits}, 2, "-o: not with --rom"},
      {{"-H", fits}, 2, "-H: not with --rom"},
      {{}, 2, "--rom: no INPUT given"},
      {{"-", "-"}, 2, "-: standard input is given as INPUT twice"},
  };
  for (const refusal& r : refusals) {
    write_file(out, "old");
    if (!PIXPACK_HAS_VIEWER && r.status == 1) continue;  // refused for want of the viewer
    expect_one_line(convert(QStringList{"--rom", out} + r.args), r.status, r.message);
    EXPECT_EQ(contents(out), "old") << r.message.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList({"out.gba*"}, QDir::Files | QDir::Hidden).size(), 1);
  }
  const QByteArray picture_bytes = contents(fits);
  expect_one_line(convert({"--rom", fits, fits}), 2, fits + ": is an input picture");
  EXPECT_EQ(contents(fits), picture_bytes);
}

// The ROM holds each picture's words as its C file would, with the options
// that change them: they end the ROM, padded to a multiple of 4 bytes.
TEST(RomCli, HoldsTheWordsOfTheCFile) {
  if (!PIXPACK_HAS_VIEWER) GTEST_SKIP() << "this build has no viewer ROM";
  QTemporaryDir dir;
  QImage image(9, 5, QImage::Format_ARGB32);  // runs of 1 to 3, and clear pixels
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, (x + y) % 5 == 0 ? 0u : qRgba(x / 3 * 90, y * 40, 200, 255));
  const QString path = dir.filePath("runs.png"), c_file = dir.filePath("runs.c");
  image.save(path);
  const QString out = dir.filePath("runs.gba");
  for (const QStringList& options :
       {QStringList{}, QStringList{"--min-run", "4"}, QStringList{"--background", "000000"},
        QStringList{"--fill", "120x80", "--dither"}}) {
    ASSERT_EQ(convert(options + QStringList{"-o", c_file, path}).status, 0);
    ASSERT_EQ(convert(options + QStringList{"--rom", out, path}).status, 0);
    const QByteArray text = contents(c_file);
    QByteArray words;
    for (pixpack::word w :
         pixpack::read_array_file(std::string_view(text.constData(), std::size_t(text.size())),
                                  c_file.toStdString())
             .words)
      words.append(char(w & 0xFF)).append(char(w >> 8));
    if (words.size() % 4) words += QByteArray(2, '\0');
    EXPECT_TRUE(contents(out).endsWith(words)) << options.join(' ').toStdString();
  }
}

// Pictures of noise, about 75 KiB of words each: as many as fit in 32 MiB
// make a ROM, one more is refused with the size it would take.
TEST(RomCli, RefusesAROMPastACartridge) {
  if (!PIXPACK_HAS_VIEWER) GTEST_SKIP() << "this build has no viewer ROM";
  QTemporaryDir dir;
  QImage noise(240, 160, QImage::Format_RGB32);
  QRandomGenerator random(21);
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, random.generate() | 0xFF000000u);
  const QString path = dir.filePath("noise.png");
  noise.save(path);
  const QString out = dir.filePath("big.gba");
  auto size_with = [&](int n) {
    const outcome o = convert(QStringList{"--rom", out} + QStringList(qsizetype(n), path));
    EXPECT_EQ(o.status, 0) << o.err.toStdString();
    return qint64(contents(out).size());
  };
  const qint64 one = size_with(1), each = size_with(2) - one;
  const qint64 cartridge = qint64(32) << 20;
  const int most = int((cartridge - (one - each)) / each);
  EXPECT_LE(size_with(most), cartridge);
  const qint64 too_big = one + most * each;
  ASSERT_GT(too_big, cartridge);
  write_file(out, "old");
  expect_one_line(
      convert(QStringList{"--rom", out} + QStringList(qsizetype(most + 1), path)), 1,
      out + ": the ROM would take " + QString::number(too_big) + " bytes, more than the 33554432");
  EXPECT_EQ(contents(out), "old");
}

}  // namespace
