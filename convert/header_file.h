#pragma once
// The companion header of an array file: the picture's size as defines and
// the array's extern declaration, so that other files can use the array.
//
//   #ifndef PIXPACK_TITLE_H
//   #define PIXPACK_TITLE_H
//   #define TITLE_WIDTH 240
//   #define TITLE_HEIGHT 160
//   #define TITLE_WORDS 1234
//   extern const unsigned short title[TITLE_WORDS];   (in extern "C" for C++)
//   #endif
//
// unsigned short is u16 in every GBA header, so the header needs none. Lines
// end in CR LF, as in the array file.

#include <cstdint>
#include <string>
#include <string_view>

namespace pixpack {

// The header for an array named name (a C identifier) of width x height
// pixels packed into words body words.
std::string header_text(std::string_view name, int width, int height, std::int64_t words);

}  // namespace pixpack
