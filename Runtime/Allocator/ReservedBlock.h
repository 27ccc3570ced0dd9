#pragma once

// The large blocks an allocator reserves up front and uses a little at a
// time (a thread's stack of temporary allocations, a linear allocator's
// blocks) are mapped from the system apart from the heap: only the pages
// they touch become resident, whatever the heap's pages are backed with.
// On a sanitizer's heap they are the sanitizer's blocks, so that it checks
// and scans them as it does any other.

#include <cstddef>

// Null when the system has no memory for it.
void* MapReservedBlock(size_t size);
// `size` is the one the block was mapped with; null is ignored.
void UnmapReservedBlock(void* block, size_t size);
