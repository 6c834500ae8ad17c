#include "picture_loader.h"

#include <sys/mman.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "codec_messages.h"
#include "error.h"
#include "input_file.h"
#include "pass.h"

namespace pixpack {
namespace {

[[noreturn]] void refuse(const QString& path, const std::string& cause) {
  throw error(path.toStdString(), cause);
}

[[noreturn]] void truncated(const QString& path, const std::string& where) {
  refuse(path, "the file is truncated: it ends " + where);
}

void check_size(const QString& path, QSize size, int limit_mb) {
  if (size.width() > max_side || size.height() > max_side)
    refuse(path, QStringLiteral("the picture is %1 x %2 pixels; at most %3 x %3 can be converted")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(max_side)
                     .toStdString());
  const qint64 bytes = qint64(size.width()) * size.height() * 4;
  if (bytes > qint64(limit_mb) * 1024 * 1024)
    refuse(path, QStringLiteral("the picture is %1 x %2 pixels, more than the %3 MiB limit")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(limit_mb)
                     .toStdString());
}

// Pictures of 16 bits a channel are decoded at 8 bytes a pixel, then cut to
// 4: the limit holds the decoded size too.
void check_decoded_size(const QString& path, QSize size, QImage::Format format, int limit_mb) {
  if (format == QImage::Format_Invalid) return;
  const int bits = QImage::toPixelFormat(format).bitsPerPixel();
  const qint64 bytes = qint64(size.width()) * size.height() * bits / 8;
  constexpr qint64 mib = 1024 * 1024;
  if (bits > 32 && bytes > limit_mb * mib)
    refuse(path, QStringLiteral("the picture is %1 x %2 pixels of 16 bits a channel, which take "
                                "%3 MiB to decode, more than the %4 MiB limit")
                     .arg(size.width())
                     .arg(size.height())
                     .arg((bytes + mib - 1) / mib)
                     .arg(limit_mb)
                     .toStdString());
}

// An image of the size and format the reader will decode, for it to decode
// into, whose pages a thread of its own makes meanwhile, in the order the
// reader fills them: the kernel takes about as long to make the pages of a
// large picture as the reader takes to fill them. Null when the picture is
// small or the memory is not there; the reader then makes its own.
class blank_image {
 public:
  blank_image(QSize size, QImage::Format format, bool bottom_up) {
    if (format == QImage::Format_Invalid || size.isEmpty()) return;
    const qsizetype line =
        (qsizetype(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
    const std::size_t bytes = std::size_t(line) * std::size_t(size.height());
    if (bytes < worth_a_thread) return;
    void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) return;
    // Unmapped when both the image and the thread are done with it.
    auto pixels =
        std::shared_ptr<char>(static_cast<char*>(at), [bytes](char* p) { ::munmap(p, bytes); });
    image = QImage(
        reinterpret_cast<uchar*>(pixels.get()), size.width(), size.height(), line, format,
        [](void* owner) { delete static_cast<std::shared_ptr<char>*>(owner); },
        new std::shared_ptr<char>(pixels));
    maker_ = std::thread([this, pixels, bytes, bottom_up] {
      for (std::size_t done = 0; done < bytes && !stop_; done += step) {
        const std::size_t n = std::min(step, bytes - done);
        ::madvise(pixels.get() + (bottom_up ? bytes - done - n : done), n, MADV_POPULATE_WRITE);
      }
    });
  }
  ~blank_image() {
    stop_ = true;
    if (maker_.joinable()) maker_.join();
  }
  blank_image(const blank_image&) = delete;
  blank_image& operator=(const blank_image&) = delete;

  QImage image;

 private:
  static constexpr std::size_t worth_a_thread = std::size_t{8} << 20;
  static constexpr std::size_t step = std::size_t{1} << 20;  // pages, so a multiple of them

  std::atomic<bool> stop_ = false;
  std::thread maker_;
};

// --- The input file, opened once: the cause of a failure is the system's.

struct input {
  QFile file;
  QByteArray bytes;  // what a pipe or device gave, read whole
  QBuffer buffer;
  QIODevice* device = nullptr;
};

void open_input(const QString& path, int limit_mb, dash d, input& in) {
  input_file file(path, d, "a picture");
  if (file.regular()) {
    in.file.open(file.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    in.device = &in.file;
    return;
  }
  // A pipe or a device is read whole, as far as the limit, so that it can be
  // checked and decoded like a file.
  const qint64 most = qint64(limit_mb) * 1024 * 1024;
  in.bytes = file.read_up_to(most + 1);
  if (in.bytes.size() > most)
    refuse(path, "the input holds more than the " + std::to_string(limit_mb) + " MiB limit");
  in.buffer.setBuffer(&in.bytes);
  in.buffer.open(QIODevice::ReadOnly);
  in.device = &in.buffer;
}

// --- Reading a file's structure before it is decoded.

// Bytes of a random-access device, read in blocks from any position.
class byte_reader {
 public:
  explicit byte_reader(QIODevice& device) : device_(device), size_(device.size()) {}
  qint64 size() const { return size_; }
  qint64 pos() const { return pos_; }
  void seek(qint64 pos) { pos_ = pos; }
  void skip(qint64 n) { pos_ += n; }
  bool past_end() const { return pos_ > size_; }

  // The next byte, or -1 at the end.
  int get() {
    if (!fill()) return -1;
    return std::uint8_t(block_[std::size_t(pos_++ - block_pos_)]);
  }
  // Moves on to the next byte b; false when there is none.
  bool skip_to(std::uint8_t b) {
    while (fill()) {
      const char* from = block_.data() + (pos_ - block_pos_);
      const char* end = block_.data() + block_size_;
      if (const void* hit = std::memchr(from, b, std::size_t(end - from))) {
        pos_ += static_cast<const char*>(hit) - from;
        return true;
      }
      pos_ += end - from;
    }
    return false;
  }
  // n bytes into out, or false when the file ends first.
  bool read(char* out, int n) {
    for (int i = 0; i < n; ++i) {
      const int c = get();
      if (c < 0) return false;
      out[i] = char(c);
    }
    return true;
  }

 private:
  bool fill() {
    if (pos_ >= block_pos_ && pos_ < block_pos_ + block_size_) return true;
    if (pos_ >= size_ || !device_.seek(pos_)) return false;
    block_pos_ = pos_;
    block_size_ = std::max<qint64>(0, device_.read(block_.data(), qint64(block_.size())));
    return block_size_ > 0;
  }

  QIODevice& device_;
  qint64 size_;
  qint64 pos_ = 0;
  std::array<char, 64 * 1024> block_{};
  qint64 block_pos_ = 0;
  qint64 block_size_ = 0;
};

std::uint32_t big32(const char* p) {
  return std::uint32_t(std::uint8_t(p[0])) << 24 | std::uint32_t(std::uint8_t(p[1])) << 16 |
         std::uint32_t(std::uint8_t(p[2])) << 8 | std::uint32_t(std::uint8_t(p[3]));
}
std::uint32_t little(const char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | std::uint8_t(p[i]);
  return v;
}

constexpr char png_signature[] = "\x89PNG\r\n\x1a\n";

bool is_text_chunk(const char* type) {
  return !std::memcmp(type, "tEXt", 4) || !std::memcmp(type, "zTXt", 4) ||
         !std::memcmp(type, "iTXt", 4);
}

// Deflate turns one byte into at most this many.
constexpr qint64 deflate_max_ratio = 1032;

// Every chunk whole, up to IEND; text that may decompress to more than the
// limit is refused (it is never decoded: see png_without_text).
void check_png(byte_reader& r, const QString& path, int limit_mb) {
  qint64 pos = 8, text = 0;
  for (;;) {
    char head[8];
    r.seek(pos);
    if (!r.read(head, 8)) truncated(path, "before its IEND chunk");
    const qint64 length = big32(head);
    const std::string type(head + 4, 4);
    if (pos + 12 + length > r.size()) truncated(path, "inside its " + type + " chunk");
    if (type == "IEND") break;
    if (type == "zTXt") text += length * deflate_max_ratio;
    if (type == "tEXt") text += length;
    if (type == "iTXt") {
      // keyword, its 0, then the compression flag
      char start[81];
      const int n = int(std::min<qint64>(length, 81));
      r.read(start, n);
      const char* nul = static_cast<const char*>(std::memchr(start, 0, std::size_t(n)));
      const bool compressed = nul && nul + 1 < start + n && nul[1] == 1;
      text += compressed ? length * deflate_max_ratio : length;
    }
    pos += 12 + length;
  }
  if (text > qint64(limit_mb) * 1024 * 1024)
    refuse(path, "its text chunks may decompress to more than the " + std::to_string(limit_mb) +
                     " MiB limit");
}

// The PNG as Qt's reader gets it: every chunk but the text ones, up to IEND.
// Text is all the conversion could not use, and the only part of a PNG whose
// decoded size its header does not bound.
class png_without_text : public QIODevice {
 public:
  explicit png_without_text(QIODevice& file) : file_(file) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* data, qint64 max) override {
    qint64 n = 0;
    while (n < max) {
      if (pos_ == keep_end_ && !next_chunk()) break;
      if (!file_.seek(pos_)) break;
      const qint64 got = file_.read(data + n, std::min(max - n, keep_end_ - pos_));
      if (got <= 0) break;
      pos_ += got;
      n += got;
    }
    return n > 0 ? n : -1;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  // Moves on to the next chunk to pass on; false after IEND.
  bool next_chunk() {
    if (ended_) return false;
    for (;;) {
      char head[8];
      if (!file_.seek(pos_) || file_.read(head, 8) != 8) return false;
      const qint64 whole = 12 + qint64(big32(head));
      if (!is_text_chunk(head + 4)) {
        keep_end_ = pos_ + whole;
        ended_ = !std::memcmp(head + 4, "IEND", 4);
        return true;
      }
      pos_ += whole;
      keep_end_ = pos_;
    }
  }

  QIODevice& file_;
  qint64 pos_ = 0;
  qint64 keep_end_ = 8;  // the signature
  bool ended_ = false;
};

// Enough of the file for every row its header promises, or, run-length
// coded, a run-length stream that reaches its end-of-bitmap code. Headers
// that make no sense, or claim too large a picture, are left to the checks
// that follow to refuse.
void check_bmp(byte_reader& r, const QString& path, int limit_mb) {
  char file_head[18];
  if (!r.read(file_head, 18)) truncated(path, "inside its header");
  const std::uint32_t offset = little(file_head + 10, 4), header = little(file_head + 14, 4);
  if (header < 12 || header > 124) return;
  char info[124] = {};
  if (!r.read(info, int(header) - 4)) truncated(path, "inside its header");
  const bool os2_v1 = header == 12;
  const qint64 w = os2_v1 ? qint16(little(info, 2)) : qint32(little(info, 4));
  const qint64 h = os2_v1 ? qint16(little(info + 2, 2)) : qint32(little(info + 4, 4));
  const std::uint32_t bits = little(info + (os2_v1 ? 6 : 10), 2);
  const std::uint32_t compression = header >= 20 ? little(info + 12, 4) : 0;
  const bool os2_v2 = header == 16 || header == 64;
  const qint64 rows = h < 0 ? -h : h;
  constexpr std::uint32_t depths[] = {1, 2, 4, 8, 16, 24, 32, 64};
  if (std::find(std::begin(depths), std::end(depths), bits) == std::end(depths)) return;
  if (w <= 0 || rows == 0 || w > max_side || rows > max_side || offset < 14 + header) return;
  if (w * rows * 4 > qint64(limit_mb) * 1024 * 1024) return;

  if (compression == 0 || (!os2_v2 && (compression == 3 || compression == 6))) {
    const qint64 stride = (w * bits + 31) / 32 * 4;
    if (stride == 0) return;
    const qint64 whole = r.size() >= offset ? (r.size() - offset) / stride : 0;
    if (whole < rows)
      truncated(path,
                "after " + std::to_string(whole) + " of its " + std::to_string(rows) + " rows");
    return;
  }
  if (!((compression == 1 && bits == 8) || (compression == 2 && bits == 4))) return;
  r.seek(offset);
  for (;;) {
    const int count = r.get(), code = r.get();
    if (code < 0) truncated(path, "before the end of its run-length data");
    if (count > 0 || code == 0) continue;  // a run, or the end of a row
    if (code == 1) return;                 // the end of the bitmap
    if (code == 2) {
      r.skip(2);  // a move
    } else {
      const qint64 bytes = bits == 8 ? code : (code + 1) / 2;
      r.skip(bytes + (bytes & 1));  // pixels as they are, padded to a word
    }
    if (r.past_end()) truncated(path, "before the end of its run-length data");
  }
}

// Every block whole, up to the trailer.
void check_gif(byte_reader& r, const QString& path) {
  const std::string early = "before its trailer";
  char screen[13];
  if (!r.read(screen, 13)) truncated(path, "inside its header");
  if (screen[10] & 0x80) r.skip(3 << ((screen[10] & 7) + 1));
  for (;;) {
    const int block = r.get();
    if (block < 0) truncated(path, early);
    if (block == ';') return;
    if (block == '!') {
      r.get();  // the extension's label
    } else if (block == ',') {
      char image[9];
      if (!r.read(image, 9)) truncated(path, early);
      if (image[8] & 0x80) r.skip(3 << ((image[8] & 7) + 1));
      r.get();  // the code size
    } else {
      return;  // not a GIF block: Qt's reader decides
    }
    for (;;) {  // the data, in sub-blocks up to an empty one
      const int size = r.get();
      if (size < 0) truncated(path, early);
      if (size == 0) break;
      r.skip(size);
    }
    if (r.past_end()) truncated(path, early);
  }
}

// Comments, EXIF and colour profiles: the JPEG segments Qt's reader keeps in
// memory, several times over, however small the picture.
bool is_kept_segment(int marker) { return marker == 0xFE || marker == 0xE1 || marker == 0xE2; }

// The share of the decode limit that a JPEG's kept segments may take.
constexpr qint64 jpeg_metadata_share = 64;

// Marker segments and scans, up to the end-of-image marker.
void check_jpeg(byte_reader& r, const QString& path, int limit_mb) {
  const std::string early = "before its end-of-image marker";
  const qint64 most = qint64(limit_mb) * 1024 * 1024 / jpeg_metadata_share;
  qint64 kept = 0;
  r.seek(2);
  for (;;) {
    if (!r.skip_to(0xFF)) truncated(path, early);
    int marker;
    do marker = r.get();
    while (marker == 0xFF);
    if (marker < 0) truncated(path, early);
    if (marker == 0xD9) break;
    // Stuffed bytes and restart markers inside a scan, and markers with no length.
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    char length[2];
    if (!r.read(length, 2)) truncated(path, early);
    const qint64 size = qint64(std::uint8_t(length[0])) << 8 | std::uint8_t(length[1]);
    if (is_kept_segment(marker)) kept += size;
    r.skip(size - 2);
    if (r.past_end()) truncated(path, early);
  }
  if (kept > most)
    refuse(path, "its comments, EXIF and colour profile take more than " +
                     std::to_string(most / 1024) + " KiB");
}

enum class kind { other, png, bmp, gif, jpeg };

kind check_structure(QIODevice& device, const QString& path, int limit_mb) {
  byte_reader r(device);
  char magic[8] = {};
  const bool long_enough = r.read(magic, 8);
  r.seek(0);
  if (long_enough && !std::memcmp(magic, png_signature, 8)) {
    check_png(r, path, limit_mb);
    return kind::png;
  }
  if (!std::memcmp(magic, "BM", 2)) {
    check_bmp(r, path, limit_mb);
    return kind::bmp;
  }
  if (!std::memcmp(magic, "GIF87a", 6) || !std::memcmp(magic, "GIF89a", 6)) {
    check_gif(r, path);
    return kind::gif;
  }
  if (!std::memcmp(magic, "\xFF\xD8\xFF", 3)) {
    check_jpeg(r, path, limit_mb);
    return kind::jpeg;
  }
  return kind::other;
}

// Transparent parts over the background, in place: the picture is never held twice.
void compose_over(QImage& image, QRgb background) {
  image.convertTo(QImage::Format_ARGB32_Premultiplied);
  if (image.format() != QImage::Format_ARGB32_Premultiplied) throw std::bad_alloc();
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
  painter.fillRect(image.rect(), QColor::fromRgba(background));
  painter.end();
  image.reinterpretAsFormat(QImage::Format_RGB32);
}

}  // namespace

QImage load_picture(const QString& path, QRgb background, int limit_mb, dash d) {
  input in;
  open_input(path, limit_mb, d, in);
  const kind format = check_structure(*in.device, path, limit_mb);
  in.device->seek(0);
  std::unique_ptr<png_without_text> png;
  if (format == kind::png) png = std::make_unique<png_without_text>(*in.device);

  // The allocation limit is global to Qt's reader; ours is at least as strict.
  QImageReader::setAllocationLimit(limit_mb);
  QImage image;
  QString reader_error;
  std::string fault;
  {
    // The content decides the format, never the name: a BMP named .png is a
    // BMP. What the checks above did not know, Qt's reader tells by content.
    constexpr const char* format_names[] = {"", "png", "bmp", "gif", "jpeg"};
    QImageReader reader(png ? static_cast<QIODevice*>(png.get()) : in.device,
                        format_names[int(format)]);
    // A format the checks above knew is read by its handler alone: Qt's own
    // for PNG and BMP, without loading every image plugin to ask it first.
    if (format != kind::other) reader.setAutoDetectImageFormat(false);
    // As image viewers show it: turned as its EXIF orientation says.
    reader.setAutoTransform(true);
    codec_messages messages;
    std::optional<blank_image> blank;
    const bool readable = reader.canRead();
    if (readable) {
      const QSize claimed = reader.size();
      if (claimed.isValid()) {
        check_size(path, claimed, limit_mb);
        check_decoded_size(path, claimed, reader.imageFormat(), limit_mb);
        // A BMP is stored, and read, from its bottom row up.
        blank.emplace(claimed, reader.imageFormat(), format == kind::bmp);
        image = std::move(blank->image);  // not shared, so that the reader fills it
      }
      if (!reader.read(&image)) image = QImage();
      reader_error = reader.errorString();
    }
    messages.restore_stderr();
    fault = messages.fault();
    if (!readable && fault.empty())
      refuse(path, "not a picture that can be read (unknown format or damaged header)");
  }
  if (!fault.empty()) refuse(path, "the file is damaged: " + fault);
  if (image.isNull()) refuse(path, reader_error.toLower().toStdString());
  check_size(path, image.size(), limit_mb);

  if (image.hasAlphaChannel())
    compose_over(image, background);
  else if (image.format() != QImage::Format_RGB32)
    image.convertTo(QImage::Format_RGB32);
  // A conversion without the memory for its copy leaves the image as it was.
  if (image.format() != QImage::Format_RGB32) throw std::bad_alloc();
  return image;
}

}  // namespace pixpack
