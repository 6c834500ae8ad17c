// Loading pictures with Qt's reader, and writing array files to disk.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "array_reader.h"
#include "error.h"
#include "image_view.h"
#include "pass.h"
#include "picture_loader.h"
#include "save_file.h"

namespace pixpack {
namespace {

// Opaque light grey; the transparency test expects a see-through pixel to come back as exactly
// this value, alpha FF included.
constexpr QRgb background = 0xFFEFEFEF;
const QString suite = QStringLiteral(PIXPACK_TEST_DATA "/bmpsuite");

// A missing folder gives an empty list and no error, so both callers check how many files they
// saw: 27 in g, 63 in q and b together.
QStringList files_in(const QString& folder) {
  QStringList paths;
  for (const QString& name : QDir(suite + "/" + folder).entryList({"*.bmp"}, QDir::Files))
    paths << suite + "/" + folder + "/" + name;
  return paths;
}

// Converts a loaded picture and reads the file back, checking it is well formed.
std::vector<word> convert_and_unpack(QImage image) {
  // The words are read back from the generated text, so the tests judge what a compiler would be
  // given. The text stays in memory, and "pic.c" is passed to the reader only as a name.
  image_view view(image);
  string_sink sink;
  conversion pass;
  pass.run(view, sink, "pic");
  const array_text file = read_array_file(sink.text, "pic.c");
  return unpack_words(file.words, "pic.c");
}

TEST(Loader, GoodBitmapsMatchTheirReferenceInFiveBits) {
  const QStringList good = files_in("g");
  ASSERT_EQ(good.size(), 27);
  for (const QString& path : good) {
    SCOPED_TRACE(path.toStdString());
    QImage ref(suite + "/ref/" + QFileInfo(path).completeBaseName() + ".png");
    ASSERT_FALSE(ref.isNull());
    // RGB32 carries no alpha, so ref.pixel() below returns opaque colours however the PNG was
    // stored.
    ref.convertTo(QImage::Format_RGB32);
    const QImage picture = load_picture(path, background);
    // Equal sizes must be settled first: the loops run over the reference's width and height but
    // index the picture's words.
    ASSERT_EQ(picture.size(), ref.size());
    const std::vector<word> words = convert_and_unpack(picture);
    ASSERT_EQ(words.size(), std::size_t(ref.width()) * std::size_t(ref.height()));
    // The words lie row by row from the top: in a picture 100 wide, pixel (5, 2) is word 2 * 100 +
    // 5 = 205.
    for (int y = 0; y < ref.height(); ++y)
      for (int x = 0; x < ref.width(); ++x)
        ASSERT_EQ(words[std::size_t(y) * std::size_t(ref.width()) + std::size_t(x)],
                  colour_word(pixel_from_rgb(ref.pixel(x, y))))
            << "pixel " << x << "," << y;
  }
}

// Either outcome passes, but a refusal must be an error naming the file and a cause; another type
// of exception fails the test. What loads must still convert to width x height words.
TEST(Loader, QuestionableAndBrokenBitmapsLoadOrAreRefused) {
  int loaded = 0, refused = 0;
  for (const QString& path : files_in("q") + files_in("b")) {
    SCOPED_TRACE(path.toStdString());
    QImage picture;
    try {
      picture = load_picture(path, background);
    } catch (const error& e) {
      EXPECT_EQ(e.path(), path.toStdString());
      EXPECT_FALSE(e.cause().empty());
      ++refused;
      continue;
    }
    ++loaded;
    EXPECT_EQ(convert_and_unpack(picture).size(),
              std::size_t(picture.width()) * std::size_t(picture.height()));
  }
  // Only the sum is fixed, since the split depends on what Qt's reader accepts.
  EXPECT_EQ(loaded + refused, 63);
  std::printf("questionable and broken bitmaps: %d loaded, %d refused\n", loaded, refused);
}

// A bare BMP header claiming w x h pixels of 24 bits, with no pixel data.
QByteArray bmp_header(qint32 w, qint32 h) {
  QByteArray b("BM");
  // Writes the low byte first, as BMP fields need: put(54, 4) appends 36 00 00 00 in hex.
  auto put = [&b](quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.append(char((v >> (8 * i)) & 0xFF));
  };
  // 54 is the 14-byte file header plus the 40-byte info header, so the claimed pixel data would
  // start right where the file ends.
  put(54, 4), put(0, 4), put(54, 4);                   // file size, reserved, data offset
  put(40, 4), put(quint32(w), 4), put(quint32(h), 4);  // info header
  put(1, 2), put(24, 2), put(0, 4), put(0, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
  return b;
}

TEST(Loader, RefusesByHeaderBeforeDecoding) {
  QTemporaryDir dir;
  struct row {
    QSize size;
    int limit_mb;
    const char* cause;  // nullptr: Qt's reader refuses it, in its own words
  };
  // The first two sizes are past the side limit of 32768. The third keeps within it, but 4096 x
  // 4096 pixels at 4 bytes each take 64 MiB, one more than its limit.
  const row rows[] = {
      {{40000, 1}, 1024, "the picture is 40000 x 1 pixels; at most 32768 x 32768 can be converted"},
      {{1, 32769}, 1024, "the picture is 1 x 32769 pixels; at most 32768 x 32768 can be converted"},
      {{4096, 4096}, 63, "the picture is 4096 x 4096 pixels, more than the 63 MiB limit"},
      // Beyond what Qt's own reader accepts; refused just as quickly.
      {{30000, 30000}, 1024, nullptr},
  };
  for (const auto& [size, limit_mb, cause] : rows) {
    const QString path = dir.filePath("claim.bmp");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bmp_header(size.width(), size.height()));
    // Closing flushes the header to disk before the loader opens the file by its path. The next
    // row's WriteOnly open truncates it, so one name serves all rows.
    f.close();
    try {
      load_picture(path, background, limit_mb);
      ADD_FAILURE() << "loaded " << size.width() << " x " << size.height();
    } catch (const error& e) {
      EXPECT_EQ(e.path(), path.toStdString());
      if (cause)
        EXPECT_EQ(e.cause(), cause);
      else
        EXPECT_FALSE(e.cause().empty());
    }
  }
}

TEST(Loader, RefusesWhatIsNoPicture) {
  QTemporaryDir dir;
  QFile text(dir.filePath("notes.bmp"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("just some words\n");
  text.close();
  // Three different failures: no such file, a folder, and a readable file whose .bmp name belies
  // its text.
  for (const QString& path : {dir.filePath("missing.bmp"), dir.path(), text.fileName()}) {
    try {
      load_picture(path, background);
      ADD_FAILURE() << path.toStdString();
    } catch (const error& e) {
      EXPECT_EQ(e.path(), path.toStdString());
      EXPECT_FALSE(e.cause().empty());
    }
  }
}

TEST(Loader, ShowsTransparencyOverTheBackground) {
  QImage clear(2, 1, QImage::Format_ARGB32);
  // Red, so that merely dropping the alpha would show up as a red pixel instead of the background.
  clear.setPixel(0, 0, 0x00FF0000);  // fully transparent red
  clear.setPixel(1, 0, 0xFF0000FF);  // opaque blue
  QTemporaryDir dir;
  ASSERT_TRUE(clear.save(dir.filePath("alpha.png")));
  const QImage shown = load_picture(dir.filePath("alpha.png"), background);
  EXPECT_EQ(shown.format(), QImage::Format_RGB32);
  EXPECT_EQ(shown.pixel(0, 0), background);
  EXPECT_EQ(shown.pixel(1, 0), 0xFF0000FFu);
}

// A pass that fails after the file was opened leaves the old file as it was
// and nothing else in the folder.
TEST(SaveFile, KeepsTheOldFileWhenAPassFails) {
  QTemporaryDir dir;
  const QString path = dir.filePath("out.c");
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("precious");
  old.close();

  struct failing_view : image_view {
    using image_view::image_view;
    // Returning false is how a view cancels; the pass then throws cancelled.
    bool process_events() override { return false; }
  };
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::white);
  failing_view view(picture);
  {
    // The inner block destroys the sink before the folder is examined, so the checks below see
    // what remains after its destructor.
    save_file_sink sink(path);
    conversion pass;
    EXPECT_THROW(pass.run(view, sink, "pic"), cancelled);
  }
  QFile again(path);
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), "precious");
  // Hidden files are listed too, so a leftover temporary file with a dotted name would also fail
  // this.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.c"});
}

TEST(SaveFile, NamesTheCauseWhenTheOutputCannotBeCreated) {
  QTemporaryDir dir;
  const std::pair<QString, std::string> rows[] = {
      {dir.filePath("no/such/folder/out.c"), "does not exist"},
      {dir.path(), "is a folder"},
  };
  for (const auto& [path, cause] : rows) {
    QImage picture(1, 1, QImage::Format_RGB32);
    image_view view(picture);
    // Built outside the try block: the constructor must accept a bad path, and the error is
    // expected from the pass.
    save_file_sink sink(path);
    conversion pass;
    try {
      pass.run(view, sink, "pic");
      ADD_FAILURE() << path.toStdString();
    } catch (const error& e) {
      EXPECT_EQ(e.path(), path.toStdString());
      EXPECT_NE(e.cause().find(cause), std::string::npos) << e.cause();
    }
  }
  // Folders count here as well, so creating the missing no/such/folder would fail. Without
  // NoDotAndDotDot the list would hold "." and ".." and not be empty.
  EXPECT_TRUE(
      QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

}  // namespace
}  // namespace pixpack
