// pixpack-convert: the window's conversion, for build scripts.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <csignal>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "array_name.h"
#include "array_picture.h"
#include "array_reader.h"
#include "background.h"
#include "changed_file.h"
#include "error.h"
#include "fitting.h"
#include "header_file.h"
#include "image_view.h"
#include "pass.h"
#include "picture_loader.h"
#include "rgb_pixel.h"
#include "rom_file.h"

namespace {

// Turns a command line into one of four kinds of run: print some text, decode an array to a PNG,
// build one ROM, or convert each INPUT to a C file. parse fills the options from one table, which
// --help is printed from too. main checks the values that ROM and C file runs share, and plan
// turns the inputs into jobs, refusing clashing names and paths before a picture is loaded.
// convert then does one job at a time with a shared pass. Usage errors travel as returned texts,
// conversion failures as exceptions.
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

const char* const usage_head =
    "Usage: pixpack-convert [options] INPUT...\n"
    "       pixpack-convert --decode ARRAY.c --width W [-o PNG]\n"
    "       pixpack-convert --rom OUT.gba INPUT...\n"
    "Converts each picture INPUT into a C source file that declares it as one\n"
    "run-length packed array of 15-bit GBA colour words.\n"
    "\n";
// The exit statuses told here have to be kept in step with exit_failed and exit_usage.
const char* const usage_tail =
    "\n"
    "Short options bundle (-Hv) and take their value attached (-oa.c); long ones\n"
    "take it as --output=a.c or --output a.c. -- ends the options.\n"
    "A file whose bytes would not change is left as it is, time stamp and all.\n"
    "Exit status: 0 all written, 1 a conversion failed, 2 usage error.\n";

// Hands status back so that a caller can report and leave in one statement, as in return say(...).
// The text passes through printable because it may carry file names and option values as the user
// typed them.
int say(const std::string& what, int status) {
  std::fprintf(stderr, "pixpack-convert: %s\n", pixpack::printable(what).c_str());
  return status;
}

// An optional without a value means the option was not given, which the checks in plan, decode and
// rom rely on. header and header_beside are separate because --header=HEADER and -H may both be
// given; plan then lets the named file win.
struct options {
  QStringList inputs;
  std::optional<QString> output, name, dir, header, preview, decode, width, background, rom,
      min_run, fit, fill;
  bool header_beside = false;
  bool dither = false;
  bool verbose = false;
  bool help = false, version = false;  // stop at the first of them
  bool list_formats = false;
};

// One row per option: its letter (0 for none), its long name, the value it
// takes (empty for a flag), its line of --help, and where it goes.
struct option_row {
  char letter;
  const char* name;
  const char* value;
  const char* help;
  // Has to agree with value: a bool member for an empty value, an optional for the rest. parse
  // chooses by the kind of member alone, and would ask a flag for a list of values if the two
  // differed.
  std::variant<bool options::*, std::optional<QString> options::*> field;
};

// A valued row whose name a flag row already has is given only as --NAME=VALUE.
const option_row option_table[] = {
    {'o', "output", "OUTPUT",
     "the file to write, - for standard output (default: INPUT with its extension replaced by "
     ".c); one INPUT only",
     &options::output},
    {'n', "name", "NAME",
     "the array's name (default: INPUT's file name, made a C identifier); one INPUT only",
     &options::name},
    {'d', "directory", "DIR", "write the outputs into DIR (default: beside each INPUT)",
     &options::dir},
    {'H', "header", "", "also write a header beside each output (OUTPUT with .h)",
     &options::header_beside},
    {0, "header", "HEADER", "also write the header, as HEADER; one INPUT only", &options::header},
    {0, "preview", "PNG", "also write the picture as the GBA shows it; one INPUT only",
     &options::preview},
    {0, "decode", "ARRAY.c",
     "render an array file written by pixpack as a PNG (default: ARRAY with .png); needs --width",
     &options::decode},
    {0, "width", "W", "the picture's width in pixels, for --decode", &options::width},
    {0, "rom", "OUT.gba",
     "write a GBA ROM that shows the INPUTs one at a time, converted as for their C files "
     "(each at most 240 x 160)",
     &options::rom},
    {0, "min-run", "N",
     "write runs shorter than N pixels, 2 to 16, as that many colour words (default 2): more "
     "words, unpacked faster on the GBA",
     &options::min_run},
    {0, "fit", "WxH",
     "scale the picture to fit inside W x H, centred on the background colour: smaller by "
     "area averaging, larger by whole factors pixel for pixel where they fit, else smoothly",
     &options::fit},
    {0, "fill", "WxH", "scale the picture to cover W x H and keep its middle, as --fit scales",
     &options::fill},
    {0, "dither", "",
     "diffuse what the 5 bits a channel lose, so gradients keep their colour without bands; "
     "areas of one colour keep their words",
     &options::dither},
    {0, "background", "RRGGBB",
     "the colour transparent parts are shown over, as in the window (default EFEFEF)",
     &options::background},
    {'v', "verbose", "",
     "print a line for each picture on standard error: its size, its words and what was written or left unchanged",
     &options::verbose},
    {0, "list-formats", "", "list the picture formats INPUT may have on this machine, and exit",
     &options::list_formats},
    {'h', "help", "", "show this text", &options::help},
    {0, "version", "", "show the version", &options::version},
};

bool takes_value(const option_row& row) { return *row.value != '\0'; }

// Rows given only as --NAME=VALUE go to the parser under this name.
QString attached_only_name(const option_row& row) {
  // QCommandLineParser refuses a second option under a name it already has. --header is both a
  // flag and a valued option, so the valued row is registered as "header value", while the flag
  // row and the rows without a namesake keep their own names.
  for (const option_row& other : option_table)
    if (&other != &row && !takes_value(other) && std::string_view(other.name) == row.name)
      return QString(row.name) + " value";  // not a name anyone types
  return row.name;
}

// with_value tells apart two rows that share a name: "header" with true finds the row that takes
// HEADER, with false the -H row. Null means there is no such row of that kind.
const option_row* row_named(const QString& name, bool with_value) {
  for (const option_row& row : option_table)
    if (name == row.name && takes_value(row) == with_value) return &row;
  return nullptr;
}

const option_row* row_of_letter(QChar letter) {
  // Rows without a letter hold 0 and are passed over, so that a null character in an argument
  // cannot match them.
  for (const option_row& row : option_table)
    if (row.letter && letter == QChar(row.letter)) return &row;
  return nullptr;
}

// The option whose value is missing when the last argument is one, as the
// user would name it (-Ho: -o); the parser itself would only say "after -Ho".
std::optional<std::string> missing_value(const QString& last) {
  if (last.startsWith("--")) {
    const QString name = last.mid(2);
    // A name that is also a flag is complete without a value, so a final --header is the flag and
    // no error, while a final --output is reported.
    if (row_named(name, true) && !row_named(name, false)) return last.toStdString();
    return std::nullopt;
  }
  // Walks a bundle as the parser does: flags are stepped over, and the first letter that takes a
  // value claims the rest of the argument. So -vo gives -o as the one lacking its value, while in
  // -voa.c the value is a.c and nothing is missing.
  for (qsizetype i = 1; last.startsWith('-') && i < last.size(); ++i) {
    const option_row* row = row_of_letter(last[i]);
    if (!row) break;
    if (takes_value(*row)) {
      if (i + 1 < last.size()) break;
      return std::string{'-', row->letter};
    }
  }
  return std::nullopt;
}

// --help: each row's names, then its help wrapped at column 24.
std::string usage_text() {
  constexpr std::size_t column = 24, width = 79;
  std::string text = usage_head;
  for (const option_row& row : option_table) {
    std::string line = "  ";
    if (row.letter) line += std::string{'-', row.letter, ',', ' '};
    line.append("--").append(row.name);
    // A row that shares its name with a flag is shown with =, the only form in which it is
    // accepted: --header=HEADER, but --output OUTPUT.
    if (takes_value(row)) line.append(attached_only_name(row) == row.name ? " " : "=").append(row.value);
    std::istringstream words(row.help);
    for (std::string word; words >> word; line += word) {
      // The first test fails while a line holds just the option's names, so the first word of help
      // stays beside them. After that a word moves to a new line when it and its space would pass
      // column 79.
      if (line.size() > column && line.size() + 1 + word.size() > width) {
        text += line + '\n';
        line.clear();
      }
      // Pads the names, or a fresh empty line, up to the help column, and otherwise puts one space
      // between words. "  -o, --output OUTPUT" is 21 characters long, so it gets three spaces
      // before its help.
      line.size() < column ? line.resize(column, ' ') : line.push_back(' ');
    }
    text += line + '\n';
  }
  return text + usage_tail;
}

// One picture to convert and the files it gives.
struct job {
  // input and output may be "-", for standard input and standard output; plan leaves those out of
  // its table of files.
  QString input, output, header, preview;  // header and preview empty when not asked for
  std::string name;
};

// Parses the arguments into opt; an error text when they are not usable.
std::optional<std::string> parse(QStringList args, options& opt) {
  QCommandLineParser parser;
  // Makes -Hv mean -H and -v, not one option named Hv.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
  for (const option_row& row : option_table) {
    QStringList names{attached_only_name(row)};
    if (row.letter) names.prepend(QString(QChar(row.letter)));
    // An empty value name declares a flag to the parser, so the parser and takes_value agree on
    // which options take a value.
    parser.addOption(QCommandLineOption(names, row.help, row.value));
  }
  // Before the parser: what it cannot tell from the arguments it is given.
  const qsizetype end = args.indexOf("--") == -1 ? args.size() : args.indexOf("--");
  // Starts after the program's name and stops at --, because what follows that is input even when
  // it looks like an option.
  for (qsizetype i = 1; i < end; ++i) {
    QString& a = args[i];
    if (a == "--help" || a == "-h" || a == "--version") {
      // Cutting the list here keeps later mistakes from hiding the help: --help --bogus prints the
      // help, whereas --bogus --help is still an unknown option.
      args.resize(i + 1);  // the first of them is all that counts
      break;
    }
    if (!a.startsWith("--") || !a.contains('=')) continue;
    const QString key = a.section('=', 0, 0);
    const option_row* row = row_named(key.mid(2), true);
    // The name exists only as a flag, so --verbose=1 ends here with "--verbose: takes no value".
    if (!row && row_named(key.mid(2), false)) return key.toStdString() + ": takes no value";
    if (!row) continue;  // unknown: the parser says so
    // Everything after the first = is the value, so --output=a=b names the file a=b, and --output=
    // is refused as empty.
    if (a.section('=', 1).isEmpty()) return key.toStdString() + ": needs a value";
    // Rewrites --header=x.h to --header value=x.h, which the parser knows as the valued option.
    // For a name without a flag namesake the text comes out as it went in.
    a = "--" + attached_only_name(*row) + a.mid(key.size());  // --header=X: the valued row
  }
  // The sizes differ when there is a -- in the arguments; the last one is then an input or the --
  // itself, not an option short of its value.
  if (args.size() == end)
    if (const auto option = missing_value(args.last())) return *option + ": needs a value";
  if (!parser.parse(args)) {
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty()) return parser.errorText().toStdString();
    // The parser gives unknown names without their dashes; one character is taken for a short
    // option, anything longer for a long one.
    return (unknown[0].size() == 1 ? "-" : "--") + unknown[0].toStdString() +
           ": unknown option (see --help)";
  }
  for (const option_row& row : option_table) {
    const QString key = attached_only_name(row);
    // Options are looked up by the name they were registered under, so the two header rows are
    // read apart. When a valued option is repeated the last one counts: -o a.c -o b.c writes b.c.
    if (auto* flag = std::get_if<bool options::*>(&row.field))
      opt.*(*flag) = parser.isSet(key);
    else if (parser.isSet(key))
      opt.*std::get<std::optional<QString> options::*>(row.field) = parser.values(key).last();
  }
  opt.inputs = parser.positionalArguments();
  return std::nullopt;
}

// A path as a key for telling whether two paths name the same file.
QString file_key(const QString& path) {
  // An existing file is followed through symbolic links to its real path. One not yet made has no
  // canonical path, so its absolute path is tidied instead, which gives a.c and ./a.c the same
  // key.
  const QFileInfo info(path);
  return info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
}

// Replaces the last extension only and stays in the same folder: out/cat.v2.c with .h gives
// out/cat.v2.h.
QString with_suffix(const QString& path, const QString& suffix) {
  const QFileInfo info(path);
  return QDir::cleanPath(info.dir().filePath(info.completeBaseName() + suffix));
}

// The jobs the options ask for, or a usage error.
std::optional<std::string> plan(const options& opt, std::vector<job>& jobs) {
  // The checks run from options that cannot go together, through each input's paths and names, to
  // clashes between jobs. jobs may be partly filled when an error is returned, so it is to be used
  // only when nothing is.
  const bool many = opt.inputs.size() > 1;
  if (opt.inputs.isEmpty()) return "no INPUT given (see --help)";
  // main sends a run with --decode elsewhere, so a width that arrives here has no array to apply
  // to.
  if (opt.width) return "--width: only with --decode";
  for (auto [given, what] : {std::pair{opt.output.has_value(), "-o"},
                             {opt.name.has_value(), "-n"},
                             {opt.header.has_value(), "--header"},
                             {opt.preview.has_value(), "--preview"}})
    if (given && many)
      return std::string(what) + ": names one file, but " + std::to_string(opt.inputs.size()) +
             " INPUTs are given (use -d DIR and -H)";
  if (opt.output && opt.dir) return "-o and -d: give one or the other";
  // Standard input is read once and has no name to make outputs or names of;
  // standard output carries the C file alone.
  if (opt.inputs.count("-") > 1) return "-: standard input is given as INPUT twice";
  if (opt.inputs.contains("-") && opt.dir) return "-d: INPUT - has no name to put in DIR; give -o";
  if (opt.header == "-") return "--header=-: the header needs a file; standard output is for the C file";
  if (opt.preview == "-") return "--preview -: the preview needs a file; standard output is for the C file";

  for (const QString& input : opt.inputs) {
    const QFileInfo in(input);
    const bool from_stdin = input == "-";
    job j{input, {}, {}, {}, {}};
    const QDir folder = opt.dir ? QDir(*opt.dir) : in.dir();
    // For in/cat.png this gives in/cat.c, or out/cat.c with -d out. Standard input without -o goes
    // to standard output, as there is no file name to derive one from.
    j.output = opt.output  ? *opt.output
               : from_stdin ? input
                            : QDir::cleanPath(folder.filePath(in.completeBaseName() + ".c"));
    // A header named with --header comes first, even if -H is given as well. -H alone derives the
    // name from the output, which is impossible when that is standard output.
    if (opt.header)
      j.header = *opt.header;
    else if (opt.header_beside && j.output == "-")
      return "-H: the C file goes to standard output; name the header with --header=HEADER";
    else if (opt.header_beside)
      j.header = with_suffix(j.output, ".h");
    if (opt.preview) j.preview = *opt.preview;
    // A name from -n is taken as typed, while one from a file name is first made an identifier.
    // Both are checked below.
    j.name = opt.name    ? opt.name->toStdString()
             : from_stdin ? "picture"
                          : pixpack::array_name_from(in.completeBaseName().toStdString());
    // Turns the exception into a usage error, so one unusable name stops the run before any of the
    // pictures is converted.
    try {
      pixpack::check_array_name(j.name, j.output.toStdString());
    } catch (const pixpack::error& e) {
      return std::string(e.what()) + "; give another with -n, such as -n " +
             pixpack::suggested_array_name(j.name);
    }
    jobs.push_back(j);
  }

  // Names that differ only in case would give headers the same macros and guard.
  QMap<std::string, const job*> by_stem;
  // Pointers into jobs are kept from here on, which is sound only because the vector has stopped
  // growing; another push_back could move its elements.
  for (const job& j : jobs) {
    // Looking up a new stem inserts a null pointer, which marks the first job that has it. Cat and
    // cat share a stem and are refused, while two jobs both named cat pass here and are told apart
    // by their paths below.
    const job*& other = by_stem[pixpack::macro_stem(j.name)];
    if (other && other->name != j.name)
      return j.output.toStdString() + ": array name \"" + j.name + "\" differs from \"" +
             other->name + "\" (" + other->input.toStdString() +
             ") only in case, so both headers would define " + pixpack::macro_stem(j.name) +
             "_WIDTH and PIXPACK_" + pixpack::macro_stem(j.name) +
             "_H; convert one alone, with -n, such as -n " +
             pixpack::suggested_array_name(j.name + "_2");
    if (!other) other = &j;
  }

  // No file is written twice, and no picture is written over.
  struct writer {
    const job* by;  // null: an input picture
    const char* as;
  };
  QMap<QString, writer> written_by;
  // All inputs are entered before any output is looked at, so an output that would overwrite the
  // picture of a later job is found too.
  for (const job& j : jobs)
    if (j.input != "-") written_by[file_key(j.input)] = {nullptr, ""};
  for (const job& j : jobs)
    for (auto [out, as] : {std::pair{j.output, "C file"}, {j.header, "header"}, {j.preview, "preview"}}) {
      // A file not asked for has an empty path, and standard output cannot overwrite a picture.
      if (out.isEmpty() || out == "-") continue;
      const QString key = file_key(out);
      if (pixpack::same_file(j.input, out))  // a hard link too
        return out.toStdString() + ": is the input picture; give another OUTPUT";
      // The first claim on a path is recorded; any later one is a clash, and what the table holds
      // decides which message describes it.
      if (!written_by.contains(key)) {
        written_by[key] = {&j, as};
        continue;
      }
      const writer& other = written_by[key];
      // The path belongs to an input picture, here that of another job or one reached under
      // another spelling.
      if (!other.by) return out.toStdString() + ": is the input picture; give another OUTPUT";
      // Two files of one job share a path, as with -o x.c --preview x.c. The message names both
      // roles, since naming the same input twice would not help.
      if (other.by == &j)
        return out.toStdString() + ": would be both the " + other.as + " and the " + as + " of " +
               j.input.toStdString();
      return out.toStdString() + ": would be written for both " + other.by->input.toStdString() +
             " and " + j.input.toStdString();
    }
  return std::nullopt;
}

// Gives "a.c 1234 bytes written" or "a.c unchanged"; bytes is not used in the second case.
std::string written_or_not(const QString& path, bool changed, qint64 bytes) {
  std::string text = path.toStdString();
  if (!changed) return text + " unchanged";
  text += ' ';
  text += std::to_string(bytes);
  return text + " bytes written";
}

// What the options do to a picture before it is converted.
struct picture_options {
  // Serves twice: under the transparent parts when the picture is loaded, and as the colour handed
  // to fit_picture.
  QRgb background = pixpack::default_background;
  std::optional<pixpack::fitting> fit;
  bool dither = false;
};

// The picture at input as it is converted, for its C file or a ROM alike.
QImage picture_to_convert(const QString& input, const picture_options& how) {
  QImage picture =
      pixpack::load_picture(input, how.background, pixpack::default_allocation_limit_mb,
                            pixpack::dash::is_standard_stream);
  if (how.fit) picture = pixpack::fit_picture(picture, *how.fit, how.background);
  // Has to come after the scaling, which would otherwise blend the diffused pixels into new
  // in-between colours.
  if (how.dither) pixpack::dither_picture(picture);
  return picture;
}

// Hands the pass's bytes on but holds its commit back: the file is made
// ready, and replaces the old one when the picture's other files are ready too.
class held_commit : public pixpack::byte_sink {
 public:
  // Keeps a reference only, so the sink has to outlive this wrapper, as out does in convert.
  explicit held_commit(pixpack::changed_file_sink& to) : to_(to) {}
  const std::string& path() const override { return to_.path(); }
  void open() override { to_.open(); }
  void write(const char* data, std::size_t size) override { to_.write(data, size); }
  // For the pass its output ends here, but the old file is still in place. Whoever made the
  // wrapper has to call commit on the sink itself.
  void commit() override { to_.finish(); }

 private:
  pixpack::changed_file_sink& to_;
};

// Converts one picture into its files; throws pixpack::error. Every file is
// made ready before any replaces its old one, so a failure leaves them all
// as they were: the header's and the preview's are opened first, and the
// preview, which needs no pass, is written before it.
std::string convert(const job& j, const picture_options& how, pixpack::conversion& pass) {
  QImage picture = picture_to_convert(j.input, how);
  const int width = picture.width(), height = picture.height();
  std::optional<pixpack::changed_file_sink> header, preview;
  // Opening both now lets a path that cannot be opened fail before the work of the pass. The
  // header's text has to wait, since it needs the word count.
  if (!j.header.isEmpty()) header.emplace(j.header).open();
  if (!j.preview.isEmpty()) preview.emplace(j.preview).open();
  QByteArray png;
  if (preview) {
    png = pixpack::png_bytes(pixpack::shown_picture(picture), j.preview);  // before the pass paints it
    preview->write(png.constData(), std::size_t(png.size()));
    preview->finish();
  }

  pixpack::image_view view(picture);
  pixpack::changed_file_sink out(j.output, pixpack::dash::is_standard_stream);
  // Given to the pass in place of out, so that the end of the pass does not yet replace the old C
  // file.
  held_commit held(out);
  pass.run(view, held, j.name);
  QByteArray text;
  if (header) {
    // pass.words() belongs to the run just made, and the pass object is shared by all jobs, so it
    // has to be read before the next picture.
    text = QByteArray::fromStdString(pixpack::header_text(j.name, width, height, pass.words()));
    header->write(text.constData(), std::size_t(text.size()));
    header->finish();
  }
  // By now all the files are finished. The C file is committed last, so when it is replaced the
  // header and preview that go with it have been committed already.
  for (auto* sink : {&header, &preview})
    if (*sink) (*sink)->commit();
  out.commit();

  std::string report = j.input.toStdString() + ": " + std::to_string(width) + " x " +
                       std::to_string(height) + " pixels, " + std::to_string(pass.words()) +
                       " words; " + written_or_not(j.output, !out.unchanged(), out.bytes());
  if (header) report += ", " + written_or_not(j.header, !header->unchanged(), header->bytes());
  if (preview) report += ", " + written_or_not(j.preview, !preview->unchanged(), preview->bytes());
  return report;
}

int decode(const options& opt) {
  // Makes its own checks, because a --decode run never reaches plan. Options that shape a
  // conversion are refused rather than silently ignored.
  if (!opt.inputs.isEmpty()) return say("--decode takes no INPUT", exit_usage);
  for (auto [given, what] : {std::pair{opt.name.has_value(), "-n"},
                             {opt.dir.has_value(), "-d"},
                             {opt.header || opt.header_beside, "-H"},
                             {opt.preview.has_value(), "--preview"},
                             {opt.background.has_value(), "--background"},
                             {opt.min_run.has_value(), "--min-run"},
                             {opt.fit.has_value(), "--fit"},
                             {opt.fill.has_value(), "--fill"},
                             {opt.dither, "--dither"}})
    if (given) return say(std::string(what) + ": not with --decode", exit_usage);
  if (!opt.width) return say("--decode: needs --width W", exit_usage);
  bool number = false;
  // toInt clears number for text such as 12px and for values too large for an int, so both get the
  // same message as a width out of range.
  const int width = opt.width->toInt(&number);
  if (!number || width < 1 || width > pixpack::max_side)
    return say("--width: " + opt.width->toStdString() + " is not a whole number from 1 to " +
                   std::to_string(pixpack::max_side),
               exit_usage);
  const QString array = *opt.decode;
  // An array from standard input has no name to put .png to: its PNG goes to standard output.
  const QString png = opt.output ? *opt.output : array == "-" ? array : with_suffix(array, ".png");
  // Catches the derived name as well: --decode art.png without -o would write its PNG over
  // art.png.
  if (array != "-" && png != "-" && file_key(png) == file_key(array))
    return say(png.toStdString() + ": is the array file; give another output", exit_usage);

  try {
    const QImage picture =
        pixpack::load_array_picture(array, width, pixpack::default_allocation_limit_mb,
                                    pixpack::dash::is_standard_stream);
    // The PNG is complete in memory before the output is touched, so an error in loading or
    // encoding leaves an old file alone.
    const QByteArray bytes = pixpack::png_bytes(picture, png);
    const bool changed =
        pixpack::save_if_changed(png, bytes, pixpack::dash::is_standard_stream);
    if (opt.verbose)
      std::fprintf(stderr, "%s: %d x %d pixels; %s\n", array.toStdString().c_str(),
                   picture.width(), picture.height(),
                   written_or_not(png, changed, bytes.size()).c_str());
  } catch (const pixpack::error& e) {
    return say(e.what(), exit_failed);
  } catch (const std::bad_alloc&) {
    // Caught apart from pixpack::error because a bad_alloc says nothing of the file being worked
    // on.
    return say(array.toStdString() + ": not enough memory", exit_failed);
  }
  return 0;
}

// --rom: one ROM of all INPUTs.
int rom(const options& opt, const picture_options& how, int min_run) {
  // --decode is in this list because main brings a run with both options here, where the pair is
  // refused.
  for (auto [given, what] : {std::pair{opt.output.has_value(), "-o"},
                             {opt.name.has_value(), "-n"},
                             {opt.dir.has_value(), "-d"},
                             {opt.header || opt.header_beside, "-H"},
                             {opt.preview.has_value(), "--preview"},
                             {opt.decode.has_value(), "--decode"},
                             {opt.width.has_value(), "--width"}})
    if (given) return say(std::string(what) + ": not with --rom", exit_usage);
  if (opt.inputs.isEmpty()) return say("--rom: no INPUT given (see --help)", exit_usage);
  if (opt.inputs.count("-") > 1)
    return say("-: standard input is given as INPUT twice", exit_usage);
  for (const QString& input : opt.inputs)
    if (pixpack::same_file(input, *opt.rom))
      return say(opt.rom->toStdString() + ": is an input picture; give another ROM", exit_usage);
  pixpack::conversion pass(min_run);
  std::vector<std::string> report;
  try {
    // write_rom is handed a function and not the pictures, so each is prepared by the same steps
    // as for a C file. The function refers to how, which outlives the call.
    pixpack::write_rom(
        *opt.rom, opt.inputs,
        [&how](const QString& input) { return picture_to_convert(input, how); }, how.background,
        pass, report);
  } catch (const pixpack::error& e) {
    // One failing picture ends the whole ROM, unlike a run for C files, which goes on to the next
    // input.
    return say(e.what(), exit_failed);
  } catch (const std::bad_alloc&) {
    return say(opt.rom->toStdString() + ": not enough memory", exit_failed);
  }
  if (opt.verbose)
    for (const std::string& line : report) std::fprintf(stderr, "%s\n", line.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file size limit (ulimit -f) a write fails with "File too large",
  // which is reported like any write error, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // Has to exist before the arguments are read, as QCoreApplication::arguments() depends on it.
  QCoreApplication app(argc, argv);
  options opt;
  if (const auto wrong = parse(QCoreApplication::arguments(), opt)) return say(*wrong, exit_usage);
  if (opt.help) {
    std::fputs(usage_text().c_str(), stdout);
    return 0;
  }
  if (opt.version) {
    std::printf("pixpack-convert %s\n", PIXPACK_VERSION);
    return 0;
  }
  if (opt.list_formats) {
    for (const QByteArray& format : QImageReader::supportedImageFormats())
      std::printf("%s\n", format.constData());
    return 0;
  }
  // Comes before the values below are checked, so even a malformed --background is reported as not
  // allowed with --decode.
  if (opt.decode && !opt.rom) return decode(opt);
  picture_options how;
  if (opt.background) {
    const auto colour = pixpack::parse_background(*opt.background);
    if (!colour)
      return say("--background " + opt.background->toStdString() + ": not a colour RRGGBB",
                 exit_usage);
    how.background = *colour;
  }
  if (opt.fit && opt.fill) return say("--fit and --fill: give one or the other", exit_usage);
  for (auto [given, way, what] : {std::tuple{opt.fit, pixpack::fitting::way::fit, "--fit "},
                                  {opt.fill, pixpack::fitting::way::fill, "--fill "}}) {
    if (!given) continue;
    // parse_fitted_size works the other way round from parse_background: a result is the error
    // text, and no result means size has been filled in.
    pixpack::fitting size{way};
    if (const auto wrong = pixpack::parse_fitted_size(*given, size))
      return say(what + given->toStdString() + ": " + *wrong, exit_usage);
    how.fit = size;
  }
  how.dither = opt.dither;
  int min_run = pixpack::default_min_run;
  if (opt.min_run) {
    bool number = false;
    min_run = opt.min_run->toInt(&number);
    // The default is also the smallest value accepted, so --min-run 1 is refused.
    if (!number || min_run < pixpack::default_min_run || min_run > pixpack::max_min_run)
      return say("--min-run: " + opt.min_run->toStdString() + " is not a whole number from " +
                     std::to_string(pixpack::default_min_run) + " to " +
                     std::to_string(pixpack::max_min_run),
                 exit_usage);
  }
  // Branches off before plan, whose jobs each have a C file and an array name; rom checks the
  // inputs itself.
  if (opt.rom) return rom(opt, how, min_run);
  std::vector<job> jobs;
  if (const auto wrong = plan(opt, jobs)) return say(*wrong, exit_usage);

  // One pass object for all pictures: its buffers are made once.
  pixpack::conversion pass(min_run);
  int status = 0;
  // Each picture has its own try, so a failure does not keep the later ones from being converted.
  // Success never resets status, so one failure is enough for the run to end with 1.
  for (const job& j : jobs) {
    try {
      const std::string report = convert(j, how, pass);
      // Never on standard output, which may carry the array itself.
      if (opt.verbose) std::fprintf(stderr, "%s\n", report.c_str());
    } catch (const pixpack::error& e) {
      status = say(e.what(), exit_failed);
    } catch (const std::bad_alloc&) {
      status = say(j.input.toStdString() + ": not enough memory", exit_failed);
    }
  }
  return status;
}
