/*
 * Writes each line to standard error and, if a log file is open, appends it there and flushes, so
 * that it outlasts a crash of the process.
 */
#include "backends/gtk/window/GtkLog.h"

namespace vyr::gtk {

GtkLog::GtkLog(const std::optional<std::filesystem::path>& file) {
  if (file) file_ = std::fopen(file->c_str(), "a");
}

GtkLog::~GtkLog() {
  if (file_) std::fclose(file_);
}

void GtkLog::write(std::string_view line) {
  std::lock_guard lock(mutex_);
  // The view need not end in a null, so its length bounds the print.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  if (file_) {
    std::fprintf(file_, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(file_);
  }
}

}  // namespace vyr::gtk
