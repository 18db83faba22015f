#pragma once
// How the program's allocator treats large blocks.

namespace vyr {

// Large blocks (a page's long command, a fetched attachment) become the system's pages of their
// own, given back whole when the host lets them go, rather than staying in the heap for good.
// hostMain does it first.
void returnLargeBlocksToTheSystem();

}  // namespace vyr
