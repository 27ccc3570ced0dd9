/*
 * Keeps the crunch calls behind one atomic pointer, which starts at a built-in kit whose four
 * functions all refuse, until SetKit puts another in.
 */
#include "Platform/Crunch/CrunchDecompressor.h"

#include <atomic>

namespace crunch
{
namespace
{
Context RefuseOpen(const void*, uint32_t)
{
    return nullptr;
}

bool RefuseInfo(const void*, uint32_t, TextureInfo*)
{
    return false;
}

bool RefuseUnpack(Context, void**, uint32_t, uint32_t, uint32_t, uint32_t)
{
    return false;
}

bool RefuseClose(Context)
{
    return false;
}

const Kit kBuiltIn = {&RefuseOpen, &RefuseInfo, &RefuseUnpack, &RefuseClose};
std::atomic<const Kit*> gKit{&kBuiltIn};
}

const Kit& GetKit()
{
    return *gKit.load(std::memory_order_acquire);
}

void SetKit(const Kit* kit)
{
    // Only the pointer is stored, so an installed kit must outlive its use.
    gKit.store(kit != nullptr ? kit : &kBuiltIn, std::memory_order_release);
}

const char* GetUnsupportedReason()
{
    return GetKit().open == &RefuseOpen ? "Crunch-compressed textures are not supported by this build" : nullptr;
}
}
