/*
 * Reads a command's positional arguments into typed picture options. Fields start at their
 * defaults, and the typed ones are overwritten only when their argument converts, so the small
 * readers return nothing for an absent or unreadable value. Quality is kept as sent and converted
 * when qualityValue is called.
 */
#include "plugins/camera/VYRPictureOptions.h"

#include "base/Text.h"
#include "host/VYRInvokedUrlCommand.h"

namespace vyr {
namespace {

// The platform's unsigned integer reading: a negative number wraps around.
std::optional<std::uint64_t> unsignedValue(const std::optional<Value>& value) {
  if (!value) return std::nullopt;
  if (value->isNumber()) return static_cast<std::uint64_t>(value->asInt());
  if (value->isString()) return static_cast<std::uint64_t>(textLongLongValue(value->asString()));
  return std::nullopt;
}

std::optional<bool> boolValue(const std::optional<Value>& value) {
  if (!value) return std::nullopt;
  if (value->isNumber()) return value->asBool();
  if (value->isString()) return textBoolValue(value->asString());
  return std::nullopt;
}

std::optional<float> floatValue(const std::optional<Value>& value) {
  if (!value) return std::nullopt;
  if (value->isNumber()) return static_cast<float>(value->asDouble());
  if (value->isString()) return static_cast<float>(textDoubleValue(value->asString()));
  return std::nullopt;
}

}  // namespace

VYRPictureOptions VYRPictureOptions::createFromTakePictureArguments(const VYRInvokedUrlCommand& command) {
  VYRPictureOptions options;
  auto argument = [&](std::size_t index) { return command.argumentAtIndex(index); };
  if (auto quality = argument(0)) options.quality = *quality;
  // The cast also lets through numbers the enum does not name: 7 stays 7, and -1 becomes the
  // largest 64-bit value. Code that uses the field must handle them.
  if (auto v = unsignedValue(argument(1))) options.destinationType = static_cast<PictureDestination>(*v);
  if (auto v = unsignedValue(argument(2))) options.sourceType = static_cast<std::int64_t>(*v);
  auto width = floatValue(argument(3)), height = floatValue(argument(4));
  if (width && height) options.targetSize = {*width, *height};
  if (auto v = unsignedValue(argument(5))) options.encodingType = static_cast<PictureEncoding>(*v);
  if (auto v = unsignedValue(argument(6))) options.mediaType = static_cast<PictureMediaKind>(*v);
  if (auto v = boolValue(argument(7))) options.allowsEditing = *v;
  if (auto v = boolValue(argument(8))) options.correctOrientation = *v;
  if (auto v = boolValue(argument(9))) options.saveToPhotoAlbum = *v;
  options.popoverOptions = argument(10);
  if (auto v = unsignedValue(argument(11))) options.cameraDirection = static_cast<std::int64_t>(*v);
  return options;
}

double VYRPictureOptions::qualityValue() const {
  // Going through float rounds the number: 75 is exact, but 75.3 comes back as the nearest float
  // widened to double.
  if (quality.isString()) return static_cast<float>(textDoubleValue(quality.asString()));
  if (quality.isNumber()) return static_cast<float>(quality.asDouble());
  // A kind that is neither text nor number, such as a map, counts as the default.
  return 50;
}

}  // namespace vyr
