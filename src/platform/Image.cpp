/*
 * Reads a bundled picture's file whole, without decoding it.
 */
#include "platform/Image.h"

#include <fstream>
#include <iterator>

#include "platform/Platform.h"

namespace vyr::platform {

Image imageNamed(const std::string& name) {
  auto path = current().bundle().pathForResource(name, "");
  if (!path) return nullptr;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return nullptr;
  // An empty file gives a non-null Image holding no bytes.
  return std::make_shared<const Bytes>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vyr::platform
