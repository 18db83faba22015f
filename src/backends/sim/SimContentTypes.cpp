/*
 * Maps a file extension to a type identifier and an identifier to its MIME type, both by a linear
 * search of one constant table where the first match wins.
 */
#include "backends/sim/SimContentTypes.h"

#include <string_view>

#include "base/Text.h"

namespace vyr::sim {
namespace {

struct KnownType {
  std::string_view extension, identifier, mimeType;
};

// Extensions are stored in lower case because the lookup lowers its input first. Rows may share an
// identifier: "jpg" and "jpeg" both give "public.jpeg", so they must also agree on the MIME type.
constexpr KnownType kTypes[] = {
    {"pdf", "com.adobe.pdf", "application/pdf"},   {"png", "public.png", "image/png"},
    {"jpg", "public.jpeg", "image/jpeg"},          {"jpeg", "public.jpeg", "image/jpeg"},
    {"gif", "com.compuserve.gif", "image/gif"},    {"txt", "public.plain-text", "text/plain"},
    {"html", "public.html", "text/html"},          {"htm", "public.html", "text/html"},
    {"json", "public.json", "application/json"},   {"zip", "public.zip-archive", "application/zip"},
    {"mp4", "public.mpeg-4", "video/mp4"},         {"mov", "com.apple.quicktime-movie", "video/quicktime"},
    {"doc", "com.microsoft.word.doc", "application/msword"},
};

}  // namespace

std::optional<std::string> SimContentTypes::typeIdentifierForExtension(const std::string& extension) {
  if (extension.empty()) return std::nullopt;
  std::string lower = toLower(extension);
  for (const auto& type : kTypes)
    if (type.extension == lower) return std::string(type.identifier);
  // "XYZ" becomes "dyn.age8xyz", which matches no row, so asking for its MIME type gives none.
  return "dyn.age8" + lower;
}

std::optional<std::string> SimContentTypes::mimeTypeForTypeIdentifier(const std::string& typeIdentifier) {
  for (const auto& type : kTypes)
    if (type.identifier == typeIdentifier) return std::string(type.mimeType);
  return std::nullopt;
}

}  // namespace vyr::sim
