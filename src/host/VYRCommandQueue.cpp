/*
 * Takes batches of commands as JSON text, keeps them in arrival order and runs them one at a time
 * on the main thread. Each batch gets a holder in the queue before it is parsed, here or on a
 * background thread, and executePending stops at a holder that is not ready. _startExecutionTime
 * is both the start of the time slice and the sign that a run is on, which turns nested calls of
 * executePending into no-ops.
 */
#include "host/VYRCommandQueue.h"

#include "base/Text.h"
#include "host/BridgeObserver.h"
#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPlugin.h"
#include "host/VYRPluginResult.h"
#include "host/VYRViewController.h"
#include "platform/Platform.h"
#include "platform/ThreadChecks.h"

namespace vyr {
namespace {

// In UTF-16 units: 4095 are parsed on the calling thread, 4096 in the background.
constexpr std::size_t kBackgroundParseLength = 4096;
// In seconds, unlike the next limit, which is in milliseconds.
constexpr double kTimeSlice = 0.008;
constexpr double kSlowActionMs = 10;

double nowSeconds() { return platform::current().clock().now(); }

}  // namespace

VYRCommandQueue::VYRCommandQueue(std::weak_ptr<VYRViewController> viewController)
    : _viewController(std::move(viewController)) {}

void VYRCommandQueue::dispose() { _viewController.reset(); }

void VYRCommandQueue::resetRequestId() { _lastCommandQueueFlushRequestId = 0; }

void VYRCommandQueue::enqueueCommandBatch(std::string batchJSON) {
  platform::assertMainThread();
  if (batchJSON.empty()) return;
  auto holder = std::make_shared<BatchHolder>();
  // Queued before parsing, so a short batch that arrives later cannot overtake a long one.
  _queue.push_back(holder);
  // Characters as the page counts them (UTF-16 code units), not bytes.
  if (utf16Length(batchJSON, kBackgroundParseLength) < kBackgroundParseLength) {
    holder->batch = commandBatchFromJson(batchJSON, &holder->rejected);
    holder->parsed = true;
    return;
  }
  std::weak_ptr<VYRCommandQueue> self = weak_from_this();
  auto& platform = platform::current();
  platform::RunLoop& loop = platform.runLoop();
  platform.backgroundQueue().submit([self, holder, &loop, text = std::move(batchJSON)]() mutable {
    platform::assertBackgroundThread();
    std::vector<RejectedCommand> rejected;
    auto batch = commandBatchFromJson(text, &rejected);
    // The parsed batch is the one copy kept: the text goes now, not when the task does.
    std::string().swap(text);
    {
      // Parsing is done by now, so the main thread waits on this lock only for the moves.
      std::lock_guard lock(holder->lock);
      holder->batch = std::move(batch);
      holder->rejected = std::move(rejected);
      holder->parsed = true;
    }
    // A run that met this holder unparsed has already returned; without this post the queue could
    // stay stalled.
    loop.post([self] {
      if (auto queue = self.lock()) queue->executePending();
    });
  });
}

// Zero means no sequence has begun, and only number 1 opens one. After that just higher numbers
// count, gaps allowed: of 2, 1, 1, 3 the first 1 and the 3 fetch.
void VYRCommandQueue::processXhrExecBridgePoke(std::int64_t requestId) {
  if ((_lastCommandQueueFlushRequestId != 0 || requestId == 1) && requestId > _lastCommandQueueFlushRequestId) {
    _lastCommandQueueFlushRequestId = requestId;
    fetchCommandsFromJs();
    executePending();
  }
}

void VYRCommandQueue::fetchCommandsFromJs() {
  auto vc = _viewController.lock();
  auto webView = vc ? vc->webView : nullptr;
  if (!webView) return;
  enqueueCommandBatch(webView->evaluateScript("veyra.require('veyra/exec').nativeFetchMessages()"));
}

void VYRCommandQueue::executePending() {
  platform::assertMainThread();
  // A nested call leaves the work to the outer run, whose loop sees batches added meanwhile. The
  // test relies on the clock reading above zero.
  if (_startExecutionTime > 0) return;
  _startExecutionTime = nowSeconds();
  // Ends the run also when an action throws, which then continues upwards.
  struct RunGuard {
    double& start;
    ~RunGuard() { start = 0; }
  } guard{_startExecutionTime};

  while (!_queue.empty()) {
    // A copy of the pointer: the holder is popped before its last command runs, yet `batch` still
    // points into it.
    auto holder = _queue.front();
    Array* batch = nullptr;
    std::vector<RejectedCommand> rejected;
    {
      std::lock_guard lock(holder->lock);
      if (!holder->parsed) return;  // still parsing; its completion asks for another run
      // Stays null for a batch that was rejected, is empty or has been used up; such a holder is
      // just popped.
      if (holder->batch && holder->next < holder->batch->size()) batch = &*holder->batch;
      // Moved out so that a run resuming this holder after a yield does not answer them twice, and
      // so that answering happens outside the lock.
      rejected = std::move(holder->rejected);
      holder->rejected.clear();
    }
    answerRejected(std::move(rejected));
    if (!batch) {
      _queue.pop_front();
      continue;
    }
    // Commands are taken from the front by position, so a long batch costs no shifting.
    while (holder->next < batch->size()) {
      // The position moves on before the command runs, so one that throws is not run again.
      Value entry = std::move((*batch)[holder->next++]);
      // The holder leaves the queue before its last command runs, so a re-entered run
      // started by that command never sees it.
      if (holder->next == batch->size()) _queue.pop_front();
      if (auto command = VYRInvokedUrlCommand::commandFromJson(std::move(entry))) execute(*command);
      // Checked after a command, so a run that reaches one makes progress. With commands of 3 ms
      // it yields after the third, at 9 ms.
      if (!_queue.empty() && nowSeconds() - _startExecutionTime > kTimeSlice) {
        std::weak_ptr<VYRCommandQueue> self = weak_from_this();
        platform::current().runLoop().post([self] {
          if (auto queue = self.lock()) queue->executePending();
        });
        return;
      }
    }
  }
}

// A rejected command without a callback identifier gets no answer, as nothing on the page could
// receive it.
void VYRCommandQueue::answerRejected(std::vector<RejectedCommand> rejected) {
  if (rejected.empty()) return;
  auto vc = _viewController.lock();
  auto delegate = vc ? vc->commandDelegate() : nullptr;
  if (!delegate) return;
  for (const auto& command : rejected)
    if (command.callbackId)
      delegate->sendPluginResult(*VYRPluginResult::messageAsString(VYRCommandStatus::JsonError, command.reason),
                                 command.callbackId);
}

// Returns whether an action was found and called, not whether it succeeded. The observer is told
// before the service is looked up, so it also hears of commands that find none.
bool VYRCommandQueue::execute(const VYRInvokedUrlCommand& command) {
  platform::assertMainThread();
  if (command.className().empty() || command.methodName().empty()) {
    logLine("ERROR: Classname and/or methodName not found for command.");
    return false;
  }
  auto vc = _viewController.lock();
  if (auto observer = bridgeObserver())
    observer->commandWillRun(command, vc && vc->webView ? vc->webView->latestUserGesture() : std::nullopt);
  auto delegate = vc ? vc->commandDelegate() : nullptr;
  auto plugin = delegate ? delegate->getCommandInstance(command.className()) : nullptr;
  if (!plugin) {
    logLine("ERROR: Plugin '%@' not found, or is not a VYRPlugin. Check your plugin mapping in config.xml.",
            {boundedForLog(command.className())});
    return false;
  }
  // Started after the lookup, so the time to create a service is not charged to its action.
  double startedMs = nowSeconds() * 1000;
  bool called = false;
  const auto& actions = plugin->actions();
  if (auto it = actions.find(command.methodName()); it != actions.end()) {
    it->second(*plugin, command);
    called = true;
  } else {
    // The colon is added before the cut, so it counts in the length the log reports.
    logLine("ERROR: Method '%@' not defined in Plugin '%@'", {boundedForLog(command.methodName() + ":"), boundedForLog(command.className())});
  }
  double elapsed = nowSeconds() * 1000 - startedMs;
  if (elapsed > kSlowActionMs)
    logLine("THREAD WARNING: ['%@'] took '%f' ms. Plugin should use a background thread.", {boundedForLog(command.className()), elapsed});
  return called;
}

}  // namespace vyr
