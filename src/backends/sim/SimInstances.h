#pragma once
// The simulated device's record of the objects it handed out (managers, sources, watchers):
// held weakly, so a test reaches those still alive without keeping any of them alive.
#include <memory>
#include <vector>

namespace vyr::sim {

template <class T>
class SimInstances {
 public:
  void add(const std::shared_ptr<T>& instance) { instances_.push_back(instance); }
  // Those still alive, oldest first.
  std::vector<std::shared_ptr<T>> alive() const {
    std::vector<std::shared_ptr<T>> found;
    for (const auto& weak : instances_)
      if (auto instance = weak.lock()) found.push_back(instance);
    return found;
  }

 private:
  std::vector<std::weak_ptr<T>> instances_;
};

}  // namespace vyr::sim
