/*
 * Opens a path or standard input as a descriptor the object owns, and turns failures into an error
 * carrying the path and a cause. read_up_to() drains that descriptor from its current position, so
 * it must come before release(), which leaves none behind.
 */
#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "error.h"

namespace pixpack {

int standard_stream(const QString& path, dash d, int stream) {
  return d == dash::is_standard_stream && path == QLatin1String("-") ? stream : -1;
}

input_file::input_file(const QString& path, dash d, const char* what) : path_(path) {
  const auto refuse = [&path](const std::string& cause) { throw error(path.toStdString(), cause); };
  // A duplicate, so that closing it leaves the process's own standard input open.
  if (const int in = standard_stream(path, d, STDIN_FILENO); in >= 0)
    fd_ = ::fcntl(in, F_DUPFD_CLOEXEC, 0);
  else
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) {
    if (errno == ENOENT) refuse("no such file");
    refuse(std::string("cannot open: ") + std::strerror(errno));
  }
  struct stat st {};
  // Closed by hand here, as a constructor that throws never runs its destructor.
  if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd_);
    refuse(std::string("is a folder, not ") + what);
  }
  regular_ = S_ISREG(st.st_mode);
}

input_file::~input_file() {
  if (fd_ >= 0) ::close(fd_);
}

int input_file::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

QByteArray input_file::read_up_to(qint64 most) {
  QByteArray bytes;
  constexpr qint64 block = 1 << 20;
  while (bytes.size() < most) {
    const qsizetype had = bytes.size();
    bytes.resize(had + qsizetype(std::min(block, most - had)));
    const ssize_t n = ::read(fd_, bytes.data() + had, std::size_t(bytes.size() - had));
    if (n < 0 && errno == EINTR) {
      bytes.resize(had);
      continue;
    }
    if (n < 0) {
      const std::string cause = std::string("cannot read: ") + std::strerror(errno);
      throw error(path_.toStdString(), cause);
    }
    // A pipe may give less than asked: 4096 bytes into a 1 MiB block trim the size to had + 4096,
    // and the loop reads on.
    bytes.resize(had + n);
    if (n == 0) break;
  }
  return bytes;
}

}  // namespace pixpack
