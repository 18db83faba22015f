/*
 * Answers picture source and camera permission queries from state that tests change. Each method
 * holds the one mutex for its whole body, and results are returned by value, so a caller keeps no
 * reference into the guarded state.
 */
#include "backends/sim/SimImageSources.h"

namespace vyr::sim {

bool SimImageSources::isSourceTypeAvailable(long sourceType) {
  std::lock_guard lock(mutex_);
  return available_.count(sourceType) > 0;
}

std::vector<std::string> SimImageSources::availableMediaTypesForSourceType(long sourceType) {
  std::lock_guard lock(mutex_);
  // Unavailability wins over media types that were set; those stay stored and show again once the
  // source is back.
  if (!available_.count(sourceType)) return {};
  auto it = mediaTypes_.find(sourceType);
  return it != mediaTypes_.end() ? it->second : std::vector<std::string>{platform::kTypeImage, platform::kTypeMovie};
}

std::optional<int> SimImageSources::cameraAuthorizationStatus() {
  std::lock_guard lock(mutex_);
  return cameraAuthorization_;
}

void SimImageSources::setSourceAvailable(long sourceType, bool available) {
  std::lock_guard lock(mutex_);
  if (available) available_.insert(sourceType);
  else available_.erase(sourceType);
}

void SimImageSources::setMediaTypes(long sourceType, std::vector<std::string> mediaTypes) {
  std::lock_guard lock(mutex_);
  mediaTypes_[sourceType] = std::move(mediaTypes);
}

void SimImageSources::setCameraAuthorizationStatus(std::optional<int> status) {
  std::lock_guard lock(mutex_);
  cameraAuthorization_ = status;
}

}  // namespace vyr::sim
