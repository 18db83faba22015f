#pragma once
// Headings from iio-sensor-proxy's compass on the system bus. A desktop has a heading only
// where the proxy has a compass and its bus policy lets this app claim it (usually only the
// location service may: a refused claim reads as no compass).
#include <memory>

#include "platform/Heading.h"

namespace vyr::gtk {

class SensorProxyHeadingServices : public platform::HeadingServices {
 public:
  std::shared_ptr<platform::HeadingSource> createHeadingSource() override;
};

}  // namespace vyr::gtk
