/*
 * Connects the coroutine kit to the engine's frame loop. Install hands the kit a host object; when
 * the kit calls EnsureStepping on it, the host creates a behaviour whose Update steps the
 * scheduler. The current behaviour is kept in one shared reference, which OnDestroy clears so that
 * a later EnsureStepping can make a new one.
 */
#include "game/foundation/core/CoroutineKitRunner.h"

#include <exception>

#include "managed/engine/Application/Time.h"
#include "managed/engine/Debug.h"
#include "Platform/Coroutines/CoroutineScheduler.h"

namespace Game
{
    namespace
    {
        mrt::Ref<CoroutineKitRunner>& Runner()
        {
            // The reference is allocated and not deleted, so no destructor runs on it at process
            // exit.
            static mrt::Ref<CoroutineKitRunner>* s_Runner = new mrt::Ref<CoroutineKitRunner>();
            return *s_Runner;
        }

        class GameSchedulerHost final : public corokit::ISchedulerHost
        {
        public:
            // Scaled, like the waits of engine coroutines: paused game time
            // holds the kit's waits too.
            double Now() override { return VezozEngine::Time::get_time(); }

            void EnsureStepping() override
            {
                // Keeps repeated calls from adding a second runner, which would step the scheduler
                // twice per frame.
                if (VezozEngine::Object::op_Implicit(Runner()))
                    return;
                mrt::Ref<VezozEngine::GameObject> host = VezozEngine::GameObject::New(mrt::Str(CoroutineKitRunner::kGameObjectName));
                VezozEngine::Object::DontDestroyOnLoad(host);
                Runner() = host->AddComponent<CoroutineKitRunner>();
            }

            // An exception_ptr does not show its type, so it is rethrown here and sorted by the
            // handlers. The last one takes whatever is neither a managed nor a standard exception.
            void ReportException(std::exception_ptr error) override
            {
                try
                {
                    std::rethrow_exception(error);
                }
                catch (const mrt::Exception::Throwable& e)
                {
                    VezozEngine::Debug::LogException(e.Get(), nullptr);
                }
                catch (const std::exception& e)
                {
                    VezozEngine::Debug::LogError(mrt::Str(e.what()));
                }
                catch (...)
                {
                    VezozEngine::Debug::LogError(mrt::Str("A coroutine of the kit failed."));
                }
            }
        };
    }

    void CoroutineKitRunner::Install()
    {
        // One host for the whole process, so the pointer comparison below recognises an earlier
        // Install.
        static GameSchedulerHost* s_Host = new GameSchedulerHost();
        if (corokit::CoroutineScheduler::GetHost() != s_Host)
            corokit::CoroutineScheduler::SetHost(s_Host);
    }

    mrt::Ref<CoroutineKitRunner> CoroutineKitRunner::GetRunner() { return Runner(); }

    // Also covers a runner that was added to an object by some other way than EnsureStepping.
    void CoroutineKitRunner::Awake() { VezozEngine::Object::DontDestroyOnLoad(get_gameObject()); }

    void CoroutineKitRunner::Update() { corokit::CoroutineScheduler::Step(); }

    void CoroutineKitRunner::OnDestroy()
    {
        // Only the registered runner clears the reference; destroying another instance must not
        // make the live one look gone.
        if (VezozEngine::Object::op_Equality(Runner(), mrt::RefTo(this)))
            Runner() = nullptr;
    }

    void CoroutineKitRunner::Bind(mrt::ClassBuilder<CoroutineKitRunner>& c)
    {
        c.Method("Awake", &CoroutineKitRunner::Awake);
        c.Method("Update", &CoroutineKitRunner::Update);
        c.Method("OnDestroy", &CoroutineKitRunner::OnDestroy);
    }

    void RegisterCoroutineKitRunnerClasses(mrt::Assembly& assembly)
    {
        assembly.Register<CoroutineKitRunner>("Game", "CoroutineKitRunner");
    }
}
