#pragma once
// How freed memory goes back to the system, set once as the process starts.

namespace zintara {

// Blocks of 128 KiB and more are mapped on their own and handed back when freed, as glibc does
// until its first large free: left to itself it then keeps up to 64 MiB freed in every worker's
// arena, which a long list's search and comparison, or a large picture's decode, leave behind
// for good. The program calls it first; so do the benchmarks that measure its memory.
void hand_large_blocks_back();

}  // namespace zintara
