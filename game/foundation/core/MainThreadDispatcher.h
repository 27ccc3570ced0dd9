#pragma once

// Carries work from any thread onto the main thread: actions queued from
// anywhere run in the dispatcher's next Update. It also hands the
// application's focus and pause messages to registered listeners.

#include <atomic>
#include <mutex>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Enumerator.h"
#include "Platform/ManagedRuntime/List.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace Game
{
    class MainThreadDispatcher : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(MainThreadDispatcher, VezozEngine::MonoBehaviour)
    public:
        using Work = mrt::Action<>;
        using Listener = mrt::Action<bool>;
        using WorkList = mrt::List<mrt::Ref<Work>>;
        using ListenerList = mrt::List<mrt::Ref<Listener>>;

        static constexpr const char* kGameObjectName = "MainThreadDispatcher";

        MainThreadDispatcher();

        // Makes sure an instance exists: while playing on a game object of its
        // own kept across scene loads, else as a plain object that leaves the
        // dispatcher inert for the rest of the process.
        static void Initialize();
        // The same with the play state given (as the engine would report it).
        static void Initialize(bool playing);
        // Any thread. Null is an argument-null error; an inert dispatcher
        // discards the action.
        static void Enqueue(const mrt::Ref<Work>& action);
        // Without an instance nothing happens; else the routine starts on the
        // instance of the moment when the queued action runs.
        static void StartCoroutineOnMainThread(const mrt::Ref<mrt::IEnumerator>& routine);
        static void AddFocusListener(const mrt::Ref<Listener>& listener);
        static void AddPauseListener(const mrt::Ref<Listener>& listener);
        static void RemoveFocusListener(const mrt::Ref<Listener>& listener);
        static void RemovePauseListener(const mrt::Ref<Listener>& listener);

        // Engine messages.
        void Awake();
        void Update();
        void OnDestroy();
        void OnApplicationFocus(bool hasFocus);
        void OnApplicationPause(bool paused);

        static mrt::Ref<MainThreadDispatcher> GetInstance();
        static bool IsInert();
        // The actions of the last drain (kept until the next one).
        const mrt::Ref<WorkList>& GetBatch() const { return m_Batch; }
        // The lock of the queue, for tests that hold it from another thread.
        static std::mutex& QueueLock();
        // Runs the type initialisation again: no instance, not inert, empty
        // queue and listener lists. Tests only; the game never resets it.
        static void ResetStaticState();

        static void Bind(mrt::ClassBuilder<MainThreadDispatcher>& c);

    private:
        mrt::Ref<WorkList> m_Batch;
    };

    void RegisterMainThreadDispatcherClasses(mrt::Assembly& assembly);
}
