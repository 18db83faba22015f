#pragma once
// Test support for the sharing, file opening and other-app services: an app that declares
// them, started on the simulated platform, a small picture and readings of the answers.
// Included by test programs only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/Base64.h"
#include "host/testing/HostTestFixture.h"
#include "media/PictureCodec.h"
#include "plugins/app-launcher/AppAvailability.h"
#include "plugins/app-launcher/AppLauncher.h"
#include "plugins/file-opener/FileOpener.h"
#include "plugins/sharing/Sharing.h"

namespace vyr::testing {

inline std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 4 by 3 PNG picture, the same bytes on every call.
inline Bytes smallPng() {
  auto bitmap = media::Bitmap::create(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) bitmap->setPixel(x, y, media::premultipliedPixel(static_cast<std::uint8_t>(60 * x), 80, 200));
  return *media::encodePng(media::Picture(*bitmap));
}

inline std::string asText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline std::string dataUrl(const std::string& mimeType, const Bytes& bytes) {
  return "data:" + mimeType + ";base64," + base64Encode(bytes);
}

class SharingServicesTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    declareService<Sharing>("Sharing", "Sharing");
    declareService<FileOpener>("FileOpener", "FileOpener");
    declareService<AppAvailability>("AppAvailability", "AppAvailability");
    declareService<AppLauncher>("AppLauncher", "AppLauncher");
    app.config(declaredFeatures());
  }
  void share(const std::string& id, const std::string& action, Array args = {}) { call("Sharing", id, action, std::move(args)); }
  // The one answer for the callback as status and message JSON, "" when there is none.
  std::string answer(const std::string& id) {
    auto found = answers(id);
    if (found.size() != 1) return found.empty() ? "" : "several answers";
    return std::to_string(found.front().status) + " " + found.front().messageJson;
  }
  // Every file in the app's tmp folder (where shares keep their files).
  std::vector<std::string> tmpFiles() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sim->homeFolders().tmp()))
      files.push_back(entry.path().string());
    return files;
  }
  std::filesystem::path documents() const { return sim->homeFolders().documents(); }
};

}  // namespace vyr::testing
