/*
 * Starts routines on a host behaviour after checking that it can run them, and builds delayed
 * invocation on top of that. A delay that is already over bypasses the host and invokes the action
 * directly; otherwise a routine is created and passed to StartCoroutineSafe.
 */
#include "managed/common-framework/Core/CoroutineHost.h"

#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/common-framework/Core/GUIHelper.h"

namespace TallowinCommonCore
{
    namespace
    {
        const mrt::Ref<Logger>& HostLog()
        {
            static const mrt::Ref<Logger> s_Log = Logger::For<CoroutineHost>();
            return s_Log;
        }
    }

    mrt::Ref<VezozEngine::Coroutine> CoroutineHost::StartCoroutineSafe(const mrt::Ref<VezozEngine::MonoBehaviour>& host,
                                                                       const mrt::Ref<mrt::IEnumerator>& routine)
    {
        // The null test must come first, as the second test calls into the host.
        if (IsNull(host) || !host->get_isActiveAndEnabled())
        {
            HostLog()->Warning(mrt::Str("StartCoroutineSafe: the host cannot run coroutines (missing, inactive or disabled)."));
            // The routine is not started, so an action waiting in it is dropped with just this
            // warning.
            return nullptr;
        }
        return host->StartCoroutine(routine);
    }

    // The action is taken by value because the routine outlives the call; a reference parameter
    // could dangle after the first yield.
    mrt::Enumerator InvokeExtensions::AfterFrames(mrt::Ref<Action> action, int32_t frames)
    {
        for (int32_t i = 0; i < frames; ++i)
            co_yield nullptr;
        CommonUtils::SafeInvoke(action);
    }

    void InvokeExtensions::InvokeDelayed(const mrt::Ref<VezozEngine::MonoBehaviour>& host, const mrt::Ref<Action>& action, float seconds)
    {
        // Written as a negated comparison so that NaN also invokes at once. This path ignores the
        // host, so the action runs even when the host is null or disabled.
        if (!(seconds > 0.0f))
        {
            CommonUtils::SafeInvoke(action);
            return;
        }
        CoroutineHost::StartCoroutineSafe(host, GUIHelper::InvokeAfterSeconds(action, seconds));
    }

    void InvokeExtensions::InvokeAfterFrames(const mrt::Ref<VezozEngine::MonoBehaviour>& host, const mrt::Ref<Action>& action,
                                             int32_t frames)
    {
        if (frames <= 0)
        {
            CommonUtils::SafeInvoke(action);
            return;
        }
        CoroutineHost::StartCoroutineSafe(host, AfterFrames(action, frames));
    }

    void RegisterCoroutineHostClasses(mrt::Assembly& assembly)
    {
        assembly.Register<CoroutineHost>("TallowinCommonCore", "CoroutineHost");
        assembly.Register<InvokeExtensions>("TallowinCommonCore", "InvokeExtensions");
    }
}
