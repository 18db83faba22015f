#pragma once
// The simulated compass: heading sources record what they were asked, and a test delivers
// headings (or a failure) to the sources that are updating. Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "backends/sim/SimInstances.h"
#include "platform/Heading.h"

namespace vyr::sim {

class SimHeadingSource : public platform::HeadingSource {
 public:
  explicit SimHeadingSource(const bool& available) : available_(available) {}
  bool headingAvailable() override { return available_; }
  void setDelegate(std::weak_ptr<platform::HeadingSourceDelegate> d) override { delegate_ = std::move(d); }
  void setHeadingOrientation(long value) override { orientation = value; }
  void setHeadingFilter(double degrees) override { filter = degrees; }
  void startUpdatingHeading() override {
    updating = true;
    ++starts;
  }
  void stopUpdatingHeading() override { updating = false; }

  std::shared_ptr<platform::HeadingSourceDelegate> delegate() const { return delegate_.lock(); }
  std::optional<long> orientation;
  std::optional<double> filter;
  bool updating = false;
  int starts = 0;

 private:
  const bool& available_;
  std::weak_ptr<platform::HeadingSourceDelegate> delegate_;
};

class SimHeadingServices : public platform::HeadingServices {
 public:
  std::shared_ptr<platform::HeadingSource> createHeadingSource() override;
  // The sources still alive, oldest first.
  std::vector<std::shared_ptr<SimHeadingSource>> sources() const { return sources_.alive(); }
  // Each updating source's delegate hears of the heading or the failure; the number told.
  int deliverHeading(const platform::Heading& heading);
  int failWithError(const platform::Error& error);

  bool available = true;  // whether the device has a compass

 private:
  template <class Report>
  int tellUpdating(const Report& report);
  SimInstances<SimHeadingSource> sources_;
};

}  // namespace vyr::sim
