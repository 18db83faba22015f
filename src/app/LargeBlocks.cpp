#include "app/LargeBlocks.h"

#include <malloc.h>

namespace vyr {

void returnLargeBlocksToTheSystem() {
  // A threshold set stays where it is, instead of rising with each large block freed.
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
}

}  // namespace vyr
