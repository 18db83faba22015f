#include "plugins/image-picker/LumoThumbnails.h"

#include <algorithm>

#include "platform/Platform.h"
#include "platform/ThreadChecks.h"

namespace vyr {

struct LumoThumbnails::Request {
  std::string key;
  std::function<platform::Image()> read;
  std::function<void(platform::Image)> arrived;
};

LumoThumbnails& LumoThumbnails::shared() {
  // 32 MiB holds the thumbnails of about a thousand photos. Never destroyed: reads finishing on
  // the background queue at exit still find it.
  static auto* thumbnails = new LumoThumbnails(std::size_t{32} << 20, 4);
  return *thumbnails;
}

std::string LumoThumbnails::keyOf(const platform::LibraryAsset& asset) {
  auto urls = asset.urls();
  // With its revision: a picture rewritten in place is read again, not shown as it was.
  return urls.empty() ? std::string() : urls.front().second.absoluteString() + " " + asset.revision();
}

platform::Image LumoThumbnails::kept(const std::string& key) {
  platform::assertMainThread();
  auto it = key.empty() ? kept_.end() : kept_.find(key);
  if (it == kept_.end()) return nullptr;
  ages_.splice(ages_.begin(), ages_, it->second.age);
  return it->second.image;
}

LumoThumbnails::Ticket LumoThumbnails::load(std::string key, std::function<platform::Image()> read,
                                            std::function<void(platform::Image)> arrived) {
  platform::assertMainThread();
  auto request = std::make_shared<Request>(Request{std::move(key), std::move(read), std::move(arrived)});
  // Requests let go pile up while the user scrolls fast; they are dropped now and then.
  if (waiting_.size() >= 512) std::erase_if(waiting_, [](const auto& r) { return r.expired(); });
  waiting_.push_back(request);
  readNext();
  return request;
}

void LumoThumbnails::readNext() {
  auto& platform = platform::current();
  platform::RunLoop& loop = platform.runLoop();
  while (reading_ < readsAtOnce_ && !waiting_.empty()) {
    auto request = waiting_.back().lock();
    waiting_.pop_back();
    if (!request) continue;
    std::weak_ptr<Request> asked = request;
    if (auto image = kept(request->key)) {
      loop.post([asked, image] {
        if (auto r = asked.lock()) r->arrived(image);
      });
      continue;
    }
    ++reading_;
    platform.backgroundQueue().submit([this, asked, read = request->read, key = request->key, &loop] {
      platform::assertBackgroundThread();
      // A request let go while it waited for a worker is not read.
      platform::Image image = asked.expired() ? nullptr : read();
      loop.post([this, asked, key, image] {
        --reading_;
        keep(key, image);
        if (auto r = asked.lock()) r->arrived(image);
        readNext();
      });
    });
  }
}

void LumoThumbnails::keep(const std::string& key, const platform::Image& image) {
  if (key.empty() || !image || kept_.count(key)) return;
  ages_.push_front(key);
  kept_.emplace(key, Kept{image, ages_.begin()});
  usedBytes_ += image->size();
  while (usedBytes_ > maxKeptBytes_ && ages_.size() > 1) {
    auto oldest = kept_.find(ages_.back());
    usedBytes_ -= oldest->second.image->size();
    kept_.erase(oldest);
    ages_.pop_back();
  }
}

}  // namespace vyr
