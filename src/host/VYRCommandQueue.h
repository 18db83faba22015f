#pragma once
// Moves commands from the page to the services: batches in arrival order, long ones parsed
// in the background, run one by one on the main thread within a time slice.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/Value.h"
#include "host/VYRInvokedUrlCommand.h"

namespace vyr {

class VYRViewController;

class VYRCommandQueue : public std::enable_shared_from_this<VYRCommandQueue> {
 public:
  explicit VYRCommandQueue(std::weak_ptr<VYRViewController> viewController);  // initWithViewController
  virtual ~VYRCommandQueue() = default;

  void dispose();
  void resetRequestId();
  void enqueueCommandBatch(std::string batchJSON);
  void processXhrExecBridgePoke(std::int64_t requestId);
  void fetchCommandsFromJs();
  void executePending();
  virtual bool execute(const VYRInvokedUrlCommand& command);
  bool currentlyExecuting() const { return _startExecutionTime > 0; }

 private:
  // Empty while its batch is parsed in the background; then the batch, or nothing when the
  // text was rejected (so that the queue still advances past it).
  struct BatchHolder {
    std::mutex lock;
    bool parsed = false;
    std::optional<Array> batch;
    std::vector<RejectedCommand> rejected;  // answered before the batch's commands run
    std::size_t next = 0;  // the first command not yet taken
  };
  void answerRejected(std::vector<RejectedCommand> rejected);
  std::int64_t _lastCommandQueueFlushRequestId = 0;
  std::weak_ptr<VYRViewController> _viewController;
  std::deque<std::shared_ptr<BatchHolder>> _queue;
  double _startExecutionTime = 0;
};

}  // namespace vyr
