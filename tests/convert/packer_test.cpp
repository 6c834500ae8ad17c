// Colour words and the run-length packer, as tables of cases.
#include "packer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "array_file.h"
#include "colour.h"

namespace pixpack {
namespace {

struct colour_case {
  pixel_value pixel;
  word expected;
};

TEST(ColourWord, KeepsTopFiveBitsOfEachChannel) {
  const colour_case cases[] = {
      {0xFFFFFF, 0x7FFF}, {0x0000FF, 0x001F}, {0x00FF00, 0x03E0}, {0xFF0000, 0x7C00},
      {0x070707, 0x0000}, {0x080808, 0x0421}, {0x000000, 0x0000}, {0x0F0F0F, 0x0421},
      {0x102030, 0x0886},  // r=0x30 g=0x20 b=0x10: 6 | 4<<5 | 2<<10
  };
  for (const auto& c : cases) {
    EXPECT_EQ(colour_word(c.pixel), c.expected) << std::hex << c.pixel;
    EXPECT_EQ(colour_word(pixel_of(c.expected)), c.expected);
  }
  for (unsigned w = 0; w <= max_colour; ++w) ASSERT_EQ(colour_word(pixel_of(word(w))), w);
}

TEST(ColourWord, ShownAsTheGbaWidensEachChannel) {
  const std::pair<word, pixel_value> cases[] = {
      {0x0000, 0x000000}, {0x7FFF, 0xFFFFFF}, {0x001F, 0x0000FF}, {0x03E0, 0x00FF00},
      {0x7C00, 0xFF0000}, {0x0001, 0x000008}, {0x0010, 0x000084}, {0x0421, 0x080808},
      {0x4210, 0x848484}, {0x0886, 0x102131},  // r=6, g=4, b=2
  };
  for (auto [w, shown] : cases) {
    EXPECT_EQ(shown_colour(w), shown) << std::hex << w;
    EXPECT_EQ(colour_word(shown_colour(w)), w);  // the GBA's colour converts back to the word
  }
}

// Feeds values to a fresh packer, then the end marker, and returns the body
// text. With width > 0 the values go in as rows of that many pixels through
// add_row, as the pass feeds them; otherwise one addrle each.
std::string pack(const std::vector<int>& values, int width = 0, int min_run = default_min_run) {
  string_sink sink;
  array_file file;
  packer rle(file, min_run);
  file.create(sink);
  rle.resetrle();
  if (width > 0) {
    std::vector<pixel_value> row;
    for (std::size_t at = 0; at < values.size(); at += std::size_t(width)) {
      row.clear();
      for (std::size_t x = at; x < values.size() && x < at + std::size_t(width); ++x)
        row.push_back(pixel_of(word(values[x])));
      rle.add_row(row.data(), int(row.size()));
    }
  } else {
    for (int v : values) rle.addrle(v, 1);
  }
  rle.addrle(end_marker, 0);
  file.close();
  return sink.text;
}

std::vector<int> repeat(int value, int n) { return std::vector<int>(std::size_t(n), value); }

std::vector<int> cat(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct pack_case {
  const char* what;
  std::vector<int> values;
  std::string body;
  int width = 0;  // rows for add_row; 0: the values as one row
  int min_run = default_min_run;
};

// Each case packed one addrle a pixel and in rows through add_row.
template <std::size_t n>
void expect_bodies(const pack_case (&rows)[n]) {
  for (const auto& r : rows) {
    EXPECT_EQ(pack(r.values, 0, r.min_run), r.body) << r.what << ", one addrle a pixel";
    EXPECT_EQ(pack(r.values, r.width > 0 ? r.width : int(r.values.size()) + 1, r.min_run), r.body)
        << r.what << ", add_row";
  }
}

TEST(Packer, WritesRunsAndSingles) {
  const pack_case rows[] = {
      {"run of three", {5, 5, 5}, "0x8003,0x5"},
      {"two singles", {5, 6}, "0x5,0x6"},
      {"nothing", {}, ""},
      {"one pixel", {0}, "0x0"},
      {"run of two", {0x7FFF, 0x7FFF}, "0x8002,0x7FFF"},
      {"runs then single", {1, 1, 2, 3, 3, 3}, "0x8002,0x1,0x2,0x8003,0x3"},
      {"longest single run", repeat(9, 32767), "0xFFFF,0x9"},
      {"one past it", repeat(9, 32768), "0xFFFF,0x9,0x9"},
      {"two past it", repeat(9, 32769), "0xFFFF,0x9,0x8002,0x9"},
      {"two full runs", repeat(9, 65534), "0xFFFF,0x9,0xFFFF,0x9"},
      {"240x160 of one colour", repeat(0, 38400), "0xFFFF,0x0,0x9601,0x0"},
      {"long run then more", cat(repeat(4, 32768), {5}), "0xFFFF,0x4,0x4,0x5"},
      // Split inside a row, where another colour ends the long run.
      {"32768x2, rows of two colours", cat(repeat(4, 32768), repeat(5, 32768)),
       "0xFFFF,0x4,0x4,0xFFFF,0x5,0x5", 32768},
      {"long run over rows, ended in a row", cat(repeat(4, 70000), {5, 5}),
       "0xFFFF,0x4,0xFFFF,0x4,0x9172,0x4,0x8002,0x5", 1000},
  };
  expect_bodies(rows);
}

// Runs shorter than min_run as colour words, the others as before: at each
// side of N, past a count word's longest (the rest a run of its own), over
// rows, and at the end of the words.
TEST(Packer, WritesRunsShorterThanMinRunAsColourWords) {
  const pack_case rows[] = {
      {"runs of 1, 2 and 3 at N 2, as by default", {1, 2, 2, 3, 3, 3}, "0x1,0x8002,0x2,0x8003,0x3", 0, 2},
      {"runs of 1, N-1 and N", {1, 2, 2, 2, 3, 3, 3, 3}, "0x1,0x2,0x2,0x2,0x8004,0x3", 0, 4},
      {"N-1 at the end", {1, 2, 2, 2}, "0x1,0x2,0x2,0x2", 0, 4},
      {"N-1 and N at the largest N", cat(repeat(7, 15), repeat(8, 16)),
       "0x7,0x7,0x7,0x7,0x7,0x7,0x7,0x7,0x7,0x7,0x7,0x7,0x7,0x7,0x7,0x8010,0x8", 0, 16},
      {"longest single run", repeat(9, 32767), "0xFFFF,0x9", 0, 4},
      {"one past it", repeat(9, 32768), "0xFFFF,0x9,0x9", 0, 4},
      {"three past it: the rest shorter than N", cat(repeat(9, 32770), {1}),
       "0xFFFF,0x9,0x9,0x9,0x9,0x1", 0, 4},
      {"N past it", repeat(9, 32771), "0xFFFF,0x9,0x8004,0x9", 0, 4},
      {"N-1 and N over rows of two", {1, 2, 2, 2, 5, 5, 5, 5}, "0x1,0x2,0x2,0x2,0x8004,0x5", 2, 4},
      {"N over rows of one", {6, 6, 6, 5, 5}, "0x8003,0x6,0x5,0x5", 1, 3},
  };
  expect_bodies(rows);
}

// A run shorter than min_run pending over narrow rows goes out as many colour
// words in the call that ends it, with the buffer nearly full (the sanitizer
// build reports a write past the room asked for).
TEST(Packer, ShortRunOverRowsHasItsRoom) {
  string_sink sink;
  array_file file;
  packer rle(file, max_min_run);
  file.create(sink);
  // One byte less than the 15 words touch: room asked for as the last row's
  // alone would not be enough.
  constexpr std::size_t left = 105;
  file.write(std::string(2 * array_file::buffer_size - left, '.'));
  rle.resetrle();
  const pixel_value grey = pixel_of(0x4210);
  for (int y = 0; y < max_min_run - 1; ++y) rle.add_row(&grey, 1);
  rle.addrle(end_marker, 0);
  file.close();
  std::string body;
  for (int i = 0; i < max_min_run - 2; ++i) body += "0x4210,";
  EXPECT_EQ(sink.text.substr(2 * array_file::buffer_size - left), body + "0x4210");
}

// A run pending over many narrow rows writes far more than its last row's
// room when it ends: the packer asks for room again after each full run. The
// buffer is left nearly full so that writing past the room would run off the
// end of it (which the sanitizer build reports).
TEST(Packer, LongRunEndingInANarrowRowAsksForRoomAgain) {
  string_sink sink;
  array_file file;
  packer rle(file);
  file.create(sink);
  // Into the second buffer, leaving just the room a row of one pixel asks for.
  constexpr std::size_t left = 3 * (2 * (array_file::word_room + 2));
  file.write(std::string(2 * array_file::buffer_size - left, '.'));
  rle.resetrle();
  const pixel_value grey = pixel_of(0x4210), red = pixel_of(0x1F);
  constexpr int full_runs = 40;
  for (int y = 0; y < full_runs * max_run; ++y) rle.add_row(&grey, 1);
  rle.add_row(&red, 1);
  rle.addrle(end_marker, 0);
  file.close();
  std::string body;
  for (int i = 0; i < full_runs; ++i) body += "0xFFFF,0x4210,";
  EXPECT_EQ(sink.text.substr(2 * array_file::buffer_size - left), body + "0x1F");
}

TEST(Packer, BreaksLinesAfterEveryHundredthWord) {
  std::vector<int> distinct;
  for (int i = 0; i < 101; ++i) distinct.push_back(i % 2);
  const std::string body = pack(distinct);
  // The 100th word keeps its comma before the line end; the 101st starts line two.
  EXPECT_EQ(body.find("\r\n"), 100 * 4);
  EXPECT_EQ(body.substr(body.size() - 5), "\r\n0x0");

  // A count word as the 100th word: its colour word opens the next line.
  std::vector<int> values;
  for (int i = 0; i < 99; ++i) values.push_back(i % 2);
  values.push_back(7);
  values.push_back(7);
  EXPECT_EQ(pack(values).substr(99 * 4), "0x8002,\r\n0x7");

  // Exactly 100 words: the last has no comma but still ends its line.
  values.assign(distinct.begin(), distinct.begin() + 100);
  const std::string full = pack(values);
  EXPECT_EQ(full.substr(full.size() - 6), ",0x1\r\n");
}

TEST(Packer, ResetStartsTheLineCountAgain) {
  string_sink sink;
  array_file file;
  packer rle(file);
  file.create(sink);
  rle.resetrle();
  for (int i = 0; i < 150; ++i) rle.addrle(i % 2, 1);
  rle.addrle(end_marker, 0);
  EXPECT_EQ(rle.outcount, 150);
  EXPECT_EQ(rle.tempdata, end_marker);
  file.close();

  string_sink second;
  file.create(second);
  rle.resetrle();
  for (int i = 0; i < 100; ++i) rle.addrle(i % 2, 1);
  rle.addrle(end_marker, 0);
  file.close();
  EXPECT_EQ(second.text.find("\r\n"), 100 * 4 - 1);
}

}  // namespace
}  // namespace pixpack
