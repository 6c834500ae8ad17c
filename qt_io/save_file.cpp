#include "save_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "error.h"

namespace pixpack {
namespace {

std::string system_cause() { return std::strerror(errno); }

// The new file as the old one was: its permission bits and, where the
// system lets us, its owner and group (only root may give a file away). The
// set-user-ID and set-group-ID bits stay only with the owner and group they
// were given for.
void keep_mode_and_owner(int fd, const struct stat& old) {
  mode_t mode = old.st_mode & 07777;
  const uid_t owner = ::geteuid() == 0 ? old.st_uid : uid_t(-1);
  [[maybe_unused]] const int ignored = ::fchown(fd, owner, old.st_gid);
  struct stat now {};
  if (::fstat(fd, &now) != 0) return;
  if (now.st_uid != old.st_uid) mode &= ~mode_t(S_ISUID);
  if (now.st_gid != old.st_gid) mode &= ~mode_t(S_ISGID);
  ::fchmod(fd, mode);
}

// While a block is written: a FIFO or pipe whose reader went away fails the
// write (EPIPE) instead of ending the program.
class sigpipe_blocked {
 public:
  sigpipe_blocked() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
  }
  ~sigpipe_blocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  sigpipe_blocked(const sigpipe_blocked&) = delete;
  sigpipe_blocked& operator=(const sigpipe_blocked&) = delete;

  // After a failed write: the signal it raised is ours to drop.
  void drop() {
    const timespec now{};
    ::sigtimedwait(&pipe_, nullptr, &now);
  }

 private:
  sigset_t pipe_, before_;
};

bool is_locked(const QByteArray& native) {
  const int fd = ::open(native.constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  int flags = 0;
  const bool locked = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                      (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
  if (fd >= 0) ::close(fd);
  return locked;
}

}  // namespace

save_file_sink::save_file_sink(const QString& path, dash d, fifo f)
    : file_(path),
      path_(path.toStdString()),
      standard_output_(standard_stream(path, d, STDOUT_FILENO) >= 0),
      needs_reader_(f == fifo::needs_reader) {}

save_file_sink::~save_file_sink() {
  stop_writer();
  if (owns_direct_) ::close(direct_);
  // QSaveFile drops its temporary file unless commit() succeeded.
}

void save_file_sink::open() {
  if (standard_output_) {
    direct_ = STDOUT_FILENO;
    return;
  }
  if (file_.fileName().isEmpty()) throw error(path_, "no output file name given");
  const QByteArray native = QFile::encodeName(file_.fileName());
  struct stat old {};
  bool existed = ::stat(native.constData(), &old) == 0;
  if (existed && S_ISDIR(old.st_mode))
    throw error(path_, "is a folder; give a file name for the output");
  if (existed && !S_ISREG(old.st_mode)) {
    open_direct(native);
    if (direct_ >= 0) return;
    existed = ::stat(native.constData(), &old) == 0;  // a file took its place
  }
  if (!existed && errno != ENOENT) throw error(path_, "cannot create: " + system_cause());
  if (!existed) {
    const QString folder = QFileInfo(file_.fileName()).dir().path();
    struct stat dir {};
    if (::stat(QFile::encodeName(folder).constData(), &dir) != 0)
      throw error(path_, errno == ENOENT ? "cannot create: the folder " + folder.toStdString() +
                                               " does not exist"
                                         : "cannot create: " + system_cause());
  }
  // An immutable or append-only file (chattr) would refuse only the rename,
  // when the picture's other files may be replaced already.
  if (existed && is_locked(native))
    throw error(path_, "cannot replace: the file is immutable or append-only (chattr)");
  // The system's cause (a read-only file system) rather than Qt's "not writable".
  if (existed && ::access(native.constData(), W_OK) != 0)
    throw error(path_, "cannot create: " + system_cause());
  // No direct-write fallback: the old file is replaced by rename or not at all.
  file_.setDirectWriteFallback(false);
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    fail("cannot create: " + file_.errorString().toStdString());
  if (existed) replaced_ = old;
}

void save_file_sink::open_direct(const QByteArray& native) {
  // Without O_CREAT or O_TRUNC: if a regular file took the device's place
  // meanwhile, it is replaced as a file after all, not cut short here.
  const int fd =
      ::open(native.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (needs_reader_ ? O_NONBLOCK : 0));
  if (fd < 0 && errno == ENXIO && needs_reader_)
    throw error(path_, "cannot open: no process is reading this FIFO");
  if (fd < 0) throw error(path_, "cannot open: " + system_cause());
  // Writes wait for the reader, as they would have without the check.
  if (needs_reader_) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  direct_ = fd;
  owns_direct_ = true;
}

void save_file_sink::start_writer() {
  std::lock_guard lock(mutex_);
  block_ = first_;
  block_size_ = first_size_;
  first_ = nullptr;
  writer_ = std::thread(&save_file_sink::write_out, this);
}

void save_file_sink::write(const char* data, std::size_t size) {
  if (!writer_.joinable()) {
    if (first_ == nullptr) {
      first_ = data;
      first_size_ = size;
      return;
    }
    start_writer();
  }
  wait_until_written();
  {
    std::lock_guard lock(mutex_);
    block_ = data;
    block_size_ = size;
  }
  changed_.notify_all();
}

void save_file_sink::finish() {
  if (finished_) return;
  if (writer_.joinable()) {
    wait_until_written();
    stop_writer();
  } else if (first_ != nullptr) {
    const std::string why = write_block(first_, first_size_);
    first_ = nullptr;
    if (!why.empty()) fail(why);
  }
  // Last, as a write by anyone but root clears the set-ID bits.
  if (direct_ < 0 && replaced_) keep_mode_and_owner(file_.handle(), *replaced_);
  finished_ = true;
}

void save_file_sink::commit() {
  finish();
  if (direct_ >= 0) {
    const int fd = direct_;
    const bool ours = owns_direct_;
    direct_ = -1;
    owns_direct_ = false;
    if (ours && ::close(fd) != 0) throw error(path_, "cannot write: " + system_cause());
    return;
  }
  if (!file_.commit()) fail("cannot write: " + file_.errorString().toStdString());
}

std::string save_file_sink::write_block(const char* data, std::size_t size) {
  sigpipe_blocked quiet;
  // A short write (a disk filling up) is retried, so that the failing call says why.
  while (size > 0) {
    qint64 n;
    if (direct_ >= 0) {
      n = ::write(direct_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const std::string why = "cannot write: " + system_cause();
        quiet.drop();
        return why;
      }
    } else {
      n = file_.write(data, qint64(size));
      if (n <= 0) return "cannot write: " + file_.errorString().toStdString();
    }
    data += n;
    size -= std::size_t(n);
  }
  return {};
}

void save_file_sink::write_out() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return block_ != nullptr || closing_; });
    if (block_ == nullptr) return;
    const char* data = block_;
    std::size_t size = block_size_;
    lock.unlock();
    const std::string why = write_block(data, size);
    lock.lock();
    if (!why.empty() && write_error_.empty()) write_error_ = why;
    block_ = nullptr;
    changed_.notify_all();
  }
}

void save_file_sink::stop_writer() {
  if (!writer_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

void save_file_sink::wait_until_written() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return block_ == nullptr; });
  if (!write_error_.empty()) {
    const std::string why = write_error_;
    lock.unlock();
    fail(why);
  }
}

void save_file_sink::fail(const std::string& cause) {
  if (direct_ < 0) file_.cancelWriting();
  throw error(path_, cause);
}

bool same_file(const QString& a, const QString& b) {
  struct stat sa {
  }, sb{};
  return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
         ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace pixpack
