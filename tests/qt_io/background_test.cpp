// The background colour as the command line's --background takes it.
#include "background.h"

#include <gtest/gtest.h>

namespace pixpack {
namespace {

// Six characters alone are not enough: "0x1234", "+12345" and " 12345" have that length and would
// pass a lenient base-16 conversion, and "##12345" still has six after one # is dropped.
TEST(Background, ParsesSixHexDigits) {
  const struct {
    const char* text;
    // The six digits carry no alpha, so an accepted text gets FF on top: a0B1c2 gives 0xFFA0B1C2.
    // nullopt marks a refusal, distinct from black.
    std::optional<QRgb> colour;
  } cases[] = {
      {"EFEFEF", 0xFFEFEFEF},   {"#202020", 0xFF202020},   {"000000", 0xFF000000},
      {"a0B1c2", 0xFFA0B1C2},   {"FFFFFF", 0xFFFFFFFF},    {"", std::nullopt},
      {"#", std::nullopt},      {"EFEFE", std::nullopt},   {"EFEFEF0", std::nullopt},
      {"GGGGGG", std::nullopt}, {"0x1234", std::nullopt},  {"+12345", std::nullopt},
      {" 12345", std::nullopt}, {"##12345", std::nullopt}, {"-1", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parse_background(QString::fromLatin1(c.text)), c.colour) << c.text;
}

}  // namespace
}  // namespace pixpack
