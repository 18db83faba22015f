#pragma once
// The desktop's registered handlers (GIO): which application opens a URL scheme or a content
// type, and handing a URL or files to one.
#include <string>
#include <vector>

namespace vyr::gtk {

bool hasSchemeHandler(const std::string& scheme);
// Launches the scheme's default handler with the URL; false (logged) when none takes it.
bool launchUri(const std::string& uri);
bool hasApplicationForType(const std::string& contentType);

}  // namespace vyr::gtk
