#include "host/VYRInvokedUrlCommand.h"

#include "base/Json.h"
#include "base/Text.h"
#include "host/VYRJSON.h"
#include "platform/Log.h"

namespace vyr {
namespace {

// The entry's compact JSON, cut when it is long.
std::string abbreviatedJson(const Value& entry) { return boundedForLog(encodeJson(entry).value_or("(not encodable)")); }

// Why the entry cannot be a command, or none when it can.
std::optional<std::string_view> malformation(const Value& entry) {
  if (!entry.isArray()) return "the entry is not a list";
  const Array& fields = entry.asArray();
  if (fields.size() < 4) return "the entry has fewer than four elements";
  if (!fields[0].isString() && !fields[0].isNull()) return "the callback id is neither text nor null";
  if (!fields[1].isString()) return "the service name is not text";
  if (!fields[2].isString()) return "the action name is not text";
  if (!fields[3].isArray()) return "the arguments are not a list";
  return std::nullopt;
}

bool isInstance(const Value& value, ValueClass valueClass) {
  switch (valueClass) {
    case ValueClass::Text: return value.isString();
    case ValueClass::Number: return value.isNumber();
    case ValueClass::List: return value.isArray();
    case ValueClass::Map: return value.isObject();
    case ValueClass::Data: return value.isBytes();
  }
  return false;
}

}  // namespace

VYRInvokedUrlCommand::VYRInvokedUrlCommand(Array arguments, std::optional<std::string> callbackId,
                                           std::string className, std::string methodName)
    : callbackId_(std::move(callbackId)),
      className_(std::move(className)),
      methodName_(std::move(methodName)),
      arguments_(std::move(arguments)) {
  massageArguments();
}

std::optional<VYRInvokedUrlCommand> VYRInvokedUrlCommand::commandFromJson(Value entry) {
  if (std::optional<std::string_view> reason = malformation(entry)) {
    logLine("ERROR: malformed command %@ rejected: %@", {abbreviatedJson(entry), *reason});
    return std::nullopt;
  }
  return initFromJson(std::move(entry.asArray()));
}

VYRInvokedUrlCommand VYRInvokedUrlCommand::initFromJson(Array entry) {
  std::optional<std::string> callbackId;
  if (entry[0].isString()) callbackId = entry[0].asString();
  return initWithArguments(std::move(entry[3].asArray()), std::move(callbackId), entry[1].asString(),
                           entry[2].asString());
}

VYRInvokedUrlCommand VYRInvokedUrlCommand::initWithArguments(Array arguments, std::optional<std::string> callbackId,
                                                             std::string className, std::string methodName) {
  return VYRInvokedUrlCommand(std::move(arguments), std::move(callbackId), std::move(className),
                              std::move(methodName));
}

void VYRInvokedUrlCommand::massageArguments() {
  for (Value& argument : arguments_) {
    const Value* type = argument.get("VYRType");
    const Value* data = argument.get("data");
    if (type && type->isString() && type->asString() == "ArrayBuffer" && data && data->isString())
      argument = Value(vyr_dataFromBase64String(data->asString()));
  }
}

std::optional<Value> VYRInvokedUrlCommand::argumentAtIndex(std::size_t index, std::optional<Value> withDefault,
                                                           std::optional<ValueClass> andClass) const {
  if (index >= arguments_.size()) return withDefault;
  const Value& argument = arguments_[index];
  if (argument.isNull() || (andClass && !isInstance(argument, *andClass))) return withDefault;
  return argument;
}

std::optional<Array> commandBatchFromJson(std::string_view batchText) {
  std::optional<Value> batch = vyr_JSONObject(batchText);
  std::string_view reason;
  if (!batch || !batch->isArray()) reason = "it is not a JSON list";
  else if (batch->asArray().empty()) reason = "it is empty";
  else return std::move(batch->asArray());
  logLine("ERROR: command batch of %lu bytes rejected: %@", {batchText.size(), reason});
  return std::nullopt;
}

}  // namespace vyr
