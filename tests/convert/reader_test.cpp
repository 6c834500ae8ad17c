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
  // The fixed seed repeats the same sequence on each run, so a failure can be reproduced with the
  // same build.
  std::mt19937 rng(20261221);
  // Sizes that put line ends and long runs in many places; colours drawn from
  // small palettes so that runs of every length turn up.
  const std::pair<int, int> sizes[] = {{1, 1},     {7, 3},     {100, 1},  {1, 200},
                                       {240, 160}, {33, 1000}, {4096, 64}};
  for (auto [w, h] : sizes) {
    // One colour gives the longest runs; 1 << 15 draws from every 15-bit colour word and, with a
    // new draw for each pixel, gives hardly any.
    for (int colours : {1, 2, 5, 1 << 15}) {
      std::vector<pixel_value> pixels(std::size_t(w) * std::size_t(h));
      std::uniform_int_distribution<int> pick(0, colours - 1), stay(0, 15);
      pixel_value current = 0;
      for (auto& p : pixels) {
        // A new colour is drawn on average once in 16 pixels, so run lengths vary widely. The OR
        // sets the low three bits of each 8-bit channel, detail beyond the five bits a channel has
        // in a word, so the result has to be compared through colour_word.
        if (stay(rng) == 0 || colours == 1 << 15) current = pixel_of(word(pick(rng))) | 0x070707;
        p = current;
      }
      // The expected values come from the local pixels, not from view.pixels, which the pass
      // overwrites with black.
      vector_view view(w, h, pixels);
      const array_text file = read_array_file(convert_to_text(view, "pic"), "out.c");
      EXPECT_EQ(file.name, "pic");
      const std::vector<word> unpacked = unpack_words(file.words, "out.c");
      // Has to be an ASSERT: the loop below indexes unpacked by positions in pixels and would read
      // past its end if it were shorter.
      ASSERT_EQ(unpacked.size(), pixels.size()) << w << "x" << h << " " << colours;
      for (std::size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(unpacked[i], colour_word(pixels[i])) << "pixel " << i;
    }
  }
}

// Files written with a min-run: equal colour words side by side are pixels
// like any others, here runs of every length up to 16 on both sides of N.
TEST(Reader, UnpacksWhatWasPackedWithAMinRun) {
  std::vector<pixel_value> pixels;
  // Lengths 1 to 17 add up to 153 pixels, exactly the 9 x 17 view below. Each run uses its own
  // length as its colour, so neighbouring runs never merge.
  for (int len = 1; len <= 17; ++len) pixels.insert(pixels.end(), std::size_t(len), pixel_of(word(len)));
  for (int min_run : {3, 4, 16}) {
    vector_view view(9, 17, pixels);  // the pass paints it black
    const std::string text = convert_to_text(view, "pic", min_run);
    const decoded_array d = decode_array_file(text, "out.c", 9, 1);
    ASSERT_EQ(d.pixels.size(), pixels.size()) << min_run;
    for (std::size_t i = 0; i < pixels.size(); ++i)
      ASSERT_EQ(d.pixels[i], colour_word(pixels[i])) << "min-run " << min_run << ", pixel " << i;
  }
}

TEST(Reader, RefusesMalformedFiles) {
  const std::string head = "#include <gba.h>\r\nconst u16 pic[]= {\r\n";
  const std::string tail = "    };\r\n";
  std::string hundred;
  // Each word with its comma is 4 characters, 400 in all, so substr(0, 399) is the same full line
  // without its last comma.
  for (int i = 0; i < 100; ++i) hundred += "0x1,";
  // Each refused for its own fault, not by a check further on.
  struct row {
    std::string text;
    const char* what;
    const char* cause;
  };
  const row rows[] = {
      {"", "empty file", "line 1 ends early"},
      {"#include <gba.h>\nconst u16 pic[]= {\n0x1\n    };\n", "LF line ends", "line 1 has no CRLF line end"},
      {head + "0x1\r\n", "no closing line", "line 4 ends early"},
      {head + "0x1,\r\n" + tail, "trailing comma on a short line", "line 3 ends in a comma but holds fewer than 100 words"},
      {head + "0x01\r\n" + tail, "leading zero", "line 3 has a malformed word"},
      {head + "0x1f\r\n" + tail, "lower-case hex", "line 3 has a malformed word"},
      {head + "0x10000\r\n" + tail, "five digits", "line 3 has a malformed word"},
      {head + "0x1, 0x2\r\n" + tail, "blank in the body", "line 3 has a malformed word"},
      {head + hundred + "0x1,\r\n0x2\r\n" + tail, "101 words on a line", "line 3 holds more than 100 words"},
      {head + hundred + "\r\n" + tail, "comma before the closing line", "line 4 has a malformed word"},
      {head + hundred + "\r\n\r\n" + tail, "comma before the empty line", "line 4 is empty after a comma"},
      {head + hundred.substr(0, 399) + "\r\n" + tail, "full last line without the empty line", "line 4 should be empty after a full last line"},
      {head + "0x1\r\n" + tail + "x", "text after the closing line", "line 4 is followed by more text"},
      {"#include <gba.h>\r\nu16 pic[]= {\r\n\r\n" + tail, "bad declaration", "line 2 is not an array declaration"},
  };
  for (const auto& [text, what, cause] : rows) {
    try {
      read_array_file(text, "f.c");
      ADD_FAILURE() << what;
    } catch (const error& e) {
      // Comparing the cause, not just the throw, shows that the intended check fired and that it
      // counted the lines correctly.
      EXPECT_EQ(e.cause(), cause) << what;
    }
  }

  // The minimal well-formed files, for contrast.
  EXPECT_TRUE(read_array_file(head + "\r\n" + tail, "f.c").words.empty());
  // A full last line of 100 words must be followed by an empty line before the closing one; the
  // same text without that line is refused above.
  EXPECT_EQ(read_array_file(head + hundred.substr(0, 399) + "\r\n\r\n" + tail, "f.c").words.size(),
            100u);
}

TEST(Reader, RefusesBadWordSequences) {
  // A word with the top bit set is a count for the colour word after it, and the low 15 bits must
  // be at least 2. So 0x8002 needs a colour word next, and 0x8001 is refused even though one
  // follows.
  const std::pair<std::vector<word>, const char*> rows[] = {
      {{0x8002}, "count at the end"},
      {{0x8002, 0x8003, 0x1}, "count after count"},
      {{0x8001, 0x1}, "count of one"},
      {{0x8000, 0x1}, "count of zero"},
  };
  for (const auto& [words, what] : rows) EXPECT_THROW(unpack_words(words, "f.c"), error) << what;
  // The last argument caps the pixels: a run of 32767 goes over 1000 and is refused. Without it
  // the next line unpacks 32767 pixels and one more, 32768.
  EXPECT_THROW(unpack_words(std::vector<word>{0xFFFF, 1}, "f.c", 1000), error);
  EXPECT_EQ(unpack_words(std::vector<word>{0xFFFF, 1, 2}, "f.c").size(), 32768u);
}

TEST(Reader, DecodesIntoRowsOrSaysWhyNot) {
  vector_view view(3, 2, {0xFF, 0xFF, 0xFF, 0xFF, 0xFFFFFF, 0xFFFFFF});
  const std::string pic = convert_to_text(view, "pic");
  // The file does not record its width, so the caller gives it and the height follows from the
  // pixel count: the same 6 pixels make 2 rows of 3 or 1 row of 6, and are refused at width 4.
  const decoded_array d = decode_array_file(pic, "pic.c", 3, 1);
  EXPECT_EQ(d.width, 3);
  EXPECT_EQ(d.height, 2);
  EXPECT_EQ(d.pixels, (std::vector<word>{0x1F, 0x1F, 0x1F, 0x1F, 0x7FFF, 0x7FFF}));
  EXPECT_EQ(decode_array_file(pic, "pic.c", 6, 1).height, 1);

  // 1 MiB holds 262144 pixels of 4 bytes; 32768 x 8 is that, 32768 x 9 is not.
  vector_view limit(32768, 8), over(32768, 9), empty(0, 0);
  EXPECT_EQ(decode_array_file(convert_to_text(limit, "pic"), "big.c", 32768, 1).height, 8);
  const std::pair<std::string, const char*> refused[] = {
      {"x", "line 1 has no CRLF line end"},
      {convert_to_text(empty, "pic"), "holds no pixels"},
      {pic, "holds 6 pixels, not a whole number of rows of 4"},
      {convert_to_text(over, "pic"), "holds 32768 x 9 pixels, more than the 1 MiB limit"},
  };
  for (const auto& [text, cause] : refused) {
    try {
      // Only pic is decoded at width 4, to leave a remainder. The oversized picture needs its true
      // width of 32768 for the message to say 32768 x 9.
      decode_array_file(text, "f.c", text == pic ? 4 : 32768, 1);
      ADD_FAILURE() << cause;
    } catch (const error& e) {
      EXPECT_EQ(e.path(), "f.c");
      EXPECT_EQ(e.cause(), cause);
    }
  }
}

}  // namespace
}  // namespace pixpack
