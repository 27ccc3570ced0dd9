#pragma once

// Screen recording as the settings page reads it: whether it is available,
// the floating record button, and the steps that come with the system's
// recording interfaces (the page pauses the game while they are in front).
// The real one is the recording bridge; without it nothing is available.

#include <cstdint>

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class IScreenRecording : public mrt::Object
    {
        MRT_CLASS(IScreenRecording, mrt::Object)
    public:
        enum class Step : int32_t
        {
            RecordingStarting,
            RecordingStarted,
            RecordingStartFailed,
            PreviewShowing,
            PreviewCompleted,
        };
        using StepHandler = mrt::Function<void(Step step, int32_t code)>;

        virtual bool get_IsAvailable() { return false; }
        virtual bool get_OverlayShown() { return false; }
        virtual void set_OverlayShown(bool) {}
        virtual void set_OverlayRequested(bool) {}
        // One handler per owner; a second replaces the first.
        virtual void Subscribe(const void* /*owner*/, StepHandler /*handler*/) {}
        virtual void Unsubscribe(const void* /*owner*/) {}
    };
}

namespace Game
{
    // The screen broadcast as the main menu drives it: the player picks a
    // service, then the broadcast starts; without a broadcast bridge
    // nothing is available and no event comes.
    class IBroadcastService : public mrt::Object
    {
        MRT_CLASS(IBroadcastService, mrt::Object)
    public:
        virtual bool get_IsAvailable() { return false; }
        virtual bool get_IsBroadcasting() { return false; }
        virtual void StopBroadcast() {}
        virtual void StartBroadcast() {}
        // Ends in ServiceChosen or ServiceFailed.
        virtual void SelectBroadcastService() {}
        mrt::Function<void()> ServiceChosen;
        mrt::Function<void(int32_t code)> ServiceFailed;
        // Started, stopped or failed.
        mrt::Function<void()> StateChanged;
    };
}
