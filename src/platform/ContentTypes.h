#pragma once
// The system's type identifiers for file name extensions, and their MIME types.
#include <optional>
#include <string>

namespace vyr::platform {

class ContentTypes {
 public:
  virtual ~ContentTypes() = default;
  // The preferred type identifier for files with that extension (no leading "."); none for an
  // empty extension. A system that knows nothing of the extension may answer a dynamic one.
  virtual std::optional<std::string> typeIdentifierForExtension(const std::string& extension) = 0;
  // The preferred MIME type of a type identifier; none when the system has none.
  virtual std::optional<std::string> mimeTypeForTypeIdentifier(const std::string& typeIdentifier) = 0;
};

}  // namespace vyr::platform
