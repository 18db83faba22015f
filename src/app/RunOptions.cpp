/*
 * Turns the words of the run and dev commands into a RunOptions, or into one line of error.
 * parseRunOptions walks the words once, taking an option's value from the word after it, and reads
 * plain words as the app folder, then the URL or file. parseDevOptions takes out --url, passes the
 * rest to parseRunOptions and then sets the development fields, so an option added for run works
 * for dev too.
 */
#include "app/RunOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "app/AppFolderCheck.h"
#include "base/CLocale.h"

namespace vyr {
namespace {

// "390x844": both numbers positive and at most 10000.
[[nodiscard]] bool parseSize(const std::string& text, int& width, int& height) {
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  // At most five digits reach stoi, so it can't overflow; the range check then refuses values such
  // as 99999. The split is at the first x, so 1x2x3 fails on 2x3.
  auto number = [](const std::string& s, int& out) {
    if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoi(s);
    return out > 0 && out <= 10000;
  };
  return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

[[nodiscard]] bool parseSeconds(const std::string& text, double& seconds) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod sets errno only on failure, so it is cleared first. The whole text must be used up:
  // 2.5s stops at the s and is refused. So are inf and nan, which strtod itself accepts.
  errno = 0;
  CLocaleScope numbers;
  seconds = std::strtod(text.c_str(), &end);
  return errno == 0 && end && *end == '\0' && std::isfinite(seconds) && seconds > 0;
}

}  // namespace

Expected<RunOptions> parseRunOptions(const std::vector<std::string>& words) {
  RunOptions options;
  std::optional<std::filesystem::path> appDir;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // Takes the next word as the value and moves i past it, so the loop doesn't read it again as
    // an option or an app folder.
    auto value = [&](std::string& out) {
      if (i + 1 >= words.size()) return false;
      out = words[++i];
      return true;
    };
    std::string v;
    if (word == "--exit-after-load") {
      options.exitAfterLoad = true;
    } else if (word == "--inspect") {
      options.inspect = true;
    } else if (word == "--screenshot") {
      if (!value(v) || v.empty()) return fail("--screenshot needs a file name");
      options.screenshot = v;
    } else if (word == "--log-file") {
      if (!value(v) || v.empty()) return fail("--log-file needs a file name");
      options.logFile = v;
    } else if (word == "--record") {
      if (!value(v) || v.empty()) return fail("--record needs a file name");
      options.record = v;
    } else if (word == "--exit-after") {
      double seconds = 0;
      if (!value(v) || !parseSeconds(v, seconds)) return fail("--exit-after needs a number of seconds above 0");
      options.exitAfterSeconds = seconds;
    } else if (word == "--unsafe-allow-folder") {
      std::error_code ec;
      if (!value(v) || !std::filesystem::is_directory(v, ec)) return fail("--unsafe-allow-folder needs an existing folder");
      auto folder = std::filesystem::absolute(v).lexically_normal();
      // A normalized path can end in a slash and then has no file name: /data/lib/.. becomes
      // /data/, and parent_path turns that into /data.
      options.unsafeAllowedFolders.push_back(folder.has_filename() ? folder : folder.parent_path());
    } else if (word == "--size") {
      if (!value(v) || !parseSize(v, options.width, options.height))
        return fail("--size needs WIDTHxHEIGHT, for example 390x844");
      options.sizeGiven = true;
    } else if (word == "--new-instance") {
      options.newInstance = true;
    } else if (word == "--automation") {
      options.automation = true;
    } else if (word == "--home") {
      if (!value(v) || v.empty()) return fail("--home needs a folder");
      options.home = std::filesystem::absolute(v);
    } else if (word.starts_with("--")) {
      return fail("unknown option " + word);
    } else if (appDir && options.open) {
      return fail("one app folder and one URL or file only (" + *options.open + " and " + word + ")");
    } else if (appDir) {
      options.open = word;
    } else {
      appDir = word;
    }
  }
  if (!appDir) return fail("name the app folder: veyra run APP_DIR");
  // Checked after the loop, so a bad option is reported before a bad app folder.
  if (auto found = findAppFolder(*appDir); !found) return fail(found.error());
  options.appDir = *appDir;
  return options;
}

Expected<RunOptions> parseDevOptions(const std::vector<std::string>& words) {
  std::vector<std::string> rest;
  std::optional<Url> server;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] != "--url") {
      rest.push_back(words[i]);
      continue;
    }
    // With --url as the last word there is nothing to parse and the result is empty. A repeated
    // --url replaces the earlier one.
    std::optional<Url> url = i + 1 < words.size() ? Url::parse(words[++i]) : std::nullopt;
    if (!url || (url->scheme() != "http" && url->scheme() != "https") || !url->host() || url->host()->empty())
      return vyr::fail("--url needs a dev server's http or https URL, for example http://localhost:5173/");
    server = url;
  }
  auto parsed = parseRunOptions(rest);
  if (!parsed) return parsed;
  RunOptions options = std::move(parsed).value();
  options.development = true;
  options.inspect = true;
  options.developmentServer = server;
  return options;
}

}  // namespace vyr
