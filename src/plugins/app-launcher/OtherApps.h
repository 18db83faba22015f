#pragma once
// Whether another app opens a URL, and opening it there; shared by AppAvailability and
// AppLauncher. File URLs name this machine's files, not an app: they are never handed over.
#include <optional>
#include <string>

#include "base/Url.h"
#include "base/Value.h"

namespace vyr {

// The URL of the page's argument when it may go to another app; none for what is no URL or a file URL.
std::optional<Url> otherAppUrl(const std::optional<Value>& argument);
bool someAppOpens(const std::optional<Value>& argument);

}  // namespace vyr
