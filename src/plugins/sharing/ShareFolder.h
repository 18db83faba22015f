#pragma once
// The files of one share: a folder of their own, made fresh under the app's temporary folder
// when the first file is stored, holding only what this share wrote, and removed with its
// content (and nothing else) when the share ends. Names come from pages and servers, so each
// is checked, and a name never replaces another file of the share.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/Expected.h"
#include "base/Value.h"

namespace vyr {

class ShareFolder {
 public:
  explicit ShareFolder(std::filesystem::path parent) : parent_(std::move(parent)) {}
  ~ShareFolder();
  ShareFolder(const ShareFolder&) = delete;
  ShareFolder& operator=(const ShareFolder&) = delete;

  // Whether a name can name a file of the folder: not empty, ".", ".."; no "/" or NUL; at
  // most 255 bytes.
  static bool acceptsName(std::string_view name);
  // Writes a new file: `name`, or "stem-2.ext", "stem-3.ext" ... when the share holds one of
  // that name already. The path written, or the reason when the name is refused or the file
  // cannot be written.
  Expected<std::string> store(const std::string& name, const Bytes& bytes);
  // The folder, once a file has been stored; empty before.
  const std::filesystem::path& folder() const { return folder_; }

 private:
  Expected<void> makeFolder();
  std::filesystem::path parent_;
  std::filesystem::path folder_;
};

}  // namespace vyr
