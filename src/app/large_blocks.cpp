/*
 * Fixes malloc's mapping threshold for the whole process.
 */
#include "app/large_blocks.h"

#include <malloc.h>

namespace zintara {

// Setting even glibc's default value turns off its automatic raising.
void hand_large_blocks_back() { mallopt(M_MMAP_THRESHOLD, 128 * 1024); }

}  // namespace zintara
