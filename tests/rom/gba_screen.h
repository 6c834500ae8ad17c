#pragma once
// A ROM running in mGBA, frame by frame, with the keys held as told and the
// screen read back as colour words.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct mCore;

namespace rom_test {

constexpr int screen_width = 240, screen_height = 160;

// The keys as the core takes them, one bit each.
enum key : std::uint32_t {
  key_select = 1u << 2,
  key_right = 1u << 4,
  key_left = 1u << 5,
  key_r = 1u << 8,
  key_l = 1u << 9,
};

class gba_screen {
 public:
  // Loads rom and resets; throws std::runtime_error when mGBA will not take it.
  explicit gba_screen(const std::string& rom);
  ~gba_screen();

  // Runs one frame with keys held.
  void frame(std::uint32_t keys = 0);
  // The screen after the last frame, row by row, as 15-bit colour words.
  std::vector<std::uint16_t> words() const;
  // The same as mGBA shows it: 8-bit channels, red lowest.
  const std::vector<std::uint32_t>& rgb() const { return frame_; }

 private:
  struct core_deleter {
    void operator()(mCore* core) const;
  };
  std::unique_ptr<mCore, core_deleter> core_;
  std::vector<std::uint32_t> frame_;
};

}  // namespace rom_test
