#pragma once
// `veyra webdriver [--port N]`: WebKit's WebDriver server (WebKitWebDriver) for this program's
// apps. It prints the URL to give a WebDriver client and the capabilities that start an app
// under automation with this very program, and ends the server when it ends itself.
#include <string>
#include <vector>

namespace vyr {

// The words after "webdriver"; the exit status (see CommandLine.h).
int webDriverCommand(const std::vector<std::string>& words);

}  // namespace vyr
