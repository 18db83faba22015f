/*
 * Turns a failed assertion into two log lines and an exception carrying its message and location.
 */
#include "platform/Fatal.h"

#include "platform/Log.h"

namespace vyr::platform {

FatalAssertion::FatalAssertion(std::string message, SourceLocation where)
    : std::runtime_error(message), message_(std::move(message)), where_(where) {}

void fatalAssertion(std::string message, SourceLocation where) {
  logLine("*** Assertion failure in %@, %@:%d", {where.function_name(), where.file_name(), static_cast<int>(where.line())});
  logLine("%@", {message});
  // Comes last, since the move gives the message away.
  throw FatalAssertion(std::move(message), where);
}

}  // namespace vyr::platform
