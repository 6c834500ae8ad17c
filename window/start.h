#pragma once
// How the window starts: its command line, read before QApplication exists
// (which needs a display) for --help and --version, and again after it has
// taken Qt's own options (-platform, -style ...) for FILE.

#include <QString>
#include <QStringList>

class Form1;

struct StartRequest {
  bool help = false, version = false;
  QString file;   // to load at start; empty for none
  QString error;  // why the arguments are not usable; empty when they are
};

StartRequest parseStart(const QStringList& args);
QString startHelp();

// What the user does for a picture: its path typed under "In", then "Get".
void openAtStart(Form1& form, const QString& file);
