#pragma once
// What Qt's image decoders and encoders say while they run. libpng writes
// its errors to stderr itself and Qt's codecs warn through Qt's log. For the
// life of a codec_messages both are caught: a fault they report becomes the
// cause of the refusal, and nothing reaches the terminal.

#include <QtGlobal>
#include <string>

namespace pixpack {

class codec_messages {
 public:
  codec_messages();
  ~codec_messages();
  codec_messages(const codec_messages&) = delete;
  codec_messages& operator=(const codec_messages&) = delete;

  // Stops catching; what others wrote to stderr meanwhile goes there now.
  void restore_stderr();

  // The first fault a codec reported, or nothing.
  const std::string& fault() const { return fault_; }
  // libpng's first warning: what it met before a fault, often the cause.
  const std::string& png_warning() const { return png_warning_; }

 private:
  void note(const std::string& message) {
    if (fault_.empty()) fault_ = message;
  }
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

  static inline codec_messages* active_ = nullptr;
  static inline QtMessageHandler previous_ = nullptr;
  int capture_ = -1;
  int saved_stderr_ = -1;
  std::string fault_;
  std::string png_warning_;
};

}  // namespace pixpack
