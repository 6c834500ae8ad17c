#pragma once
// The array file on disk: written beside the target and renamed over it only
// when complete, so a failed pass never touches what was there.

#include <QSaveFile>
#include <QString>
#include <string>

#include "array_file.h"

namespace pixpack {

class save_file_sink : public byte_sink {
 public:
  explicit save_file_sink(const QString& path);
  const std::string& path() const override { return path_; }
  void open() override;
  void write(const char* data, std::size_t size) override;
  void commit() override;

 private:
  [[noreturn]] void fail(const char* doing);

  QSaveFile file_;
  std::string path_;
};

}  // namespace pixpack
