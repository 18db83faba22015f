#pragma once
// One write of a whole buffer to a file descriptor: write(2) may take only part of it, or be
// interrupted by a signal before it writes anything.
#include <cstddef>

namespace vyr {

// Whether all `size` bytes were written; on failure errno says why (unless the descriptor took
// nothing without an error).
bool writeAll(int fd, const void* data, std::size_t size);

}  // namespace vyr
