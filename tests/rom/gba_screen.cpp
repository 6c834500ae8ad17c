/*
 * Runs a ROM in an mGBA core that draws straight into frame_. The constructor finds, configures,
 * loads and resets the core; after that each frame() call overwrites the pixels that words()
 * packs.
 */
#include "gba_screen.h"

// flags.h first: without it the other headers lay struct mCore out differently.
// clang-format off
#include <mgba/flags.h>
#include <mgba/core/config.h>
#include <mgba/core/core.h>
#include <mgba/core/log.h>
// clang-format on

#include <cstdarg>
#include <stdexcept>

namespace rom_test {

namespace {

void quiet(mLogger*, int, mLogLevel, const char*, va_list) {}
mLogger quiet_logger{quiet, nullptr};

}  // namespace

void gba_screen::core_deleter::operator()(mCore* core) const {
  // The config lives inside the core, so it goes first, while the core still exists.
  mCoreConfigDeinit(&core->config);
  core->deinit(core);
}

gba_screen::gba_screen(const std::string& rom) : frame_(std::size_t(screen_width) * screen_height) {
  mLogSetDefaultLogger(&quiet_logger);
  core_.reset(mCoreFind(rom.c_str()));
  if (!core_) throw std::runtime_error(rom + ": not a ROM mGBA knows");
  if (!core_->init(core_.get())) {
    // Lets go of the core so that the deleter does not deinit one whose init failed.
    core_.release();
    throw std::runtime_error(rom + ": the emulator core did not start");
  }
  mCoreInitConfig(core_.get(), nullptr);
  // Set before the config is loaded into the core, which is when the core picks it up.
  mCoreConfigSetDefaultIntValue(&core_->config, "skipBios", 1);
  mCoreLoadForeignConfig(core_.get(), &core_->config);
  static_assert(sizeof(color_t) == sizeof(std::uint32_t));
  // The core keeps this pointer, so frame_ must never be resized; the stride is in pixels.
  core_->setVideoBuffer(core_.get(), reinterpret_cast<color_t*>(frame_.data()), screen_width);
  if (!mCoreLoadFile(core_.get(), rom.c_str())) throw std::runtime_error(rom + ": cannot load it");
  core_->reset(core_.get());
}

gba_screen::~gba_screen() = default;

void gba_screen::frame(std::uint32_t keys) {
  core_->setKeys(core_.get(), keys);
  core_->runFrame(core_.get());
}

std::vector<std::uint16_t> gba_screen::words() const {
  std::vector<std::uint16_t> out;
  out.reserve(frame_.size());
  // Drops each channel's low 3 bits: 0x604020 gives 4 | 8 << 5 | 12 << 10 = 0x3104.
  for (std::uint32_t c : frame_)  // 8-bit channels, red lowest
    out.push_back(std::uint16_t((c & 0xFF) >> 3 | ((c >> 8 & 0xFF) >> 3) << 5 |
                                ((c >> 16 & 0xFF) >> 3) << 10));
  return out;
}

}  // namespace rom_test
