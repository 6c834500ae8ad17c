// The ROM --rom writes: the viewer as it is, the picture table after it,
// the words where the table says, and the header's title and complement.
#include "rom_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error.h"

namespace pixpack {
namespace {

// Reads four bytes, lowest first, so 03 80 1F 00 gives 0x001F8003. The top byte is cast before its
// shift because a value of 0x80 or more would not fit a signed int. The caller must keep at + 3
// inside the ROM.
std::uint32_t word32(const std::vector<std::uint8_t>& rom, std::size_t at) {
  return rom[at] | rom[at + 1] << 8 | rom[at + 2] << 16 | std::uint32_t(rom[at + 3]) << 24;
}

TEST(RomImage, TitleFromTheFileName) {
  // Titles shorter than 12 bytes are padded with zeros, so their strings are built with an
  // explicit length; a plain literal would end at the first zero. Spaces and hyphens are kept,
  // while a tab becomes an underscore.
  const std::pair<const char*, std::string> rows[] = {
      {"show", std::string("SHOW\0\0\0\0\0\0\0\0", 12)},
      {"Three pics", std::string("THREE PICS\0\0", 12)},
      {"title-screen-2", "TITLE-SCREEN"},                               // cut at 12
      {"\xC3\xA9t\xC3\xA9", std::string("_T_\0\0\0\0\0\0\0\0\0", 12)},  // été: one '_' a character
      {"tab\there", std::string("TAB_HERE\0\0\0\0", 12)},
      {"", std::string(12, '\0')},
  };
  for (const auto& [stem, title] : rows) {
    const auto got = rom_title(stem);
    EXPECT_EQ(std::string(got.begin(), got.end()), title) << stem;
  }
}

TEST(RomImage, TableAndWordsFollowTheViewer) {
  std::vector<std::uint8_t> viewer(0xC2, 0x11);  // its end not a multiple of 4
  // Without this mark in the header the viewer would be refused, as the last test shows.
  viewer[0xB2] = 0x96;
  const std::vector<rom_picture> pictures = {{3, 1, {0x8003, 0x001F}},
                                             {1, 2, {0x7FFF, 0x0001, 0x0002}}};
  const std::vector<std::uint8_t> rom =
      rom_image(viewer, pictures, 0x3104, rom_title("pics"), "pics.gba");

  // The viewer's 0xC2 bytes are rounded up to 0xC4. The table is 3 words and then 4 for each
  // picture, 44 bytes here, which puts the picture words at 0xF0.
  const std::size_t table = 0xC4, words = table + 4 * (3 + 4 * 2);
  ASSERT_EQ(rom.size(), words + 4 + 8);  // the second picture's 6 bytes padded to 8
  EXPECT_EQ(rom_size(viewer.size(), pictures), rom.size());
  // Compared only from 0xC0 on, since the title and complement in the header are rewritten.
  EXPECT_TRUE(std::equal(viewer.begin() + 0xC0, viewer.end(), rom.begin() + 0xC0));
  EXPECT_EQ(std::vector<std::uint32_t>(
                {word32(rom, table), word32(rom, table + 4), word32(rom, table + 8)}),
            std::vector<std::uint32_t>({0x56505850, 2, 0x3104}));
  // Each entry is width, height, number of words and offset from the start of the ROM.
  const std::vector<std::uint32_t> entries = {3, 1, 2, std::uint32_t(words),
                                              1, 2, 3, std::uint32_t(words + 4)};
  for (std::size_t i = 0; i < entries.size(); ++i)
    EXPECT_EQ(word32(rom, table + 12 + 4 * i), entries[i]) << "entry word " << i;
  EXPECT_EQ(word32(rom, words), 0x001F8003u);
  EXPECT_EQ(word32(rom, words + 4), 0x00017FFFu);
  EXPECT_EQ(word32(rom, words + 8), 0x00000002u);

  EXPECT_EQ(std::string(rom.begin() + 0xA0, rom.begin() + 0xAC),
            std::string("PICS\0\0\0\0\0\0\0\0", 12));
  unsigned sum = 0;
  for (std::size_t i = 0xA0; i <= 0xBC; ++i) sum += rom[i];
  // The complement makes the bytes from 0xA0 to 0xBD plus 0x19 add up to zero modulo 256.
  EXPECT_EQ(rom[0xBD], std::uint8_t(-(sum + 0x19)));
  EXPECT_EQ(header_complement(rom), rom[0xBD]);
}

TEST(RomImage, RefusesAViewerWithoutAHeader) {
  // One is a byte short of the 0xC0-byte header; the other is long enough but holds 0 at 0xB2.
  const std::vector<std::uint8_t> short_one(0xBF, 0), unmarked(0x100, 0);
  for (const auto& viewer : {short_one, unmarked})
    EXPECT_THROW(rom_image(viewer, {}, 0, rom_title("x"), "x.gba"), error);
}

}  // namespace
}  // namespace pixpack
