/*
 * Turns the outcome of a picker into one scenario line and such a line back into an outcome, and
 * plays it on the simulated device. The writers hand bytes to the KeepScenarioFile callback and
 * write the name it gives; the readers look those names up in the scenario's folder, so a change
 * to a word or its format has to be made on both sides. Playing parses the line completely before
 * it touches the device, so a bad line changes nothing there.
 */
#include "app/ScenarioPickerEvents.h"

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "app/ScenarioWords.h"
#include "backends/sim/SimPlatform.h"
#include "base/Json.h"

namespace vyr {
namespace {

// None means that the file could not be opened. An empty file gives empty Bytes instead, so
// callers can tell the two apart.
std::optional<Bytes> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The extension a picture's bytes call for.
std::string pictureExtension(const Bytes& bytes) {
  // The size is tested before the bytes are indexed, so empty or very short data falls through to
  // .bin.
  if (bytes.size() > 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return ".jpg";
  if (bytes.size() > 4 && bytes[0] == 0x89 && bytes[1] == 'P') return ".png";
  return ".bin";
}

// A file URL's file kept beside the scenario; other URLs (and unreadable files) as they are.
std::string keptUrl(const Url& url, const KeepScenarioFile& keep) {
  if (!url.isFileUrl()) return url.absoluteString();
  auto bytes = fileBytes(url.path());
  if (!bytes) return url.absoluteString();
  return keep(*bytes, std::filesystem::path(url.path()).extension().string());
}

// A name without a scheme is a file beside the scenario (not one outside it).
Expected<std::filesystem::path> besideScenario(const std::string& name, const std::filesystem::path& folder) {
  std::filesystem::path relative(name);
  // The search for ".." covers the whole text, so a name like a..b.jpg is refused as well, while
  // shots/a.jpg passes.
  if (name.empty() || relative.is_absolute() || name.find("..") != std::string::npos)
    return fail("picker.pick: '" + name + "' is not a file beside the scenario");
  return folder / relative;
}

Expected<Bytes> readBeside(const std::string& name, const std::filesystem::path& folder) {
  VYR_TRY_ASSIGN(auto path, besideScenario(name, folder));
  auto bytes = fileBytes(path);
  if (!bytes) return fail("picker.pick: cannot read " + path.string());
  return *bytes;
}

Expected<Url> urlOrBeside(const std::string& text, const std::filesystem::path& folder) {
  // A colon anywhere makes the text a URL. A plain name becomes a file URL with an absolute path,
  // so its meaning no longer depends on the working directory.
  if (text.find(':') != std::string::npos) {
    auto url = Url::parse(text);
    if (!url) return fail("picker.pick: not a URL: " + text);
    return *url;
  }
  VYR_TRY_ASSIGN(auto path, besideScenario(text, folder));
  return Url::fileUrlWithPath(std::filesystem::absolute(path).lexically_normal().string());
}

}  // namespace

// Absent fields give no word, so an empty choice is the bare verb. The reader splits at
// whitespace, so the names that keep returns must not contain any.
std::string writePickerChoice(const platform::PickedMedia& media, const KeepScenarioFile& keep) {
  std::string line = "picker.pick";
  if (media.mediaType) line += std::string(" type=") + (*media.mediaType == platform::kTypeMovie ? "movie" : "image");
  if (media.originalImage) line += " original=" + keep(*media.originalImage, pictureExtension(*media.originalImage));
  if (media.editedImage) line += " edited=" + keep(*media.editedImage, pictureExtension(*media.editedImage));
  if (media.referenceUrl) line += " reference=" + keptUrl(*media.referenceUrl, keep);
  if (media.mediaUrl) line += " movie=" + keptUrl(*media.mediaUrl, keep);
  if (media.mediaMetadata) {
    // Metadata that cannot be encoded drops only its own word; the rest of the line is still
    // written.
    auto json = encodeJsonMap(*media.mediaMetadata);
    if (json) line += " metadata=" + keep(Bytes(json->begin(), json->end()), ".json");
  }
  return line;
}

Expected<platform::PickedMedia> readPickerChoice(const std::string& rest, const std::filesystem::path& folder) {
  platform::PickedMedia media;
  std::istringstream words(rest);
  std::string word;
  std::map<std::string, bool> seen;
  while (words >> word) {
    // Only the first equals sign splits, so reference=app:x?a=1 gives the name reference and the
    // value app:x?a=1. A word without one gets an empty value and is refused, as are type= and a
    // second type=image.
    auto equals = word.find('=');
    std::string name = word.substr(0, equals), value = equals == std::string::npos ? "" : word.substr(equals + 1);
    if (equals == std::string::npos || value.empty() || seen[name])
      return fail("picker.pick takes NAME=VALUE words, each once (type, original, edited, reference, movie, metadata): '" + word + "'");
    seen[name] = true;
    if (name == "type") {
      if (value != "image" && value != "movie") return fail("picker.pick: type is image or movie");
      media.mediaType = value == "movie" ? platform::kTypeMovie : platform::kTypeImage;
    } else if (name == "original") {
      VYR_TRY_ASSIGN(media.originalImage, readBeside(value, folder));
    } else if (name == "edited") {
      VYR_TRY_ASSIGN(media.editedImage, readBeside(value, folder));
    } else if (name == "reference") {
      VYR_TRY_ASSIGN(media.referenceUrl, urlOrBeside(value, folder));
    } else if (name == "movie") {
      VYR_TRY_ASSIGN(media.mediaUrl, urlOrBeside(value, folder));
    } else if (name == "metadata") {
      VYR_TRY_ASSIGN(auto bytes, readBeside(value, folder));
      auto parsed = parseJson(std::string(bytes.begin(), bytes.end()));
      // A list or a plain number is valid JSON but is refused too, because mediaMetadata takes a
      // map.
      if (!parsed || !parsed->isObject()) return fail("picker.pick: the metadata in " + value + " is no JSON map");
      media.mediaMetadata = parsed->asObject();
    } else {
      return fail("picker.pick: unknown word '" + name + "'");
    }
  }
  return media;
}

std::string writePickerFailure(const platform::Error& error) {
  // The dash fills the place of an empty domain so that the code stays the second word;
  // readPickerFailure turns it back into an empty domain.
  std::string line = "picker.fail " + (error.domain.empty() ? std::string("-") : error.domain) + " " + std::to_string(error.code);
  if (!error.localizedDescription.empty()) line += " " + error.localizedDescription;
  // One line per event: a description's line breaks become spaces.
  for (auto& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}

Expected<platform::Error> readPickerFailure(const std::string& rest) {
  std::istringstream words(rest);
  std::string domain, code, description;
  words >> domain >> code;
  std::getline(words, description);
  auto number = readScenarioNumbers(code, 1);
  // The cast drops a fraction, so 2.5 is compared with 2 and refused, while -3 equals its cast and
  // passes.
  if (domain.empty() || !number || number->numbers[0] != static_cast<long>(number->numbers[0]))
    return fail("picker.fail needs a DOMAIN and a whole CODE");
  // getline leaves the blanks after the code in front of the description; they are cut here, and a
  // description of blanks alone becomes empty.
  auto start = description.find_first_not_of(' ');
  platform::Error error{domain == "-" ? "" : domain, static_cast<long>(number->numbers[0]),
                        start == std::string::npos ? "" : description.substr(start), {}, {}};
  return error;
}

std::optional<Expected<void>> playPickerEvent(sim::SimPlatform& device, const std::filesystem::path& folder,
                                              const std::string& verb, const std::string& rest) {
  auto done = [](bool acted) -> Expected<void> {
    if (!acted) return fail("no picker is up");
    return {};
  };
  if (verb == "picker.pick") {
    VYR_TRY_ASSIGN(auto media, readPickerChoice(rest, folder));
    return done(device.display().pickMedia(media));
  }
  if (verb == kPickerCancel) return done(device.display().cancelPicker());
  if (verb == "picker.fail") {
    VYR_TRY_ASSIGN(auto error, readPickerFailure(rest));
    return done(device.display().failPicker(error));
  }
  // None lets the caller offer the verb to the next group of events instead of failing.
  return std::nullopt;
}

}  // namespace vyr
