/*
 * Turns an app folder into a .deb by laying out the installed tree in a hidden staging folder and
 * running dpkg-deb over it. buildDebPackage reads Info.plist and config.xml, has packageIdentity
 * check every field the package needs, and only then writes to the output folder. The tree holds
 * the app, the host with its extension, a launcher, a menu entry and the Debian papers, whose
 * dependencies libraryPackages works out from the programs themselves. The outside tools (readelf,
 * ldd, dpkg, strip, gzip) run through capture. The staging folder goes away on return, whether the
 * build succeeded or not.
 */
#include "app/DebPackage.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "app/CapturedRun.h"
#include "app/PackageFiles.h"
#include "base/PropertyList.h"
#include "platform/SharedLibrary.h"

namespace vyr {
namespace fs = std::filesystem;
namespace {

// Null stands for three cases alike: info is no object, the key is absent, or its value is no
// string. The pointer reaches into info, so it must not outlive it.
const std::string* text(const Value& info, const char* key) {
  const Value* value = info.isObject() ? info.asObject().find(key) : nullptr;
  return value && value->isString() ? &value->asString() : nullptr;
}

// The Debian packages holding the shared libraries these programs name as needed, and those
// the host opens on use (their own dependencies are those packages' business), found as the
// dynamic linker finds them.
std::vector<std::string> libraryPackages(const std::vector<fs::path>& programs) {
  // The first pattern takes the soname from a readelf line, the second the soname and the absolute
  // path from an ldd line such as "libz.so.1 => /lib/libz.so.1 (0x...)". Entries with no "=>
  // /path" do not match and are passed over.
  static const std::regex needed(R"(\(NEEDED\)\s+Shared library: \[(\S+)\])"), found(R"(^\s*(\S+) => (/\S+))");
  std::vector<std::string> paths;
  // Merged /usr: the package may have registered the other spelling.
  auto add = [&](const std::string& path) {
    // Both spellings are asked for: /usr/lib/libz.so.1 adds /lib/libz.so.1, and /lib/libz.so.1
    // adds /usr/lib/libz.so.1.
    paths.push_back(path);
    paths.push_back(path.starts_with("/usr/") ? path.substr(4) : "/usr" + path);
  };
  // Libraries opened at run time are in no NEEDED entry, so they are loaded here to learn their
  // files. One that does not open on this machine adds no dependency.
  for (const char* soname : platform::kLibrariesOpenedOnUse)
    if (auto library = platform::SharedLibrary::open(soname))
      if (auto file = library->file()) add(file->string());
  for (const auto& program : programs) {
    // ldd lists indirect dependencies too, while readelf gives only the direct ones. The set keeps
    // the direct names, and ldd then serves to turn those into paths.
    std::set<std::string> names;
    std::istringstream dynamic(capture({"readelf", "-d", program.string()}).out);
    for (std::string line; std::getline(dynamic, line);)
      if (std::smatch m; std::regex_search(line, m, needed)) names.insert(m[1].str());
    std::istringstream linked(capture({"ldd", program.string()}).out);
    for (std::string line; std::getline(linked, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, found) || !names.count(m[1].str())) continue;
      add(m[2].str());
    }
  }
  // With no paths, dpkg-query -S would have no pattern to search for.
  if (paths.empty()) return {};
  std::vector<std::string> query{"dpkg-query", "-S"};
  query.insert(query.end(), paths.begin(), paths.end());
  std::set<std::string> packages;
  // The exit status is not looked at: dpkg-query reports failure when even one path has no owner,
  // which is usual as each library is asked for under two spellings. The owners it did find are
  // still in the output.
  std::istringstream owners(capture(query).out);
  for (std::string line; std::getline(owners, line);) {
    // An answer reads "zlib1g:amd64: /usr/lib/...", and cutting at the first colon leaves
    // "zlib1g", without the architecture. The comma test skips lines naming several owners before
    // the path; the set drops the repeats.
    std::string name = line.substr(0, line.find_first_of(":,"));
    if (!name.empty() && line.find(',') > line.find(": ")) packages.insert(name);
  }
  return {packages.begin(), packages.end()};
}

// The flush comes before the result is read, so that a full disk shows as false here and not
// unnoticed in the destructor. A file that could not be opened gives false as well.
bool writeText(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  return static_cast<bool>(out.flush());
}

// The control file's extended description: lines of at most 72 columns, each indented by one
// space, paragraphs apart by " .".
std::string extendedDescription(const PackageIdentity& id) {
  std::string out;
  // Refills the text word by word, so line breaks and runs of spaces in it vanish. The 72 columns
  // are counted without the leading space, and a longer word stays whole on a line of its own. An
  // empty text as the first paragraph leaves nothing, not even a separator.
  auto paragraph = [&](const std::string& text) {
    if (!out.empty()) out += " .\n";
    std::string line;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
      if (!line.empty() && line.size() + 1 + word.size() > 72) {
        out += " " + line + "\n";
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) out += " " + line + "\n";
  };
  // Debian wants the synopsis not said again: the description comes in when it says more.
  std::string said = id.description;
  // The synopsis was made without its final full stop, so the comparison drops it here too:
  // "Counts steps." with the synopsis "Counts steps" is not repeated.
  if (said.ends_with('.')) said.pop_back();
  if (said != id.synopsis) paragraph(id.description);
  paragraph("This package holds the " + id.name + " app and the Veyra host that runs it.");
  return out;
}

// What a Debian package tells of itself under /usr/share/doc: who made it and under which terms,
// and its history (one entry per packaged version), compressed as Debian wants.
bool writePackageDocs(const fs::path& docs, const PackageIdentity& id) {
  std::time_t now = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
  char date[64];
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  // Month and day names in English whatever the locale: the changelog's date is RFC 5322's.
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::snprintf(date, sizeof date, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[utc.tm_wday], utc.tm_mday,
                months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  std::string year = std::to_string(utc.tm_year + 1900);
  // The order matters: gzip replaces the changelog with changelog.gz, so the text must be on disk
  // first. Its -n keeps the file name and time out of the compressed file, and any step that fails
  // stops the rest.
  return writeText(docs / "copyright",
                   id.name + " " + id.version + "\n\nCopyright " + year + " " + id.maintainer + "\n\nLicense: " +
                       (id.license.empty() ? "as its author states; config.xml gives none." : id.license) + "\n") &&
         writeText(docs / "changelog", id.package + " (" + id.version + ") unstable; urgency=medium\n\n  * " + id.name +
                                           " " + id.version + ", packaged by veyra.\n\n -- " + id.maintainer + "  " +
                                           date + "\n") &&
         capture({"gzip", "-9n", (docs / "changelog").string()}).ok;
}

// A staging folder that is removed with this object.
struct Scratch {
  // Each object with a path removes that folder when it ends, a copy included, so keep a single
  // one per folder. The error code keeps a failed removal from throwing out of the destructor.
  fs::path path;
  ~Scratch() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

}  // namespace

// Checks the fields one after another and stops at the first that does not serve. The later steps
// paste these values into the control file, the launcher and file names as they are, so a loosened
// pattern here changes what those files may contain.
Expected<PackageIdentity> packageIdentity(const Value& info, const WidgetAbout& about, const fs::path& appDir) {
  PackageIdentity identity;
  const std::string* id = text(info, "CFBundleIdentifier");
  // Debian package names: lower-case letters, digits, "+", "-", "."; two characters at least,
  // beginning with a letter or digit.
  static const std::regex packageName("[a-z0-9][a-z0-9.+-]+");
  // A missing identifier becomes "" here, and the test for it comes below. "Org.Example.App"
  // becomes "org.example.app".
  std::string lower = id ? *id : "";
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // Two patterns are needed: the first sets length and first character on the lower-case form, but
  // would let "+" through, which the second refuses in the identifier as written.
  if (!id || !std::regex_match(lower, packageName) || !std::regex_match(*id, std::regex("[A-Za-z0-9.-]+")))
    return fail("Info.plist's CFBundleIdentifier " + (id ? "\"" + *id + "\"" : std::string("is missing; it")) +
                " must be letters, digits, '.' and '-', two at least, beginning with a letter or digit");
  identity.package = lower;

  const std::string* version = text(info, "CFBundleShortVersionString");
  // "1.2.3" and "1.2.3-1" fit; "v1.2" does not, nor does "1-2-3", since neither part may hold a
  // further hyphen.
  static const std::regex debianVersion("[0-9][A-Za-z0-9.+~]*(-[A-Za-z0-9.+~]+)?");
  if (!version || !std::regex_match(*version, debianVersion))
    return fail("Info.plist's CFBundleShortVersionString " + (version ? "\"" + *version + "\"" : std::string("is missing; it")) +
                " must begin with a digit and hold only letters, digits, '.', '+', '~' (and one '-')");
  identity.version = *version;

  const std::string* name = text(info, "CFBundleDisplayName");
  // A line break would begin a new line in the .desktop file. Bytes above 0x7f pass, so names in
  // UTF-8 are kept.
  bool carried = name && !name->empty() &&
                 std::none_of(name->begin(), name->end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
  if (!carried)
    return fail("Info.plist's CFBundleDisplayName " + (name ? "\"" + *name + "\"" : std::string("is missing; it")) +
                " must be a text without line breaks or control characters, as a .desktop Name is");
  identity.name = *name;

  const std::string* icon = text(info, "CFBundleIconFile");
  if (!icon) return fail("Info.plist's CFBundleIconFile is missing; it names the app's icon, a PNG file in the app folder");
  fs::path iconPath = appDir / *icon;
  std::ifstream in(iconPath, std::ios::binary);
  char signature[8] = {};
  in.read(signature, 8);
  // A read of fewer than eight bytes sets the stream's fail state, so a missing file and a very
  // short one end here too.
  if (!in || std::string(signature, 8) != "\x89PNG\r\n\x1a\n")
    return fail("Info.plist's CFBundleIconFile \"" + *icon + "\": " + iconPath.string() + " is no PNG file");
  identity.icon = iconPath;

  // Debian asks for a maintainer who can be written to: a name and a mail address on a real host.
  static const std::regex mailAddress(R"([^@\s<>,"]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+)");
  // Angle brackets, commas and quotes are kept out because the maintainer is written as a name
  // followed by the address in angle brackets.
  static const std::regex personName(R"([^<>,"\x00-\x1f\x7f]+)");
  if (!std::regex_match(about.authorEmail, mailAddress) || !std::regex_match(about.authorName, personName))
    return fail("config.xml's <author> must give a name and a mail address, as in <author email=\"dev@example.org\">"
                "Your Name</author> (it is the package's maintainer); it has \"" + about.authorName + "\" and email \"" +
                about.authorEmail + "\"");
  identity.maintainer = about.authorName + " <" + about.authorEmail + ">";

  // The synopsis is one line of at most 80 characters; the whole description follows it.
  identity.description = about.description;
  identity.synopsis = identity.name + ", an app run by the Veyra host";
  if (!about.description.empty()) {
    // The first sentence ends at ". "; with none, find gives npos and the whole description is
    // taken.
    std::string first = about.description.substr(0, about.description.find(". "));
    if (first.ends_with('.')) first.pop_back();
    // Cuts at the last space up to index 77, or at 77 when there is none, as rfind then gives npos
    // and min picks 77. With the three dots the result is 80 at most: a space at 70 gives 73.
    if (first.size() > 80) first = first.substr(0, std::min<std::size_t>(first.rfind(' ', 77), 77)) + "...";
    identity.synopsis = first;
  }
  identity.license = about.license;
  return identity;
}

Expected<fs::path> buildDebPackage(const fs::path& appDir, const fs::path& out, const fs::path& host) {
  auto info = readPropertyListFile(appDir / "Info.plist");
  if (!info) return fail("cannot read " + (appDir / "Info.plist").string());
  auto about = readWidgetAbout(appDir / "config.xml");
  if (!about) return std::move(about).failure();
  auto identity = packageIdentity(*info, *about, appDir);
  if (!identity) return std::move(identity).failure();
  const PackageIdentity& id = *identity;
  // Two levels up from the program: /opt/v/bin/veyra leads to /opt/v/lib/veyra. The package
  // repeats this layout under its own folder.
  fs::path extension = host.parent_path().parent_path() / "lib" / "veyra" / "libveyrawebextension.so";
  std::error_code ec;
  if (!fs::is_regular_file(extension, ec)) return fail("the host's web-process extension is missing: " + extension.string());
  Captured printed = capture({"dpkg", "--print-architecture"});
  if (!printed.ok) return fail("dpkg cannot be run (is this a Debian system?)");
  // The tool's answer ends in a line break, which would otherwise land in the control file and the
  // package's file name.
  auto architecture = std::make_optional(printed.out.substr(0, printed.out.find_first_of("\n")));
  fs::create_directories(out, ec);
  if (ec) return fail("cannot create " + out.string() + ": " + ec.message());

  // From here on each return removes the staging folder. The process number keeps two builds into
  // the same folder apart, and the removal below clears what an earlier process of that number may
  // have left.
  Scratch staging{out / ("." + id.package + ".staging-" + std::to_string(::getpid()))};
  fs::remove_all(staging.path, ec);
  fs::path root = staging.path;
  fs::path home = root / "usr" / "lib" / id.package;
  fs::path docs = root / "usr" / "share" / "doc" / id.package;
  for (const auto& folder : {root / "DEBIAN", home / "bin", home / "lib" / "veyra", root / "usr" / "bin",
                             root / "usr" / "share" / "applications", root / "usr" / "share" / "pixmaps", docs})
    if (fs::create_directories(folder, ec); ec) return fail("cannot create " + folder.string() + ": " + ec.message());
  // The app as it is installed: links resolved (its pages' file URLs reach only its own folder).
  // Development files stay behind (PackageFiles.h).
  auto leftOut = packageExclusions(about->packageExclude.value_or(defaultPackageExclusions()));
  fs::create_directories(home / "app", ec);
  // A folder is visited before its contents, so the target folder exists by the time its files are
  // copied.
  for (auto it = fs::recursive_directory_iterator(appDir, fs::directory_options::follow_directory_symlink, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    fs::path relative = it->path().lexically_relative(appDir);
    if (leftOutOfPackage(relative, leftOut)) {
      // Without this the walk would still go down into an excluded folder and test each entry in
      // it.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    fs::path target = home / "app" / relative;
    if (it->is_directory(ec)) fs::create_directories(target, ec);
    else fs::copy_file(it->path(), target, ec);
    // Leaves before the loop's increment, which would overwrite the error that is reported below.
    if (ec) break;
  }
  // Each copy runs only while ec is clear, so the message tells of the first failure.
  if (!ec) fs::copy_file(host, home / "bin" / "veyra", ec);
  if (!ec) fs::copy_file(extension, home / "lib" / "veyra" / extension.filename(), ec);
  if (!ec) fs::copy_file(id.icon, root / "usr" / "share" / "pixmaps" / (id.package + ".png"), ec);
  if (ec) return fail("cannot copy the app's files: " + ec.message());
  // Shipped without their symbols: a tenth of the size, and what Debian asks of packages.
  for (const auto& program : {home / "bin" / "veyra", home / "lib" / "veyra" / extension.filename()})
    if (!capture({"strip", "--strip-unneeded", "--remove-section=.comment", "--remove-section=.note", program.string()}).ok)
      return fail("strip could not take the symbols out of " + program.string());

  // readlink -f lets the launcher be called through a symbolic link. From /usr/bin it reaches
  // ../lib/PACKAGE, and "$@" hands on the user's arguments unchanged.
  fs::path launcher = root / "usr" / "bin" / id.package;
  bool written =
      writeText(launcher, "#!/bin/sh\n# Runs the app with the host it came with, wherever the package was unpacked.\n"
                          "here=$(dirname \"$(readlink -f \"$0\")\")\n"
                          "exec \"$here/../lib/" + id.package + "/bin/veyra\" run \"$here/../lib/" + id.package + "/app\" \"$@\"\n") &&
      writeText(root / "usr" / "share" / "applications" / (id.package + ".desktop"),
                "[Desktop Entry]\nType=Application\nName=" + id.name + "\nExec=" + id.package + "\nIcon=" + id.package +
                    "\nCategories=Utility;\n") &&
      writeText(root / "DEBIAN" / "control",
                "Package: " + id.package + "\nVersion: " + id.version + "\nArchitecture: " + *architecture +
                    "\nMaintainer: " + id.maintainer + "\nSection: misc\nPriority: optional\n" +
                    [&] {
                      std::string depends;
                      // Looks at the programs where they were given, not at the stripped copies.
                      // With no packages found the Depends line is left out altogether.
                      for (const auto& p : libraryPackages({host, extension})) depends += (depends.empty() ? "" : ", ") + p;
                      return depends.empty() ? std::string() : "Depends: " + depends + "\n";
                    }() +
                    "Description: " + id.synopsis + "\n" + extendedDescription(id)) &&
      writePackageDocs(docs, id);
  if (!written) return fail("cannot write the package's files in " + root.string());
  // writeText makes a plain file; the launcher needs its execute bits before dpkg-deb records the
  // modes.
  fs::permissions(launcher, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);

  fs::path deb = out / (id.package + "_" + id.version + "_" + *architecture + ".deb");
  // dpkg-deb writes under a hidden name in the same folder, so the rename puts the finished
  // package in place in one step, and a failed build leaves an earlier .deb as it was.
  fs::path partial = out / ("." + deb.filename().string() + ".partial");
  // --root-owner-group records root as the owner of the files, though the staging folder belongs
  // to whoever runs this.
  if (!capture({"dpkg-deb", "--root-owner-group", "-Zxz", "--build", root.string(), partial.string()}).ok) {
    fs::remove(partial, ec);
    return fail("dpkg-deb could not build the package");
  }
  fs::rename(partial, deb, ec);
  if (ec) {
    fs::remove(partial, ec);
    return fail("cannot write " + deb.string());
  }
  return deb;
}

}  // namespace vyr
