// The pages' file URLs in the real engine: the app's own folders are readable through every way
// a page reads a file, and anything else is refused through each of them, with a rejection line
// in the log, while the page goes on working.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/e2e/E2eFixture.h"
#include "tests/e2e/LoopbackServer.h"

namespace vyr::e2e {
namespace {

namespace fs = std::filesystem;

// Each probe reads `url` one way and leaves its outcome in window.outcome[key].
const char* kProbePage = R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head>
<body><p id="marker">start page</p><script>
window.outcome = {};
window.ran = [];
function done(key, text) { window.outcome[key] = text; }
window.probe = {
  xhr: function (key, url) {
    var xhr = new XMLHttpRequest();
    xhr.open('GET', url);
    xhr.onloadend = function () { done(key, xhr.status + ' ' + xhr.responseText); };
    xhr.send();
  },
  fetch: function (key, url) {
    fetch(url).then(function (r) { return r.text().then(function (t) { done(key, r.status + ' ' + t); }); },
                    function (e) { done(key, 'failed'); });
  },
  img: function (key, url) {
    var img = new Image();
    img.onload = function () { done(key, 'picture ' + img.naturalWidth + 'x' + img.naturalHeight); };
    img.onerror = function () { done(key, 'failed'); };
    img.src = url;
  },
  script: function (key, url) {
    var script = document.createElement('script');
    script.onload = function () { done(key, 'ran ' + window.ran[window.ran.length - 1]); };
    script.onerror = function () { done(key, 'failed'); };
    script.src = url;
    document.head.appendChild(script);
  },
  iframe: function (key, url) {
    var frame = document.createElement('iframe');
    frame.id = key;
    frame.src = url;
    document.body.appendChild(frame);
  }
};
// What a probe's frame shows: its text, or that it stayed empty.
window.frameText = function (key) {
  try {
    var body = document.getElementById(key).contentDocument.body;
    return body && body.textContent ? body.textContent : 'empty';
  } catch (e) { return 'unreadable'; }
};
</script></body></html>)";

// Reads files through the probes of the page and compares what the page got with what the log
// says. The same four files lie in several folders, and each file's text names its folder, so an
// outcome tells which folder answered.
class FileAccessStory : public HostStory {
 protected:
  void startProbePage() {
    writeApp("", kProbePage);
    start();
    // The home folders are asked of the platform, which exists only after the start; the probe
    // files are therefore written with the page already up.
    home = platform->homeFolders().home();
    // A sibling of the app folder: for an app in scratch/T this is scratch/T-outside.
    outside = scratch() / (appDir.filename().string() + "-outside");
    for (const auto& [folder, name] : {std::pair{appDir / "www", "www"}, {home / "Documents", "Documents"},
                                       {home / "tmp", "tmp"}, {outside, "outside"}})
      writeProbeFiles(folder, name);
    // A link whose own path lies inside www while its target lies outside, to tell a check of the
    // spelled path from one of the real place.
    fs::create_symlink(outside, appDir / "www" / "link-out");
  }
  // probe.txt, probe.png, probe.js and probe.html, each naming the folder.
  static void writeProbeFiles(const fs::path& folder, const std::string& name) {
    fs::create_directories(folder);
    std::ofstream(folder / "probe.txt") << "text of " << name;
    std::ofstream(folder / "probe.js") << "window.ran.push('" << name << "');";
    std::ofstream(folder / "probe.html") << "<!DOCTYPE html><p>page of " << name << "</p>";
    // Without the variable the picture is looked for from the current directory.
    const char* source = std::getenv("VYR_SOURCE_DIR");
    fs::copy_file(fs::path(source ? source : ".") / "tests/fixtures/photos/wide.png", folder / "probe.png",
                  fs::copy_options::overwrite_existing);
  }
  // Nothing is escaped here, so the path must hold no characters that a URL or a quoted script
  // string would read differently.
  static std::string fileUrl(const fs::path& path) { return "file://" + path.string(); }
  // Runs a probe and gives its outcome, "" when none came.
  std::string read(const std::string& way, const std::string& url) {
    // A fresh key for each probe, so a late answer to an earlier one cannot be taken for this
    // one's.
    std::string key = "p" + std::to_string(++probes_);
    // The URL is pasted into a single-quoted script string and must not contain such a quote. The
    // closing 'asked' makes the script's value a plain string; the real outcome arrives later
    // under the key.
    eval("probe." + way + "('" + key + "', '" + url + "'); 'asked'");
    if (!waitFor("window.outcome['" + key + "'] !== undefined")) return "";
    return eval("window.outcome['" + key + "']");
  }
  // Opens the URL in a new frame and gives what the frame shows once `settled` holds (a
  // refusal is only seen in the log), then a little later.
  std::string frame(const std::string& url, const std::function<bool(const std::string& key)>& settled) {
    // The key is also the id of the frame element, by which frameText finds it again.
    std::string key = "f" + std::to_string(++probes_);
    eval("probe.iframe('" + key + "', '" + url + "'); 'asked'");
    // The result is left unchecked: if the time runs out, the text returned below shows what the
    // frame holds by then.
    waitUntil([&] { return settled(key); });
    // A little more time, so that content arriving after the refusal was logged would still be
    // seen.
    waitUntil([] { return false; }, 0.2);
    return eval("frameText('" + key + "')");
  }
  // Compares whole lines, so a URL that merely begins with `url` is not counted.
  std::size_t rejectionsOf(const std::string& url) const {
    std::size_t n = 0;
    for (const auto& line : logLines()) n += line == "ERROR whitelist rejection: url='" + url + "'";
    return n;
  }
  // Sends a value through the bridge to the Echo service and back, then checks that the marker of
  // the start page is still there. A page that had been navigated away would fail the second part.
  bool pageStillWorks() {
    eval("veyra.exec(function (v) { window.echoed = v; }, null, 'Echo', 'echo', ['still here']); 'sent'");
    return waitFor("window.echoed === 'still here'") && eval("document.getElementById('marker').textContent") == "start page";
  }

  fs::path home;
  fs::path outside;

 private:
  int probes_ = 0;
};

TEST_F(FileAccessStory, TheAppsFoldersAreReadableEveryWay) {
  startProbePage();
  for (const auto& [folder, name] : {std::pair{appDir / "www", "www"}, {home / "Documents", "Documents"}, {home / "tmp", "tmp"}}) {
    SCOPED_TRACE(name);
    std::string base = fileUrl(folder);
    // The engine reports status 0 for a file that was read, hence "0 text of www"; a refusal shows
    // 401 instead.
    EXPECT_EQ(read("xhr", base + "/probe.txt"), std::string("0 text of ") + name);
    EXPECT_EQ(read("fetch", base + "/probe.txt"), std::string("0 text of ") + name);
    EXPECT_EQ(read("img", base + "/probe.png"), "picture 200x100");
    EXPECT_EQ(read("script", base + "/probe.js"), std::string("ran ") + name);
    std::string page = std::string("page of ") + name;
    // The frame counts as settled once it shows the expected text, so a slow load is waited for
    // and a wrong page fails the comparison after the time limit.
    EXPECT_EQ(frame(base + "/probe.html", [&](const std::string& key) { return eval("frameText('" + key + "')") == page; }), page);
  }
  for (const auto& line : logLines()) EXPECT_EQ(line.find("whitelist rejection"), std::string::npos) << line;
}

TEST_F(FileAccessStory, EverythingElseIsRefusedEveryWayAndLogged) {
  startProbePage();
  const std::string secret = fileUrl(outside);
  const std::string www = fileUrl(appDir / "www");
  // Two steps up from www lead to the folder that holds the app: scratch/T/www/../../T-outside is
  // scratch/T-outside.
  const std::string up = "/../../" + outside.filename().string();
  // The same climb with the dots percent-encoded, in both letter cases. URL parsing treats %2e as
  // a dot, so these resolve like the plain ones.
  const std::string escapedUp = "/%2e%2e/%2E%2E/" + outside.filename().string();
  struct Target {
    std::string asked;      // as the page spells it
    std::string requested;  // as the engine asks for it, dot segments resolved
  };
  // Three of the four end up as the same requested URL. The link keeps its spelling, because
  // resolving dot segments works on the text and does not follow links.
  const Target targets[] = {
      {secret, secret},
      {www + "/link-out", www + "/link-out"},
      {www + up, secret},
      {www + escapedUp, secret},
  };
  for (const auto& target : targets) {
    for (const char* way : {"xhr", "fetch", "img", "script"}) {
      // Each way gets the kind of file it can use, so a failure cannot be blamed on a picture or
      // script of the wrong type.
      const char* file = std::string(way) == "img" ? "/probe.png" : std::string(way) == "script" ? "/probe.js" : "/probe.txt";
      std::string url = target.asked + file;
      SCOPED_TRACE(std::string(way) + " " + url);
      // Counted before each probe, because xhr and fetch ask for the same file and several targets
      // resolve to the same URL. Only the difference belongs to this probe.
      std::size_t before = rejectionsOf(target.requested + file);
      std::string outcome = read(way, url);
      std::string rejected = "ERROR whitelist rejection: url='" + target.requested + file + "'";
      // These two can read the response, whose body repeats the log line. A picture or a script
      // element learns only that loading failed.
      if (std::string(way) == "xhr" || std::string(way) == "fetch")
        EXPECT_EQ(outcome, "401 " + rejected);
      else
        EXPECT_EQ(outcome, "failed");
      EXPECT_EQ(rejectionsOf(target.requested + file), before + 1);
    }
    std::string url = target.asked + "/probe.html";
    SCOPED_TRACE("iframe " + url);
    std::size_t before = rejectionsOf(target.requested + "/probe.html");
    // An empty frame looks the same before and after a refusal, so the log decides when the frame
    // is settled.
    auto refused = [&](const std::string&) { return rejectionsOf(target.requested + "/probe.html") > before; };
    EXPECT_EQ(frame(url, refused), "empty");
    // At least one new line is asked for here, not exactly one as with the other ways.
    EXPECT_GT(rejectionsOf(target.requested + "/probe.html"), before);
  }
  // Each probe.js pushes onto this list when it runs, so a length of 0 also rules out a script
  // that ran although its element reported an error.
  EXPECT_EQ(eval("window.ran.length"), "0") << "no refused script ran";

  // Spelled with what the engine leaves unescaped.
  EXPECT_EQ(read("xhr", "file:///etc/hostname?a|b"), "401 ERROR whitelist rejection: url='file:///etc/hostname?a%7Cb'");
  EXPECT_EQ(read("img", secret + "/probe.png?{|}"), "failed");
  // The engine's own cookie jar, inside the app's Library.
  std::string jar = fileUrl(platform->homeFolders().webData() / "cookies.sqlite");
  // The cookie file lies under the app's own home, yet it is refused: being inside the home is not
  // enough to be readable.
  EXPECT_EQ(read("xhr", jar), "401 ERROR whitelist rejection: url='" + jar + "'");
  // A file of the system, as text and as a script.
  EXPECT_EQ(read("xhr", "file:///etc/hostname"), "401 ERROR whitelist rejection: url='file:///etc/hostname'");
  EXPECT_EQ(read("script", "file:///etc/hostname"), "failed");
  // One from the xhr and one from the script. The earlier request with a query was logged under
  // its longer URL and does not count.
  EXPECT_EQ(rejectionsOf("file:///etc/hostname"), 2u);

  // Top-level: the page stays where it was.
  std::string start = eval("location.href");
  // The waits rest on the log, since a refused navigation changes nothing in the page. The address
  // is compared afterwards, and the same document has to answer at the end.
  for (const auto& target : targets) {
    std::string url = target.asked + "/probe.html";
    SCOPED_TRACE("top level " + url);
    std::size_t before = rejectionsOf(target.requested + "/probe.html");
    eval("location.href = '" + url + "'; 'asked'");
    EXPECT_TRUE(waitUntil([&] { return rejectionsOf(target.requested + "/probe.html") > before; }));
    EXPECT_EQ(eval("location.href"), start);
  }
  EXPECT_TRUE(pageStillWorks());
}

TEST_F(FileAccessStory, TopLevelNavigationsReachTheAppsFolders) {
  startProbePage();
  // Each step leaves from the page the last one reached, so the way back into www starts from a
  // page in tmp.
  for (const auto& [folder, name] : {std::pair{home / "Documents", "Documents"}, {home / "tmp", "tmp"}, {appDir / "www", "www"}}) {
    std::string url = fileUrl(folder / "probe.html");
    eval("location.href = '" + url + "'; 'asked'");
    // The address alone could match before the document is parsed, so the body's text is asked for
    // as well; the middle condition guards against a body that is not there yet.
    EXPECT_TRUE(waitFor("location.href === '" + url + "' && document.body && document.body.textContent === 'page of " + name + "'"))
        << name;
  }
}

TEST_F(FileAccessStory, WhatPagesRelyOnStillWorks) {
  LoopbackServer server;
  // The access entry admits the loopback server's address, which the xhr near the end relies on.
  // This is why the test writes its own app instead of calling startProbePage.
  writeApp(R"(<access origin="http://127.0.0.1/*" />)", kProbePage);
  start();
  home = platform->homeFolders().home();
  writeProbeFiles(appDir / "www" / "other", "other");
  // A file page reads its own bundle across the engine's file origins.
  EXPECT_EQ(read("xhr", fileUrl(appDir / "www" / "other" / "probe.txt")), "0 text of other");
  // Data and blob URLs report 200, unlike files, which report 0.
  EXPECT_EQ(read("xhr", "data:text/plain,plain%20data"), "200 plain data");
  eval("window.blobUrl = URL.createObjectURL(new Blob(['blob text'], {type: 'text/plain'})); 'made'");
  EXPECT_EQ(read("fetch", eval("window.blobUrl")), "200 blob text");
  // The markup's quotes are written as %22 and no single quote appears, as the URL is pasted into
  // a single-quoted script string. The 3 by 4 size comes back as "picture 3x4".
  EXPECT_EQ(read("img", "data:image/svg+xml,%3Csvg xmlns=%22http://www.w3.org/2000/svg%22 width=%223%22 height=%224%22/%3E"),
            "picture 3x4");
  std::string allowed = server.url("127.0.0.1", "/allowed");
  EXPECT_EQ(read("xhr", allowed), "200 served /allowed");
  for (const auto& line : logLines()) EXPECT_EQ(line.find("whitelist rejection"), std::string::npos) << line;
}

TEST_F(FileAccessStory, FoldersOpenedForDevelopmentAreReadableAndSaidAtStart) {
  fs::path shared = scratch() / "shared-for-development";
  writeProbeFiles(shared, "shared");
  // Has to be set before the start, when the platform's options are filled from it.
  unsafeAllowedFolders = {shared};
  writeApp("", kProbePage);
  start();
  EXPECT_EQ(read("xhr", fileUrl(shared / "probe.txt")), "0 text of shared");
  std::size_t said = 0;
  for (const auto& line : logLines())
    said += line == "WARNING: for development only, the pages' file URLs may also reach " + shared.string() +
                        " (unsafe: a page reads all it holds).";
  // Exactly one warning for the one folder, not one for each read.
  EXPECT_EQ(said, 1u);
  // Opening one folder leaves the rest refused.
  EXPECT_EQ(read("xhr", "file:///etc/hostname"), "401 ERROR whitelist rejection: url='file:///etc/hostname'");
}

}  // namespace
}  // namespace vyr::e2e
