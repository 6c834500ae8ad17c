// viewer_shot ROM PNG [KEY...]: runs a ROM in mGBA, presses each KEY (right,
// left, select) once a second, and saves the screen a second after the last.
// docs/make_pictures.sh makes the README's picture of the viewer with it.
#include <QImage>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

#include "gba_screen.h"

int main(int argc, char** argv) try {
  using namespace rom_test;
  const std::map<std::string, std::uint32_t> keys = {
      {"right", key_right}, {"left", key_left}, {"select", key_select}};
  if (argc < 3) {
    std::fputs("usage: viewer_shot ROM PNG [right|left|select]...\n", stderr);
    return 2;
  }
  gba_screen gba(argv[1]);
  auto second = [&gba](std::uint32_t held) {
    for (int i = 0; i < 60; ++i) gba.frame(i < 2 ? held : 0);
  };
  second(0);
  for (int i = 3; i < argc; ++i) {
    const auto key = keys.find(argv[i]);
    if (key == keys.end()) throw std::runtime_error(std::string(argv[i]) + ": no such key");
    second(key->second);
  }
  QImage shown(screen_width, screen_height, QImage::Format_RGB32);
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x) {
      const std::uint32_t c = gba.rgb()[std::size_t(y) * screen_width + std::size_t(x)];
      shown.setPixel(x, y, qRgb(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)));
    }
  if (!shown.save(QString::fromLocal8Bit(argv[2]), "PNG"))
    throw std::runtime_error(std::string(argv[2]) + ": cannot write");
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "viewer_shot: %s\n", e.what());
  return 1;
}
