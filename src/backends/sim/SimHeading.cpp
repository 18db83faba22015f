#include "backends/sim/SimHeading.h"

namespace vyr::sim {

std::shared_ptr<platform::HeadingSource> SimHeadingServices::createHeadingSource() {
  auto source = std::make_shared<SimHeadingSource>(available);
  sources_.push_back(source);
  return source;
}

std::vector<std::shared_ptr<SimHeadingSource>> SimHeadingServices::sources() const {
  std::vector<std::shared_ptr<SimHeadingSource>> alive;
  for (const auto& weak : sources_)
    if (auto source = weak.lock()) alive.push_back(source);
  return alive;
}

int SimHeadingServices::deliverHeading(const platform::Heading& heading) {
  int told = 0;
  for (const auto& source : sources()) {
    if (!source->updating) continue;
    if (auto delegate = source->delegate()) delegate->headingSource(*source, heading);
    ++told;
  }
  return told;
}

int SimHeadingServices::failWithError(const platform::Error& error) {
  int told = 0;
  for (const auto& source : sources()) {
    if (!source->updating) continue;
    if (auto delegate = source->delegate()) delegate->headingSource(*source, error);
    ++told;
  }
  return told;
}

}  // namespace vyr::sim
