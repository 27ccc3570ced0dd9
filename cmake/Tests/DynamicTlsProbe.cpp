// The leak check at the exit of a process with a dynamic thread-local block
// (a library's thread-local storage, made on first use after the library was
// opened) that starts 16 bytes into a page. There the leak checker of this
// toolchain takes the 16 bytes in front of the block for a header of the C
// library naming its bounds; on the sanitizer's heap they are the heap's own
// chunk header, so the checker walks an impossible range and its tracer dies
// at exit ("Tracer caught signal 11"). Mesa's shader compiler makes such a
// block on the main thread of every process that draws on the software
// rasteriser, and where the block lands depends on everything the process
// allocated before it. This probe puts its block there on purpose: it passes
// when the options of the sanitized runs keep the check from failing so.
// Usage: DynamicTlsProbe <library>

#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// The heap hands a freed block back at once (no quarantine), and last freed
// first: the C library's next block of that size is the one the probe freed.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=0 thread_local_quarantine_size_kb=0";
}

namespace
{
    constexpr std::uintptr_t kPage = 4096;
    constexpr std::uintptr_t kMisreadOffset = 16;
    constexpr int kBlocksToSearch = 4096;
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <library>\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        std::fprintf(stderr, "cannot open %s: %s\n", argv[1], dlerror());
        return 2;
    }
    auto block = reinterpret_cast<void* (*)()>(dlsym(library, "DynamicTlsBlock"));
    auto blockSize = reinterpret_cast<std::size_t (*)()>(dlsym(library, "DynamicTlsBlockSize"));
    if (block == nullptr || blockSize == nullptr)
    {
        std::fprintf(stderr, "%s lacks the probe's functions\n", argv[1]);
        return 2;
    }

    // Heap blocks of the library block's size until one starts 16 bytes into
    // a page; the list's own storage is taken first, so that it does not come
    // between them.
    std::vector<void*> held;
    held.reserve(kBlocksToSearch);
    void* target = nullptr;
    for (int i = 0; i < kBlocksToSearch && target == nullptr; ++i)
    {
        void* p = std::malloc(blockSize());
        if (reinterpret_cast<std::uintptr_t>(p) % kPage == kMisreadOffset)
            target = p;
        else
            held.push_back(p);
    }
    if (target == nullptr)
    {
        std::fprintf(stderr, "no heap block of %zu bytes started %zu bytes into a page\n",
                     blockSize(), static_cast<std::size_t>(kMisreadOffset));
        return 2;
    }
    // Kept as a number: the block's address is compared after it was freed.
    const std::uintptr_t placed = reinterpret_cast<std::uintptr_t>(target);
    std::free(target);
    void* made = block();
    for (void* p : held)
        std::free(p);
    if (reinterpret_cast<std::uintptr_t>(made) != placed)
    {
        // The heap or the C library no longer works as the probe expects:
        // the check at exit would prove nothing.
        std::fprintf(stderr, "the library's block is at %p, not at %#zx where the probe placed it\n", made,
                     static_cast<std::size_t>(placed));
        return 2;
    }
    std::printf("the library's thread-local block starts %zu bytes into a page\n",
                static_cast<std::size_t>(kMisreadOffset));
    // The leak check runs as the process exits.
    return 0;
}
