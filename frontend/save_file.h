#pragma once
// The array file on disk: written beside the target and renamed over it only
// when complete, so a failed pass never touches what was there.

#include <QSaveFile>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "array_file.h"

namespace pixpack {

// Blocks go to the disk from a thread of their own while the pass fills the
// next one; a failed write is reported by the next write() or commit().
class save_file_sink : public byte_sink {
 public:
  explicit save_file_sink(const QString& path);
  ~save_file_sink() override;
  const std::string& path() const override { return path_; }
  void open() override;
  void write(const char* data, std::size_t size) override;
  void commit() override;

 private:
  void write_out();                 // the writer thread
  void wait_until_written();        // then throws what the writer met, if anything
  [[noreturn]] void fail(const std::string& cause);

  QSaveFile file_;
  std::string path_;

  std::thread writer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const char* block_ = nullptr;  // handed to the writer; null when it is idle
  std::size_t block_size_ = 0;
  bool closing_ = false;
  std::string write_error_;
};

}  // namespace pixpack
