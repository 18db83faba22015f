#pragma once
// The platform log: standard error, and a file when one is given.
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/Log.h"

namespace vyr::gtk {

class GtkLog : public platform::Log {
 public:
  explicit GtkLog(const std::optional<std::filesystem::path>& file);
  ~GtkLog() override;
  void write(std::string_view line) override;
  // False when the log file could not be opened.
  [[nodiscard]] bool fileOpen() const { return file_ != nullptr; }

 private:
  std::mutex mutex_;
  std::FILE* file_ = nullptr;
};

}  // namespace vyr::gtk
