/*
 * Runs one engine for the whole test program and gives each test a reset clock, a fresh
 * delayed-call manager and its own log. A static set-up object supplies the start options; the
 * first SetUp builds the script manager, which later tests share. Tests then drive time by hand
 * through Frame and FixedStep, which advance the clock before any script runs. What scripts do is
 * read back from the shared call list, and what the engine logs from the fixture's own list.
 */
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Transform/Transform.h"
#include "testing/EngineTestEnvironment.h"
#include "testing/EngineAssemblies.h"

namespace EngineTest
{
    namespace
    {
        // Built by the first SetUp and kept for later tests; TearDown leaves it alone.
        MonoManager* s_MonoManager = nullptr;
        DelayedCallManager* s_Delayed = nullptr;

        void FillOptions(EngineStartOptions& options)
        {
            // Game.dll is the assembly the test files look up by name to register their own script
            // classes in.
            AddEngineAssemblies(options);
            options.managedAssemblies.push_back(EngineManagedAssembly{"Game.dll", nullptr});
        }
        // Constructed during static initialization, so the options function is handed over before
        // the tests run.
        const EngineTestSetup s_Setup(&FillOptions);

        void Capture(void* user, const LogEntry& entry, LogType, bool)
        {
            // The user pointer is the fixture that registered the callback. A null message is
            // stored as an empty string, since std::string can't be built from null.
            static_cast<EngineFixture*>(user)->log.push_back(LoggedMessage{entry.message ? entry.message : "", entry.instanceID});
        }
    }

    std::vector<std::string>& Calls()
    {
        // A function-local static is built on first use, so scripts and tests share one list
        // whatever the initialization order.
        static std::vector<std::string> s_Calls;
        return s_Calls;
    }

    std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> out;
        // The swap leaves the shared list empty, so the next call returns only what was added
        // since.
        out.swap(Calls());
        return out;
    }

    void EngineFixture::SetUp()
    {
        Calls().clear();
        // Registered before the managers are made, so that what they log while starting is
        // captured too.
        RegisterLogCallback(&Capture, this);
        if (GetTimeManagerPtr() == nullptr)
            CreateTimeManager();
        GetTimeManager().ResetTime();
        if (s_MonoManager == nullptr)
        {
            s_MonoManager = CreateObjectOfType<MonoManager>(kMemBaseObject);
            SetManagerInSlot(kMonoManagerSlot, s_MonoManager);
            // The UI module is listed too: every canvas update asks it for the
            // will-render event; the text module holds the UI vertex that the
            // vertex-stream operations make lists of; the audio manager calls
            // its module's settings; particle arrays are marshalled by their
            // module's element class.
            s_MonoManager->GetAssemblyNames() = {"VezozEngine.dll", "VezozEngine.CoreModule.dll", "Game.dll",
                                                 "VezozEngine.UIModule.dll", "VezozEngine.TextRenderingModule.dll",
                                                 "VezozEngine.AudioModule.dll", "VezozEngine.Physics2DModule.dll",
                                                 "VezozEngine.ParticleSystemModule.dll", "VezozEngine.PhysicsModule.dll",
                                                 "VezozEngine.AnimationModule.dll"};
            // Comes after the assembly list is filled, so the manager wakes with all the names in
            // place.
            s_MonoManager->AwakeAfterLoad(0);
        }
        // New for each test, so that no pending delayed call reaches the next one.
        s_Delayed = CreateObjectOfType<DelayedCallManager>();
        SetManagerInSlot(kDelayedCallManagerSlot, s_Delayed);
    }

    void EngineFixture::TearDown()
    {
        // Ids are kept instead of pointers: an object the test already destroyed is no longer in
        // the registry and is skipped.
        for (int32_t id : created)
            if (Object* object = FindObjectInRegistry(id))
                DestroyObjectHighLevel(object, true);
        FlushPendingCoroutineReleases();
        s_Delayed->CleanupBeforeDestroy();
        // The slot is emptied before the manager is destroyed, so it doesn't point at a freed
        // object.
        SetManagerInSlot(kDelayedCallManagerSlot, nullptr);
        DestroySingleObject(s_Delayed);
        s_Delayed = nullptr;
        // Comes last so that messages from the teardown still arrive, and can't be left out: the
        // callback holds a pointer to this fixture, which the test framework deletes after the
        // test.
        UnregisterLogCallback(&Capture, this);
    }

    void EngineFixture::Frame(float dt)
    {
        TimeManager& time = GetTimeManager();
        time.SetInFixedPhase(false);
        time.SetFrameCount(time.GetFrameCount() + 1);
        time.SetFrameTime(time.GetFrameTime() + dt);
        // The order of these calls is the contract the scripts see: start steps, Update, the waits
        // that follow it, LateUpdate, then end of frame.
        s_Delayed->Update(DelayedCallManager::kRunStartupFrame);
        GetBehaviourManager().Update();
        s_Delayed->Update(DelayedCallManager::kRunDynamicFrameRate);
        GetLateBehaviourManager().Update();
        s_Delayed->Update(DelayedCallManager::kEndOfFrame);
        FlushPendingCoroutineReleases();
    }

    void EngineFixture::FixedStep(float dt)
    {
        TimeManager& time = GetTimeManager();
        // The flag is raised only while fixed-step code runs; the frame count and frame time stay
        // as they were.
        time.SetInFixedPhase(true);
        time.SetFixedTime(time.GetFixedTime() + dt);
        GetFixedBehaviourManager().Update();
        s_Delayed->Update(DelayedCallManager::kRunFixedFrameRate);
        time.SetInFixedPhase(false);
    }

    mrt::Ref<VezozEngine::GameObject> EngineFixture::NewGameObject(const char* name)
    {
        mrt::Ref<VezozEngine::GameObject> gameObject = VezozEngine::GameObject::New(mrt::Str(name));
        created.push_back(gameObject->GetInstanceID());
        return gameObject;
    }

    std::vector<std::string> EngineFixture::TakeLog()
    {
        std::vector<std::string> out;
        for (const LoggedMessage& m : log)
            out.push_back(m.text);
        log.clear();
        return out;
    }

    bool EngineFixture::Logged(const std::string& fragment) const
    {
        // Searches for a substring and consumes nothing, so a message stays visible to later
        // checks until TakeLog.
        for (const LoggedMessage& m : log)
            if (m.text.find(fragment) != std::string::npos)
                return true;
        return false;
    }

    void EngineFixture::DestroyNow(const mrt::Ref<VezozEngine::Object>& object)
    {
        VezozEngine::Object::DestroyImmediate(object);
    }
}
