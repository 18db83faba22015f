/*
 * Answers the page's heading requests from a single heading source created in pluginInitialize,
 * which has to run before any action since they all go through source_. A request fills
 * headingData and starts the source; the source's delegate calls then move the status from
 * Starting to Running or Error and answer the stored callback ids. An empty headingData means that
 * nothing runs, so late headings and failures are dropped. Stop, idle end and page reset all come
 * back to that empty state, and the next request starts afresh.
 */
#include "plugins/compass/VYRCompass.h"

#include <cmath>

#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPluginResult.h"
#include "platform/Log.h"
#include "platform/Platform.h"

namespace vyr {
namespace {

// The codes go to the page as the bare number of an error answer: 20 when there is no heading
// support, 0 when headings fail or stop before one came.
constexpr int kNoHeadingSupport = 20;
constexpr int kHeadingFailure = 0;
constexpr double kOneShotFilter = 0.2;

// The "filter" member of the options argument: none when absent or null; a value that is no
// number counts as 0.
std::optional<double> filterOption(const VYRInvokedUrlCommand& command) {
  auto options = command.argumentAtIndex(0, std::nullopt, ValueClass::Map);
  const Value* filter = options ? options->get("filter") : nullptr;
  if (!filter || filter->isNull()) return std::nullopt;
  return filter->isNumber() ? filter->asDouble() : 0.0;
}

}  // namespace

const VYRPlugin::ActionTable& VYRCompass::actions() const {
  static const ActionTable table = makeActions<VYRCompass>({{"getHeading", &VYRCompass::getHeading},
                                                             {"watchHeadingFilter", &VYRCompass::watchHeadingFilter},
                                                             {"stopHeading", &VYRCompass::stopHeading}});
  return table;
}

void VYRCompass::pluginInitialize() {
  source_ = platform::current().headingServices().createHeadingSource();
  // The plugin must already be owned by a shared_ptr here, or weak_from_this gives an empty
  // pointer and the source has nobody to report to.
  source_->setDelegate(weak_from_this());
  headingData.reset();
}

bool VYRCompass::hasHeadingSupport() const { return source_->headingAvailable(); }

void VYRCompass::sendError(int code, const std::optional<std::string>& callbackId) {
  commandDelegate()->sendPluginResult(*VYRPluginResult::messageAsInt(VYRCommandStatus::Error, code), callbackId);
}

void VYRCompass::getHeading(const VYRInvokedUrlCommand& command) {
  // A present filter turns the request into a watch, even one that counts as 0: {"filter": "wide"}
  // gives 0.0, which is still a filled optional.
  if (filterOption(command)) {
    watchHeadingFilter(command);
    return;
  }
  if (!hasHeadingSupport()) {
    sendError(kNoHeadingSupport, command.callbackId());
    return;
  }
  if (!headingData) headingData.emplace();
  auto status = headingData->headingStatus;
  // Running implies a stored heading, because the status is set only after headingInfo. In Error
  // the caller gets the failure code, and the source is not started again for it.
  if (status == HeadingStatus::Running || status == HeadingStatus::Error) {
    // Answered now, so not kept among the callers still waiting.
    if (command.callbackId()) returnHeadingInfo(*command.callbackId(), false);
    return;
  }
  if (command.callbackId()) headingData->headingCallbacks.push_back(*command.callbackId());
  startHeadingWithFilter(kOneShotFilter);
}

void VYRCompass::watchHeadingFilter(const VYRInvokedUrlCommand& command) {
  const auto& callbackId = command.callbackId();
  double filter = filterOption(command).value_or(0);
  if (!hasHeadingSupport()) {
    sendError(kNoHeadingSupport, callbackId);
    return;
  }
  if (!headingData) headingData.emplace();
  // While headings flow only the filter changes. From Stopped, Starting or Error the source is
  // started, which is how a watch leads out of the error state.
  if (headingData->headingStatus == HeadingStatus::Running) {
    // One filter watch at a time: the older one ends with a last heading.
    if (headingData->headingFilter && headingData->headingFilter != callbackId)
      returnHeadingInfo(*headingData->headingFilter, false);
  } else {
    startHeadingWithFilter(filter);
  }
  // Stored only now, since the lines above still need the older watch's id to answer it.
  headingData->headingFilter = callbackId;
  source_->setHeadingFilter(filter);
}

void VYRCompass::stopHeading(const VYRInvokedUrlCommand&) { stopHeading(); }

// Dereferences headingData, so callers fill it first.
void VYRCompass::startHeadingWithFilter(double degrees) {
  // The container does not turn with the device: headings are against portrait.
  source_->setHeadingOrientation(platform::kInterfaceOrientationPortrait);
  source_->setHeadingFilter(degrees);
  source_->startUpdatingHeading();
  headingData->headingStatus = HeadingStatus::Starting;
}

Object VYRCompass::headingObject(const platform::Heading& heading) {
  // The true heading needs location updates, which this service never runs.
  return Object{{"magneticHeading", heading.magneticHeading},
                {"trueHeading", Value()},
                {"headingAccuracy", heading.headingAccuracy},
                {"timestamp", platform::millisecondsSince1970(heading.timestamp)}};
}

// Sends according to the status: the failure code in Error, the stored heading in Running, nothing
// in the other states. The timestamp is renewed before that choice, so it moves on even when the
// answer is an error.
void VYRCompass::returnHeadingInfo(const std::string& callbackId, bool keepCallback) {
  if (!headingData) return;
  headingData->headingTimestamp = platform::current().clock().now();
  if (headingData->headingStatus == HeadingStatus::Error) {
    sendError(kHeadingFailure, callbackId);
    return;
  }
  if (headingData->headingStatus != HeadingStatus::Running || !headingData->headingInfo) return;
  auto result = VYRPluginResult::messageAsDictionary(VYRCommandStatus::Ok, headingObject(*headingData->headingInfo));
  result->setKeepCallbackAsBool(keepCallback);
  commandDelegate()->sendPluginResult(*result, callbackId);
}

void VYRCompass::stopHeading() {
  if (!headingData || headingData->headingStatus == HeadingStatus::Stopped) return;
  // The watch is answered before the reset below, while the status and the last heading are still
  // there to be read.
  if (headingData->headingFilter) {
    returnHeadingInfo(*headingData->headingFilter, false);
    headingData->headingFilter.reset();
  }
  // Callers still waiting for a first heading will not get one.
  for (const auto& callbackId : headingData->headingCallbacks) sendError(kHeadingFailure, callbackId);
  source_->stopUpdatingHeading();
  logLine("heading STOPPED");
  // Also drops the last heading, so a later getHeading waits for a new one instead of hearing an
  // old one.
  headingData.reset();
}

void VYRCompass::headingSource(platform::HeadingSource&, const platform::Heading& heading) {
  if (!headingData) return;
  auto& data = *headingData;
  data.headingInfo = heading;
  // Worked out before anyone is answered, because returnHeadingInfo renews the timestamp. With the
  // last answer at 0 and a timeout of 10, a heading at 10 is not idle yet, and one at 10.5 is.
  bool idle = !data.headingFilter && data.headingTimestamp &&
              std::fabs(platform::current().clock().now() - *data.headingTimestamp) > data.timeout;
  if (data.headingStatus == HeadingStatus::Starting) {
    // Must come before the answers: returnHeadingInfo sends no heading while the status is
    // Starting.
    data.headingStatus = HeadingStatus::Running;
    auto callers = std::move(data.headingCallbacks);
    data.headingCallbacks.clear();
    for (const auto& callbackId : callers) returnHeadingInfo(callbackId, false);
  }
  if (data.headingFilter) {
    returnHeadingInfo(*data.headingFilter, true);
  } else if (idle) {
    stopHeading();
    // The stop has reset headingData, so data now refers to a destroyed object and must not be
    // touched below.
    return;
  }
  data.headingStatus = HeadingStatus::Running;
}

void VYRCompass::headingSource(platform::HeadingSource&, const platform::Error& error) {
  logLine("locationManager::didFailWithError %@", {error.localizedFailureReason});
  // Other error codes leave the status as it is, so callers go on waiting for a heading.
  if (error.code != platform::kLocationErrorHeadingFailure || !headingData) return;
  auto& data = *headingData;
  if (data.headingStatus == HeadingStatus::Starting) {
    auto callers = std::move(data.headingCallbacks);
    data.headingCallbacks.clear();
    for (const auto& callbackId : callers) sendError(kHeadingFailure, callbackId);
  }
  if (data.headingFilter) sendError(kHeadingFailure, data.headingFilter);
  data.headingStatus = HeadingStatus::Error;
}

// Unlike stopHeading, sends no last answers: the callback ids belong to the page that is going
// away.
void VYRCompass::onReset() {
  source_->stopUpdatingHeading();
  headingData.reset();
}

}  // namespace vyr
