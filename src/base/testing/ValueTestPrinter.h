#pragma once
// Lets test failures show Values as JSON text (byte buffers as <bytes: n>) instead of raw memory.
#include <ostream>

#include "base/Json.h"
#include "base/Value.h"

namespace vyr {

inline void PrintTo(const Value& value, std::ostream* out) {
  if (value.isBytes()) {
    *out << "<bytes: " << value.asBytes().size() << ">";
    return;
  }
  auto text = encodeJson(value, JsonLayout::Compact);
  *out << (text ? *text : "<" + text.error() + ">");
}

}  // namespace vyr
