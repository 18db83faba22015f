/*
 * Turns the words of a command line into a kind, a command and its arguments, and writes the help
 * and version texts. One table of commands serves both the parser and the help, so a command is
 * recognised exactly when the general help lists it. The texts take the program's name from one
 * process-wide string, so setProgramName has to run before they are asked for.
 */
#include "app/CommandLine.h"

#include <algorithm>

#include "app/InstalledKit.h"

namespace vyr {

// The result is pasted into a command that the help offers for copying, so a real prefix is quoted
// for the shell. With no installed prefix a placeholder stands there for the reader to fill in.
std::string kitPrefixText() {
  auto prefix = installedPrefix();
  return prefix ? shellWord(prefix->string()) : std::string("<veyra's prefix>");
}

// Quotes a word so that a shell reads it back as that one word. Words made only of the listed
// characters stay bare to keep messages readable; whatever is not listed, such as a space, a
// dollar sign or a tilde, brings quotes. An empty word becomes two quotes, since otherwise it
// would vanish from the command.
std::string shellWord(const std::string& word) {
  bool plain = !word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                                       "._/+-=:,@%") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote in the word closes them, adds an
  // escaped quote and opens them again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The table is built at the first call and then kept for the life of the process, so pointers into
// it stay valid. Each entry gives name, arguments, summary and details, and the general help
// prints them in this order. The guide paths and the kit prefix are worked out once, at that first
// call. Details end with their own line break, or are empty when a command has no more to tell.
const std::vector<CommandInfo>& commands() {
  static const std::vector<CommandInfo> list = {
      {"run", "APP_DIR [URL|FILE] [options]",
       "open the app in a window (WebKitGTK), or hand the URL or file to its running instance",
       "  --size WIDTHxHEIGHT     window size; else the size it was left at (390x844 at first)\n"
       "  --new-instance          run beside a running instance of the app (for development)\n"
       "  --screenshot FILE       write a PNG once the first page has loaded and settled\n"
       "  --exit-after-load       end once the first page has loaded (after the screenshot); the\n"
       "                          status is 1 when the start page is missing or fails to load, or\n"
       "                          when the app already runs and this launch only handed over\n"
       "  --exit-after SECONDS    end after that many seconds\n"
       "  --inspect               open WebKit's inspector\n"
       "  --log-file FILE         write the log there too\n"
       "  --record FILE           write the session as a scenario that veyra sim replays\n"
       "  --automation            let a WebDriver session drive the app (WebKitWebDriver starts it so;\n"
       "                          see 'veyra webdriver'); its home is then a scratch folder, unless --home\n"
       "  --home DIR              the app's home folder for this run\n"
       "  --unsafe-allow-folder DIR\n"
       "                          for development only: the pages' file URLs may also reach DIR\n"
       "                          (unsafe: a page reads all it holds); may be given more than once\n"
       "Without a display, a virtual display (Xvfb) of its own is started.\n"},
      {"dev", "APP_DIR [--url URL] [run options]", "run the app for development, reloading it as www/ changes",
       "  --url URL               a dev server's URL (http or https) in place of the start page; the\n"
       "                          whitelist allows its origin for this run only\n"
       "The inspector is on; every change under www/ reloads the page, as F5 and Ctrl+R do; the\n"
       "page's uncaught errors and rejections are logged. The options of run apply too.\n"},
      {"package", "APP_DIR --format deb [--out DIR]", "make a Debian package of the app, with the host that runs it",
       "  --format deb            the package format (deb: dpkg-deb)\n"
       "  --out DIR               where the package goes, the current folder by default\n"
       "The package's name, version and desktop entry come from the app's Info.plist:\n"
       "CFBundleIdentifier, CFBundleShortVersionString, CFBundleDisplayName and CFBundleIconFile (a PNG);\n"
       "its maintainer, description and licence from config.xml's <author email=...>, <description>\n"
       "and <license>.\n"},
      {"webdriver", "[--port N]", "start WebKit's WebDriver server for tests that drive apps (" + guidePath("testing-apps.md") + ")",
       "  --port N                the server's port on 127.0.0.1 (4444 by default)\n"
       "Prints the URL to give a WebDriver client and the capabilities that run an app with --automation\n"
       "through this program. Ctrl+C (or the end of this command) ends the server and its apps.\n"},
      {"create", "DIR", "write a new app (config.xml, Info.plist, www/) that runs at once",
       "Its bundle identifier is org.example. followed by the folder's name in lower case, its\n"
       "spaces and other signs as \"-\" (\"My App\" gives org.example.my-app); Info.plist's\n"
       "CFBundleIdentifier and config.xml's id are the places to change it.\n"},
      {"plugin", "new NAME", "write a new service NAME, built outside this tree with its own host",
       "Writes the folder NAME: the C++ class NAME with one action (src/), its test on the simulated\n"
       "platform (test/), a CMakeLists.txt that builds the host NAME-host (in lower case) against the\n"
       "installed kit with veyra_add_app_host, and app/, an app whose page calls the service through\n"
       "its page module (www/, with types in types/). Then:\n"
       "  cmake -S NAME -B NAME/build -DCMAKE_PREFIX_PATH=" + kitPrefixText() + " && cmake --build NAME/build\n"
       "  ctest --test-dir NAME/build && NAME/build/bin/NAME-host run NAME/app\n"
       "See " + guidePath("plugins.md") + ".\n"},
      {"config", "APP_DIR", "print the configuration the host reads from the app folder", ""},
      {"sim", "APP_DIR SCENARIO [--check]", "play a scenario on the simulated platform",
       "  --check                 compare each answer with the one the scenario recorded; the status\n"
       "                          is 1 at the first that differs, which is named\n"
       "See " + guidePath("scenarios.md") + ".\n"},
      {"help", "[COMMAND]", "show the commands, or one command's options", ""},
  };
  return list;
}

// The match is exact, with no abbreviations and no change of case. The pointer leads into the
// static table, so the caller must not free it; null means that there is no such command.
const CommandInfo* findCommand(const std::string& name) {
  const auto& list = commands();
  auto found = std::find_if(list.begin(), list.end(), [&](const CommandInfo& c) { return c.name == name; });
  return found == list.end() ? nullptr : &*found;
}

namespace {
// A static inside a function exists from its first use, so the name can be read or set even while
// other globals are still being initialised. No lock guards it.
std::string& nameInTexts() {
  static std::string name = "veyra";
  return name;
}
}  // namespace

// This is a reference to the shared string itself, so a later setProgramName changes what a kept
// reference shows.
const std::string& programName() { return nameInTexts(); }
void setProgramName(std::string name) { nameInTexts() = std::move(name); }

std::string versionText() {
  // VYR_VERSION has to be a string literal, as it is joined to the text beside it at compile time.
  std::string version = "veyra " VYR_VERSION;
  // A host with a name of its own still shows what it is built on: "notes-host (veyra X)" for
  // version X, against plain "veyra X".
  return (programName() == "veyra" ? version : programName() + " (" + version + ")") + "\n";
}

std::string generalHelp() {
  const std::string& program = programName();
  std::string text = "usage: " + program + " COMMAND [arguments]\n       " + program + " --help | --version\n\nCommands:\n";
  for (const auto& command : commands()) {
    std::string head = "  " + command.name + " " + command.arguments;
    // Summaries start at column 30, counted from 0, or two spaces after a longer head. The head of
    // create has 12 characters and is padded to 30; that of run has 34 and grows to 36, so its
    // summary sits further right than the others.
    head.resize(std::max<std::size_t>(head.size() + 2, 30), ' ');
    text += head + command.summary + "\n";
  }
  text +=
      "\n'" + program + " help COMMAND' or '" + program + " COMMAND --help' shows a command's options.\n"
      "\nExit status: 0 done; 1 the command failed (a run: the app could not start, or its start page\n"
      "failed with --exit-after-load); 2 the command line is wrong (unknown command or option, bad argument).\n";
  return text;
}

std::string commandHelp(const CommandInfo& command) {
  std::string text = "usage: " + programName() + " " + command.name + " " + command.arguments + "\n" + command.summary + "\n";
  // Commands without details, such as config, end after the summary with no stray blank line.
  if (!command.details.empty()) text += "\n" + command.details;
  return text;
}

// Decides in a fixed order: help or version as the first word, then the command's name, then the
// help command, then a request for help among the arguments, and at last a run. Nothing is printed
// or started here, and the options of a command are not examined. With no words at all the line
// comes back with its default values.
CommandLine parseCommandLine(const std::vector<std::string>& words) {
  CommandLine line;
  if (words.empty()) return line;
  const std::string& first = words.front();
  auto asksHelp = [](const std::string& w) { return w == "--help" || w == "-h"; };
  if (asksHelp(first)) {
    line.kind = CommandLine::Kind::Help;
    return line;
  }
  if (first == "--version") {
    line.kind = CommandLine::Kind::Version;
    return line;
  }
  // The word help is in the table too, so it passes this lookup and is handled further down.
  line.command = findCommand(first);
  if (!line.command) {
    line.kind = CommandLine::Kind::Unknown;
    // The word that matched nothing is kept so that the caller can name it.
    line.word = first;
    return line;
  }
  std::vector<std::string> rest(words.begin() + 1, words.end());
  if (first == "help") {
    // The lookup above has set the command to help itself. It is cleared because a null command
    // with kind Help stands for the general help, while "help run" sets it to the entry of run.
    // Words after the first one are ignored.
    line.command = nullptr;
    line.kind = CommandLine::Kind::Help;
    if (rest.empty()) return line;
    line.command = findCommand(rest.front());
    if (!line.command) {
      line.kind = CommandLine::Kind::Unknown;
      line.word = rest.front();
    }
    return line;
  }
  // A request for help wins wherever it stands, so "run app --size --help" shows the help of run
  // and does not start the app. The command stays set, which tells this case from the general
  // help.
  if (std::any_of(rest.begin(), rest.end(), asksHelp)) {
    line.kind = CommandLine::Kind::Help;
    return line;
  }
  line.kind = CommandLine::Kind::Run;
  // The arguments go on without the command's name: "sim app file --check" leaves app, file and
  // --check, in that order.
  line.arguments = std::move(rest);
  return line;
}

}  // namespace vyr
