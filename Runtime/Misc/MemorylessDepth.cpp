/*
 * Keeps one atomic flag that exists only between the init and clean-up passes, and combines it
 * with the player setting to decide on memoryless depth. A static registrar hooks both passes in,
 * and the init pass also subscribes to scene unloads so that each one raises the flag. Outside
 * that lifetime setting and clearing do nothing and the flag reads as false.
 */
#include "Runtime/Misc/MemorylessDepth.h"

#include <atomic>

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    // Owned by the init node; null outside its lifetime.
    std::atomic<bool>* s_Flag = nullptr;
    InitCleanupNode s_Node;

    void SetAgainAfterSceneUnload() { MemorylessDepthFlag::Set(); }

    void CreateFlag(void*)
    {
        if (s_Flag == nullptr)
            s_Flag = new std::atomic<bool>(true);
        GetGlobalCallbacks().Get<kGlobalCallbackDidUnloadScene>().Register(&SetAgainAfterSceneUnload);
    }
    void DestroyFlag(void*)
    {
        // The callback goes before the flag is freed, so the scene-unload list keeps no entry from
        // this node.
        GetGlobalCallbacks().Get<kGlobalCallbackDidUnloadScene>().Unregister(&SetAgainAfterSceneUnload);
        delete s_Flag;
        s_Flag = nullptr;
    }

    struct RegisterNode
    {
        RegisterNode() { RegisterInitCleanupNode(&s_Node, CreateFlag, DestroyFlag, kInitOrderDefault, nullptr); }
    } s_RegisterNode;

    int32_t MemorylessMode()
    {
        // Without loaded settings the mode is 0, which answers false to both questions below.
        const PlayerSettings* settings = GetPlayerSettingsIfLoaded();
        return settings != nullptr ? settings->framebufferDepthMemorylessMode : 0;
    }
}

void MemorylessDepthFlag::Clear()
{
    if (s_Flag != nullptr)
        s_Flag->store(false, std::memory_order_release);
}

void MemorylessDepthFlag::Set()
{
    if (s_Flag != nullptr)
        s_Flag->store(true, std::memory_order_release);
}

bool MemorylessDepthFlag::IsSet()
{
    return s_Flag != nullptr && s_Flag->load(std::memory_order_acquire);
}

bool IsMemorylessDepthForced()
{
    return MemorylessMode() == 1;
}

bool IsMemorylessDepthInUse()
{
    const int32_t mode = MemorylessMode();
    // Mode 1 never consults the flag; mode 2 follows it, so after Clear() the answer is false
    // until the next Set().
    return mode == 1 || (mode == 2 && MemorylessDepthFlag::IsSet());
}
