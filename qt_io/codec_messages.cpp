#include "codec_messages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QString>
#include <cstdio>
#include <string_view>

namespace pixpack {

codec_messages::codec_messages() {
  active_ = this;
  previous_ = qInstallMessageHandler(&codec_messages::handle);
  std::fflush(stderr);
  capture_ = ::memfd_create("pixpack-codec-messages", MFD_CLOEXEC);
  saved_stderr_ = capture_ >= 0 ? ::dup(2) : -1;
  if (saved_stderr_ < 0 || ::dup2(capture_, 2) < 0) restore_stderr();
}

codec_messages::~codec_messages() {
  restore_stderr();
  qInstallMessageHandler(previous_);
  active_ = nullptr;
}

void codec_messages::restore_stderr() {
  if (saved_stderr_ >= 0) {
    std::fflush(stderr);
    ::dup2(saved_stderr_, 2);
    ::close(saved_stderr_);
    saved_stderr_ = -1;
    std::string text(64 * 1024, '\0');
    const ssize_t n = ::pread(capture_, text.data(), text.size(), 0);
    text.resize(n > 0 ? std::size_t(n) : 0);
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      end = end == std::string::npos ? text.size() : end + 1;
      const std::string line = text.substr(at, end - at);
      at = end;
      constexpr std::string_view png_error = "libpng error: ";
      if (line.starts_with(png_error))
        note(line.substr(png_error.size(), line.find_last_not_of("\r\n") + 1 - png_error.size()));
      else if (!line.starts_with("libpng warning: "))
        std::fputs(line.c_str(), stderr);
    }
  }
  if (capture_ >= 0) ::close(capture_);
  capture_ = -1;
}

void codec_messages::handle(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
  if (!active_) {
    if (previous_) previous_(type, context, message);
    return;
  }
  // libjpeg's warnings mean damaged data, bar bytes between two markers,
  // which it skips and which many cameras write. libpng's warnings are
  // harmless when reading (colour profiles known to be a little wrong and the
  // like) and say why a write failed. The rest is Qt remarking on a file it
  // read past (a palette longer than the pixels' depth allows): dropped.
  const std::string_view category = context.category ? context.category : "";
  if (category == "qt.gui.imageio.jpeg" && type != QtDebugMsg && type != QtInfoMsg &&
      !message.contains(QLatin1String("extraneous bytes before marker")))
    active_->note(message.toStdString());
  constexpr QLatin1String png_warning("libpng warning: ");
  if (message.startsWith(png_warning) && active_->png_warning_.empty())
    active_->png_warning_ = message.mid(png_warning.size()).toStdString();
}

}  // namespace pixpack
