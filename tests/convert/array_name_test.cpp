// What an array may be called, and the names made from file stems.
#include "array_name.h"

#include <gtest/gtest.h>

#include <utility>

namespace pixpack {
namespace {

TEST(ArrayName, AcceptsCIdentifiers) {
  for (const char* name : {"a", "_", "pic", "Pic_2", "_start", "_x", "a__b", "x86", "interrupt",
                           "u16_", "main_", "asm_", "mainly"})
    EXPECT_NO_THROW(check_array_name(name, "out.c")) << name;
}

TEST(ArrayName, MakesArrayNamesFromFileStems) {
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
    EXPECT_NO_THROW(check_array_name(array_name_from(stem), "out.c"));
  }
}

}  // namespace
}  // namespace pixpack
