// Batch text from the page, as hostile as it gets: reading it into commands and answering them
// never crashes, leaks or hangs, and whatever is read writes back as JSON that reads again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "backends/sim/SimPlatform.h"
#include "base/Json.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPluginResult.h"

namespace {

std::shared_ptr<vyr::sim::SimPlatform> gSim;

void require(bool condition) {
  if (!condition) std::abort();
}

// Writing, reading and writing again reaches a fixed text (the first write may turn 5.0 into 5
// and -0.0 into -0, which read back as integers).
void requireStableText(const vyr::Value& value) {
  auto first = vyr::encodeJson(value);
  require(static_cast<bool>(first));
  auto reread = vyr::parseJson(*first);
  require(static_cast<bool>(reread));
  auto second = vyr::encodeJson(*reread);
  auto rereadAgain = vyr::parseJson(second.value());
  require(rereadAgain && vyr::encodeJson(*rereadAgain) == *second);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyr::sim::SimOptions options;
  options.backgroundThreads = 1;
  gSim = vyr::sim::SimPlatform::install(options);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<vyr::Array> batch = vyr::commandBatchFromJson(text);
  if (batch) {
    requireStableText(vyr::Value(*batch));
    for (vyr::Value& entry : *batch) {
      std::optional<vyr::VYRInvokedUrlCommand> command = vyr::VYRInvokedUrlCommand::commandFromJson(std::move(entry));
      if (!command) continue;
      for (std::size_t i = 0; i <= command->arguments().size(); ++i) {
        (void)command->argumentAtIndex(i, "default", vyr::ValueClass::Text);
        (void)command->argumentAtIndex(i, std::nullopt, vyr::ValueClass::Data);
      }
      // Decoded byte buffers cannot be written as JSON; a multipart message carries them.
      auto result = vyr::VYRPluginResult::messageAsMultipart(vyr::VYRCommandStatus::Ok, command->arguments());
      result->setKeepCallbackAsBool(true);
      (void)result->argumentsAsJSON();
      (void)result->toSuccessCallbackString(command->callbackId().value_or("INVALID"));
    }
  }
  gSim->clearLog();
  return 0;
}
