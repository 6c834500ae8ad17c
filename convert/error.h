#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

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

// text with its control characters written as C escapes (\n, \t, \x1B ...),
// so that a message naming it stays one line.
inline std::string printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7F) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      constexpr char hex[] = "0123456789ABCDEF";
      out += "\\x";
      out += hex[u >> 4];
      out += hex[u & 0xF];
    }
  }
  return out;
}

}  // namespace pixpack
