// The companion header: its defines and declaration for a table of names and sizes.
#include <gtest/gtest.h>

#include <string>

#include "header_file.h"

namespace pixpack {
namespace {

TEST(Header, DeclaresTheArrayWithItsSize) {
  struct row {
    const char* name;
    int w, h;
    std::int64_t words;
    const char* upper;
  };
  // The numbers go to header_text as they stand: no picture is packed here, so words need not be a
  // count that a picture of that size would give. upper is spelt out by hand, which keeps the
  // expected text independent of the case conversion being tested.
  const row rows[] = {
      {"title", 240, 160, 1234, "TITLE"},
      {"Pic_2", 1, 1, 1, "PIC_2"},
      {"_start", 32768, 32768, 65538, "_START"},
      {"x86", 7, 3, 21, "X86"},
  };
  for (const auto& r : rows) {
    const std::string u = r.upper, n = r.name;
    // The macros use the upper-case name, the extern line the name as given: x86 gives
    // x86[X86_WORDS], and _start gives the guard PIXPACK__START_H with both underscores.
    const std::string expected =
        "#ifndef PIXPACK_" + u + "_H\r\n#define PIXPACK_" + u + "_H\r\n\r\n" +  //
        "#define " + u + "_WIDTH " + std::to_string(r.w) + "\r\n" +             //
        "#define " + u + "_HEIGHT " + std::to_string(r.h) + "\r\n" +            //
        "#define " + u + "_WORDS " + std::to_string(r.words) + "\r\n\r\n" +     //
        "#ifdef __cplusplus\r\nextern \"C\" {\r\n#endif\r\n" +                  //
        "/* Unpack with pixpack_unpack(dst, " + u + "_WIDTH * " + u + "_HEIGHT, " + n + ", " + u +
        "_WORDS). */\r\n" +                                              //
        "extern const unsigned short " + n + "[" + u + "_WORDS];\r\n" +  //
        "#ifdef __cplusplus\r\n}\r\n#endif\r\n\r\n#endif\r\n";
    EXPECT_EQ(header_text(r.name, r.w, r.h, r.words), expected) << r.name;
  }
}

}  // namespace
}  // namespace pixpack
