#pragma once
// The system's share sheet: the user picks a target (another app, the clipboard, mail, ...)
// for a list of items, or cancels. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"

namespace vyr::platform {

struct ShareItem {
  enum class Kind { Null, Text, Picture, File, Url };
  Kind kind = Kind::Null;
  // The text, the image's or file's path, or the URL text.
  std::string value;
  bool operator==(const ShareItem&) const = default;
};

struct ShareRequest {
  std::vector<ShareItem> items;
  std::optional<std::string> subject;
  std::vector<std::string> excludedActivityTypes;
  // Tablets: where the sheet points, in the web view's coordinates.
  std::optional<Rect> anchor;
};

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual bool available() const = 0;
  // `completion` runs once, later, on the main thread: the target the user chose (none when
  // there was none) and whether it took the items.
  virtual void present(ShareRequest request,
                       std::function<void(std::optional<std::string> activityType, bool completed)> completion) = 0;
};

}  // namespace vyr::platform
