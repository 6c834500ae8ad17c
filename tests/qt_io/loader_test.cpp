// Loading pictures with Qt's reader, and writing array files to disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <chrono>
#include <thread>
#include <tuple>

#include "array_picture.h"
#include "array_reader.h"
#include "error.h"
#include "image_view.h"
#include "pass.h"
#include "picture_files.h"
#include "picture_loader.h"
#include "rgb_pixel.h"
#include "save_file.h"

namespace pixpack {
namespace {

constexpr QRgb background = 0xFFEFEFEF;
const QString suite = QStringLiteral(PIXPACK_TEST_DATA "/bmpsuite");

QStringList files_in(const QString& folder) {
  QStringList paths;
  for (const QString& name : QDir(suite + "/" + folder).entryList({"*.bmp"}, QDir::Files))
    paths << suite + "/" + folder + "/" + name;
  return paths;
}

// Converts a loaded picture and reads the file back, checking it is well formed.
std::vector<word> convert_and_unpack(QImage image) {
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
    ref.convertTo(QImage::Format_RGB32);
    const QImage picture = load_picture(path, background);
    ASSERT_EQ(picture.size(), ref.size());
    const std::vector<word> words = convert_and_unpack(picture);
    ASSERT_EQ(words.size(), std::size_t(ref.width()) * std::size_t(ref.height()));
    for (int y = 0; y < ref.height(); ++y)
      for (int x = 0; x < ref.width(); ++x)
        ASSERT_EQ(words[std::size_t(y) * std::size_t(ref.width()) + std::size_t(x)],
                  colour_word(pixel_from_rgb(ref.pixel(x, y))))
            << "pixel " << x << "," << y;
  }
}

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
    EXPECT_FALSE(path.endsWith("/shortfile.bmp")) << "a bitmap that plainly ends early loaded";
    ++loaded;
    EXPECT_EQ(convert_and_unpack(picture).size(),
              std::size_t(picture.width()) * std::size_t(picture.height()));
  }
  EXPECT_EQ(loaded + refused, 63);
  std::printf("questionable and broken bitmaps: %d loaded, %d refused\n", loaded, refused);
}

// A bare BMP header claiming w x h pixels of 24 bits, with no pixel data.
QByteArray bmp_header(qint32 w, qint32 h) {
  QByteArray b("BM");
  auto put = [&b](quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.append(char((v >> (8 * i)) & 0xFF));
  };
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

void write_file(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// The limit is on the decoded picture at 4 bytes a pixel: 1 MiB is 512 x 512.
TEST(Loader, LoadsUpToTheLimitAndNoFurther) {
  QTemporaryDir dir;
  const std::pair<QSize, std::string> rows[] = {
      {{512, 512}, ""},
      {{512, 513}, "the picture is 512 x 513 pixels, more than the 1 MiB limit"},
  };
  for (const auto& [size, cause] : rows) {
    const QString path = dir.filePath("limit.png");
    QImage flat(size, QImage::Format_RGB32);
    flat.fill(Qt::red);
    ASSERT_TRUE(flat.save(path));
    try {
      EXPECT_EQ(load_picture(path, background, 1).size(), size);
      EXPECT_EQ(cause, "");
    } catch (const error& e) {
      EXPECT_EQ(e.cause(), cause);
    }
  }
}

// A picture of more than 8 MiB decoded goes into memory the loader makes
// itself, as the reader fills it; it must come out as a small one does, whose
// memory the reader makes: its top and bottom rows (a BMP is filled from the
// bottom) compared with pictures of those rows alone.
TEST(Loader, DecodesLargePicturesIntoItsOwnMemoryWhole) {
  using namespace picture_files;
  constexpr int w = 2048, h = 1100, band = 8;  // 2048 x 1100 x 4 bytes: 8.6 MiB
  QImage translucent = pattern(w, h).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      translucent.setPixel(x, y,
                           (translucent.pixel(x, y) & 0xFFFFFF) | qRgba(0, 0, 0, (x + y) & 0xFF));
  const std::tuple<const char*, QImage, const char*> rows[] = {
      {"opaque BMP", pattern(w, h), "BMP"},
      {"opaque PNG", pattern(w, h), "PNG"},
      {"translucent PNG", translucent, "PNG"},
  };
  QTemporaryDir dir;
  for (const auto& [what, image, format] : rows) {
    write_file(dir.filePath("large"), encoded(image, format));
    const QImage large = load_picture(dir.filePath("large"), background);
    ASSERT_EQ(large.size(), QSize(w, h)) << what;
    for (const int top : {0, h - band}) {
      write_file(dir.filePath("band"), encoded(image.copy(0, top, w, band), format));
      const QImage small = load_picture(dir.filePath("band"), background);
      EXPECT_EQ(large.copy(0, top, w, band), small) << what << ", rows from " << top;
    }
  }
}

QByteArray read_file(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

// The cause load_picture gives for the file, or "" when it loads; nothing may
// reach stderr either way.
std::string cause_of(const QString& path, int limit_mb = default_allocation_limit_mb) {
  ::testing::internal::CaptureStderr();
  std::string cause;
  try {
    load_picture(path, background, limit_mb);
  } catch (const error& e) {
    EXPECT_EQ(e.path(), path.toStdString());
    cause = e.cause();
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  return cause;
}

std::string cause_of_bytes(const QByteArray& bytes, int limit_mb = default_allocation_limit_mb) {
  QTemporaryDir dir;
  const QString path = dir.filePath("picture");
  write_file(path, bytes);
  return cause_of(path, limit_mb);
}

TEST(Loader, RefusesWhatIsNoPicture) {
  QTemporaryDir dir;
  write_file(dir.filePath("notes.bmp"), "just some words\n");
  write_file(dir.filePath("plain"), "x");
  const std::pair<QString, std::string> rows[] = {
      {dir.filePath("missing.bmp"), "no such file"},
      {dir.path(), "is a folder, not a picture"},
      {dir.filePath("notes.bmp"),
       "not a picture that can be read (unknown format or damaged header)"},
      {dir.filePath("plain/x.bmp"), "cannot open: Not a directory"},
      {dir.path() + QString("/x").repeated(3000), "cannot open: File name too long"},
  };
  for (const auto& [path, cause] : rows)
    EXPECT_EQ(cause_of(path), cause) << path.left(80).toStdString();
}

// The content decides the format, never the name.
TEST(Loader, DecidesTheFormatByContent) {
  using namespace picture_files;
  const QImage image = pattern(30, 20);
  const std::pair<const char*, QByteArray> files[] = {
      {"bmp.png", encoded(image, "BMP")},  {"bmp.gif", encoded(image, "BMP")},
      {"bmp.jpg", encoded(image, "BMP")},  {"jpeg.png", encoded(image, "JPEG")},
      {"jpeg.bmp", encoded(image, "JPEG")}, {"ppm.bmp", encoded(image, "PPM")},
      {"ppm.png", encoded(image, "PPM")},  {"gif.bmp", gif(30, 20)},
      {"png.jpg", encoded(image, "PNG")},
  };
  QTemporaryDir dir;
  for (const auto& [name, bytes] : files) {
    write_file(dir.filePath(name), bytes);
    EXPECT_EQ(cause_of(dir.filePath(name)), "") << name;
    EXPECT_EQ(load_picture(dir.filePath(name), background).size(), QSize(30, 20)) << name;
  }
}

// Qt's remarks on a file it reads past stay off the terminal: here a 1-bit
// BMP whose palette has three colours.
TEST(Loader, KeepsQtsRemarksOffTheTerminal) {
  const QByteArray bmp(
      "\x42\x4d\x4a\x00\x00\x00\x00\x00\x00\x00\x42\x00\x00\x00\x28\x00\x00\x00\x08\x00\x00\x00"
      "\x02\x00\x00\x00\x01\x00\x01\x00\x00\x00\x00\x00\x08\x00\x00\x00\x13\x0b\x00\x00\x13\x0b"
      "\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x64\x00\x00\x00\xc8\x00\x00\x00"
      "\xa5\x00\x00\x00\xa5\x00\x00\x00",
      74);
  EXPECT_EQ(cause_of_bytes(bmp), "");
}

// 16 bits a channel are decoded at 8 bytes a pixel: 2 MiB for 512 x 512.
TEST(Loader, BoundsWhatDeepPicturesTakeToDecode) {
  QTemporaryDir dir;
  QImage deep(512, 512, QImage::Format_RGBX64);
  deep.fill(Qt::darkCyan);
  ASSERT_TRUE(deep.save(dir.filePath("deep.png")));
  EXPECT_EQ(cause_of(dir.filePath("deep.png"), 1),
            "the picture is 512 x 512 pixels of 16 bits a channel, which take 2 MiB to decode, "
            "more than the 1 MiB limit");
  EXPECT_EQ(cause_of(dir.filePath("deep.png"), 2), "");
}

// A pipe or a device is read whole, but no further than the limit.
TEST(Loader, ReadsWhatIsNoFileAsFarAsTheLimit) {
  EXPECT_EQ(cause_of("/dev/zero", 1), "the input holds more than the 1 MiB limit");
  QTemporaryDir dir;
  const QString fifo = dir.filePath("pipe");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // A bitmap with its data padded out to the limit, and one byte more.
  QByteArray bmp = picture_files::encoded(picture_files::pattern(3, 2), "BMP");
  bmp += QByteArray((1 << 20) - bmp.size(), '\0');
  for (const auto& [bytes, cause] :
       {std::pair{bmp, std::string()}, {bmp + '\0', "the input holds more than the 1 MiB limit"}}) {
    std::thread writer([&fifo, bytes = bytes] {
      QFile pipe(fifo);
      if (pipe.open(QIODevice::WriteOnly)) pipe.write(bytes);
    });
    EXPECT_EQ(cause_of(fifo, 1), cause);
    writer.join();
  }
}

// The cuts of each file, all refused; the whole file loads.
TEST(Loader, RefusesTruncatedPictures) {
  using namespace picture_files;
  const QImage image = pattern(100, 150);
  const std::pair<const char*, QByteArray> files[] = {
      {"BMP", encoded(image, "BMP")},
      // 101 pixels of 3 bytes: each row padded by a byte, which a cut must count.
      {"BMP with padded rows", encoded(pattern(101, 150), "BMP")},
      {"BMP RLE8", read_file(suite + "/g/pal8rle.bmp")},
      {"BMP RLE4", read_file(suite + "/g/pal4rle.bmp")},
      {"PNG", encoded(image, "PNG")},
      {"GIF", gif(100, 150)},
      {"JPEG", encoded(image, "JPEG", 90)},
      {"progressive JPEG",
       [&] {
         QByteArray bytes;
         QBuffer buffer(&bytes);
         buffer.open(QIODevice::WriteOnly);
         QImageWriter writer(&buffer, "JPEG");
         writer.setProgressiveScanWrite(true);
         writer.write(image);
         return bytes;
       }()},
  };
  for (const auto& [format, bytes] : files) {
    SCOPED_TRACE(format);
    ASSERT_GT(bytes.size(), 100);
    EXPECT_EQ(cause_of_bytes(bytes), "");
    const qsizetype n = bytes.size();
    for (qsizetype cut : {n / 10, n * 6 / 10, n * 99 / 100, n - 1}) {
      const std::string cause = cause_of_bytes(bytes.left(cut));
      EXPECT_TRUE(cause.starts_with("the file is truncated: it ends ")) << cut << ": " << cause;
    }
  }
}

// What the decoders report about damaged data is the cause, and only that.
TEST(Loader, RefusesDamagedPicturesWithTheDecodersCause) {
  using namespace picture_files;
  const QImage image = pattern(100, 150);
  QByteArray bad_crc = encoded(image, "PNG");
  const qsizetype idat = bad_crc.indexOf("IDAT");
  const qsizetype crc = idat + 4 + qFromBigEndian<quint32>(bad_crc.constData() + idat - 4);
  bad_crc[crc] = char(bad_crc[crc] ^ 0x55);
  QByteArray bad_scan = encoded(image, "JPEG", 90);
  bad_scan.insert(bad_scan.size() / 2, "\xFF\xD0");  // a restart marker the scan does not expect
  QByteArray extra = encoded(image, "JPEG", 90);
  extra.insert(extra.indexOf("\xFF\xDA"), "ab");  // before the start of the scan

  EXPECT_EQ(cause_of_bytes(bad_crc), "the file is damaged: IDAT: CRC error");
  EXPECT_TRUE(cause_of_bytes(bad_scan).starts_with("the file is damaged: Corrupt JPEG data: "));
  // Bytes between markers are skipped by the decoder and written by many cameras.
  EXPECT_EQ(cause_of_bytes(extra), "");
}

// Text costs nothing to load and is refused where it could decompress to
// more than the limit: deflate turns a byte into at most 1032.
TEST(Loader, BoundsWhatPngTextCanCost) {
  using namespace picture_files;
  const QImage dot = pattern(1, 1);
  auto text = [](const char* type, qsizetype size) {
    return png_chunk(type, QByteArray(size, 'x'));
  };
  auto itxt = [](bool compressed, qsizetype size) {
    return png_chunk("iTXt", QByteArray("XML\0", 4) + char(compressed) + QByteArray(size - 5, 'x'));
  };
  const std::string too_much = "its text chunks may decompress to more than the 1 MiB limit";
  const std::pair<QByteArray, std::string> rows[] = {
      {text("tEXt", 1 << 20), ""},
      {text("tEXt", (1 << 20) + 1), too_much},
      {text("zTXt", 1016), ""},
      {text("zTXt", 1017), too_much},
      {text("zTXt", 1000) + text("tEXt", (1 << 20) - 1032000), ""},
      {text("zTXt", 1000) + text("tEXt", (1 << 20) - 1032000 + 1), too_much},
      {itxt(true, 1016), ""},
      {itxt(true, 1017), too_much},
      {itxt(false, 1017), ""},
  };
  for (const auto& [chunks, cause] : rows)
    EXPECT_EQ(cause_of_bytes(png_with(dot, chunks), 1), cause);

  // 200 chunks of 7 MiB each: refused at once instead of taking gigabytes.
  EXPECT_EQ(cause_of_bytes(png_with_text(dot, 200, 7 << 20)),
            "its text chunks may decompress to more than the 1024 MiB limit");
  // Half of it loads, without its text.
  QTemporaryDir dir;
  write_file(dir.filePath("half.png"), png_with_text(dot, 100, 7 << 20));
  EXPECT_EQ(load_picture(dir.filePath("half.png"), background).text(), "");
}

// Comments, EXIF and colour profiles may take a 64th of the limit.
TEST(Loader, BoundsWhatJpegMetadataCanCost) {
  auto segment = [](int marker, int length) {
    QByteArray s(2, char(0xFF));
    s[1] = char(marker);
    s += char(length >> 8), s += char(length & 0xFF);
    return s + QByteArray(length - 2, 'x');
  };
  auto jpeg_with = [](const QByteArray& segments) {
    return picture_files::encoded(picture_files::pattern(8, 8), "JPEG").insert(2, segments);
  };
  const std::string too_much = "its comments, EXIF and colour profile take more than 16 KiB";
  const std::pair<QByteArray, std::string> rows[] = {
      {segment(0xFE, 16384), ""},
      {segment(0xFE, 16385), too_much},
      {segment(0xE1, 8192) + segment(0xE2, 8192), ""},
      {segment(0xE1, 8192) + segment(0xE2, 8193), too_much},
      {segment(0xED, 60000), ""},  // kept by no one
  };
  for (const auto& [segments, cause] : rows)
    EXPECT_EQ(cause_of_bytes(jpeg_with(segments), 1), cause);
}

TEST(Loader, TurnsPicturesAsTheirExifSays) {
  using namespace picture_files;
  const std::pair<int, QSize> rows[] = {{1, {64, 32}}, {3, {64, 32}}, {6, {32, 64}}, {8, {32, 64}}};
  QTemporaryDir dir;
  for (const auto& [orientation, size] : rows) {
    write_file(dir.filePath("turned.jpg"), jpeg_with_orientation(pattern(64, 32), orientation));
    const QImage shown = load_picture(dir.filePath("turned.jpg"), background);
    EXPECT_EQ(shown.size(), size) << orientation;
    // The red third of the stored picture is on its left; turned by 6 it is on top.
    if (orientation == 6) {
      EXPECT_GT(qRed(shown.pixel(16, 2)), 150);
      EXPECT_LT(qRed(shown.pixel(16, 60)), 150);
    }
  }
}

TEST(Loader, ShowsTransparencyOverTheBackground) {
  QImage clear(4, 1, QImage::Format_ARGB32);
  clear.setPixel(0, 0, 0x00FF0000);  // fully transparent red
  clear.setPixel(1, 0, 0xFF0000FF);  // opaque blue
  clear.setPixel(2, 0, 0x80FF0000);  // half transparent red
  clear.setPixel(3, 0, 0x1A33CC66);
  QTemporaryDir dir;
  ASSERT_TRUE(clear.save(dir.filePath("alpha.png")));
  const QImage shown = load_picture(dir.filePath("alpha.png"), background);
  EXPECT_EQ(shown.format(), QImage::Format_RGB32);
  EXPECT_EQ(shown.pixel(0, 0), background);
  EXPECT_EQ(shown.pixel(1, 0), 0xFF0000FFu);
  // As painting the picture over the background shows it.
  QImage painted(clear.size(), QImage::Format_RGB32);
  painted.fill(background);
  QPainter painter(&painted);
  painter.drawImage(0, 0, clear);
  painter.end();
  EXPECT_EQ(shown, painted);
}

// An array file is read no further than the longest a picture within the
// limit can have, from a file or a pipe alike; what plainly is none, not at all.
TEST(ArrayPicture, ReadsNoMoreThanAnArrayCanHold) {
  // 262144 pixels of "0x7FFF,", 2622 line ends and 64 KiB for the fixed lines.
  const qint64 most = 262144 * 7 + 2622 * 2 + 65536;
  EXPECT_EQ(most, qint64(max_array_file_bytes(1)));
  const QByteArray head("#include <gba.h>\r\n");
  const std::string too_long = "is longer than any array file of a picture within the 1 MiB limit";
  QTemporaryDir dir;
  const QString fifo = dir.filePath("pipe");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const std::pair<QByteArray, std::string> rows[] = {
      {head + QByteArray(most - head.size(), 'x'), "line 2 has no CRLF line end"},
      {head + QByteArray(most + 1 - head.size(), 'x'), too_long},
  };
  for (const auto& [text, cause] : rows) {
    write_file(dir.filePath("long.c"), text);
    const QByteArray& bytes = text;  // a lambda takes no structured binding in C++20
    for (const QString& path : {dir.filePath("long.c"), fifo}) {
      std::thread writer([&] {
        if (path != fifo) return;
        QFile pipe(fifo);
        if (pipe.open(QIODevice::WriteOnly)) pipe.write(bytes);
      });
      try {
        load_array_picture(path, 1, 1);
        ADD_FAILURE() << path.toStdString();
      } catch (const error& e) {
        EXPECT_EQ(e.cause(), cause) << path.toStdString();
      }
      writer.join();
    }
  }
  try {
    load_array_picture("/dev/zero", 1, 1024);
    ADD_FAILURE() << "/dev/zero";
  } catch (const error& e) {
    EXPECT_EQ(e.cause(), "line 1 has no CRLF line end");
  }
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
    bool process_events() override { return false; }
  };
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::white);
  failing_view view(picture);
  {
    save_file_sink sink(path);
    conversion pass;
    EXPECT_THROW(pass.run(view, sink, "pic"), cancelled);
  }
  QFile again(path);
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), "precious");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.c"});
}

// A file of several buffers reaches the disk as the pass made it: the pass
// fills one buffer while the other is written out.
TEST(SaveFile, WritesFilesOfManyBuffersWhole) {
  QImage picture = picture_files::pattern(700, 700);  // about 3 MiB of text
  image_view memory_view(picture);
  string_sink memory;
  conversion().run(memory_view, memory, "pic");
  ASSERT_GT(memory.text.size(), 2 * array_file::buffer_size);

  QTemporaryDir dir;
  picture = picture_files::pattern(700, 700);  // the pass painted it black
  image_view view(picture);
  save_file_sink sink(dir.filePath("big.c"));
  conversion().run(view, sink, "pic");
  EXPECT_TRUE(read_file(dir.filePath("big.c")).toStdString() == memory.text);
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
  EXPECT_TRUE(
      QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// Converts a 3 x 2 picture into path with a sink of its own.
void convert_into(const QString& path) {
  QImage picture = picture_files::pattern(3, 2);
  image_view view(picture);
  save_file_sink sink(path);
  conversion().run(view, sink, "pic");
}

mode_t mode_of(const QString& path, uid_t* owner = nullptr) {
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  if (owner) *owner = st.st_uid;
  return st.st_mode;
}

// What a reader of the FIFO at path gets, up to most bytes; gives up after
// ten seconds rather than wait for a writer that never comes.
QByteArray read_fifo(const QString& path, qsizetype most) {
  QByteArray got;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  char block[4096];
  while (fd >= 0 && got.size() < most && std::chrono::steady_clock::now() < give_up) {
    const ssize_t n = ::read(fd, block, std::size_t(std::min<qsizetype>(most - got.size(), 4096)));
    if (n > 0)
      got.append(block, n);
    else if (n == 0 && !got.isEmpty())
      break;  // the writer is done
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (fd >= 0) ::close(fd);
  return got;
}

// A FIFO, and a device node made here (never the system's own), are written
// into and stay what they were.
TEST(SaveFile, WritesIntoFifosAndDevices) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QByteArray got;
  std::thread reader([&] { got = read_fifo(fifo, 1 << 20); });
  convert_into(fifo);
  reader.join();
  EXPECT_TRUE(got.startsWith("#include <gba.h>\r\nconst u16 pic[]= {\r\n")) << got.toStdString();
  EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));

  if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  const QString node = dir.filePath("null");
  ASSERT_EQ(::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
  convert_into(node);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(node).constData(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(st.st_rdev, makedev(1, 3));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::System | QDir::Files | QDir::Hidden),
            QStringList({"fifo", "null"}));
}

// A reader that goes away fails the write; it does not end the program:
// a file of one block, written at commit, and one of several, by the writer.
TEST(SaveFile, NamesABrokenPipe) {
  for (const int side : {300, 700}) {  // more than a pipe holds; more than one block
    SCOPED_TRACE(side);
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::thread reader([&] { read_fifo(fifo, 1); });
    QImage picture = picture_files::pattern(side, side);
    image_view view(picture);
    save_file_sink sink(fifo);
    try {
      conversion().run(view, sink, "pic");
      ADD_FAILURE() << "wrote into a pipe nobody reads";
    } catch (const error& e) {
      EXPECT_EQ(e.cause(), "cannot write: Broken pipe");
    }
    reader.join();
  }
}

// The file that replaces another has its mode and, made by root, its owner.
TEST(SaveFile, KeepsModeAndOwner) {
  struct row {
    mode_t mode;
    bool other_owner;  // 65534, as root only
  };
  const row rows[] = {{0640, false}, {0604, false}, {0444, true},
                      {04755, true}, {02775, true}, {01644, false}};
  const bool root = ::geteuid() == 0;
  for (const auto& [mode, other_owner] : rows) {
    if (other_owner && !root) continue;
    SCOPED_TRACE(mode);
    QTemporaryDir dir;
    const QString path = dir.filePath("out.c");
    write_file(path, "old");
    const QByteArray native = QFile::encodeName(path);
    if (other_owner) {
      ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(native.constData(), mode), 0);
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(native.constData(), &before), 0);
    convert_into(path);
    ASSERT_EQ(::stat(native.constData(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file
    EXPECT_EQ(after.st_mode & 07777, mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
  }
  if (!root) GTEST_SKIP() << "giving the new file another owner needs root";
}

// Not root: the set-ID bits of one's own file stay, another's go with it.
TEST(SaveFile, KeepsSetIdBitsOnlyForTheirOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to become another user";
  QTemporaryDir dir;
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
  const std::pair<uid_t, mode_t> rows[] = {{65534, 04755}, {0, 06777}};
  for (const auto& [owner, mode] : rows) {
    write_file(dir.filePath(QString::number(owner)), "old");
    const QByteArray native = QFile::encodeName(dir.filePath(QString::number(owner)));
    ASSERT_EQ(::chown(native.constData(), owner, owner), 0);
    ASSERT_EQ(::chmod(native.constData(), mode), 0);
  }
  // The conversions run as user 65534 in a child, which exits with what it saw.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    int seen = 0;
    for (const auto& [owner, mode] : rows) {
      const QString path = dir.filePath(QString::number(owner));
      try {
        convert_into(path);
      } catch (...) {
        ::_exit(11);
      }
      uid_t now_owner = 0;
      const mode_t kept = mode_of(path, &now_owner) & 07777;
      seen = seen * 2 + (now_owner == 65534 && kept == (owner == 65534 ? mode : 0777) ? 0 : 1);
    }
    ::_exit(seen);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: own file lost its bits, 2: another's kept them";
}

TEST(SaveFile, SameFileUnderAnySpelling) {
  QTemporaryDir dir;
  write_file(dir.filePath("x.png"), "x");
  write_file(dir.filePath("y.png"), "y");
  ASSERT_TRUE(QDir(dir.path()).mkdir("d"));
  ASSERT_TRUE(QFile::link(dir.filePath("x.png"), dir.filePath("link.png")));
  ASSERT_EQ(::link(QFile::encodeName(dir.filePath("x.png")).constData(),
                   QFile::encodeName(dir.filePath("hard.png")).constData()),
            0);
  const QString x = dir.filePath("x.png");
  for (const QString& same : {x, dir.filePath("d/../x.png"), dir.filePath("./x.png"),
                              dir.filePath("link.png"), dir.filePath("hard.png")})
    EXPECT_TRUE(same_file(x, same)) << same.toStdString();
  for (const QString& other : {dir.filePath("y.png"), dir.filePath("none.png"), QString()})
    EXPECT_FALSE(same_file(x, other)) << other.toStdString();
}

}  // namespace
}  // namespace pixpack
