/*
 * Plays one request at a time per call: load starts a thread, asks the registered handlers whether
 * they claim the request, and either lets the claimer answer through a recording client or logs
 * the URL as network traffic. The caller blocks until the answer is complete.
 */
#include "backends/sim/SimUrlLoading.h"

#include <atomic>
#include <condition_variable>
#include <thread>

namespace vyr::sim {
namespace {

class RecordingClient : public platform::UrlProtocolClient {
 public:
  void didReceiveResponse(const platform::HttpResponse& response, int policy) override {
    std::lock_guard lock(mutex_);
    result_.response = response;
    result_.cacheStoragePolicy = policy;
  }
  void didLoadData(const Bytes& data) override {
    std::lock_guard lock(mutex_);
    result_.body.insert(result_.body.end(), data.begin(), data.end());
  }
  void didFinishLoading() override {
    {
      std::lock_guard lock(mutex_);
      result_.finished = true;
    }
    done_.notify_all();
  }
  // The answer may come later, from another thread (a photo-library read, say).
  SimResponse waitForFinish() {
    std::unique_lock lock(mutex_);
    // The predicate covers an answer that finished before the wait began.
    done_.wait(lock, [this] { return result_.finished; });
    return result_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  SimResponse result_;
};

}  // namespace

void SimUrlLoading::registerHandler(std::shared_ptr<platform::UrlProtocolHandler> handler) {
  std::lock_guard lock(mutex_);
  // Inserted at the front, so the handler registered last is asked first.
  handlers_.insert(handlers_.begin(), std::move(handler));
}

std::size_t SimUrlLoading::handlerCount() const {
  std::lock_guard lock(mutex_);
  return handlers_.size();
}

std::vector<std::string> SimUrlLoading::networkRequests() const {
  std::lock_guard lock(mutex_);
  return network_;
}

SimResponse SimUrlLoading::load(const platform::UrlRequest& sent, int asks) {
  static std::atomic<std::uint64_t> nextIdentifier{1};
  platform::UrlRequest request = sent;
  // Zero means no identifier yet; the copy gets a fresh one and the caller's request stays
  // unchanged.
  if (request.identifier == 0) request.identifier = nextIdentifier++;
  SimResponse result;
  std::thread loader([&] {
    std::vector<std::shared_ptr<platform::UrlProtocolHandler>> handlers;
    {
      std::lock_guard lock(mutex_);
      // Works on a copy so that handlers are called without the lock held.
      handlers = handlers_;
    }
    std::shared_ptr<platform::UrlProtocolHandler> claimer;
    for (int ask = 0; ask < asks; ++ask) {
      // Each round starts over, so only the last answer counts: a handler that claims the first of
      // two asks but refuses the second does not get the request.
      claimer = nullptr;
      for (const auto& h : handlers)
        if (h->canInitWithRequest(request)) {
          claimer = h;
          break;
        }
    }
    if (!claimer) {
      std::lock_guard lock(mutex_);
      network_.push_back(request.url.absoluteString());
      result.response = platform::HttpResponse{request.url, 200, "HTTP/1.1", {}};
      result.finished = true;
      return;
    }
    auto client = std::make_shared<RecordingClient>();
    claimer->startLoading(request, client);
    result = client->waitForFinish();
    result.claimed = true;
  });
  // The thread uses this call's locals by reference, so it must end before they go away.
  loader.join();
  return result;
}

}  // namespace vyr::sim
