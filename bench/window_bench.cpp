// Times "Put" in the real Form1, per-row painting and event rounds included.
// usage: window_bench PICTURE OUTPUT [RUNS]   prints two medians in seconds:
//        "Put" in the window, and the same pass over a bare image_view
//        window_bench --make noise|bands W H PICTURE   writes a test picture
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "background.h"
#include "form1.h"
#include "image_view.h"
#include "picture_loader.h"
#include "save_file.h"

namespace {

// noise: every pixel its own word, the most output. bands: runs of 16 pixels
// and few words, so the per-row work of the window weighs the most.
QImage makePicture(const QString& kind, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  QRandomGenerator random(1);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x)
      line[x] = kind == "noise" ? 0xFF000000u | random.generate()
                                : qRgb((x / 16) * 8 & 0xFF, (y / 16) * 8 & 0xFF, 128);
  }
  return image;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void set(Form1& form, const char* name, const QString& text) {
  form.findChild<QLineEdit*>(name)->setText(text);
}
void press(Form1& form, const char* name) { form.findChild<QPushButton*>(name)->click(); }

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() == 6 && args[1] == "--make")
    return makePicture(args[2], args[3].toInt(), args[4].toInt()).save(args[5]) ? 0 : 1;
  if (args.size() < 3 || args.size() > 4) {
    std::fprintf(stderr,
                 "usage: window_bench PICTURE OUTPUT [RUNS]\n"
                 "       window_bench --make noise|bands W H PICTURE\n");
    return 2;
  }
  const int runs = args.size() == 4 ? args[3].toInt() : 3;

  Form1 form;
  form.show();
  QElapsedTimer wait;
  wait.start();
  while (!form.windowHandle()->isExposed() && wait.elapsed() < 5000) QApplication::processEvents();
  set(form, "Text1", args[1]);
  set(form, "Text2", args[2]);
  set(form, "Text3", "pic");

  std::vector<double> put, bare;
  for (int i = 0; i < runs; ++i) {
    press(form, "Command1");  // the picture again, not the black of the last pass
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    press(form, "Command2");
    put.push_back(double(t.nsecsElapsed()) / 1e9);

    // The same pass with no screen and no events: what the window adds.
    QImage picture = pixpack::load_picture(args[1], pixpack::default_background);
    pixpack::image_view view(picture);
    pixpack::save_file_sink out(args[2] + ".bare");
    pixpack::conversion pass;
    t.restart();
    pass.run(view, out, "pic");
    bare.push_back(double(t.nsecsElapsed()) / 1e9);
  }
  std::printf("%.4f %.4f\n", median(put), median(bare));
  return 0;
}
