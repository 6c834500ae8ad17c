// The figures of --fit and --dither: a zone plate fitted to 240 x 160 past its
// Nyquist limit, a gradient's 8 x 8 means truncated and dithered, and what
// dithering adds to the photographs' files.
// usage: fit_dither_bench [PHOTOGRAPH...]
#include <QGuiApplication>
#include <cstdio>

#include "array_file.h"
#include "background.h"
#include "dither.h"
#include "fitting.h"
#include "gradient.h"
#include "image_view.h"
#include "pass.h"
#include "picture_loader.h"
#include "zone_plate.h"

namespace {

using namespace pixpack;

// Prints three independent sets of figures on standard output, and keeps every result in memory.
// The zone plate and the gradient are drawn by testing helpers and measured against their own
// source. Each photograph goes through the conversion pass twice, before and after dithering, to
// compare the bytes and words that come out. The figures are printed and not judged, so a missed
// goal does not change the exit status.
struct file_size {
  std::size_t bytes;
  int words;
};

// Takes the picture by value because the pass paints over what it reads. QImage shares pixels
// until the first write, so the caller's picture stays whole and can be dithered and converted
// again.
file_size converted(QImage picture) {
  image_view view(picture);
  string_sink out;
  conversion pass;
  pass.run(view, out, "picture");
  return {out.text.size(), pass.words()};
}

void zone_plate_figures() {
  const testing::zone_plate plate{2400, 1600};
  const QImage source = plate.image();
  std::printf("zone plate 2400 x 1600 to 240 x 160: contrast (rms about grey; source 90)\n");
  std::printf("  rings, times the Nyquist limit   0-0.5    1-2    2-9    1-9\n");
  const QImage ours = fit_picture(source, {fitting::way::fit, 240, 160}, default_background);
  // The baseline: FastTransformation picks one pixel without averaging, here one in ten along each
  // axis (2400 / 240 and 1600 / 160), so rings too fine for the small picture alias instead of
  // fading to grey.
  const QImage sampled = source.scaled(240, 160, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  for (auto [what, fitted] :
       {std::pair{"--fit (area averaging)   ", &ours}, {"every tenth pixel        ", &sampled}})
    std::printf("  %s      %5.1f  %5.1f  %5.1f  %5.1f\n", what, plate.contrast(*fitted, 0, 0.5),
                plate.contrast(*fitted, 1, 2), plate.contrast(*fitted, 2, 9),
                plate.contrast(*fitted, 1, 9));
}

void gradient_figures() {
  std::printf(
      "gradient (16, 40, 90) to (120, 160, 230), 240 x 160: widest gap of a block's\n"
      "mean, shown against the source, in any channel\n");
  for (const bool diagonal : {false, true}) {
    testing::picture source = testing::flat(240, 160, 0);
    testing::paint_gradient(source, 0, 0, 240, 160, diagonal);
    // A copy, because source stays the reference that both the truncated and the dithered figures
    // are measured against.
    testing::picture dithered = source;
    dither(dithered.pixels, 240, 240, 160);
    std::printf("  %-10s 8 x 8: truncated %.2f, dithered %.2f;  4 x 4: %.2f, %.2f\n",
                diagonal ? "diagonal" : "along rows", testing::worst_block(source, source, 8),
                testing::worst_block(source, dithered, 8), testing::worst_block(source, source, 4),
                testing::worst_block(source, dithered, 4));
  }
}

void photo_figures(const char* path) {
  QImage picture = load_picture(QString::fromLocal8Bit(path), default_background);
  const file_size plain = converted(picture);
  dither_picture(picture);
  const file_size dithered = converted(picture);
  // The percentages are growth over the plain conversion: 1000 bytes that become 1080 print as
  // +8.0%.
  std::printf("  %s: %zu -> %zu bytes (%+.1f%%), %d -> %d words (%+.1f%%)\n", path, plain.bytes,
              dithered.bytes, 100.0 * (double(dithered.bytes) / double(plain.bytes) - 1),
              plain.words, dithered.words,
              100.0 * (double(dithered.words) / double(plain.words) - 1));
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  zone_plate_figures();
  gradient_figures();
  std::printf("--dither on the photographs (goal: at most +10%%)\n");
  if (argc > 1)
    for (int i = 1; i < argc; ++i) photo_figures(argv[i]);
  else
    for (const char* photo : {PIXPACK_SAMPLES "/coffee.png", PIXPACK_SAMPLES "/chelsea.png"})
      photo_figures(photo);
  return 0;
}
