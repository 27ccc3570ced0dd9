#pragma once

// Starting routines on a host behaviour that may be unable to run them, and
// invoking an action after a delay or a number of frames on such a host.

#include "Platform/ManagedRuntime/Enumerator.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace TallowinCommonCore
{
    // Starting routines on a host behaviour that may be unable to run them.
    class CoroutineHost final : public mrt::Object
    {
        MRT_CLASS(CoroutineHost, mrt::Object)
    public:
        // Starts the routine when the host is active and enabled; otherwise a warning and null.
        static mrt::Ref<VezozEngine::Coroutine> StartCoroutineSafe(const mrt::Ref<VezozEngine::MonoBehaviour>& host,
                                                                   const mrt::Ref<mrt::IEnumerator>& routine);
    };

    class InvokeExtensions final : public mrt::Object
    {
        MRT_CLASS(InvokeExtensions, mrt::Object)
    public:
        // After the delay, on the host; a delay of 0 or less invokes at once.
        static void InvokeDelayed(const mrt::Ref<VezozEngine::MonoBehaviour>& host, const mrt::Ref<Action>& action, float seconds);
        // After that many frames, on the host; 0 (or fewer) invokes at once.
        static void InvokeAfterFrames(const mrt::Ref<VezozEngine::MonoBehaviour>& host, const mrt::Ref<Action>& action, int32_t frames);

    private:
        static mrt::Enumerator AfterFrames(mrt::Ref<Action> action, int32_t frames);
    };

    void RegisterCoroutineHostClasses(mrt::Assembly& assembly);
}
