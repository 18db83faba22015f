/*
 * Hands out heading sources that share the services' availability flag by reference, and passes
 * headings and failures through one template to those updating.
 */
#include "backends/sim/SimHeading.h"

namespace vyr::sim {

std::shared_ptr<platform::HeadingSource> SimHeadingServices::createHeadingSource() {
  auto source = std::make_shared<SimHeadingSource>(available);
  sources_.add(source);
  return source;
}

template <class Report>
int SimHeadingServices::tellUpdating(const Report& report) {
  int told = 0;
  for (const auto& source : sources()) {
    if (!source->updating) continue;
    if (auto delegate = source->delegate()) delegate->headingSource(*source, report);
    // A source whose delegate is gone or unset still counts as told.
    ++told;
  }
  return told;
}

int SimHeadingServices::deliverHeading(const platform::Heading& heading) { return tellUpdating(heading); }
int SimHeadingServices::failWithError(const platform::Error& error) { return tellUpdating(error); }

}  // namespace vyr::sim
