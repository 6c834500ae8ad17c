#pragma once
#include <stdexcept>
#include <string>

namespace pixpack {

// The one exception the library throws: which file, and what went wrong with it.
class error : public std::runtime_error {
 public:
  error(std::string path, std::string cause)
      : std::runtime_error(path + ": " + cause), path_(std::move(path)), cause_(std::move(cause)) {}
  const std::string& path() const { return path_; }
  const std::string& cause() const { return cause_; }

 private:
  std::string path_;
  std::string cause_;
};

// Thrown when the user stops a pass (e.g. closes the window); nothing is written.
class cancelled : public error {
 public:
  explicit cancelled(std::string path) : error(std::move(path), "conversion stopped") {}
};

}  // namespace pixpack
