#pragma once
// Opening the files the tools read, and reading what is no regular file (a
// pipe, a device) as far as a bound; which path is standard input or output.

#include <QByteArray>
#include <QString>

namespace pixpack {

// Whether the path "-" stands for standard input or output. The command line
// says so; in the window "-" is a file like any other.
enum class dash { is_a_file, is_standard_stream };

// The standard stream (STDIN_FILENO or STDOUT_FILENO, as given) that path
// stands for, or -1 when it names a file: the one place "-" is told apart.
int standard_stream(const QString& path, dash d, int stream);

// A descriptor open for reading path, closed with the object.
class input_file {
 public:
  // Throws error(path, cause): no such file, a folder (not what, "a picture"),
  // the system's cause.
  input_file(const QString& path, dash d, const char* what);
  ~input_file();
  input_file(const input_file&) = delete;
  input_file& operator=(const input_file&) = delete;

  int fd() const { return fd_; }
  // Hands the descriptor over; the object no longer closes it.
  int release();
  bool regular() const { return regular_; }
  // Reads on, up to most bytes; fewer only at the end of the input.
  QByteArray read_up_to(qint64 most);

 private:
  QString path_;
  int fd_ = -1;
  bool regular_ = false;
};

}  // namespace pixpack
