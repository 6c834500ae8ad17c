#pragma once
// Output files that are rewritten only when their bytes change, so that make
// and ninja (restat) see no new time stamp and rebuild nothing downstream.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "array_file.h"
#include "save_file.h"

namespace pixpack {

// A save_file_sink that compares what it is given with the regular file
// already at the path as it goes; when they are the same to the last byte,
// commit() drops the new file and the old one keeps its time stamp.
class changed_file_sink : public byte_sink {
 public:
  explicit changed_file_sink(const QString& path,
                             dash d = dash::is_a_file);
  const std::string& path() const override { return path_; }
  void open() override;
  void write(const char* data, std::size_t size) override;
  // As save_file_sink::finish(): all but the replace; tells unchanged().
  void finish();
  void commit() override;
  // After finish(): the old file had these very bytes and is left alone.
  bool unchanged() const { return unchanged_; }
  // The bytes given to write(): the file's size, wherever it went.
  std::uint64_t bytes() const { return bytes_; }

 private:
  std::string path_;
  bool standard_stream_;
  std::optional<save_file_sink> file_;
  QFile old_;
  bool same_ = false;  // every byte so far matches the old file
  bool unchanged_ = false;
  std::uint64_t bytes_ = 0;
  std::vector<char> old_bytes_;
};

// Writes bytes to path through a changed_file_sink; false when the file
// already held them. Throws pixpack::error.
bool save_if_changed(const QString& path, const QByteArray& bytes,
                     dash d = dash::is_a_file);

}  // namespace pixpack
