// What an array may be called, and the names made from file stems.
#include "array_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "error.h"

namespace pixpack {
namespace {

// Near misses of names that are refused: a reserved word with a suffix (`asm_`, `u16_`), one
// inside a longer word (`mainly`), an underscore before a small letter, a double underscore that
// is not at the start.
TEST(ArrayName, AcceptsCIdentifiers) {
  for (const char* name : {"a", "_", "pic", "Pic_2", "_start", "_x", "a__b", "x86", "interrupt",
                           "u16_", "main_", "asm_", "mainly"})
    EXPECT_NO_THROW(check_array_name(name, "out.c")) << name;
}

TEST(ArrayName, MakesArrayNamesFromFileStems) {
  // Stems are taken byte by byte: the two UTF-8 bytes of an accented letter give two underscores,
  // so `caf\xc3\xa9` becomes `caf__`. A result that would start with a digit, two underscores, or
  // an underscore and a capital gets `pic` in front.
  const std::pair<const char*, const char*> rows[] = {
      {"title", "title"},
      {"title-screen", "title_screen"},
      {"2nd level", "pic_2nd_level"},
      {"", "picture"},
      {"int", "int_"},
      {"u16", "u16_"},
      {"caf\xc3\xa9", "caf__"},
      {"\xc3\xa9t\xc3\xa9", "pic__t__"},
      {"_Bool", "pic_Bool"},
      {"__init__", "pic__init__"},
      {"_x", "_x"},
      {"main", "main_"},
      {"asm", "asm_"},
  };
  for (auto [stem, name] : rows) {
    EXPECT_EQ(array_name_from(stem), name) << stem;
    // Whatever the stem, the name made from it must pass the check itself.
    EXPECT_NO_THROW(check_array_name(array_name_from(stem), "out.c"));
  }
}

// The cause check_array_name gives for name, or "" when it takes it.
std::string refusal(const std::string& name) {
  // Only pixpack's own error counts as a refusal; another exception escapes and fails the test
  // that called.
  try {
    check_array_name(name, "out.c");
  } catch (const error& e) {
    return e.cause();
  }
  return {};
}

TEST(ArrayName, RefusesNamesTheGbaLibrariesDefine) {
  // A name can clash by itself or through what is derived from it in capitals: `screen` is free,
  // but its header would define SCREEN_WIDTH.
  const std::pair<const char*, const char*> rows[] = {
      {"screen", "gives its header the macro SCREEN_WIDTH, which libtonc and libgba define too"},
      {"m3", "gives its header the macro M3_WIDTH, which libtonc defines too"},
      {"vid_mem", "is a name that libtonc defines"},
      {"REG_VCOUNT", "is a name that libtonc and libgba define"},
      {"VBlankIntrWait", "is a name that libtonc and libgba define"},
      {"COLOR", "is a name that libtonc defines"},
      {"unpack", "gives its header the include guard PIXPACK_UNPACK_H, which the decoder defines too"},
      {"PIXPACK_OK", "is a name that the decoder defines"},
      {"pixpack_logo", "begins pixpack_, as the names of the decoder do"},
      {"bn", "is a name that Butano defines"},
      {"BN_LOG", "begins BN_, as the names of Butano do"},
      {"bn_title", "gives its header the macro BN_TITLE_WIDTH, which begins BN_, as the names of Butano do"},
  };
  for (auto [name, cause] : rows) {
    EXPECT_EQ(refusal(name), "array name \"" + std::string(name) + "\" " + cause);
    // A suggestion must not run into a second clash, so it goes through the same check.
    const std::string instead = suggested_array_name(name);
    EXPECT_EQ(refusal(instead), "") << name << " -> " << instead;
  }
  // A suffix is enough to change SCREEN_WIDTH to SCREEN_PIC_WIDTH, but BN_ at the start is only
  // broken up by a prefix.
  EXPECT_EQ(suggested_array_name("screen"), "screen_pic");
  EXPECT_EQ(suggested_array_name("bn_title"), "pic_bn_title");
  // Near misses are names like any other.
  for (const char* name : {"title", "pixpack", "bn2", "screens", "m3_", "vid_mem2", "Div_", "bnx"}) {
    EXPECT_EQ(refusal(name), "") << name;
    EXPECT_EQ(suggested_array_name(name), name);
  }
  EXPECT_EQ(suggested_array_name("int"), "int_");
  EXPECT_EQ(suggested_array_name("title-screen"), "title_screen");
}

// Every name in the decoder's sources, and every guard of the form PIXPACK_NAME_H, is
// in the list: a name added to gba/ without it fails here.
TEST(ArrayName, RefusesEveryNameOfTheDecoder) {
  std::set<std::string> names;
  const std::regex id(R"(\b(PIXPACK|pixpack)_\w+)");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(PIXPACK_GBA_DIR)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".c" && ext != ".h" && ext != ".s")) continue;
    std::ifstream in(entry.path());
    // Kept in a variable because the regex matches point into it.
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    for (auto m = std::sregex_iterator(text.begin(), text.end(), id); m != std::sregex_iterator(); ++m)
      names.insert(m->str());
  }
  // Without this, a folder with no matching sources would leave the set empty and the loop below
  // would pass unnoticed.
  ASSERT_TRUE(names.contains("PIXPACK_UNPACK_H"));
  for (const std::string& name : names) {
    EXPECT_NE(refusal(name), "") << name;
    if (name.starts_with("PIXPACK_") && name.ends_with("_H")) {
      // Drops the 8 characters of PIXPACK_ and the 2 of _H: PIXPACK_UNPACK_H has 16, which leaves
      // the 6 of UNPACK, an array name `unpack` once in small letters.
      std::string stem = name.substr(8, name.size() - 10);
      for (char& c : stem) c = char(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_NE(refusal(stem), "") << stem << " (the guard " << name << ")";
    }
  }
}

}  // namespace
}  // namespace pixpack
