#pragma once
// The array source file, written through one buffer into a byte sink.
//
//   #include <gba.h>\r\n
//   const u16 NAME[]= {\r\n
//   0x8004,0x1F,0x8002,0x7FFF ... (100 words a line, comma after all but the last)\r\n
//       };\r\n
//
// Words are "0x" and upper-case hex without leading zeros. A body whose word
// count is a multiple of 100 (or zero) is followed by an empty line.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "colour.h"

namespace pixpack {

inline constexpr int words_per_line = 100;

// Where the bytes of an array file go. The front end owns the real file: it
// creates it on open() and makes it appear whole, or not at all, on commit().
// A sink destroyed without commit() must leave no trace.
class byte_sink {
 public:
  virtual ~byte_sink() = default;
  virtual const std::string& path() const = 0;
  virtual void open() = 0;
  // Large blocks only. The bytes stay untouched until the next write() or
  // commit() returns, so a sink may still be writing them out meanwhile.
  virtual void write(const char* data, std::size_t size) = 0;
  virtual void commit() = 0;
};

// In-memory sink, for tests and tools that want the text.
class string_sink : public byte_sink {
 public:
  explicit string_sink(std::string path = "<memory>") : path_(std::move(path)) {}
  const std::string& path() const override { return path_; }
  void open() override {
    text.clear();
    opened = true;
  }
  void write(const char* data, std::size_t size) override { text.append(data, size); }
  void commit() override { committed = true; }

  std::string text;
  bool opened = false;
  bool committed = false;

 private:
  std::string path_;
};

// The four file operations, buffered: nothing reaches the sink in pieces
// smaller than the buffer except the last one. Two buffers take turns, so the
// sink can write one out while the other fills.
class array_file {
 public:
  static constexpr std::size_t buffer_size = std::size_t{1} << 20;

  array_file();
  void create(byte_sink& sink);  // the sink opens its file; the buffer starts empty
  void write(std::string_view text);
  void end_line();
  void close();  // flushes and commits

  // A cursor with room for at least n more bytes; hand it back with advance().
  // Lets a hot loop keep its place in a register instead of in this object.
  char* reserve(std::size_t n) {
    if (used_ + n > buffer_size) flush();
    return buf_ + used_;
  }
  void advance(char* cursor) { used_ = std::size_t(cursor - buf_); }

  // Writes "0x" + hex of w at cursor, then "," when more, and returns the end.
  // May touch word_room bytes.
  static constexpr std::size_t word_room = 8;
  static char* put_word_at(char* cursor, word w, bool more) {
    const word_text& t = word_texts[w];
    std::memcpy(cursor, &t, sizeof t);  // the size byte lands past the text and is overwritten
    return cursor + t.size - (more ? 0 : 1);
  }
  static char* end_line_at(char* cursor) {
    cursor[0] = '\r';
    cursor[1] = '\n';
    return cursor + 2;
  }

 private:
  // The text of every word with its comma ("0x1F,") and its length in bytes.
  struct word_text {
    char text[7];
    std::uint8_t size;
  };
  static const std::array<word_text, 0x10000> word_texts;
  void flush();

  std::unique_ptr<char[]> storage_;  // both buffers
  char* buf_;                        // the one being filled
  std::size_t used_ = 0;
  byte_sink* sink_ = nullptr;
};

}  // namespace pixpack
