#pragma once

// What the developers' panel does to the running game beyond its company:
// game time moved on (the company's week follows at once), a test save
// loaded from its text, the autosave, the support dump on the clipboard, and
// the creation's state for the staff diagnostics. The clock, the saving and
// the creation answer theirs. It holds the game weakly: once the game is
// gone it does nothing and reads as nothing running.

#include <cstdint>

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class IGameSession;

    class IGameDebugTools : public mrt::Object
    {
        MRT_CLASS(IGameDebugTools, mrt::Object)
    public:
        virtual void MoveGameTimeOn(double milliseconds) = 0;
        // A failed load is logged by the saving and changes nothing.
        virtual void LoadFromText(const mrt::Ref<mrt::String>& text) = 0;
        virtual void AutoSave(mrt::Function<void()> onDone) = 0;
        virtual void CopyStateToClipboard() = 0;
        virtual int32_t GetCreationStep() = 0;
        virtual bool IsCreationIdle() = 0;
        // The activity of the whole company the command menu waits for, or null.
        virtual mrt::Ref<mrt::Object> GetRunningActivity() = 0;
    };

    // The session's debug tools; null for no session or one that is not the game's.
    mrt::Ref<IGameDebugTools> GameDebugToolsOf(IGameSession* session);

    void RegisterGameDebugToolClasses(mrt::Assembly& assembly);
}
