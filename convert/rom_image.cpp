/*
 * Assembles a ROM in memory: the viewer's bytes, a table of sizes and offsets, then the pictures'
 * words, each part padded to four bytes. rom_size() predicts the length so that the limit can be
 * tested before allocating, and so must follow the same layout as rom_image(). The header is
 * patched last.
 */
#include "rom_image.h"

#include <algorithm>

#include "error.h"
#include "picture_table.h"

namespace pixpack {

namespace {

constexpr std::size_t header_bytes = 0xC0;  // the cartridge header, before the first free byte
constexpr std::uint8_t fixed_value = 0x96;  // at 0xB2 in every cartridge header
constexpr std::size_t fixed_offset = 0xB2;

// Rounds up to a multiple of 4: 5 gives 8, while 8 stays 8.
constexpr std::size_t aligned(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Low byte first, so 0x12345678 goes out as 78 56 34 12.
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

}  // namespace

void check_rom_picture(int width, int height, const std::string& path) {
  if (width > VIEWER_MAX_WIDTH || height > VIEWER_MAX_HEIGHT)
    throw error(path, std::to_string(width) + " x " + std::to_string(height) +
                          " pixels, larger than the GBA screen, " + std::to_string(VIEWER_MAX_WIDTH) +
                          " x " + std::to_string(VIEWER_MAX_HEIGHT) + ", that --rom shows");
}

std::array<char, title_size> rom_title(std::string_view stem) {
  // Starts as all zeros, which pads a short stem; a title of 12 characters has no terminator.
  std::array<char, title_size> title{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < stem.size() && n < title_size; ++i) {
    const auto u = static_cast<unsigned char>(stem[i]);
    if ((u & 0xC0) == 0x80) continue;  // the rest of a character already given its '_'
    char c = u >= 0x20 && u < 0x7F ? char(u) : '_';
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    title[n++] = c;
  }
  return title;
}

// Needs a span reaching past 0xBC. If only the 0x96 at 0xB2 is nonzero, the result is 0x100 - 0x96
// - 0x19 = 0x51.
std::uint8_t header_complement(std::span<const std::uint8_t> rom) {
  unsigned sum = 0;
  for (std::size_t i = title_offset; i < complement_offset; ++i) sum += rom[i];
  return std::uint8_t(0u - sum - 0x19u);
}

std::size_t rom_size(std::size_t viewer_bytes, std::span<const rom_picture> pictures) {
  std::size_t size = aligned(viewer_bytes) +
                     4 * (PICTURE_TABLE_HEAD_WORDS + PICTURE_ENTRY_WORDS * pictures.size());
  for (const rom_picture& p : pictures) size += aligned(2 * p.words.size());
  return size;
}

std::vector<std::uint8_t> rom_image(std::span<const std::uint8_t> viewer,
                                    std::span<const rom_picture> pictures, word background,
                                    const std::array<char, title_size>& title,
                                    const std::string& path) {
  // The length is tested first, so the byte at 0xB2 is read only when it exists.
  if (viewer.size() < header_bytes || viewer[fixed_offset] != fixed_value)
    throw error(path, "the viewer ROM has no cartridge header; rebuild pixpack");
  const std::size_t size = rom_size(viewer.size(), pictures);
  if (size > max_rom_bytes)
    throw error(path, "the ROM would take " + std::to_string(size) + " bytes, more than the " +
                          std::to_string(max_rom_bytes) + " (32 MiB) a cartridge holds");

  std::vector<std::uint8_t> rom(viewer.begin(), viewer.end());
  rom.reserve(size);
  rom.resize(aligned(rom.size()));
  put32(rom, PICTURE_TABLE_MAGIC);
  put32(rom, std::uint32_t(pictures.size()));
  put32(rom, background);
  // Offsets count from the ROM's first byte, and the first picture begins after the last table
  // entry. Each entry moves on by the padded length: 5 words take 10 bytes, so the next picture
  // starts 12 further on.
  std::size_t offset = rom.size() + 4 * PICTURE_ENTRY_WORDS * pictures.size();
  for (const rom_picture& p : pictures) {
    put32(rom, std::uint32_t(p.width));
    put32(rom, std::uint32_t(p.height));
    put32(rom, std::uint32_t(p.words.size()));
    put32(rom, std::uint32_t(offset));
    offset += aligned(2 * p.words.size());
  }
  for (const rom_picture& p : pictures) {
    for (word w : p.words) {
      rom.push_back(std::uint8_t(w));
      rom.push_back(std::uint8_t(w >> 8));
    }
    // Without this padding, a picture with an odd number of words would leave the next one short
    // of its recorded offset.
    rom.resize(aligned(rom.size()));
  }

  // The title lies within the bytes the complement sums, so it goes in first.
  std::copy(title.begin(), title.end(), rom.begin() + title_offset);
  rom[complement_offset] = header_complement(rom);
  return rom;
}

}  // namespace pixpack
