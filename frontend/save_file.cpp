#include "save_file.h"

#include <QDir>
#include <QFileInfo>

#include "error.h"

namespace pixpack {

save_file_sink::save_file_sink(const QString& path) : file_(path), path_(path.toStdString()) {}

void save_file_sink::open() {
  const QFileInfo info(file_.fileName());
  if (file_.fileName().isEmpty()) throw error(path_, "no output file name given");
  if (info.isDir()) throw error(path_, "is a folder; give a file name for the output");
  if (!info.dir().exists())
    throw error(path_, "cannot create: the folder " + info.dir().path().toStdString() +
                           " does not exist");
  // No direct-write fallback: the old file is replaced by rename or not at all.
  file_.setDirectWriteFallback(false);
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) fail("cannot create");
}

void save_file_sink::write(const char* data, std::size_t size) {
  // A short write (a disk filling up) is retried, so that the failing call reports why.
  while (size > 0) {
    const qint64 n = file_.write(data, qint64(size));
    if (n <= 0) fail("cannot write");
    data += n;
    size -= std::size_t(n);
  }
}

void save_file_sink::commit() {
  if (!file_.commit()) fail("cannot write");
}

void save_file_sink::fail(const char* doing) {
  const std::string why = file_.errorString().toStdString();
  file_.cancelWriting();
  throw error(path_, std::string(doing) + ": " + why);
}

}  // namespace pixpack
