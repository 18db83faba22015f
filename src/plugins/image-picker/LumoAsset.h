#pragma once
// A photo of the grid and whether the user selected it.
#include <memory>

#include "platform/PhotoLibrary.h"
#include "plugins/image-picker/LumoDelegates.h"

namespace vyr {

class LumoAsset {
 public:
  explicit LumoAsset(std::shared_ptr<platform::LibraryAsset> libraryAsset) : asset(std::move(libraryAsset)) {}

  void toggleSelection() { setSelected(!selected()); }
  // Selecting asks the grid first and tells it afterwards; deselecting is always allowed.
  void setSelected(bool value);
  bool selected() const { return selected_; }

  const std::shared_ptr<platform::LibraryAsset> asset;
  std::weak_ptr<LumoAssetDelegate> parent;

 private:
  bool selected_ = false;
};

}  // namespace vyr
