// Reading array files back: round trips through the packer, and files that
// the reader must refuse.
#include <gtest/gtest.h>

#include <random>

#include "array_reader.h"
#include "error.h"
#include "vector_view.h"

namespace pixpack {
namespace {

using testing::convert_to_text;
using testing::vector_view;

TEST(Reader, UnpacksWhatWasPacked) {
  std::mt19937 rng(20261221);
  // Sizes that put line ends and long runs in many places; colours drawn from
  // small palettes so that runs of every length turn up.
  const std::pair<int, int> sizes[] = {{1, 1}, {7, 3}, {100, 1}, {1, 200}, {240, 160}, {33, 1000}, {4096, 64}};
  for (auto [w, h] : sizes) {
    for (int colours : {1, 2, 5, 1 << 15}) {
      std::vector<pixel_value> pixels(std::size_t(w) * std::size_t(h));
      std::uniform_int_distribution<int> pick(0, colours - 1), stay(0, 15);
      pixel_value current = 0;
      for (auto& p : pixels) {
        if (stay(rng) == 0 || colours == 1 << 15) current = pixel_of(word(pick(rng))) | 0x070707;
        p = current;
      }
      vector_view view(w, h, pixels);
      const array_text file = read_array_file(convert_to_text(view, "pic"), "out.c");
      EXPECT_EQ(file.name, "pic");
      const std::vector<word> unpacked = unpack_words(file.words, "out.c");
      ASSERT_EQ(unpacked.size(), pixels.size()) << w << "x" << h << " " << colours;
      for (std::size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(unpacked[i], colour_word(pixels[i])) << "pixel " << i;
    }
  }
}

TEST(Reader, RefusesMalformedFiles) {
  const std::string head = "#include <gba.h>\r\nconst u16 pic[]= {\r\n";
  const std::string tail = "    };\r\n";
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "0x1,";
  const std::pair<std::string, const char*> rows[] = {
      {"", "empty file"},
      {"#include <gba.h>\nconst u16 pic[]= {\n0x1\n    };\n", "LF line ends"},
      {head + "0x1\r\n", "no closing line"},
      {head + "0x1,\r\n" + tail, "trailing comma on a short line"},
      {head + "0x01\r\n" + tail, "leading zero"},
      {head + "0x1f\r\n" + tail, "lower-case hex"},
      {head + "0x10000\r\n" + tail, "five digits"},
      {head + "0x1, 0x2\r\n" + tail, "blank in the body"},
      {head + hundred + "0x1,\r\n0x2\r\n" + tail, "101 words on a line"},
      {head + hundred + "\r\n" + tail, "comma before the empty line"},
      {head + hundred.substr(0, 399) + "\r\n" + tail, "full last line without the empty line"},
      {head + "0x1\r\n" + tail + "x", "text after the closing line"},
      {"#include <gba.h>\r\nu16 pic[]= {\r\n\r\n" + tail, "bad declaration"},
  };
  for (const auto& [text, what] : rows) EXPECT_THROW(read_array_file(text, "f.c"), error) << what;

  // The minimal well-formed files, for contrast.
  EXPECT_TRUE(read_array_file(head + "\r\n" + tail, "f.c").words.empty());
  EXPECT_EQ(read_array_file(head + hundred.substr(0, 399) + "\r\n\r\n" + tail, "f.c").words.size(),
            100u);
}

TEST(Reader, RefusesBadWordSequences) {
  const std::pair<std::vector<word>, const char*> rows[] = {
      {{0x8002}, "count at the end"},
      {{0x8002, 0x8003, 0x1}, "count after count"},
      {{0x8001, 0x1}, "count of one"},
      {{0x8000, 0x1}, "count of zero"},
  };
  for (const auto& [words, what] : rows) EXPECT_THROW(unpack_words(words, "f.c"), error) << what;
  EXPECT_THROW(unpack_words(std::vector<word>{0xFFFF, 1}, "f.c", 1000), error);
  EXPECT_EQ(unpack_words(std::vector<word>{0xFFFF, 1, 2}, "f.c").size(), 32768u);
}

}  // namespace
}  // namespace pixpack
