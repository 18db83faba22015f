#pragma once
// The pictures of the album list and the grid, read off the main thread: a few at a time on the
// background queue, the latest asked for first (the rows that just came into view), each handed
// back on the main thread. What was read is kept while the app runs, within a bound on its
// bytes, the least recently shown let go first. Lives on the main thread.
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/Image.h"
#include "platform/PhotoLibrary.h"

namespace vyr {

class LumoThumbnails {
 public:
  // A request lives as long as its holder keeps this; one let go is never read or answered.
  using Ticket = std::shared_ptr<void>;

  LumoThumbnails(std::size_t maxKeptBytes, int readsAtOnce) : maxKeptBytes_(maxKeptBytes), readsAtOnce_(readsAtOnce) {}
  // The app's own, created on first use and kept until the process ends.
  static LumoThumbnails& shared();
  // What keeps an asset's thumbnail: its first library URL and its revision; "" (nothing kept)
  // when it has no URL.
  static std::string keyOf(const platform::LibraryAsset& asset);

  // The picture kept under `key`, or nullptr.
  platform::Image kept(const std::string& key);
  // Reads with `read` on the background queue, keeps the picture under `key` (unless "") and
  // hands it to `arrived` on the main thread (nullptr when there is none), later, never within
  // this call.
  [[nodiscard]] Ticket load(std::string key, std::function<platform::Image()> read,
                            std::function<void(platform::Image)> arrived);

  std::size_t keptBytes() const { return usedBytes_; }

 private:
  struct Request;
  struct Kept {
    platform::Image image;
    std::list<std::string>::iterator age;
  };
  void readNext();
  void keep(const std::string& key, const platform::Image& image);

  std::size_t maxKeptBytes_;
  int readsAtOnce_;
  int reading_ = 0;
  std::deque<std::weak_ptr<Request>> waiting_;
  std::unordered_map<std::string, Kept> kept_;
  std::list<std::string> ages_;  // most recently shown first
  std::size_t usedBytes_ = 0;
};

}  // namespace vyr
