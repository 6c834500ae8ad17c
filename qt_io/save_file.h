#pragma once
// The array file on disk: written beside the target and renamed over it only
// when complete, so a failed pass never touches what was there. The new file
// takes the old one's mode (and, for root, its owner); it is a new file, so
// other hard links to the old one keep the old text. A device or a FIFO is
// not replaced but written into, as is standard output. A picture's files
// are made ready first (finish()) and replaced together after (commit()).

#include <sys/stat.h>

#include <QSaveFile>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "array_file.h"
#include "input_file.h"

namespace pixpack {

// Blocks go to the disk from a thread of their own while the pass fills the
// next one; a failed write is reported by the next write() or commit(). The
// thread starts with the second block: a file of one block (a screen-sized
// picture) is written at commit(), by the caller.
class save_file_sink : public byte_sink {
 public:
  // What open() does with a FIFO that no process reads: wait for a reader,
  // as a shell's redirection does, or fail at once, as a window must.
  enum class fifo { waits_for_reader, needs_reader };

  explicit save_file_sink(const QString& path, dash d = dash::is_a_file,
                          fifo f = fifo::waits_for_reader);
  ~save_file_sink() override;
  const std::string& path() const override { return path_; }
  void open() override;
  void write(const char* data, std::size_t size) override;
  // Writes out all it was given and checks that the old file can be replaced,
  // leaving only the rename to commit(). Throws error, as commit() does.
  void finish();
  void commit() override;

 private:
  void open_direct(const QByteArray& native);                   // a device or a FIFO
  void write_out();                                             // the writer thread
  std::string write_block(const char* data, std::size_t size);  // why not, or ""
  void start_writer();
  void wait_until_written();  // then throws what the writer met, if anything
  void stop_writer();         // after its block, if it has one; nothing if it never started
  [[noreturn]] void fail(const std::string& cause);

  QSaveFile file_;
  std::string path_;
  bool standard_output_ = false;
  bool needs_reader_ = false;
  bool finished_ = false;
  int direct_ = -1;  // the descriptor written into instead of file_, if any
  bool owns_direct_ = false;
  std::optional<struct stat> replaced_;  // the file that was there

  const char* first_ = nullptr;  // the first block, held until a second or commit()
  std::size_t first_size_ = 0;
  std::thread writer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const char* block_ = nullptr;  // handed to the writer; null when it is idle
  std::size_t block_size_ = 0;
  bool closing_ = false;
  std::string write_error_;
};

// Whether both paths exist and name the same file, however spelt (links,
// "..", a symlink): an output that is the input would destroy the picture.
bool same_file(const QString& a, const QString& b);

}  // namespace pixpack
