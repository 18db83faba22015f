#pragma once
// Test support: the calling thread writes and reads numbers as a German locale does ("0,5"),
// for as long as the object lives. The locale is made from the system's locale sources into
// a scratch folder, so the machine needs none installed.
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <cstdio>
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
    locale_ = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", duplocale(LC_GLOBAL_LOCALE));
    if (locale_) previous_ = uselocale(locale_);
  }
  ~DecimalCommaLocale() {
    if (locale_) {
      uselocale(previous_);
      freelocale(locale_);
    }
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
  locale_t locale_ = static_cast<locale_t>(0);
  locale_t previous_ = static_cast<locale_t>(0);
};

}  // namespace vyr::testing
