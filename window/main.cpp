// pixpack: the window. Closing it ends the program.

#include <QApplication>
#include <csignal>

#include "form1.h"

int main(int argc, char** argv) {
  // Past a file size limit (ulimit -f) a write fails and "Put" says why.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication app(argc, argv);
  Form1 form;
  form.show();
  return app.exec();
}
