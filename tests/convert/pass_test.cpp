// The conversion pass over a picture view, and the whole files it writes.
#include "pass.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "array_reader.h"
#include "error.h"
#include "vector_view.h"

namespace pixpack {
namespace {

using testing::convert_to_text;
using testing::vector_view;

// The low byte of a pixel_value is red, so red packs to the word 0x1F and white to 0x7FFF, as
// run2.c shows.
constexpr pixel_value red = 0x0000FF, white = 0xFFFFFF;

// Binary mode keeps the CRLF line ends as they are stored, since the comparison is byte for byte.
// A file that cannot be opened is recorded as a failure without ending the test; the text returned
// is then empty and fails the comparison too.
std::string golden(const std::string& name) {
  std::ifstream in(std::string(PIXPACK_TEST_DATA) + "/golden/" + name, std::ios::binary);
  EXPECT_TRUE(in) << "missing golden file " << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Pictures whose whole output is checked against a file in tests/data/golden.
struct golden_case {
  const char* file;
  int w, h;
  std::vector<pixel_value> pixels;
  const char* name = "pic";
};

// Odd places hold 0x7FFF and even places their own index, so no two neighbours are equal as long
// as n stays below 0x7FFF. Nothing can join into a run: distinct(100) gives exactly one full line
// of 100 words, and distinct(150) a full line and a half.
std::vector<pixel_value> distinct(int n) {
  std::vector<pixel_value> v;
  for (int i = 0; i < n; ++i) v.push_back(pixel_of(word(i % 2 ? 0x7FFF : i)));
  return v;
}

TEST(Pass, WritesGoldenFiles) {
  // A count word has 15 bits for the length, so a run holds at most 32767 pixels. 256 x 128 is
  // 32768, one more than that: run32768.c has 0xFFFF,0x0 and then a lone 0x0. 257 x 255 is 65535,
  // two full runs and one pixel. The flat case passes no pixels and is read as black.
  const golden_case cases[] = {
      {"pic3x2.c", 3, 2, {red, red, red, red, white, white}},
      {"black1x1.c", 1, 1, {0}, "black"},
      {"distinct150.c", 15, 10, distinct(150)},
      {"distinct100.c", 10, 10, distinct(100)},
      {"run2.c", 3, 1, {red, red, white}},
      // Runs join across row ends: the right of row 0 and the left of row 1.
      {"row_cross.c", 4, 3, {red, white, 8, 8, 8, 8, 0, 0, 0, 0, 0, 8}},
      {"run32768.c", 256, 128, {}, "flat"},
      {"run65535.c", 257, 255, std::vector<pixel_value>(65535, white), "wide"},
  };
  for (const auto& c : cases) {
    vector_view view(c.w, c.h, c.pixels);
    EXPECT_EQ(convert_to_text(view, c.name), golden(c.file)) << c.file;
  }
}

TEST(Pass, SetsBoundsAndPaintsEveryPixelBlack) {
  // 240 x 160 is 38400 pixels, too many for one run. The second pass below therefore writes 32767
  // of them as 0xFFFF,0 and the other 5633, which is 0x1601, as 0x9601,0.
  vector_view view(240, 160, std::vector<pixel_value>(240 * 160, white));
  string_sink sink;
  // Kept as a named object because wid and hei, the last column and row, are read from it after
  // the run.
  conversion pass;
  pass.run(view, sink, "scene");
  EXPECT_EQ(pass.wid, 239);
  EXPECT_EQ(pass.hei, 159);
  EXPECT_EQ(view.pixels, std::vector<pixel_value>(240 * 160, 0));
  EXPECT_EQ(view.event_rounds, 2 * 160);  // twice after every row
  EXPECT_TRUE(sink.committed);

  // A second pass reads the black it painted: one long run, split.
  EXPECT_EQ(read_array_file(convert_to_text(view, "scene"), "out.c").words,
            (std::vector<word>{0xFFFF, 0, 0x9601, 0}));
}

TEST(Pass, EmptyPictureStillGetsItsFixedLines) {
  // One side of zero is enough to make the picture empty; the body is then a single blank line
  // between the declaration and the closing line.
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
    vector_view view(w, h);
    EXPECT_EQ(convert_to_text(view, "none"),
              "#include <gba.h>\r\nconst u16 none[]= {\r\n\r\n    };\r\n");
  }
}

TEST(Pass, RefusesBeforeOpeningTheOutput) {
  struct row {
    int w, h;
    const char* name;
    const char* cause;
  };
  // Each side is tried over the limit on its own. The exact cause matters where a name breaks two
  // rules: _Bool also starts with an underscore and a capital, yet must be reported as a keyword.
  const row rows[] = {
      {32769, 1, "pic", "the picture is 32769 x 1 pixels; at most 32768 x 32768 can be converted"},
      {1, 40000, "pic", "the picture is 1 x 40000 pixels; at most 32768 x 32768 can be converted"},
      {1, 1, "", "the array name is empty"},
      {1, 1, "9lives", "array name \"9lives\" starts with a digit"},
      {1, 1, "my pic", "array name \"my pic\" is not a C identifier (letters, digits and _ only)"},
      {1, 1, "a-b", "array name \"a-b\" is not a C identifier (letters, digits and _ only)"},
      {1, 1, "caf\xc3\xa9",
       "array name \"caf\xc3\xa9\" is not a C identifier (letters, digits and _ only)"},
      {1, 1, "int", "array name \"int\" is a C keyword"},
      {1, 1, "_Bool", "array name \"_Bool\" is a C keyword"},
      {1, 1, "restrict", "array name \"restrict\" is a C keyword"},
      {1, 1, "u16", "array name \"u16\" is the array's own type"},
      {1, 1, "asm", "array name \"asm\" is a GNU C keyword"},
      {1, 1, "main", "array name \"main\" is the name of the program's main function"},
      {1, 1, "a\nb", "array name \"a\nb\" is not a C identifier (letters, digits and _ only)"},
  };
  // These share one message, so they are kept apart from the table and the expected cause is built
  // around the name.
  constexpr const char* reserved[] = {"__LINE__", "__attribute__", "__asm__", "__",
                                      "_Pragma",  "_Float128",     "_X",
                                      "_A",       "_Z"};
  for (const char* name : reserved) {
    string_sink sink("out/pic.c");
    vector_view view(1, 1);
    try {
      conversion().run(view, sink, name);
      ADD_FAILURE() << "accepted " << name;
    } catch (const error& e) {
      EXPECT_EQ(e.cause(), "array name \"" + std::string(name) +
                               "\" is reserved to the compiler (names that start with two "
                               "underscores, or with an underscore and a capital letter)");
    }
  }
  for (const auto& r : rows) {
    // Only the size is asked of a view this large, so no pixels are needed.
    struct size_only : vector_view {
      int w2, h2;
      size_only(int w, int h) : vector_view(0, 0), w2(w), h2(h) {}
      int width() const override { return w2; }
      int height() const override { return h2; }
    } view(r.w, r.h);
    string_sink sink("out/pic.c");
    conversion pass;
    try {
      pass.run(view, sink, r.name);
      ADD_FAILURE() << "accepted " << r.w << "x" << r.h << " " << r.name;
    } catch (const error& e) {
      EXPECT_EQ(e.path(), "out/pic.c");
      EXPECT_EQ(e.cause(), r.cause);
    }
    // A refused conversion must not have touched its output, so an existing file of that name
    // would survive.
    EXPECT_FALSE(sink.opened);
  }
}

TEST(Pass, StopsWhenTheViewAsksAndCommitsNothing) {
  vector_view view(8, 8, std::vector<pixel_value>(64, white));
  // Each row takes two event rounds, so rounds 1 to 4 belong to the first two rows. The stop comes
  // with the output already open, which is why opened is true and only the commit is missing.
  view.stop_after = 5;  // the third row's first round
  string_sink sink;
  conversion pass;
  EXPECT_THROW(pass.run(view, sink, "pic"), cancelled);
  EXPECT_TRUE(sink.opened);
  EXPECT_FALSE(sink.committed);
}

}  // namespace
}  // namespace pixpack
