#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingInvokers.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace CoreScriptingClassesTestsFile
{

using namespace ScriptingTest;

namespace
{
    // A small core module: Application without CallLowMemory, a
    // synchronization context whose ExecuteTasks lives on its base class, a
    // ProfilerMarker without its nested AutoScope, and no Transform nor
    // YieldInstruction.
    class FakeApplication final : public mrt::Object
    {
        MRT_CLASS(FakeApplication, mrt::Object)
    public:
        static inline bool s_Answer = true;
        static inline bool s_Throw = false;
        static inline std::vector<int> s_Focus;
        static bool Internal_ApplicationWantsToQuit()
        {
            if (s_Throw)
                mrt::Throw<mrt::InvalidOperationException>(mrt::Str("no quitting"));
            return s_Answer;
        }
        static void Internal_ApplicationQuit()
        {
            if (s_Throw)
                mrt::Throw<mrt::InvalidOperationException>(mrt::Str("quit failed"));
        }
        static void InvokeFocusChanged(bool focus) { s_Focus.push_back(focus ? 1 : 0); }
        static void Bind(mrt::ClassBuilder<FakeApplication>& c)
        {
            c.Method("Internal_ApplicationWantsToQuit", &FakeApplication::Internal_ApplicationWantsToQuit);
            c.Method("Internal_ApplicationQuit", &FakeApplication::Internal_ApplicationQuit);
            c.Method("InvokeFocusChanged", &FakeApplication::InvokeFocusChanged, {"focus"});
        }
    };

    class ContextBase : public mrt::Object
    {
        MRT_CLASS(ContextBase, mrt::Object)
    public:
        static inline int s_Tasks = 0;
        static void ExecuteTasks() { ++s_Tasks; }
        static void Bind(mrt::ClassBuilder<ContextBase>& c) { c.Method("ExecuteTasks", &ContextBase::ExecuteTasks); }
    };
    class FakeSynchronizationContext final : public ContextBase
    {
        MRT_CLASS(FakeSynchronizationContext, ContextBase)
    public:
        static inline int s_Initialized = 0;
        static void InitializeSynchronizationContext() { ++s_Initialized; }
        static void Bind(mrt::ClassBuilder<FakeSynchronizationContext>& c)
        {
            c.Method("InitializeSynchronizationContext", &FakeSynchronizationContext::InitializeSynchronizationContext);
        }
    };

    struct FakeProfilerMarker
    {
    };

    class CoreScriptingClassesTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            mrt::Assembly* core = mrt::Registry::Get().FindAssembly("VezozEngine.CoreModule.dll");
            core->Register<FakeApplication>("VezozEngine", "Application");
            core->Register<ContextBase>("VezozEngine", "ContextBase");
            core->Register<FakeSynchronizationContext>("VezozEngine", "VezozSynchronizationContext");
            core->Register<FakeProfilerMarker>("Vezoz.Profiling", "ProfilerMarker");
        }
        void SetUp() override
        {
            ReleaseCoreScriptingClasses();
            FakeApplication::s_Answer = true;
            FakeApplication::s_Throw = false;
            FakeApplication::s_Focus.clear();
        }
        void TearDown() override { ReleaseCoreScriptingClasses(); }

        static int Count(const LogCapture& log, const std::string& message)
        {
            int n = 0;
            for (const CapturedLog& e : log.entries)
                if (e.message == message)
                    ++n;
            return n;
        }
        static int CountContaining(const LogCapture& log, const std::string& fragment)
        {
            int n = 0;
            for (const CapturedLog& e : log.entries)
                if (e.message.find(fragment) != std::string::npos)
                    ++n;
            return n;
        }
    };
}

TEST_F(CoreScriptingClassesTest, StartUpFillsTwiceReportingMissingEntriesEachTime)
{
    LogCapture log;
    // Scripting start: the synchronization context's set-up fills the table
    // through its getter, then the class pass fills it again.
    VezozSynchronizationContextProxy::InitializeSynchronizationContext();
    CoreScriptingClasses* first = GetCoreScriptingClassesIfFilled();
    ASSERT_NE(first, nullptr);
    GetScriptingClassesSetupCallbacks().Invoke();
    EXPECT_EQ(FakeSynchronizationContext::s_Initialized, 1);

    EXPECT_EQ(Count(log, "Unable to find type [VezozEngine.CoreModule.dll]VezozEngine.Transform"), 2);
    EXPECT_EQ(Count(log, "Unable to find method CallLowMemory in [VezozEngine.CoreModule.dll]VezozEngine.Application"), 2);
    // Optional entries are silent, and a present class is never reported.
    EXPECT_EQ(CountContaining(log, "YieldInstruction"), 0);
    EXPECT_EQ(CountContaining(log, "ProfilerMarker"), 0);
    EXPECT_EQ(CountContaining(log, "InvokeFocusChanged"), 0);
    EXPECT_EQ(CountContaining(log, "StackTraceUtility]"), 0);

    CoreScriptingClasses& c = GetCoreScriptingClasses();
    EXPECT_EQ(c.transform, nullptr);
    EXPECT_EQ(c.yieldInstruction, nullptr);
    EXPECT_EQ(c.application_CallLowMemory, nullptr);
    EXPECT_NE(c.profilerMarker, nullptr);
    EXPECT_EQ(c.profilerMarker_AutoScope, nullptr);
    EXPECT_NE(c.application_InvokeFocusChanged, nullptr);
    EXPECT_NE(c.application_Internal_ApplicationWantsToQuit, nullptr);
    EXPECT_NE(c.vezozException, nullptr);
    EXPECT_NE(c.attributeHelperEngine_GetDefaultExecutionOrderFor, nullptr);
    // Found on the base class of the named class.
    EXPECT_NE(c.vezozSynchronizationContext_ExecuteTasks, nullptr);
    VezozSynchronizationContextProxy::ExecuteTasks();
    EXPECT_EQ(ContextBase::s_Tasks, 1);
}

TEST_F(CoreScriptingClassesTest, GetterRefillsAfterReleaseAndRegistersItsFunctionsOnce)
{
    CoreScriptingClasses& first = GetCoreScriptingClasses();
    EXPECT_EQ(&first, &GetCoreScriptingClasses());
    const uint32_t setups = GetScriptingClassesSetupCallbacks().GetCount();
    const uint32_t cleanups = GetScriptingClassesCleanupCallbacks().GetCount();

    // Scripting shutdown releases the table; the next request fills a new one.
    GetScriptingClassesCleanupCallbacks().Invoke();
    EXPECT_EQ(GetCoreScriptingClassesIfFilled(), nullptr);
    CoreScriptingClasses& again = GetCoreScriptingClasses();
    EXPECT_NE(again.application_InvokeFocusChanged, nullptr);
    EXPECT_EQ(GetScriptingClassesSetupCallbacks().GetCount(), setups);
    EXPECT_EQ(GetScriptingClassesCleanupCallbacks().GetCount(), cleanups);
}

TEST_F(CoreScriptingClassesTest, InvokersHandExceptionsToTheSlotOrLogThem)
{
    GetCoreScriptingClasses(); // its fill reports the entries this module lacks
    FakeApplication::s_Throw = true;
    {
        LogCapture log;
        ScriptingExceptionPtr exception;
        EXPECT_FALSE(ApplicationProxy::Internal_ApplicationWantsToQuit(&exception));
        ASSERT_TRUE(exception);
        EXPECT_EQ(mrt::ToUtf8(exception->GetMessage()), "no quitting");
        EXPECT_TRUE(log.entries.empty());

        exception = nullptr;
        EXPECT_FALSE(ApplicationProxy::Internal_ApplicationQuit(&exception));
        ASSERT_TRUE(exception);
        EXPECT_EQ(mrt::ToUtf8(exception->GetMessage()), "quit failed");
        EXPECT_TRUE(log.entries.empty());
    }
    {
        LogCapture log;
        EXPECT_FALSE(ApplicationProxy::Internal_ApplicationWantsToQuit());
        EXPECT_FALSE(ApplicationProxy::Internal_ApplicationQuit());
        EXPECT_EQ(CountContaining(log, "quit failed"), 1);
        EXPECT_EQ(CountContaining(log, "no quitting"), 1);
    }

    FakeApplication::s_Throw = false;
    FakeApplication::s_Answer = true;
    EXPECT_TRUE(ApplicationProxy::Internal_ApplicationWantsToQuit());
    FakeApplication::s_Answer = false;
    EXPECT_FALSE(ApplicationProxy::Internal_ApplicationWantsToQuit());

    ApplicationProxy::InvokeFocusChanged(true);
    ApplicationProxy::InvokeFocusChanged(false);
    EXPECT_EQ(FakeApplication::s_Focus, (std::vector<int>{1, 0}));
}

TEST_F(CoreScriptingClassesTest, AnInvokerWithoutItsMethodSkipsTheCallAndSaysSoOnce)
{
    LogCapture log;
    ScriptingExceptionPtr exception = mrt::New<mrt::Exception>(mrt::Str("stale"));
    EXPECT_FALSE(SendMouseEventsProxy::SetMouseMoved(&exception));
    EXPECT_FALSE(exception);
    EXPECT_FALSE(SendMouseEventsProxy::SetMouseMoved());
    EXPECT_EQ(CountContaining(log, "Skipped the call of VezozEngine.SendMouseEvents.SetMouseMoved"), 1);
    bool supported = true;
    EXPECT_FALSE(SupportedRenderingFeaturesProxy::IsLightmapBakeTypeSupportedByRef(1, &supported));
    EXPECT_TRUE(supported);
}

}  // namespace CoreScriptingClassesTestsFile
