/*
 * Carries work from other threads to the engine's update: Enqueue puts actions into a shared queue
 * under a lock, and Update moves them to its own batch and runs them with the lock released. It
 * also passes the engine's focus and pause messages on to registered listeners. The shared state
 * sits in one process-wide object behind State(), where the lock covers the queue and its empty
 * flag but not the instance or the listener lists. Initialize sets up the instance whose Update
 * drains the queue; outside play mode it makes the dispatcher inert, and work is then dropped.
 */
#include "game/foundation/core/MainThreadDispatcher.h"

#include <mutex>

#include "managed/engine/Application/Application.h"
#include "managed/engine/Debug.h"

namespace Game
{
    namespace
    {
        struct DispatcherState
        {
            mrt::Ref<MainThreadDispatcher> instance;
            std::atomic<bool> isInert{false};
            std::mutex queueLock;
            mrt::Ref<MainThreadDispatcher::WorkList> queue = mrt::New<MainThreadDispatcher::WorkList>();
            // Mirrors whether the queue has entries. It is written only while queueLock is held,
            // so it cannot drift from the queue, and it is atomic so that Update can read it
            // without the lock.
            std::atomic<bool> queueEmpty{true};
            mrt::Ref<MainThreadDispatcher::ListenerList> pauseListeners = mrt::New<MainThreadDispatcher::ListenerList>();
            mrt::Ref<MainThreadDispatcher::ListenerList> focusListeners = mrt::New<MainThreadDispatcher::ListenerList>();
        };

        // Lives for the process (threads may still enqueue while it ends).
        DispatcherState& State()
        {
            static DispatcherState* s_State = new DispatcherState();
            return *s_State;
        }

        // A listener added twice is still called once per message, and one removal is enough to
        // take it off.
        void AddUnique(const mrt::Ref<MainThreadDispatcher::ListenerList>& list, const mrt::Ref<MainThreadDispatcher::Listener>& listener)
        {
            if (!list->Contains(listener))
                list->Add(listener);
        }

        // A listener that throws is logged and the next ones still run. A listener that changes
        // the list ends the notification instead: the version check sits outside the try block, so
        // its exception reaches the caller and the remaining listeners are not called.
        void Notify(const mrt::Ref<MainThreadDispatcher::ListenerList>& list, bool flag, const char* what)
        {
            int32_t version = list->Version();
            for (int32_t i = 0; i < list->Count(); ++i)
            {
                // The local reference keeps the listener alive during its call, even if the call
                // takes it off the list.
                mrt::Ref<MainThreadDispatcher::Listener> listener = (*list)[i];
                try
                {
                    if (listener)
                        listener->Invoke(flag);
                }
                catch (const mrt::Exception::Throwable& e)
                {
                    VezozEngine::Debug::LogError(mrt::Format(u"MainThreadDispatcher: a {0} listener failed: {1}\n{2}", mrt::Str(what),
                                                             e.Get()->GetMessage(), e.Get()->GetStackTrace()));
                }
                if (list->Version() != version)
                    mrt::Throw<mrt::InvalidOperationException>("Collection was modified; enumeration operation may not execute.");
            }
        }
    }

    MainThreadDispatcher::MainThreadDispatcher() : m_Batch(mrt::New<WorkList>()) {}

    void MainThreadDispatcher::Initialize() { Initialize(VezozEngine::Application::get_isPlaying()); }

    void MainThreadDispatcher::Initialize(bool playing)
    {
        DispatcherState& s = State();
        // Repeated calls do nothing while the instance is alive.
        if (VezozEngine::Object::op_Implicit(s.instance))
            return;
        if (playing)
        {
            mrt::Ref<VezozEngine::GameObject> host = VezozEngine::GameObject::New(mrt::Str(kGameObjectName));
            VezozEngine::Object::DontDestroyOnLoad(host);
            s.instance = host->AddComponent<MainThreadDispatcher>();
        }
        else
        {
            s.instance = mrt::New<MainThreadDispatcher>();
            // The release store pairs with the acquire loads in Enqueue and Update.
            s.isInert.store(true, std::memory_order_release);
        }
    }

    // Null is rejected before the inert check, so it is an error in either mode. Work may arrive
    // before Initialize: it waits in the queue until an instance updates, unless the dispatcher
    // becomes inert.
    void MainThreadDispatcher::Enqueue(const mrt::Ref<Work>& action)
    {
        if (!action)
            mrt::Throw<mrt::ArgumentNullException>("action");
        DispatcherState& s = State();
        if (s.isInert.load(std::memory_order_acquire))
            return;
        std::lock_guard<std::mutex> lock(s.queueLock);
        s.queue->Add(action);
        s.queueEmpty.store(false, std::memory_order_release);
    }

    // Without a live instance the request is dropped silently, unlike plain work, which is queued.
    // The routine starts during a later Update, on the instance registered at that moment.
    void MainThreadDispatcher::StartCoroutineOnMainThread(const mrt::Ref<mrt::IEnumerator>& routine)
    {
        if (!VezozEngine::Object::op_Implicit(State().instance))
            return;
        Enqueue(Work::FromCallable([routine]() { State().instance->StartCoroutine(routine); }));
    }

    void MainThreadDispatcher::AddFocusListener(const mrt::Ref<Listener>& listener) { AddUnique(State().focusListeners, listener); }
    void MainThreadDispatcher::AddPauseListener(const mrt::Ref<Listener>& listener) { AddUnique(State().pauseListeners, listener); }
    void MainThreadDispatcher::RemoveFocusListener(const mrt::Ref<Listener>& listener) { State().focusListeners->Remove(listener); }
    void MainThreadDispatcher::RemovePauseListener(const mrt::Ref<Listener>& listener) { State().pauseListeners->Remove(listener); }

    void MainThreadDispatcher::Awake() { VezozEngine::Object::DontDestroyOnLoad(get_gameObject()); }

    void MainThreadDispatcher::Update()
    {
        DispatcherState& s = State();
        if (s.isInert.load(std::memory_order_acquire))
            return;
        // An idle frame costs this one read.
        if (s.queueEmpty.load(std::memory_order_acquire))
            return;
        // Cleared here rather than after the run, so whatever an exception left behind in the last
        // drain is not run again. Until then the batch keeps its finished actions, and what they
        // captured, referenced.
        m_Batch->Clear();
        {
            // The lock is held only while references are copied. Running actions under it would
            // break any action that enqueues, because std::mutex cannot be locked twice by one
            // thread.
            std::lock_guard<std::mutex> lock(s.queueLock);
            for (const mrt::Ref<Work>& action : *s.queue)
                m_Batch->Add(action);
            s.queue->Clear();
            // Set in the same locked section as the copy. An Enqueue comes either before it, and
            // is in this batch, or after it, and sets the flag back to false. Set after unlocking,
            // it could overwrite that false and leave an action waiting until the next Enqueue.
            s.queueEmpty.store(true, std::memory_order_release);
        }
        // Outside the lock, so an action may enqueue (it runs next frame). An
        // exception ends this drain; the rest of the batch is dropped.
        for (int32_t i = 0; i < m_Batch->Count(); ++i)
            (*m_Batch)[i]->Invoke();
    }

    // Only the registered instance clears the reference, so destroying another component of this
    // type leaves the current one in place. The queue is kept, and a later instance can drain it.
    void MainThreadDispatcher::OnDestroy()
    {
        DispatcherState& s = State();
        if (VezozEngine::Object::op_Equality(s.instance, mrt::RefTo(this)))
            s.instance = nullptr;
    }

    void MainThreadDispatcher::OnApplicationFocus(bool hasFocus) { Notify(State().focusListeners, hasFocus, "focus"); }
    void MainThreadDispatcher::OnApplicationPause(bool paused) { Notify(State().pauseListeners, paused, "pause"); }

    // Null before Initialize and after the registered instance is destroyed.
    mrt::Ref<MainThreadDispatcher> MainThreadDispatcher::GetInstance() { return State().instance; }
    bool MainThreadDispatcher::IsInert() { return State().isInert.load(std::memory_order_acquire); }
    // The same mutex that Enqueue and Update take: a thread holding it must not call either of
    // them.
    std::mutex& MainThreadDispatcher::QueueLock() { return State().queueLock; }

    // Queued work is discarded without being run, and listeners are forgotten. The host game
    // object is not destroyed; only the reference to its component is dropped. With the inert flag
    // cleared, Initialize can choose the mode again.
    void MainThreadDispatcher::ResetStaticState()
    {
        DispatcherState& s = State();
        s.instance = nullptr;
        s.isInert.store(false, std::memory_order_release);
        {
            std::lock_guard<std::mutex> lock(s.queueLock);
            s.queue = mrt::New<WorkList>();
            s.queueEmpty.store(true, std::memory_order_release);
        }
        s.pauseListeners = mrt::New<ListenerList>();
        s.focusListeners = mrt::New<ListenerList>();
    }

    // Only the engine's message handlers are bound here, not the static methods.
    void MainThreadDispatcher::Bind(mrt::ClassBuilder<MainThreadDispatcher>& c)
    {
        c.Method("Awake", &MainThreadDispatcher::Awake);
        c.Method("Update", &MainThreadDispatcher::Update);
        c.Method("OnDestroy", &MainThreadDispatcher::OnDestroy);
        c.Method("OnApplicationFocus", &MainThreadDispatcher::OnApplicationFocus, {"hasFocus"});
        c.Method("OnApplicationPause", &MainThreadDispatcher::OnApplicationPause, {"paused"});
    }

    void RegisterMainThreadDispatcherClasses(mrt::Assembly& assembly)
    {
        assembly.Register<MainThreadDispatcher>("Game", "MainThreadDispatcher");
    }
}
