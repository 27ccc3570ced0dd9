// A library with thread-local storage of its own, opened after the program
// has started: the C library makes its block on each thread's first use,
// from the heap, as it does for the software rasteriser's shader compiler.

#include <cstddef>

namespace
{
    // Trivial and constant-initialised: every use is a plain look-up of the
    // block's address, with no guard or wrapper around it.
    struct Block
    {
        void* words[3];
    };
    thread_local Block t_Block;
}

extern "C" void* DynamicTlsBlock()
{
    return &t_Block;
}

extern "C" std::size_t DynamicTlsBlockSize()
{
    return sizeof(Block);
}
