#include "start.h"

#include <QCommandLineParser>
#include <QLineEdit>
#include <QPushButton>

#include "form1.h"

StartRequest parseStart(const QStringList& args) {
  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
  const QCommandLineOption help(QStringList{"h", "help"}), version("version");
  parser.addOptions({help, version});
  StartRequest request;
  const bool parsed = parser.parse(args);
  // The first of them counts even when something else is wrong.
  request.help = parser.isSet(help);
  request.version = parser.isSet(version);
  if (request.help || request.version) return request;
  if (!parsed) {
    const QStringList unknown = parser.unknownOptionNames();
    request.error = unknown.isEmpty() ? parser.errorText()
                                      : (unknown[0].size() == 1 ? "-" : "--") + unknown[0] +
                                            ": unknown option (see --help)";
  } else if (parser.positionalArguments().size() > 1) {
    request.error = "one FILE at most (see --help)";
  } else if (!parser.positionalArguments().isEmpty()) {
    request.file = parser.positionalArguments().front();
  }
  return request;
}

QString startHelp() {
  return QStringLiteral(
      "Usage: pixpack [FILE]\n"
      "Opens the pixpack window, which turns a picture into a C source file that\n"
      "declares it as one run-length packed array of 15-bit GBA colour words.\n"
      "With FILE, the window starts with FILE under \"In\", loaded as \"Get\" loads it.\n"
      "\n"
      "  -h, --help     show this text\n"
      "  --version      show the version\n"
      "\n"
      "Qt's own options, such as -platform and -style, are taken as well.\n"
      "pixpack-convert does the same conversion on the command line.\n");
}

void openAtStart(Form1& form, const QString& file) {
  form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(file);
  form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
}
