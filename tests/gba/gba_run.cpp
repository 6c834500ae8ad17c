// gba_run ROM [--picture FILE [--at X Y]] [--expect STATUS] [--steps N] [--cycles | --step-cycles]
// gba_run ROM --self-check
// gba_run ROM --frames N --picture FILE
//
// Runs a test ROM in mGBA until it reports, then holds the screen it shows
// against the source picture in 5-bit space: the picture where it was placed,
// the ROM's start pattern everywhere else. STATUS is ok, too_many, too_few or
// dangling_count (default ok); N the calls the decode took (a stream's steps).
// --cycles prints only "CYCLES_0x4317 CYCLES_0", --step-cycles only the sum of
// the calls, the slowest and their number at 0x4317.
// --self-check runs a ROM that checks itself and reports its mismatches as status.
// --save-frame PNG, with either, also saves the screen the ROM shows at the end.
// --frames N runs a ROM that makes no report, a game's, for N frames, then holds
// the screen against the picture where it lies; the rest of the screen is the game's.

// flags.h first: without it the other headers lay struct mCore out differently.
// clang-format off
#include <mgba/flags.h>
#include <mgba/core/config.h>
#include <mgba/core/core.h>
#include <mgba/core/log.h>
// clang-format on

#include <QImage>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pixpack_unpack.h"
#include "rom_report.h"

namespace {

constexpr int screen_width = 240, screen_height = 160;
constexpr int frame_limit = 12000;  // two hundred seconds of GBA time; the probes take up to 6,500

struct options {
  std::string rom, picture, save_frame;
  int x = 0, y = 0;
  int expect = PIXPACK_OK;
  int steps = 0;  // 0: any number
  int frames = 0;  // a ROM without a report: how long to run it
  bool cycles_only = false, step_cycles_only = false;
  bool self_check = false;
};

int fail(const std::string& rom, const std::string& why) {
  std::fprintf(stderr, "gba_run: %s: %s\n", rom.c_str(), why.c_str());
  return 1;
}

void quiet(mLogger*, int, mLogLevel, const char*, va_list) {}

struct core_deleter {
  void operator()(mCore* core) const {
    mCoreConfigDeinit(&core->config);
    core->deinit(core);
  }
};

bool parse(int argc, char** argv, options& opt) {
  const std::map<std::string, int> statuses = {{"ok", PIXPACK_OK},
                                               {"too_many", PIXPACK_TOO_MANY},
                                               {"too_few", PIXPACK_TOO_FEW},
                                               {"dangling_count", PIXPACK_DANGLING_COUNT}};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--picture" && i + 1 < argc) {
      opt.picture = argv[++i];
    } else if (a == "--at" && i + 2 < argc) {
      opt.x = std::stoi(argv[++i]);
      opt.y = std::stoi(argv[++i]);
    } else if (a == "--expect" && i + 1 < argc && statuses.count(argv[i + 1])) {
      opt.expect = statuses.at(argv[++i]);
    } else if (a == "--frames" && i + 1 < argc) {
      opt.frames = std::stoi(argv[++i]);
    } else if (a == "--steps" && i + 1 < argc) {
      opt.steps = std::stoi(argv[++i]);
    } else if (a == "--cycles") {
      opt.cycles_only = true;
    } else if (a == "--save-frame" && i + 1 < argc) {
      opt.save_frame = argv[++i];
    } else if (a == "--step-cycles") {
      opt.step_cycles_only = true;
    } else if (a == "--self-check") {
      opt.self_check = true;
    } else if (opt.rom.empty() && a[0] != '-') {
      opt.rom = a;
    } else {
      return false;
    }
  }
  return !opt.rom.empty() && (!opt.frames || (!opt.picture.empty() && !opt.self_check));
}

}  // namespace

int main(int argc, char** argv) {
  options opt;
  if (!parse(argc, argv, opt)) {
    std::fputs(
        "usage: gba_run ROM [--picture FILE [--at X Y]] [--expect STATUS] [--steps N]\n"
        "                   [--cycles | --step-cycles]\n"
        "       gba_run ROM --self-check\n"
        "       gba_run ROM --frames N --picture FILE\n"
        "       either with --save-frame PNG\n",
        stderr);
    return 2;
  }
  mLogger logger{quiet, nullptr};
  mLogSetDefaultLogger(&logger);

  std::unique_ptr<mCore, core_deleter> core(mCoreFind(opt.rom.c_str()));
  if (!core) return fail(opt.rom, "not a ROM mGBA knows");
  if (!core->init(core.get())) return fail(opt.rom, "the emulator core did not start");
  mCoreInitConfig(core.get(), nullptr);
  mCoreConfigSetDefaultIntValue(&core->config, "skipBios", 1);
  mCoreLoadForeignConfig(core.get(), &core->config);

  unsigned width = 0, height = 0;
  core->desiredVideoDimensions(core.get(), &width, &height);
  if (width != screen_width || height != screen_height)
    return fail(opt.rom,
                "the core's screen is " + std::to_string(width) + " x " + std::to_string(height));
  std::vector<color_t> frame(static_cast<std::size_t>(width) * height);
  core->setVideoBuffer(core.get(), frame.data(), width);
  if (!mCoreLoadFile(core.get(), opt.rom.c_str())) return fail(opt.rom, "cannot load it");
  core->reset(core.get());

  auto read_report = [&] {
    rom_report r;
    auto* words = reinterpret_cast<std::uint32_t*>(&r);
    for (std::size_t i = 0; i < ROM_REPORT_WORDS; ++i)
      words[i] =
          core->busRead32(core.get(), static_cast<std::uint32_t>(ROM_REPORT_ADDRESS + 4 * i));
    return r;
  };
  int frames = 0;
  while (!opt.frames && read_report().done != ROM_DONE) {
    if (++frames > frame_limit)
      return fail(opt.rom, "no report after " + std::to_string(frame_limit) + " frames");
    core->runFrame(core.get());
  }
  for (int i = 0; i < opt.frames; ++i) core->runFrame(core.get());
  // Two more frames, so the one captured was drawn wholly after the decode.
  core->runFrame(core.get());
  core->runFrame(core.get());
  const rom_report r = read_report();
  if (!opt.save_frame.empty()) {
    QImage shown(screen_width, screen_height, QImage::Format_RGB32);
    for (int y = 0; y < screen_height; ++y)
      for (int x = 0; x < screen_width; ++x) {
        const color_t c = frame[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
        shown.setPixel(x, y, qRgb(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)));
      }
    if (!shown.save(QString::fromLocal8Bit(opt.save_frame.c_str()), "PNG"))
      return fail(opt.rom, "cannot write the frame to " + opt.save_frame);
  }

  if (opt.self_check) {
    if (r.status != 0)
      return fail(opt.rom, std::to_string(r.status) + " mismatches after " +
                               std::to_string(frames) + " frames");
    std::printf("%s: no mismatches after %d frames\n", opt.rom.c_str(), frames);
    return 0;
  }
  if (opt.cycles_only) {
    std::printf("%u %u\n", r.cycles, r.cycles_slow);
    return 0;
  }
  if (opt.step_cycles_only) {
    std::printf("%u %u %u\n", r.cycles, r.largest_step, r.steps);
    return 0;
  }
  int faults = 0;
  auto fault = [&](const std::string& why) {
    if (++faults <= 10) fail(opt.rom, why);
  };
  // A game's ROM (--frames) reports nothing: only its screen is held.
  if (!opt.frames && (r.status != opt.expect || r.status_slow != opt.expect))
    fault("the decoder returned " + std::to_string(r.status) + " (and " +
          std::to_string(r.status_slow) + " at WAITCNT 0), expected " + std::to_string(opt.expect));
  if (!opt.frames && !r.beyond_intact) fault("VRAM past the screen was written");
  if (!opt.frames && !r.same_twice) fault("the two decodes left different screens");
  if (!opt.frames && opt.steps && r.steps != static_cast<std::uint32_t>(opt.steps))
    fault("the decode took " + std::to_string(r.steps) + " calls, expected " +
          std::to_string(opt.steps));

  QImage picture;
  if (!opt.picture.empty() && !picture.load(QString::fromLocal8Bit(opt.picture.c_str())))
    return fail(opt.rom, "cannot read the picture " + opt.picture);
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x) {
      const color_t shown =
          frame[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
      const unsigned r5 = (shown & 0xFF) >> 3, g5 = (shown >> 8 & 0xFF) >> 3,
                     b5 = (shown >> 16 & 0xFF) >> 3;
      unsigned want;
      const int px = x - opt.x, py = y - opt.y;
      if (!picture.isNull() && px >= 0 && py >= 0 && px < picture.width() &&
          py < picture.height()) {
        const QRgb c = picture.pixel(px, py);
        want = static_cast<unsigned>(qRed(c) >> 3 | (qGreen(c) >> 3) << 5 | (qBlue(c) >> 3) << 10);
      } else if (opt.frames) {
        continue;
      } else {
        want = screen_pattern(static_cast<unsigned>(x), static_cast<unsigned>(y));
      }
      const unsigned got = r5 | g5 << 5 | b5 << 10;
      if (got != want) {
        char text[96];
        std::snprintf(text, sizeof text, "pixel (%d, %d) shows 0x%X, expected 0x%X", x, y, got,
                      want);
        fault(text);
      }
    }
  if (faults) {
    std::fprintf(stderr, "gba_run: %s: %d faults\n", opt.rom.c_str(), faults);
    return 1;
  }
  if (opt.frames) {
    std::printf("%s: shows the picture after %d frames\n", opt.rom.c_str(), opt.frames);
    return 0;
  }
  std::printf("%s: as expected; decode took %u cycles at WAITCNT 0x4317, %u at 0, in %u calls\n",
              opt.rom.c_str(), r.cycles, r.cycles_slow, r.steps);
  return 0;
}
