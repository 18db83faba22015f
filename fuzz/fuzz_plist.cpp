// Random bytes as a property list: the reader ends with a value or a positioned error; what it
// reads always has a written form, and writing then reading gives the same value back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/PropertyList.h"

namespace {

// Value equality with NaN equal to itself and map entries compared in order, since writing
// keeps the order.
bool same(const vyr::Value& a, const vyr::Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case vyr::Value::Kind::Real:
      return a.asDouble() == b.asDouble() || (std::isnan(a.asDouble()) && std::isnan(b.asDouble()));
    case vyr::Value::Kind::List: {
      const auto &x = a.asArray(), &y = b.asArray();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!same(x[i], y[i])) return false;
      return true;
    }
    case vyr::Value::Kind::Map: {
      const auto &x = a.asObject(), &y = b.asObject();
      if (x.size() != y.size()) return false;
      for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
        if (i->first != j->first || !same(i->second, j->second)) return false;
      return true;
    }
    default: return a == b;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = vyr::parsePropertyList(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!value) {
    const vyr::Failure& why = value.failure();
    if (why.reason.empty() || why.line < 1 || why.column < 1) std::abort();
    return 0;
  }
  auto written = vyr::writePropertyList(*value);
  if (!written) std::abort();
  auto back = vyr::parsePropertyList(*written);
  if (!back || !same(*back, *value)) std::abort();
  return 0;
}
