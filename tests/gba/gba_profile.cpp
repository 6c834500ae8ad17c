// gba_profile ROM LABELS
//
// Where a decode spends its cycles: runs a test ROM of main.c in mGBA one
// instruction at a time and adds the cycles of each instruction executed in
// ARM state while WAITCNT is 0x4317 (the decode the ROM times at that setting)
// to the label it lies under. LABELS is a file of "ADDRESS NAME" lines, the
// addresses in hexadecimal, as arm-none-eabi-nm prints them; an instruction
// belongs to the nearest label at or below it, and instructions below the
// first label are not counted. Prints "NAME CYCLES EXECUTED" for each label
// that ran, the most cycles first, then "total CYCLES".

// flags.h first: without it the other headers lay struct mCore out differently.
// clang-format off
#include <mgba/flags.h>
#include <mgba/core/config.h>
#include <mgba/core/core.h>
#include <mgba/core/log.h>
#include <mgba/core/timing.h>
#include <mgba/internal/arm/arm.h>
// clang-format on

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "rom_report.h"

namespace {

constexpr std::uint32_t waitcnt = 0x04000204;
constexpr long step_limit = 2000000000L;

void quiet(mLogger*, int, mLogLevel, const char*, va_list) {}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gba_profile ROM LABELS\n");
    return 2;
  }
  std::map<std::uint32_t, std::string> labels;
  std::ifstream list(argv[2]);
  std::string address, name;
  while (list >> address >> name) labels[std::uint32_t(std::stoul(address, nullptr, 16))] = name;
  if (labels.empty()) {
    std::fprintf(stderr, "gba_profile: %s: no labels\n", argv[2]);
    return 1;
  }

  static mLogger logger{quiet, nullptr};
  mLogSetDefaultLogger(&logger);
  mCore* core = mCoreFind(argv[1]);
  if (!core || !core->init(core)) {
    std::fprintf(stderr, "gba_profile: %s: no core for it\n", argv[1]);
    return 1;
  }
  mCoreInitConfig(core, nullptr);
  std::vector<color_t> frame(256 * 256);
  core->setVideoBuffer(core, frame.data(), 256);
  if (!mCoreLoadFile(core, argv[1])) {
    std::fprintf(stderr, "gba_profile: %s: cannot load it\n", argv[1]);
    return 1;
  }
  core->reset(core);
  auto* cpu = static_cast<ARMCore*>(core->cpu);

  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> spent;  // cycles, executed
  std::uint64_t total = 0;
  for (long n = 0;; ++n) {
    if (n == step_limit) {
      std::fprintf(stderr, "gba_profile: %s: no report after %ld instructions\n", argv[1], n);
      return 1;
    }
    // In ARM state mGBA keeps the PC one instruction past the one to execute.
    const bool arm = cpu->executionMode == MODE_ARM;
    const auto pc = std::uint32_t(cpu->gprs[ARM_PC]) - (arm ? 4 : 2);
    const std::uint64_t before = mTimingGlobalTime(core->timing);
    core->step(core);
    const std::uint64_t cycles = mTimingGlobalTime(core->timing) - before;
    if (arm && core->busRead16(core, waitcnt) == 0x4317) {
      auto at = labels.upper_bound(pc);
      if (at != labels.begin()) {
        auto& [c, e] = spent[std::prev(at)->second];
        c += cycles;
        ++e;
        total += cycles;
      }
    }
    if (n % 4096 == 0 && core->busRead32(core, ROM_REPORT_ADDRESS) == ROM_DONE) break;
  }
  std::vector<std::pair<std::string, std::pair<std::uint64_t, std::uint64_t>>> rows(spent.begin(),
                                                                                   spent.end());
  std::sort(rows.begin(), rows.end(),
            [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
  for (const auto& [label, figures] : rows)
    std::printf("%s %llu %llu\n", label.c_str(), static_cast<unsigned long long>(figures.first),
                static_cast<unsigned long long>(figures.second));
  std::printf("total %llu\n", static_cast<unsigned long long>(total));
  mCoreConfigDeinit(&core->config);
  core->deinit(core);
  return 0;
}
