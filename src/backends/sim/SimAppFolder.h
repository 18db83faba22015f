#pragma once
// Writes an app folder (config.xml, Info.plist, files under www/) into a scratch folder that
// is removed again with the object: the real files an app developer would write.
#include <filesystem>
#include <string>

namespace vyr::sim {

class SimAppFolder {
 public:
  SimAppFolder();
  ~SimAppFolder();
  SimAppFolder(const SimAppFolder&) = delete;
  SimAppFolder& operator=(const SimAppFolder&) = delete;

  const std::filesystem::path& path() const { return root_; }
  // config.xml with the given inner XML inside <widget>.
  SimAppFolder& config(const std::string& widgetBody);
  SimAppFolder& rawConfig(const std::string& text);
  // Info.plist with the given inner XML inside <dict>.
  SimAppFolder& info(const std::string& dictBody);
  SimAppFolder& file(const std::string& relativePath, const std::string& content);

 private:
  std::filesystem::path root_;
};

}  // namespace vyr::sim
