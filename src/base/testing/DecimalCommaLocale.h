#pragma once
// Test support: the process writes and reads numbers as a German locale does ("0,5"), as GTK's
// start-up sets it from such an environment, for as long as the object lives. The locale is
// made from the system's locale sources (package locales) into a scratch folder, so the
// machine needs none generated.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vyr::testing {

class DecimalCommaLocale {
 public:
  DecimalCommaLocale() {
    char pattern[] = "/tmp/veyra-locale-XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder_ = pattern;
    std::string command = "localedef -i de_DE -f UTF-8 '" + (folder_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    (void)std::system(command.c_str());
    setenv("LOCPATH", folder_.c_str(), 1);
    if (const char* current = std::setlocale(LC_NUMERIC, nullptr)) previous_ = current;
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  }
  ~DecimalCommaLocale() {
    std::setlocale(LC_NUMERIC, previous_.c_str());
    unsetenv("LOCPATH");
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  // Whether numbers are now written with a decimal comma (the locale could be made).
  bool active() const {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    return std::string(text) == "0,5";
  }

 private:
  std::filesystem::path folder_;
  std::string previous_ = "C";
};

}  // namespace vyr::testing
