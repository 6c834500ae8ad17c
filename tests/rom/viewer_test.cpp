// pixpack-convert --rom as a user runs it, and the ROM it writes in mGBA:
// three pictures of different sizes, each checked pixel for pixel where the
// viewer centres it, the keys that go between them, the overlay, the header.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "array_reader.h"
#include "gba_screen.h"

namespace rom_test {
namespace {

const QString convert_program = PIXPACK_CONVERT;
const QString background = "204060";
constexpr std::uint16_t background_word = 0x20 >> 3 | (0x40 >> 3) << 5 | (0x60 >> 3) << 10;
constexpr int frame_limit = 30;               // a picture must appear within half a second
constexpr int strip_top = screen_height - 9;  // the overlay's rows

struct picture {
  QString path;
  int width, height;
  std::vector<std::uint16_t> pixels;  // as the C file holds them, unpacked
};

QString run_convert(const QStringList& args, int& status) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(convert_program, args);
  p.waitForFinished(-1);
  status = p.exitCode();
  return QString::fromUtf8(p.readAll());
}

class Viewer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    // Odd sizes, so a centring that rounds the wrong way shows; the first
    // has transparent pixels, which the file composes over the background.
    QImage small(61, 33, QImage::Format_ARGB32);
    for (int y = 0; y < small.height(); ++y)
      for (int x = 0; x < small.width(); ++x)
        small.setPixel(x, y, x % 7 == 3 ? 0u : qRgba(x * 4, y * 7, (x * y) & 0xFF, 255));
    small.save(dir_->filePath("small.png"));
    QImage tall(7, 160, QImage::Format_RGB32);
    for (int y = 0; y < tall.height(); ++y)
      for (int x = 0; x < tall.width(); ++x) tall.setPixel(x, y, qRgb(y, 255 - y, x * 30));
    tall.save(dir_->filePath("tall.png"));
    const QStringList paths = {dir_->filePath("small.png"),
                               QString(PIXPACK_SOURCE_DIR) + "/samples/coffee.png",
                               dir_->filePath("tall.png")};

    pictures_ = new std::vector<picture>;
    for (const QString& path : paths) {
      int status = 0;
      const QString c_file = dir_->filePath("picture.c");
      const QString said =
          run_convert({"--background", background, "-o", c_file, "-n", "picture", path}, status);
      ASSERT_EQ(status, 0) << said.toStdString();
      QFile file(c_file);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const QByteArray text = file.readAll();
      const auto words =
          pixpack::read_array_file(std::string_view(text.constData(), std::size_t(text.size())),
                                   c_file.toStdString())
              .words;
      const QImage image(path);
      pictures_->push_back(
          {path, image.width(), image.height(), pixpack::unpack_words(words, path.toStdString())});
    }
    rom_ = new std::string(dir_->filePath("Three pics.gba").toStdString());
    int status = 0;
    const QString said = run_convert(
        QStringList{"--background", background, "--rom", QString::fromStdString(*rom_)} + paths,
        status);
    ASSERT_EQ(status, 0) << said.toStdString();
  }
  static void TearDownTestSuite() {
    delete rom_;
    delete pictures_;
    delete dir_;
  }

  // The screen showing picture i on the background, centred.
  static std::vector<std::uint16_t> expected(std::size_t i) {
    const picture& p = (*pictures_)[i];
    std::vector<std::uint16_t> screen(std::size_t(screen_width) * screen_height, background_word);
    const int left = (screen_width - p.width) / 2, top = (screen_height - p.height) / 2;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        screen[std::size_t(top + y) * screen_width + std::size_t(left + x)] =
            p.pixels[std::size_t(y) * std::size_t(p.width) + std::size_t(x)];
    return screen;
  }

  // Frames run from the first of two with keys held until the screen shows
  // want (the rows above the overlay only, when above_strip), or -1 past
  // frame_limit. Two, as a frame of mGBA's need not hold the viewer's look
  // at the keys.
  static int frames_until(gba_screen& gba, std::uint32_t keys,
                          const std::vector<std::uint16_t>& want, bool above_strip = false) {
    const std::size_t compared =
        std::size_t(screen_width) * (above_strip ? strip_top : screen_height);
    for (int frames = 1; frames <= frame_limit; ++frames) {
      gba.frame(frames <= 2 ? keys : 0);
      const auto got = gba.words();
      if (std::equal(want.begin(), want.begin() + std::ptrdiff_t(compared), got.begin()))
        return frames;
    }
    return -1;
  }

  // The first pixel where the screen differs from want, for the message.
  static std::string first_difference(const gba_screen& gba,
                                      const std::vector<std::uint16_t>& want) {
    const auto got = gba.words();
    for (std::size_t i = 0; i < got.size(); ++i)
      if (got[i] != want[i]) {
        char text[80];
        std::snprintf(text, sizeof text, "pixel (%zu, %zu) shows 0x%X, expected 0x%X",
                      i % screen_width, i / screen_width, got[i], want[i]);
        return text;
      }
    return "none";
  }

  static QTemporaryDir* dir_;
  static std::vector<picture>* pictures_;
  static std::string* rom_;
};

QTemporaryDir* Viewer::dir_ = nullptr;
std::vector<picture>* Viewer::pictures_ = nullptr;
std::string* Viewer::rom_ = nullptr;

TEST_F(Viewer, ShowsEachPictureAndTheKeysGoBetweenThem) {
  gba_screen gba(*rom_);
  struct step {
    std::uint32_t keys;
    std::size_t shows;
  };
  // From the first picture: next, next, round to the first, back round to
  // the last, back again.
  const step steps[] = {{0, 0},         {key_right, 1}, {key_r, 2},
                        {key_right, 0}, {key_left, 2},  {key_l, 1}};
  for (const step& s : steps) {
    const auto want = expected(s.shows);
    const int frames = frames_until(gba, s.keys, want);
    ASSERT_GT(frames, 0) << "keys 0x" << std::hex << s.keys << ": picture " << std::dec << s.shows
                         << " not shown; " << first_difference(gba, want);
    std::printf("picture %zu (%d x %d) shown after %d frames\n", s.shows + 1,
                (*pictures_)[s.shows].width, (*pictures_)[s.shows].height, frames);
    for (int i = 0; i < 3; ++i) gba.frame();  // and it stays
    EXPECT_EQ(first_difference(gba, want), "none") << "picture " << s.shows << " did not stay";
  }
}

TEST_F(Viewer, SelectTogglesTheOverlayOverThePictureShown) {
  gba_screen gba(*rom_);
  const auto coffee = expected(1), tall = expected(2);
  ASSERT_GT(frames_until(gba, 0, expected(0)), 0);
  ASSERT_GT(frames_until(gba, key_right, coffee), 0);

  auto overlay_shown = [&](const std::vector<std::uint16_t>& under) {
    const auto got = gba.words();
    int text = 0, dark = 0;
    for (std::size_t i = std::size_t(strip_top) * screen_width; i < got.size(); ++i) {
      text += got[i] == 0x7FFF;
      dark += got[i] == 0;
    }
    return std::equal(under.begin(), under.begin() + strip_top * screen_width, got.begin()) &&
           text > 100 && text + dark == 9 * screen_width;
  };
  // On, over this picture; then over the next, once it is unpacked; then off
  // again, with the next picture's rows under it back.
  ASSERT_GT(frames_until(gba, key_select, coffee, true), 0);
  for (int i = 0; i < 3; ++i) gba.frame();
  EXPECT_TRUE(overlay_shown(coffee));
  ASSERT_GT(frames_until(gba, key_right, tall, true), 0);
  for (int i = 0; i < 3; ++i) gba.frame();
  EXPECT_TRUE(overlay_shown(tall));
  EXPECT_GT(frames_until(gba, key_select, tall), 0) << first_difference(gba, tall);
}

// A table that says a picture is wider or taller than the screen (never
// written so by --rom) leaves the screen as the background, rather than
// drawing past it.
TEST_F(Viewer, APictureLargerThanTheScreenIsNotDrawn) {
  QFile file(QString::fromStdString(*rom_));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray rom = file.readAll();
  // The magic, 3 pictures, the background: not the magic in the viewer's code.
  const qsizetype table =
      rom.indexOf(QByteArray("PXPV\x03\0\0\0", 8) +
                  QByteArray::fromRawData(reinterpret_cast<const char*>(&background_word), 2));
  ASSERT_GT(table, 0);
  const std::vector<std::uint16_t> blank(std::size_t(screen_width) * screen_height,
                                         background_word);
  // The first picture's width (61) and height (33), each one past the screen.
  for (auto [field, size] : {std::pair{12, 241}, {16, 161}}) {
    QByteArray damaged = rom;
    damaged[table + field] = char(size);
    const QString path = dir_->filePath("large.gba");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(damaged) == damaged.size());
    out.close();
    gba_screen gba(path.toStdString());
    for (int i = 0; i < 10; ++i) gba.frame();
    EXPECT_EQ(first_difference(gba, blank), "none") << "a side of " << size;
  }
}

TEST_F(Viewer, HeaderHasTheTitleAndItsComplement) {
  QFile file(QString::fromStdString(*rom_));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray rom = file.readAll();
  ASSERT_GT(rom.size(), 0xC0);
  EXPECT_EQ(rom.mid(0xA0, 12), QByteArray("THREE PICS\0\0", 12));
  EXPECT_EQ(std::uint8_t(rom[0xB2]), 0x96);
  unsigned sum = 0;
  for (int i = 0xA0; i <= 0xBC; ++i) sum += std::uint8_t(rom[i]);
  EXPECT_EQ(std::uint8_t(rom[0xBD]), std::uint8_t(-(sum + 0x19)));
  gba_screen takes_it(*rom_);  // mGBA takes it as a GBA ROM, or this throws
}

}  // namespace
}  // namespace rom_test
