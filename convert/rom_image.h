#pragma once
// A GBA ROM that shows pictures: the viewer ROM's image as it is, then the
// picture table and the pictures' words (see viewer/picture_table.h), with
// the cartridge header's title and complement set for the whole.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "colour.h"

namespace pixpack {

// A cartridge's address space: 32 MiB from 0x08000000.
inline constexpr std::size_t max_rom_bytes = std::size_t{32} << 20;

// The cartridge header's title field, and the bytes its complement sums.
inline constexpr std::size_t title_offset = 0xA0, title_size = 12;
inline constexpr std::size_t complement_offset = 0xBD;

struct rom_picture {
  int width = 0, height = 0;
  std::vector<word> words;  // the array a C file would hold
};

// Throws error(path, cause) when a picture of width x height is larger than the viewer shows.
void check_rom_picture(int width, int height, const std::string& path);

// The title for a ROM file whose name without extension is stem (UTF-8):
// upper-cased, a character outside printable ASCII as '_', cut to 12 bytes
// and padded with zero bytes.
std::array<char, title_size> rom_title(std::string_view stem);

// The header's complement: 0 - the sum of bytes 0xA0 .. 0xBC - 0x19, modulo 256.
std::uint8_t header_complement(std::span<const std::uint8_t> rom);

// The bytes rom_image makes.
std::size_t rom_size(std::size_t viewer_bytes, std::span<const rom_picture> pictures);

// The viewer's bytes with the pictures appended over background (a colour
// word), titled title. Throws error(path, cause), path the ROM's, when the
// viewer holds no cartridge header or the ROM would pass max_rom_bytes; the
// size is checked before anything is allocated.
std::vector<std::uint8_t> rom_image(std::span<const std::uint8_t> viewer,
                                    std::span<const rom_picture> pictures, word background,
                                    const std::array<char, title_size>& title,
                                    const std::string& path);

}  // namespace pixpack
