#pragma once
// The scenario events of the picture and movie picker: what the user chose (its files beside
// the scenario), a cancel, and a source that fails (see docs/scenarios.md). One writer (used by
// a session recording) and one reader (used by the player) for each.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/Expected.h"
#include "platform/ImagePicker.h"

namespace vyr::sim {
class SimPlatform;
}

namespace vyr {

// Keeps bytes in a file beside the scenario, named with the extension (".jpg"); gives the name.
using KeepScenarioFile = std::function<std::string(const Bytes& bytes, const std::string& extension)>;

// picker.pick [type=image|movie] [original=FILE] [edited=FILE] [reference=FILE|URL]
//             [movie=FILE] [metadata=FILE]
// The pictures, the chosen file and the movie are kept beside the scenario; the metadata is a
// JSON file there. A reference that is not a file stays the URL it was.
std::string writePickerChoice(const platform::PickedMedia& media, const KeepScenarioFile& keep);
Expected<platform::PickedMedia> readPickerChoice(const std::string& rest, const std::filesystem::path& folder);
// picker.fail DOMAIN CODE [DESCRIPTION]
std::string writePickerFailure(const platform::Error& error);
Expected<platform::Error> readPickerFailure(const std::string& rest);
inline constexpr const char* kPickerCancel = "picker.cancel";

// None when `verb` is no picker event; otherwise whether it could be played. Files are read
// from `folder`, the scenario's.
std::optional<Expected<void>> playPickerEvent(sim::SimPlatform& device, const std::filesystem::path& folder,
                                              const std::string& verb, const std::string& rest);

}  // namespace vyr
