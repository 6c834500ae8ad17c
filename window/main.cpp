// pixpack: the window. Closing it ends the program.

#include <QApplication>
#include <csignal>
#include <cstdio>

#include "form1.h"
#include "start.h"

int main(int argc, char** argv) {
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  // Before QApplication, which would abort without a display.
  if (const StartRequest early = parseStart(args); early.help || early.version) {
    if (early.help)
      std::fputs(startHelp().toLocal8Bit().constData(), stdout);
    else
      std::printf("pixpack %s\n", PIXPACK_VERSION);
    return 0;
  }
  // Past a file size limit (ulimit -f) a write fails with "File too large",
  // which "Put" reports like any write error, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication app(argc, argv);
  const StartRequest request = parseStart(QApplication::arguments());
  if (!request.error.isEmpty()) {
    std::fprintf(stderr, "pixpack: %s\n", request.error.toLocal8Bit().constData());
    return 2;
  }
  Form1 form;
  form.show();
  if (!request.file.isEmpty()) openAtStart(form, request.file);
  return app.exec();
}
