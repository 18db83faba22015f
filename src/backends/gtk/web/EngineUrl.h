#pragma once
// The URL of a request as the engine sends it. The engine leaves some characters that RFC 3986
// forbids as they are ("|", "{", "}", "^", "`", brackets in a path, a "%" that starts no
// escape...); they are escaped, outside the authority, before the text is read, so that such a
// request is decided as the URL it names. Plain C++: the request broker and its fuzz target use it.
#include <optional>
#include <string_view>

#include "base/Url.h"

namespace vyr::gtk {

// None when the text still is no absolute URL: such a request must be refused, never passed.
std::optional<Url> readEngineUrl(std::string_view text);

}  // namespace vyr::gtk
