/*
 * Writes the output through a QSaveFile on a second thread, with one block in flight at a time.
 * The caller's side sets block_ and the writer thread sets it back to null when done, which the
 * next write() or commit() waits for. These fields, closing_ and write_error_ are shared under
 * mutex_, and changed_ wakes either side. The order is open(), then the writes, then commit().
 */
#include "save_file.h"

#include <QDir>
#include <QFileInfo>

#include "error.h"

namespace pixpack {

save_file_sink::save_file_sink(const QString& path) : file_(path), path_(path.toStdString()) {}

save_file_sink::~save_file_sink() {
  // Joinable here means the pass ended without a finished commit(); destroying a std::thread that
  // is still joinable would terminate the program.
  if (writer_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    changed_.notify_all();
    writer_.join();
  }
  // QSaveFile drops its temporary file unless commit() succeeded.
}

void save_file_sink::open() {
  const QFileInfo info(file_.fileName());
  if (file_.fileName().isEmpty()) throw error(path_, "no output file name given");
  if (info.isDir()) throw error(path_, "is a folder; give a file name for the output");
  if (!info.dir().exists())
    throw error(path_, "cannot create: the folder " + info.dir().path().toStdString() +
                           " does not exist");
  // No direct-write fallback: the old file is replaced by rename or not at all.
  file_.setDirectWriteFallback(false);
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    fail("cannot create: " + file_.errorString().toStdString());
  // Started last, so that a throw earlier in open() leaves no thread behind to join.
  writer_ = std::thread(&save_file_sink::write_out, this);
}

// Hands over the pointer, not a copy: the bytes must stay valid and unchanged until a later
// write() or commit(), or the destructor, has waited for them.
void save_file_sink::write(const char* data, std::size_t size) {
  wait_until_written();
  {
    std::lock_guard lock(mutex_);
    block_ = data;
    block_size_ = size;
  }
  changed_.notify_all();
}

void save_file_sink::commit() {
  wait_until_written();
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  // The writer must have ended before file_ is committed, as both use file_ without the lock.
  writer_.join();
  if (!file_.commit()) fail("cannot write: " + file_.errorString().toStdString());
}

void save_file_sink::write_out() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return block_ != nullptr || closing_; });
    // Tests the block, not closing_, so a block handed over before closing is still written.
    if (block_ == nullptr) return;
    const char* data = block_;
    std::size_t size = block_size_;
    // The disk write runs unlocked; block_ stays non-null meanwhile, which keeps write() from
    // replacing the block.
    lock.unlock();
    std::string why;
    // A short write (a disk filling up) is retried, so that the failing call says why.
    while (size > 0) {
      const qint64 n = file_.write(data, qint64(size));
      if (n <= 0) {
        why = "cannot write: " + file_.errorString().toStdString();
        break;
      }
      data += n;
      size -= std::size_t(n);
    }
    lock.lock();
    // Stored under the same lock that clears block_, so whoever sees the block done also sees its
    // error.
    if (!why.empty() && write_error_.empty()) write_error_ = why;
    block_ = nullptr;
    changed_.notify_all();
  }
}

void save_file_sink::wait_until_written() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return block_ == nullptr; });
  // The error is never cleared, so each later write() or commit() throws it again.
  if (!write_error_.empty()) {
    const std::string why = write_error_;
    lock.unlock();
    fail(why);
  }
}

void save_file_sink::fail(const std::string& cause) {
  file_.cancelWriting();
  throw error(path_, cause);
}

}  // namespace pixpack
