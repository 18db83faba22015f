#pragma once
// The device's heading for the page: once (`getHeading`, answered by the next heading or at
// once while headings flow) or as the one filter watch (`watchHeadingFilter` until
// `stopHeading`). Without a watch, updates stop on the first heading that comes more than
// `timeout` seconds after the last answer, measured on the platform clock.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Value.h"
#include "host/VYRPlugin.h"
#include "platform/Heading.h"

namespace vyr {

enum class HeadingStatus { Stopped = 0, Starting = 1, Running = 2, Error = 3 };

struct VYRHeadingData {
  HeadingStatus headingStatus = HeadingStatus::Stopped;
  std::optional<platform::Heading> headingInfo;
  std::vector<std::string> headingCallbacks;  // one-shot callers still waiting
  std::optional<std::string> headingFilter;  // callback identifier of the filter watch
  std::optional<double> headingTimestamp;  // platform time of the last answer
  double timeout = 10;  // seconds
};

class VYRCompass : public VYRPlugin, public platform::HeadingSourceDelegate, public std::enable_shared_from_this<VYRCompass> {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "VYRCompass"; }
  const ActionTable& actions() const override;

  void getHeading(const VYRInvokedUrlCommand& command);
  void watchHeadingFilter(const VYRInvokedUrlCommand& command);
  void stopHeading(const VYRInvokedUrlCommand& command);

  void pluginInitialize() override;
  void onReset() override;

  bool hasHeadingSupport() const;
  void startHeadingWithFilter(double degrees);
  void returnHeadingInfo(const std::string& callbackId, bool keepCallback);
  // Ends updates: the watch gets a last heading, one-shot callers the heading error.
  void stopHeading();

  void headingSource(platform::HeadingSource& source, const platform::Heading& didUpdateHeading) override;
  void headingSource(platform::HeadingSource& source, const platform::Error& didFailWithError) override;

  static Object headingObject(const platform::Heading& heading);

  std::optional<VYRHeadingData> headingData;

 private:
  void sendError(int code, const std::optional<std::string>& callbackId);
  std::shared_ptr<platform::HeadingSource> source_;
};

}  // namespace vyr
