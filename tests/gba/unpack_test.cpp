// The decoder on the host: what the packer wrote comes back pixel for pixel,
// at every alignment, and bad arrays give their error without a stray store.

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "array_reader.h"
#include "pass.h"
#include "pixpack_unpack.h"
#include "test_pictures.h"
#include "vector_view.h"

namespace pixpack {
namespace {

using gba_test::make_picture;
using gba_test::picture;

constexpr word guard = 0xA5A5;  // bit 15 set: no pixel the decoder writes looks like it
constexpr std::size_t margin = 8;

std::vector<word> pack(const picture& p, int min_run = default_min_run) {
  testing::vector_view view(p.width, p.height, p.pixels);
  return read_array_file(testing::convert_to_text(view, "picture", min_run), "picture.c").words;
}

std::vector<word> colour_words(const picture& p) {
  std::vector<word> out;
  for (pixel_value v : p.pixels) out.push_back(colour_word(v));
  return out;
}

// Words placed `shift` words into a buffer, so both alignments of the source are tried.
struct placed_words {
  placed_words(const std::vector<word>& words, std::size_t shift) : buf(shift) {
    buf.insert(buf.end(), words.begin(), words.end());
    buf.push_back(0x8005);  // a count just past the end must never be read as one
    start = shift;
    size = words.size();
  }
  const word* data() const { return buf.data() + start; }
  std::vector<word> buf;
  std::size_t start, size;
};

// Where a destination lies in its buffer: rows of width pixels, stride apart.
struct layout {
  std::size_t origin, stride, width, height;
  std::size_t pixels() const { return width * height; }
  std::size_t at(std::size_t pixel) const {
    return origin + pixel / width * stride + pixel % width;
  }
};

// Step sizes for the streams: every one up to 40, then sizes that cut a row of
// the screen, a run of 32767 and the screen itself just before, at and after
// their ends, and the most a step can ask for.
std::vector<std::size_t> step_sizes() {
  std::vector<std::size_t> sizes;
  for (std::size_t n = 1; n <= 40; ++n) sizes.push_back(n);
  for (std::size_t n : {239, 240, 241, 2400, 32766, 32767, 32768, 38399, 38400}) sizes.push_back(n);
  sizes.push_back(SIZE_MAX);
  return sizes;
}

// Unpacks src into dst in steps of `size` pixels, as a rectangle unless the
// layout is one row, and checks each step: PIXPACK_MORE only while pixels
// remain, with the pixels up to its share written and none past it. Returns
// what the last step returned.
int unpack_in_steps(std::vector<word>& dst, const layout& where, const placed_words& src,
                    std::size_t size) {
  pixpack_stream s;
  if (where.height == 1)
    pixpack_stream_init(&s, dst.data() + where.origin, where.width, src.data(), src.size);
  else
    pixpack_stream_init_rect(&s, dst.data() + where.origin, where.stride, where.width, where.height,
                             src.data(), src.size);
  const std::size_t pixels = where.pixels();
  for (std::size_t done = 0; done <= pixels; done += std::min(size, pixels - done)) {
    const int status = pixpack_stream_step(&s, size);
    if (status != PIXPACK_MORE) return status;
    const std::size_t now = done + std::min(size, pixels - done);
    if (now == pixels) {
      ADD_FAILURE() << "more after all " << pixels << " pixels";
      return status;
    }
    if (dst[where.at(now)] != guard || (now > 0 && dst[where.at(now - 1)] == guard)) {
      ADD_FAILURE() << "a step of " << size << " to pixel " << now << " wrote other pixels";
      return status;
    }
  }
  ADD_FAILURE() << "no end after " << pixels << " pixels";
  return PIXPACK_MORE;
}

// The one-shot function and the stream in steps of every size give the same
// status and the same buffer; the sizes take turns at the four alignments.
void expect_steps_as_one_shot(const std::vector<word>& words, layout where, std::size_t buffer) {
  for (std::size_t size : step_sizes()) {
    const std::size_t src_shift = size % 2, dst_shift = size / 2 % 2;
    SCOPED_TRACE("steps of " + std::to_string(size) + ", source shift " +
                 std::to_string(src_shift) + ", destination shift " + std::to_string(dst_shift));
    const placed_words src(words, src_shift);
    layout shifted = where;
    shifted.origin += dst_shift;
    std::vector<word> once(buffer, guard), stepped(buffer, guard);
    const int status =
        shifted.height == 1
            ? pixpack_unpack(once.data() + shifted.origin, shifted.width, src.data(), src.size)
            : pixpack_unpack_rect(once.data() + shifted.origin, shifted.stride, shifted.width,
                                  shifted.height, src.data(), src.size);
    ASSERT_EQ(unpack_in_steps(stepped, shifted, src, size), status);
    ASSERT_EQ(stepped, once);
  }
}

// A picture of kind, w x h, packed with min_run.
struct round_trip_case {
  const char* kind;
  int w, h;
  int min_run = default_min_run;
};

class RoundTrip : public ::testing::TestWithParam<round_trip_case> {};

TEST_P(RoundTrip, UnpackGivesThePixelsAtEveryAlignment) {
  const auto [kind, w, h, min_run] = GetParam();
  const picture p = make_picture(kind, w, h);
  const std::vector<word> expected = colour_words(p);
  const std::vector<word> words = pack(p, min_run);
  for (std::size_t src_shift : {0, 1})
    for (std::size_t dst_shift : {0, 1}) {
      SCOPED_TRACE("source shift " + std::to_string(src_shift) + ", destination shift " +
                   std::to_string(dst_shift));
      const placed_words src(words, src_shift);
      std::vector<word> dst(expected.size() + 2 * margin, guard);
      ASSERT_EQ(
          pixpack_unpack(dst.data() + margin + dst_shift, expected.size(), src.data(), src.size),
          PIXPACK_OK);
      std::vector<word> want(dst.size(), guard);
      std::copy(expected.begin(), expected.end(), want.begin() + margin + dst_shift);
      ASSERT_EQ(dst, want);
    }
}

TEST_P(RoundTrip, UnpackRectFillsOnlyTheRectangle) {
  const auto [kind, w, h, min_run] = GetParam();
  const picture p = make_picture(kind, w, h);
  const std::vector<word> expected = colour_words(p);
  const std::vector<word> words = pack(p, min_run);
  const std::size_t width = static_cast<std::size_t>(w), height = static_cast<std::size_t>(h);
  for (std::size_t stride : {width, width + 1, width + 6})
    for (std::size_t x : {0, 1}) {
      SCOPED_TRACE("stride " + std::to_string(stride) + ", column " + std::to_string(x));
      const placed_words src(words, 1);
      std::vector<word> dst(stride * (height + 2) + 2 * margin, guard);
      const std::size_t origin = margin + stride + x;  // row 1, column x
      ASSERT_EQ(
          pixpack_unpack_rect(dst.data() + origin, stride, width, height, src.data(), src.size),
          PIXPACK_OK);
      std::vector<word> want(dst.size(), guard);
      for (std::size_t row = 0; row < height; ++row)
        std::copy_n(expected.begin() + static_cast<std::ptrdiff_t>(row * width), width,
                    want.begin() + static_cast<std::ptrdiff_t>(origin + row * stride));
      ASSERT_EQ(dst, want);
    }
}

TEST_P(RoundTrip, StreamInStepsGivesWhatUnpackGives) {
  const auto [kind, w, h, min_run] = GetParam();
  const picture p = make_picture(kind, w, h);
  const std::vector<word> words = pack(p, min_run);
  const std::size_t width = static_cast<std::size_t>(w), height = static_cast<std::size_t>(h);
  {
    SCOPED_TRACE("the whole screen");
    expect_steps_as_one_shot(words, {margin, width * height, width * height, 1},
                             width * height + 2 * margin);
  }
  SCOPED_TRACE("a rectangle");
  const std::size_t stride = width + 3;
  expect_steps_as_one_shot(words, {margin + stride + 1, stride, width, height},
                           stride * (height + 2) + 2 * margin);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, RoundTrip,
    ::testing::Values(round_trip_case{"one_colour", 1, 1}, round_trip_case{"one_colour", 3, 2},
                      round_trip_case{"one_colour", 240, 160},  // split into 32767 + 5633
                      round_trip_case{"one_colour", 256, 256},  // 2 x 32767 + 2
                      round_trip_case{"gradient", 240, 160}, round_trip_case{"runs", 240, 160},
                      round_trip_case{"runs", 37, 11}, round_trip_case{"noise", 240, 160},
                      round_trip_case{"noise", 17, 5}, round_trip_case{"mixed", 64, 48},
                      round_trip_case{"mixed", 33, 9}, round_trip_case{"runs2", 240, 160},
                      round_trip_case{"runs3", 31, 7}, round_trip_case{"runs21", 240, 160},
                      round_trip_case{"runs2to8", 240, 160}, round_trip_case{"runs2odd", 29, 3},
                      round_trip_case{"runs12", 240, 160},
                      round_trip_case{"pick:1,2,3,4", 240, 160},
                      round_trip_case{"photo:6", 240, 160},
                      // --min-run: runs at each side of N as colour words and
                      // counts, across rows, and past a count word's longest.
                      round_trip_case{"seq:3,4,1,5,2,4,3,1,1,6,7", 240, 160, 4},
                      round_trip_case{"seq:3,4,1,5,2,4,3,1,1,6,7", 37, 11, 4},
                      round_trip_case{"seq:32767,4,1,3", 240, 160, 4},
                      round_trip_case{"seq:32768,3,32761,4", 256, 256, 4},
                      round_trip_case{"seq:32770,15,16,1,17", 240, 160, 16},
                      round_trip_case{"photo:6", 240, 160, 4}),
    [](const ::testing::TestParamInfo<round_trip_case>& row) {
      std::string kind(row.param.kind);  // "pick:1,2" is no test name: "pick_1_2"
      for (char& c : kind)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      std::string name = kind + "_" + std::to_string(row.param.w) + "x" + std::to_string(row.param.h);
      if (row.param.min_run != default_min_run) name += "_min_run" + std::to_string(row.param.min_run);
      return name;
    });

struct error_case {
  const char* what;
  std::vector<word> words;
  std::size_t pixels;  // destination size
  int status;
  std::vector<word> written;  // what the destination holds afterwards
};

void PrintTo(const error_case& c, std::ostream* os) { *os << c.what; }

class Errors : public ::testing::TestWithParam<error_case> {};

TEST_P(Errors, GiveTheirCodeAndStayInsideTheDestination) {
  const error_case& c = GetParam();
  for (std::size_t dst_shift : {0, 1}) {
    std::vector<word> dst(c.pixels + 2 * margin + 1, guard);
    const placed_words src(c.words, 0);
    EXPECT_EQ(pixpack_unpack(dst.data() + margin + dst_shift, c.pixels, src.data(), src.size),
              c.status);
    std::vector<word> want(dst.size(), guard);
    std::copy(c.written.begin(), c.written.end(), want.begin() + margin + dst_shift);
    EXPECT_EQ(dst, want);

    // The same words split over two rows of a rectangle, a pixel apart, give
    // the same answer and the same pixels, the one between the rows untouched.
    if (c.pixels % 2 == 0 && c.pixels > 0) {
      const std::size_t width = c.pixels / 2;
      std::fill(dst.begin(), dst.end(), guard);
      EXPECT_EQ(pixpack_unpack_rect(dst.data() + margin + dst_shift, width + 1, width, 2,
                                    src.data(), src.size),
                c.status);
      std::fill(want.begin(), want.end(), guard);
      for (std::size_t i = 0; i < c.written.size(); ++i)
        want[margin + dst_shift + i + i / width] = c.written[i];
      EXPECT_EQ(dst, want);
    }
  }
}

TEST_P(Errors, StreamInStepsStopsWithTheSameCodeAtTheSamePixel) {
  const error_case& c = GetParam();
  {
    SCOPED_TRACE("in a row");
    expect_steps_as_one_shot(c.words, {margin, c.pixels, c.pixels, 1}, c.pixels + 2 * margin + 1);
  }
  if (c.pixels % 2 == 0 && c.pixels > 0) {
    SCOPED_TRACE("in two rows");
    expect_steps_as_one_shot(c.words, {margin, c.pixels / 2 + 1, c.pixels / 2, 2},
                             c.pixels + 2 * margin + 1);
  }
}

const word g = guard;  // a pixel left as it was

INSTANTIATE_TEST_SUITE_P(
    Arrays, Errors,
    ::testing::Values(
        error_case{"exact", {0x8003, 0x1F, 0x7}, 4, PIXPACK_OK, {0x1F, 0x1F, 0x1F, 0x7}},
        error_case{"nothing_for_nothing", {}, 0, PIXPACK_OK, {}},
        error_case{"one_literal_too_many", {0x1, 0x2, 0x3}, 2, PIXPACK_TOO_MANY, {0x1, 0x2}},
        error_case{"run_too_long", {0x5, 0x8004, 0x6}, 4, PIXPACK_TOO_MANY, {0x5, 0x6, 0x6, 0x6}},
        error_case{"words_for_no_pixels", {0x5}, 0, PIXPACK_TOO_MANY, {}},
        error_case{"no_words", {}, 2, PIXPACK_TOO_FEW, {g, g}},
        error_case{"run_too_short", {0x8003, 0x9}, 4, PIXPACK_TOO_FEW, {0x9, 0x9, 0x9, g}},
        error_case{"count_at_the_end", {0x4, 0x8002}, 4, PIXPACK_DANGLING_COUNT, {0x4, g, g, g}},
        error_case{
            "count_after_count", {0x8002, 0x8002, 0x3}, 4, PIXPACK_DANGLING_COUNT, {g, g, g, g}},
        error_case{"count_past_a_full_destination", {0x4, 0x8002}, 1, PIXPACK_TOO_MANY, {0x4}},
        error_case{
            "zero_and_one_counts", {0x8000, 0x1, 0x8001, 0x2, 0x3}, 2, PIXPACK_OK, {0x2, 0x3}}),
    [](const ::testing::TestParamInfo<error_case>& row) { return std::string(row.param.what); });

// Words of a picture cut short, one of them made a count, and with a word too
// many: wherever the error lies, steps find it where the one-shot does.
TEST(Stream, DamagedWordsGiveTheOneShotErrorAtTheSamePixel) {
  const std::vector<word> words = pack(make_picture("runs", 37, 11));
  const layout where{margin, 37 * 11, 37 * 11, 1};
  const std::size_t buffer = 37 * 11 + 2 * margin + 1;
  for (std::size_t at = 1; at < words.size(); at += words.size() / 7) {
    SCOPED_TRACE("damage at word " + std::to_string(at));
    expect_steps_as_one_shot(std::vector<word>(words.begin(), words.begin() + at), where, buffer);
    std::vector<word> counted = words;
    counted[at] |= count_flag;
    expect_steps_as_one_shot(counted, where, buffer);
  }
  std::vector<word> longer = words;
  longer.push_back(0x1234);
  expect_steps_as_one_shot(longer, where, buffer);
}

// A step of no pixels writes nothing and answers PIXPACK_MORE while pixels
// remain; once the decode is over, every step gives its answer again.
TEST(Stream, StepsOfNothingWriteNothing) {
  const picture p = make_picture("runs", 37, 11);
  const std::vector<word> words = pack(p), expected = colour_words(p);
  std::vector<word> dst(expected.size() + 2 * margin, guard);
  const std::vector<word> untouched = dst;
  pixpack_stream s;
  pixpack_stream_init_rect(&s, dst.data() + margin, 37, 37, 11, words.data(), words.size());
  EXPECT_EQ(pixpack_stream_step(&s, 0), PIXPACK_MORE);
  EXPECT_EQ(dst, untouched);
  EXPECT_EQ(pixpack_stream_step(&s, 100), PIXPACK_MORE);
  const std::vector<word> partial = dst;
  EXPECT_EQ(pixpack_stream_step(&s, 0), PIXPACK_MORE);
  EXPECT_EQ(dst, partial);
  EXPECT_EQ(pixpack_stream_step(&s, SIZE_MAX), PIXPACK_OK);
  std::vector<word> want(dst.size(), guard);
  std::copy(expected.begin(), expected.end(), want.begin() + margin);
  EXPECT_EQ(dst, want);
  EXPECT_EQ(pixpack_stream_step(&s, 0), PIXPACK_OK);
  EXPECT_EQ(pixpack_stream_step(&s, 5), PIXPACK_OK);
  EXPECT_EQ(dst, want);

  // With nothing to write, the first step, of no pixels too, gives the answer.
  pixpack_stream_init(&s, dst.data(), 0, words.data(), 0);
  EXPECT_EQ(pixpack_stream_step(&s, 0), PIXPACK_OK);
  pixpack_stream_init_rect(&s, dst.data(), 40, 0, 3, words.data(), 1);
  EXPECT_EQ(pixpack_stream_step(&s, 0), PIXPACK_TOO_MANY);
  // An error stays: the step after it writes nothing more.
  const word dangling[] = {0x8002, 0x8002, 0x1F};
  pixpack_stream_init(&s, dst.data(), 4, dangling, 3);
  EXPECT_EQ(pixpack_stream_step(&s, 3), PIXPACK_DANGLING_COUNT);
  EXPECT_EQ(pixpack_stream_step(&s, 3), PIXPACK_DANGLING_COUNT);
  EXPECT_EQ(dst, want);
}

// The words are read and nothing past them: in a heap block of their exact
// size (AddressSanitizer sees a read past it), a run that ends where the
// destination's pixel pairs line up and the words' do not stops at the end.
TEST(Bounds, NothingPastTheWordsIsRead) {
  const std::unique_ptr<word[]> words(new word[3]{0x0030, 0x8815, 0x00C4});  // 2,070 pixels
  std::vector<word> dst(2971, guard);
  EXPECT_EQ(pixpack_unpack(dst.data(), 2970, words.get(), 3), PIXPACK_TOO_FEW);
  EXPECT_EQ(pixpack_unpack_rect(dst.data(), 1486, 1485, 2, words.get(), 3), PIXPACK_TOO_FEW);
  pixpack_stream s;
  pixpack_stream_init(&s, dst.data(), 2970, words.get(), 3);
  EXPECT_EQ(pixpack_stream_step(&s, 2000), PIXPACK_MORE);
  EXPECT_EQ(pixpack_stream_step(&s, 2000), PIXPACK_TOO_FEW);
}

}  // namespace
}  // namespace pixpack
