#pragma once
// The desktop's content types (GIO): on this system a type identifier is the MIME type that
// the shared MIME database gives for the file name.
#include "platform/ContentTypes.h"

namespace vyr::gtk {

class GtkContentTypes : public platform::ContentTypes {
 public:
  std::optional<std::string> typeIdentifierForExtension(const std::string& extension) override;
  std::optional<std::string> mimeTypeForTypeIdentifier(const std::string& typeIdentifier) override;
};

}  // namespace vyr::gtk
