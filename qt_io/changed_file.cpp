#include "changed_file.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace pixpack {

changed_file_sink::changed_file_sink(const QString& path, dash d)
    : path_(path.toStdString()),
      standard_stream_(standard_stream(path, d, STDOUT_FILENO) >= 0),
      file_(std::in_place, path, d),
      old_(path) {}

void changed_file_sink::open() {
  // Only a regular file is read back: a pipe or a device would lose what is read.
  std::error_code ec;
  const std::filesystem::path native(QFile::encodeName(old_.fileName()).toStdString());
  same_ = !standard_stream_ && std::filesystem::is_regular_file(native, ec) &&
          old_.open(QIODevice::ReadOnly);
  file_->open();
}

void changed_file_sink::write(const char* data, std::size_t size) {
  bytes_ += size;
  if (same_) {
    old_bytes_.resize(size);
    same_ = old_.read(old_bytes_.data(), qint64(size)) == qint64(size) &&
            std::memcmp(old_bytes_.data(), data, size) == 0;
  }
  file_->write(data, size);
}

void changed_file_sink::finish() {
  if (!file_) return;  // unchanged, and dropped already
  char extra;
  if (same_ && old_.read(&extra, 1) == 0) {
    unchanged_ = true;
    file_.reset();  // waits for its writer, then drops the new file unseen
    return;
  }
  old_.close();
  file_->finish();
}

void changed_file_sink::commit() {
  finish();
  if (file_) file_->commit();
}

bool save_if_changed(const QString& path, const QByteArray& bytes, dash d) {
  changed_file_sink sink(path, d);
  sink.open();
  sink.write(bytes.constData(), std::size_t(bytes.size()));
  sink.commit();
  return !sink.unchanged();
}

}  // namespace pixpack
