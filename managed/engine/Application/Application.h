#pragma once

// VezozEngine.Application: what scripts ask the running player (platform,
// paths, versions, language, reachability), the URL and quit requests, and
// the managed ends of the player's application events, which the engine
// calls by name through its core class table.

#include <cstdint>
#include <mutex>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    // Message, stack trace, log type.
    typedef mrt::Delegate<void(mrt::Ref<mrt::String>, mrt::Ref<mrt::String>, int32_t)> LogMessageHandler;
    typedef mrt::Delegate<void()> LowMemoryHandler;

    // A handler slot. A store publishes the whole chain at once and a load
    // takes a reference to it, so a handler may be stored from one thread
    // while another runs the chain it loaded (the log callback comes from any
    // thread).
    template<class Handler>
    class HandlerSlot
    {
    public:
        mrt::Ref<Handler> Load() const
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            return m_Handler;
        }
        void Store(mrt::Ref<Handler> handler)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Handler.Swap(handler);
        }

    private:
        mutable std::mutex m_Mutex;
        mrt::Ref<Handler> m_Handler;
    };

    class Application final : public mrt::Object
    {
        MRT_CLASS(Application, mrt::Object)
    public:
        typedef mrt::Delegate<void(bool)> FocusHandler;
        typedef mrt::Delegate<bool()> QuitRequestHandler;
        typedef mrt::Delegate<void()> QuittingHandler;

        // The handler slots, each empty until a handler is stored. No member
        // of the engine API subscribes yet.
        static HandlerSlot<LowMemoryHandler> lowMemoryHandler;
        static HandlerSlot<LogMessageHandler> mainThreadLogHandler;
        static HandlerSlot<LogMessageHandler> threadedLogHandler;
        static HandlerSlot<FocusHandler> focusHandler;
        static HandlerSlot<QuitRequestHandler> quitRequestHandlers;
        static HandlerSlot<QuittingHandler> quittingHandler;

        static void Quit(int32_t exitCode);
        static void Quit();
        static bool CanStreamedLevelBeLoaded(mrt::Ref<mrt::String> levelName);
        static bool get_isPlaying();
        static bool get_isEditor() { return false; }
        static int32_t get_platform();
        static mrt::Ref<mrt::String> get_dataPath();
        static mrt::Ref<mrt::String> get_persistentDataPath();
        static mrt::Ref<mrt::String> get_vezozVersion();
        static mrt::Ref<mrt::String> get_version();
        static void OpenURL(mrt::Ref<mrt::String> url);
        static int32_t get_systemLanguage();
        static void set_backgroundLoadingPriority(int32_t priority);
        static int32_t get_internetReachability();
        static int32_t get_targetFrameRate();
        static void set_targetFrameRate(int32_t value);
        static mrt::Ref<mrt::String> get_cloudProjectId();
        // Over the scene manager: the active scene's name, and a load of the
        // named scene replacing the loaded ones.
        static mrt::Ref<mrt::String> get_activeSceneName();
        static void LoadSceneByName(mrt::Ref<mrt::String> name);

        // Called by the engine.
        static void CallLowMemory();
        static void CallLogCallback(mrt::Ref<mrt::String> logString, mrt::Ref<mrt::String> stackTrace, int32_t type,
                                    bool invokedOnMainThread);
        static void InvokeFocusChanged(bool focus);
        // True unless a quit-request handler answers false; a handler that
        // throws is logged and counts as consent.
        static bool Internal_ApplicationWantsToQuit();
        static void Internal_ApplicationQuit();
        static void InvokeOnBeforeRender();

        static void Bind(mrt::ClassBuilder<Application>& c);
    };

    // The callbacks run before each frame is rendered, in their order.
    class BeforeRenderCallbacks final : public mrt::Object
    {
        MRT_CLASS(BeforeRenderCallbacks, mrt::Object)
    public:
        typedef mrt::Delegate<void()> Callback;
        struct OrderedCallback
        {
            int32_t order;
            mrt::Ref<Callback> callback;
        };

        // Runs every set callback in list order under the list's lock; an
        // exception ends the pass and goes on to the caller.
        static void Invoke();

        // The list and its lock. The lock is recursive as a managed monitor
        // is: a callback may touch the list on the same thread.
        static std::recursive_mutex& Lock();
        static std::vector<OrderedCallback>& OrderedCallbacks();
    };

    void RegisterApplicationClasses(mrt::Assembly& coreModule);
}
