#pragma once
// A service's answer to a command: a status, a message and whether the page keeps the callback
// for further answers. Built, optionally given keepCallback, then sent once; it is handed between
// threads as std::shared_ptr<const VYRPluginResult>, so nothing in it changes after sending.
//
// Construction goes through class functions only. resultWithStatus gives a result without a
// message; each other constructor is named by how it stores its message: messageAsString(status,
// text), messageAsArray, messageAsInt, messageAsDouble, messageAsBool, messageAsDictionary,
// messageAsArrayBuffer, messageAsMultipart and messageToErrorObject. init and initWithStatus build
// from a status and a message as given.
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/Value.h"

namespace vyr {

// Sent to the page as a 32-bit signed integer; the host never interprets it.
enum class VYRCommandStatus : std::int32_t {
  NoResult = 0,
  Ok = 1,
  ClassNotFound = 2,
  IllegalAccess = 3,
  InstantiationError = 4,
  MalformedUrl = 5,
  IoError = 6,
  InvalidAction = 7,
  JsonError = 8,
  Error = 9,
};

class VYRPluginResult {
 public:
  using Pointer = std::shared_ptr<VYRPluginResult>;

  static Pointer resultWithStatus(VYRCommandStatus status);
  static Pointer messageAsString(VYRCommandStatus status, std::string text);
  static Pointer messageAsArray(VYRCommandStatus status, Array list);
  static Pointer messageAsInt(VYRCommandStatus status, std::int32_t number);
  static Pointer messageAsDouble(VYRCommandStatus status, double number);
  static Pointer messageAsBool(VYRCommandStatus status, bool flag);
  static Pointer messageAsDictionary(VYRCommandStatus status, Object map);
  // {"VYRType": "ArrayBuffer", "data": base64 of the bytes}
  static Pointer messageAsArrayBuffer(VYRCommandStatus status, const Bytes& bytes);
  // {"VYRType": "MultiPart", "messages": the list with each byte buffer in its ArrayBuffer map}
  static Pointer messageAsMultipart(VYRCommandStatus status, Array list);
  // {"code": the number}
  static Pointer messageToErrorObject(VYRCommandStatus status, std::int32_t code);
  // Status NoResult, no message.
  static Pointer init();
  static Pointer initWithStatus(VYRCommandStatus status, std::optional<Value> message);

  VYRCommandStatus status() const { return status_; }
  const std::optional<Value>& message() const { return message_; }
  bool keepCallback() const { return keepCallback_; }
  // A service that sends more results for one command sets it on every result but the last.
  void setKeepCallbackAsBool(bool keepCallback) { keepCallback_ = keepCallback; }
  // For the service's own use; never sent.
  std::any& associatedObject() { return associatedObject_; }
  const std::any& associatedObject() const { return associatedObject_; }

  // The message alone as JSON text ("null" without one); none when it cannot be encoded (a byte
  // buffer outside the two map forms), which "NSArray JSONString error: %@" reports.
  std::optional<std::string> argumentsAsJSON() const;
  // {"status": ..., "message": ..., "keepCallback": ...} pretty-printed; none, logged, on failure.
  std::optional<std::string> toJSONString() const;
  // "veyra.callbackSuccess('<id>',<toJSONString>);" and the callbackError form. The id is escaped
  // for the single-quoted literal, so that no id can break out of it.
  std::string toSuccessCallbackString(std::string_view callbackId) const;
  std::string toErrorCallbackString(std::string_view callbackId) const;

  // Process-wide; while true, the three texts above are logged as they are made.
  static void setVerbose(bool verbose);
  static bool isVerbose();

  // "OK", "JSON error"... of a status; empty for a number outside the ten statuses.
  static std::string_view statusText(VYRCommandStatus status);

 private:
  VYRPluginResult(VYRCommandStatus status, std::optional<Value> message);

  VYRCommandStatus status_;
  std::optional<Value> message_;
  bool keepCallback_ = false;
  std::any associatedObject_;
};

}  // namespace vyr
