// --fit and --fill: the size asked for, where the picture lands, how it is scaled.
#include "fitting.h"

#include <gtest/gtest.h>

#include <QRect>
#include <random>

#include "zone_plate.h"

namespace pixpack {
namespace {

constexpr QRgb blue = 0xFF0000FF, red = 0xFFFF0000;

QImage filled(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

QImage noise(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFF));
  return image;
}

// The smallest rectangle holding every pixel that is not the background.
QRect picture_part(const QImage& image, QRgb background) {
  QRect part;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != background) part |= QRect(x, y, 1, 1);
  return part;
}

TEST(Fitting, ParsesSizes) {
  const struct {
    const char* text;
    int width, height;  // 0: refused
    const char* says;
  } cases[] = {
      {"240x160", 240, 160, ""},
      {"1x1", 1, 1, ""},
      {"32768x512", 32768, 512, ""},  // 2^24 pixels, the most
      {"4096x4096", 4096, 4096, ""},
      {"0240x0160", 240, 160, ""},
      {"4096x4097", 0, 0, "16781312 pixels, more than the 16777216"},
      {"24929x673", 0, 0, "16777217 pixels, more than the 16777216"},
      {"32769x1", 0, 0, "width must be from 1 to 32768"},
      {"1x32769", 0, 0, "height must be from 1 to 32768"},
      {"99999999999x1", 0, 0, "width must be from 1 to 32768"},
      {"0x160", 0, 0, "width must be from 1 to 32768"},
      {"240x0", 0, 0, "height must be from 1 to 32768"},
      {"240", 0, 0, "not a size WxH"},
      {"240x", 0, 0, "not a size WxH"},
      {"x160", 0, 0, "not a size WxH"},
      {"240x160x2", 0, 0, "not a size WxH"},
      {"-240x160", 0, 0, "not a size WxH"},
      {"+240x160", 0, 0, "not a size WxH"},
      {"240 x 160", 0, 0, "not a size WxH"},
      {"240x160 ", 0, 0, "not a size WxH"},
      {"", 0, 0, "not a size WxH"},
  };
  for (const auto& c : cases) {
    fitting size;
    const auto wrong = parse_fitted_size(QString::fromLatin1(c.text), size);
    if (c.width) {
      EXPECT_FALSE(wrong) << c.text << ": " << *wrong;
      EXPECT_EQ(size.width, c.width) << c.text;
      EXPECT_EQ(size.height, c.height) << c.text;
    } else {
      ASSERT_TRUE(wrong) << c.text;
      EXPECT_NE(wrong->find(c.says), std::string::npos) << c.text << ": " << *wrong;
    }
  }
}

// A picture of one colour lands exactly where it should on the background.
TEST(Fitting, SizeAndCentring) {
  using enum fitting::way;
  const struct {
    const char* what;
    int width, height;
    fitting to;
    QRect part;
  } cases[] = {
      {"wide", 480, 160, {fit, 240, 160}, {0, 40, 240, 80}},
      {"tall", 170, 480, {fit, 240, 160}, {91, 0, 57, 160}},  // 56.7 columns
      {"small, whole factor", 120, 80, {fit, 240, 160}, {0, 0, 240, 160}},
      {"small, whole factor, tall", 60, 80, {fit, 240, 160}, {60, 0, 120, 160}},
      {"small, smooth", 100, 100, {fit, 240, 160}, {40, 0, 160, 160}},
      {"one pixel", 1, 1, {fit, 240, 160}, {40, 0, 160, 160}},
      {"exact", 240, 160, {fit, 240, 160}, {0, 0, 240, 160}},
      {"as wide, less tall", 240, 100, {fit, 240, 160}, {0, 30, 240, 100}},
      {"a pixel wider", 241, 160, {fit, 240, 160}, {0, 0, 240, 159}},
      {"odd room", 240, 157, {fit, 240, 160}, {0, 1, 240, 157}},
      {"a line", 3000, 1, {fit, 240, 160}, {0, 79, 240, 1}},  // never thinner than a pixel
      {"fill, wide", 480, 160, {fill, 240, 160}, {0, 0, 240, 160}},
      {"fill, tall", 160, 480, {fill, 240, 160}, {0, 0, 240, 160}},
      {"fill, small", 100, 33, {fill, 200, 60}, {0, 0, 200, 60}},
      {"fill, a line", 1, 3000, {fill, 240, 160}, {0, 0, 240, 160}},
  };
  for (const auto& c : cases) {
    const QImage fitted = fit_picture(filled(c.width, c.height, red), c.to, blue);
    EXPECT_EQ(fitted.size(), QSize(c.to.width, c.to.height)) << c.what;
    EXPECT_EQ(fitted.format(), QImage::Format_RGB32) << c.what;
    EXPECT_EQ(picture_part(fitted, blue), c.part) << c.what;
  }
}

// fill keeps the middle: which source pixels reach the corners of the result.
TEST(Fitting, FillKeepsTheMiddle) {
  using enum fitting::way;
  const struct {
    const char* what;
    int width, height;
    fitting to;
    QPoint top_left, bottom_right;  // in the source
  } cases[] = {
      {"wide, as tall", 200, 40, {fill, 100, 40}, {50, 0}, {149, 39}},
      {"tall, as wide", 40, 200, {fill, 40, 100}, {0, 50}, {39, 149}},
      // Doubled: 200 x 66 of which the middle 60 rows, so half a source row
      // is cut at each end.
      {"whole factor", 100, 33, {fill, 200, 60}, {0, 1}, {99, 31}},
      {"whole factor, tall", 33, 100, {fill, 60, 200}, {1, 0}, {31, 99}},
  };
  for (const auto& c : cases) {
    QImage source(c.width, c.height, QImage::Format_RGB32);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) source.setPixel(x, y, qRgb(x, y, 7));
    const QImage fitted = fit_picture(source, c.to, blue);
    const QRgb first = fitted.pixel(0, 0), last = fitted.pixel(c.to.width - 1, c.to.height - 1);
    EXPECT_EQ(QPoint(qRed(first), qGreen(first)), c.top_left) << c.what;
    EXPECT_EQ(QPoint(qRed(last), qGreen(last)), c.bottom_right) << c.what;
  }
  // Not a whole factor: 480 x 160 of 160 x 480 cut to its middle 107 rows,
  // rows 186 to 292, each side left as much as the other.
  QImage tall(160, 480, QImage::Format_RGB32);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 160; ++x) tall.setPixel(x, y, qRgb(0, y / 2, 0));
  const QImage fitted = fit_picture(tall, {fill, 240, 160}, blue);
  EXPECT_NEAR(qGreen(fitted.pixel(120, 0)), 93, 1);
  EXPECT_NEAR(qGreen(fitted.pixel(120, 159)), 146, 1);
}

// Enlarged by a whole factor, every pixel becomes a block of itself, also on
// a picture wide enough for fixed-point stepping to drift.
TEST(Fitting, WholeFactorsArePixelExact) {
  const struct {
    int width, height;
    fitting to;
    int factor;
  } cases[] = {
      {120, 80, {fitting::way::fit, 240, 160}, 2},
      {4681, 1, {fitting::way::fit, 32767, 7}, 7},
      {30, 20, {fitting::way::fill, 90, 59}, 3},
  };
  for (const auto& c : cases) {
    const QImage source = noise(c.width, c.height, 5);
    const QImage fitted = fit_picture(source, c.to, blue);
    int wrong = 0;
    for (int y = 0; y < c.height * c.factor && y < c.to.height; ++y)
      for (int x = 0; x < c.width * c.factor; ++x)
        wrong += fitted.pixel(x, y) != source.pixel(x / c.factor, y / c.factor);
    EXPECT_EQ(wrong, 0) << c.width << " x " << c.height;
  }
}

// A zone plate, cos(k r^2), of 2400 x 1600 whose rings reach a quarter cycle a
// pixel in the corners, fitted to 240 x 160. Its rings finer than the result's
// Nyquist limit must fade to grey rather than come back as false coarse rings:
// the contrast (rms about mid grey) of the result, by the source's local
// frequency in multiples of that limit.
TEST(Fitting, ZonePlateShowsNoMoire) {
  const testing::zone_plate plate{2400, 1600};
  const QImage fitted = fit_picture(plate.image(), {fitting::way::fit, 240, 160}, blue);
  ASSERT_EQ(fitted.size(), QSize(240, 160));
  auto contrast = [&](double from, double to) { return plate.contrast(fitted, from, to); };
  // Sampling each tenth pixel keeps about 90 everywhere; area averaging
  // measures 85, 16 and 8.
  EXPECT_GT(contrast(0, 0.5), 80) << "the coarse rings keep their contrast";
  EXPECT_LT(contrast(1, 9), 20) << "past the Nyquist limit";
  EXPECT_LT(contrast(2, 9), 10) << "past twice the Nyquist limit";
}

}  // namespace
}  // namespace pixpack
