// array_check FILE: exits 0 and prints the pixel count when FILE is a
// well-formed array file, else prints why and exits 1. For shell tests.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "array_reader.h"
#include "error.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  try {
    const auto file = pixpack::read_array_file(text.str(), argv[1]);
    std::printf("%zu\n", pixpack::unpack_words(file.words, argv[1]).size());
  } catch (const pixpack::error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
