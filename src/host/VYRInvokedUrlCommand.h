#pragma once
// One command of the page: call action `methodName` of service `className` with `arguments` and
// answer to `callbackId`. Built from a batch entry [callback id or null, service, action,
// arguments]; byte-buffer arguments ({"VYRType": "ArrayBuffer", "data": base64}) arrive decoded.
// A command does not change once built and may be read from any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "base/Value.h"

namespace vyr {

// The kinds of argument a service can insist on, named as Value::Kind names them. Number covers
// booleans, which are numbers on the bridge.
enum class ValueClass { Text, Number, List, Map, Data };

class VYRInvokedUrlCommand {
 public:
  // The command of one batch entry, or none when the entry is malformed: not a list, fewer than
  // four elements, a callback id that is neither text nor null, a service or action that is not
  // text, arguments that are not a list. A rejection is logged with the entry and the reason.
  // Elements after the fourth are ignored.
  static std::optional<VYRInvokedUrlCommand> commandFromJson(Value entry);
  static VYRInvokedUrlCommand initWithArguments(Array arguments, std::optional<std::string> callbackId,
                                                std::string className, std::string methodName);

  // The argument at the index, or `withDefault` when the index is past the end, the argument is
  // null, or a class is given and the argument is not of it.
  std::optional<Value> argumentAtIndex(std::size_t index, std::optional<Value> withDefault = std::nullopt,
                                       std::optional<ValueClass> andClass = std::nullopt) const;

  const std::optional<std::string>& callbackId() const { return callbackId_; }
  const std::string& className() const { return className_; }
  const std::string& methodName() const { return methodName_; }
  const Array& arguments() const { return arguments_; }

 private:
  VYRInvokedUrlCommand(Array arguments, std::optional<std::string> callbackId, std::string className,
                       std::string methodName);
  // Reads an entry that commandFromJson has found well-formed.
  static VYRInvokedUrlCommand initFromJson(Array entry);
  // Replaces byte-buffer maps by their decoded bytes; maps without a text "data" stay as they are.
  void massageArguments();

  std::optional<std::string> callbackId_;
  std::string className_;
  std::string methodName_;
  Array arguments_;
};

// An entry of a batch that could not be read (nesting too deep, bad text): rejected alone, and
// answered with the reason when it names a callback.
struct RejectedCommand {
  std::optional<std::string> callbackId;
  std::string reason;
};

// What one command may carry (its texts, keys and other values, 8 bytes each), and the text of
// a batch: past them the host would hold many times as much while it parses and hands it on.
inline constexpr std::size_t kMaxCommandBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxBatchBytes = 32 * 1024 * 1024;

// The command entries of a batch text, or none when the text is not a non-empty JSON list
// (another top-level value, an empty list, no list at all) or is longer than kMaxBatchBytes;
// a rejected batch is logged, so that nothing is queued that could never run. In a list whose
// entries are each whole JSON values, an entry that cannot be read or carries more than
// kMaxCommandBytes is logged and left out, the others are kept, and it is added to `rejected`
// when given.
std::optional<Array> commandBatchFromJson(std::string_view batchText, std::vector<RejectedCommand>* rejected = nullptr);

}  // namespace vyr
