#pragma once
// Headings from the platform's compass. A source is created on the main thread and reports there.
#include <memory>

#include "platform/UrlRequest.h"

namespace vyr::platform {

struct Heading {
  double magneticHeading = 0;  // degrees clockwise from magnetic north
  double trueHeading = -1;  // degrees from geographic north; negative when unknown
  double headingAccuracy = -1;  // degrees; negative when the heading is unreliable
  double timestamp = 0;  // seconds since the reference date
};

class HeadingSource;

class HeadingSourceDelegate {
 public:
  virtual ~HeadingSourceDelegate() = default;
  virtual void headingSource(HeadingSource& source, const Heading& didUpdateHeading) = 0;
  // The location domain's failures; kLocationErrorHeadingFailure when headings cannot be had.
  virtual void headingSource(HeadingSource& source, const Error& didFailWithError) = 0;
};

class HeadingSource {
 public:
  virtual ~HeadingSource() = default;
  virtual bool headingAvailable() = 0;
  virtual void setDelegate(std::weak_ptr<HeadingSourceDelegate> delegate) = 0;
  // The interface orientation headings are measured against (the platform's orientation values).
  virtual void setHeadingOrientation(long orientation) = 0;
  // Changes smaller than this many degrees are not reported.
  virtual void setHeadingFilter(double degrees) = 0;
  virtual void startUpdatingHeading() = 0;
  virtual void stopUpdatingHeading() = 0;
};

class HeadingServices {
 public:
  virtual ~HeadingServices() = default;
  virtual std::shared_ptr<HeadingSource> createHeadingSource() = 0;
};

}  // namespace vyr::platform
