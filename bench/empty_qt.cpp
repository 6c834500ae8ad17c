// An empty program linked to Qt's GUI library, as pixpack-convert is: what
// starting any such program costs, beside which bench/startup_bench.sh puts
// pixpack-convert's own start-up.
#include <QCoreApplication>
#include <QImage>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return QImage().isNull() ? 0 : 1;  // one call into the GUI library, so that it is linked
}
