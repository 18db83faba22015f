/*
 * Creates apps in a temporary folder and checks them as the host would see them. The main test
 * compares the written files with the shipped texts, decodes both pictures, then starts the app on
 * the simulated platform and looks for its start page in the log. The others cover the identifier
 * derived from a folder name and the refusal to write into a folder in use.
 */
#include "app/AppTemplate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/BuiltInServices.h"
#include "backends/sim/SimPlatform.h"
#include "host/VYRConfigParser.h"
#include "host/VYRViewController.h"
#include "media/PictureCodec.h"
#include "platform/Image.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, so a missing file shows up as a failed
// comparison with its expected contents.
std::string read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Unlike a ready-made folder, this one is only a path at first: createApp makes it with the app
// inside, and the destructor clears it even after a failed assertion.
struct Scratch {
  fs::path dir = fs::temp_directory_path() / ("veyra-create-" + std::to_string(::getpid()));
  ~Scratch() { fs::remove_all(dir); }
};

TEST(AppTemplate, NewAppStartsWithItsPageAndTheBridgeScript) {
  Scratch scratch;
  fs::path app = scratch.dir / "My App";
  auto created = createApp(app);
  ASSERT_TRUE(created) << created.error();
  EXPECT_EQ(read(app / "www" / "veyra.js"), bridgeScript());
  // Looking for a known word rules out that the comparison above passed with two empty texts.
  EXPECT_NE(bridgeScript().find("nativeFetchMessages"), std::string::npos);
  EXPECT_NE(read(app / "www" / "index.html").find("<script src=\"veyra.js\"></script>"), std::string::npos);

  auto sim = sim::SimPlatform::install({.appDir = app});
  EXPECT_EQ(sim->bundle().objectForInfoDictionaryKey("CFBundleIdentifier")->asString(), "org.example.my-app");
  // The photo grid marks a selected thumbnail with this picture.
  auto overlay = platform::imageNamed("Overlay.png");
  ASSERT_TRUE(overlay);
  EXPECT_TRUE(media::decodePicture(*overlay)) << "the overlay is a picture";
  // The icon a package of the app takes.
  const Value* icon = sim->bundle().objectForInfoDictionaryKey("CFBundleIconFile");
  ASSERT_TRUE(icon && icon->isString());
  EXPECT_EQ(read(app / icon->asString()), appIcon());
  EXPECT_TRUE(media::decodePicture(Bytes(appIcon().begin(), appIcon().end()))) << "the icon is a picture";
  // The services are registered before the container loads, so that the class names in the new
  // config.xml have something to refer to.
  registerBuiltInServices();
  auto vc = VYRViewController::create();
  vc->viewDidLoad();
  // The page load is queued on the simulated loop; without draining it the line about the finished
  // load would not be in the log yet.
  sim->loop().drain();
  // The feature is written "Device" in config.xml, while the map is keyed by the name in lower
  // case.
  EXPECT_EQ(vc->pluginsMap.at("device"), "VYRDevice");
  auto lines = sim->logLines();
  std::string page = Url::fileUrlWithPath((fs::absolute(app) / "www" / "index.html").lexically_normal().string()).absoluteString();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Finished load of: " + page), lines.end());
}

TEST(AppTemplate, FolderNamesThatDifferInSignsGiveDistinctIdentifiers) {
  struct Row {
    const char* folder;
    const char* identifier;
  };
  // In the last row the two bytes of the accented letter and the space after it form one run of
  // signs, hence a single hyphen after "caf".
  const Row rows[] = {{"myapp", "org.example.myapp"},     {"My App", "org.example.my-app"},
                      {"my_app", "org.example.my-app"},   {"  Notes -- 2 ", "org.example.notes-2"},
                      {"MyApp", "org.example.myapp"},     {"!!!", "org.example.app"},
                      {"café au lait", "org.example.caf-au-lait"}};
  for (const Row& row : rows) EXPECT_EQ(bundleIdentifierFor(row.folder), row.identifier) << row.folder;
}

TEST(AppTemplate, RefusesAFolderThatHoldsSomething) {
  Scratch scratch;
  fs::create_directories(scratch.dir);
  std::ofstream(scratch.dir / "keep.txt") << "mine";
  auto refused = createApp(scratch.dir);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), scratch.dir.string() + " exists and is not an empty folder");
  // The refusal must come before any writing: the old file is intact and no config.xml has
  // appeared.
  EXPECT_EQ(read(scratch.dir / "keep.txt"), "mine");
  EXPECT_FALSE(fs::exists(scratch.dir / "config.xml"));
}

}  // namespace
}  // namespace vyr
