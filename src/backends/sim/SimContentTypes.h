#pragma once
// The simulated system's type identifiers: a fixed table of the common file types, and a
// dynamic identifier (without MIME type) for any other extension, as the phone gives.
#include "platform/ContentTypes.h"

namespace vyr::sim {

class SimContentTypes : public platform::ContentTypes {
 public:
  std::optional<std::string> typeIdentifierForExtension(const std::string& extension) override;
  std::optional<std::string> mimeTypeForTypeIdentifier(const std::string& typeIdentifier) override;
};

}  // namespace vyr::sim
