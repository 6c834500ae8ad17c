/*
 * Buffers the array text and hands it to a byte_sink in blocks, taking the text of each possible
 * word from a table made once. create() must come first and close() last, since close() passes on
 * what is left and commits.
 */
#include "array_file.h"

#include <algorithm>

namespace pixpack {

const std::array<array_file::word_text, 0x10000> array_file::word_texts = [] {
  constexpr char hex[] = "0123456789ABCDEF";
  std::array<word_text, 0x10000> texts{};
  for (unsigned w = 0; w < texts.size(); ++w) {
    word_text& t = texts[w];
    // At least one digit, so 0 becomes "0x0,"; 0x1F has two digits and a size of 5.
    int digits = 1;
    while (digits < 4 && (w >> (4 * digits)) != 0) ++digits;
    t.text[0] = '0';
    t.text[1] = 'x';
    for (int i = 0; i < digits; ++i) t.text[2 + i] = hex[(w >> (4 * (digits - 1 - i))) & 0xF];
    t.text[2 + digits] = ',';
    t.size = std::uint8_t(3 + digits);
  }
  return texts;
}();

array_file::array_file() : storage_(new char[2 * buffer_size]), buf_(storage_.get()) {}

void array_file::create(byte_sink& sink) {
  sink_ = &sink;
  used_ = 0;
  sink.open();
}

void array_file::write(std::string_view text) {
  while (!text.empty()) {
    if (used_ == buffer_size) flush();
    const std::size_t n = std::min(text.size(), buffer_size - used_);
    std::memcpy(buf_ + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
}

void array_file::end_line() { write("\r\n"); }

void array_file::close() {
  flush();
  byte_sink* sink = sink_;
  sink_ = nullptr;
  sink->commit();
}

void array_file::flush() {
  if (used_ == 0) return;
  const std::size_t n = used_;
  // Buffers are switched before the call, as the sink may go on reading full until its next
  // write() or commit() returns.
  used_ = 0;
  char* full = buf_;
  buf_ = full == storage_.get() ? full + buffer_size : storage_.get();
  sink_->write(full, n);
}

}  // namespace pixpack
