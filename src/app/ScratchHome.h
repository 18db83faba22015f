#pragma once
// The home of an automated run: a fresh folder of its own in the temporary folder, removed
// with all it holds when the run ends, so that a test never reads or changes the user's data.
#include <filesystem>

#include "base/Expected.h"

namespace vyr {

class ScratchHome {
 public:
  static Expected<ScratchHome> make();
  ScratchHome(ScratchHome&& other) noexcept;
  ScratchHome& operator=(ScratchHome&&) = delete;
  ~ScratchHome();

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit ScratchHome(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace vyr
