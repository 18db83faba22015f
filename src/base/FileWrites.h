#pragma once
// The two steps of a durable write that POSIX leaves to the caller: write(2) may take only part
// of a buffer (or be interrupted before it writes anything), and a new name in a folder
// survives a crash only once the folder itself is synced.
#include <filesystem>

namespace vyr {

// Whether all `size` bytes were written; on failure errno says why (unless the descriptor took
// nothing without an error).
bool writeAll(int fd, const void* data, std::size_t size);
// Makes the folder's entries (a rename into it, a file created in it) durable; "" is the
// working folder. Best effort: a folder that cannot be opened is left as it is.
void syncFolder(const std::filesystem::path& folder);

}  // namespace vyr
