/*
 * The engine's tables and proxies for core managed classes are filled from the real core module,
 * and the tests check that the entries resolve and that the callbacks answer. The class table is
 * checked in full by expanding its own list with checking macros, so an entry added to the list is
 * covered without a change here. Class proxies are followed through their whole life: registered,
 * initialized, read and cleaned up.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingInvokers.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingClassProxy.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace CoreModulePeersTestsFile
{

using CoreModulePeers = EngineTest::EngineFixture;

// With the core module's own classes every reported entry of the class table
// is found, so a start logs no "Unable to find" error.
TEST_F(CoreModulePeers, EveryReportedEntryOfTheCoreTableIsFound)
{
    // Drops earlier messages, so the loop below reads just those logged while the table is filled.
    log.clear();
    FillCoreScriptingClasses();
    for (const EngineTest::LoggedMessage& m : log)
        EXPECT_EQ(m.text.find("Unable to find"), std::string::npos) << m.text;

    const CoreScriptingClasses& c = GetCoreScriptingClasses();
    using namespace core_scripting_classes_detail;
// Each class line of the included list becomes one check of its table member. Entries of a kind
// other than Reported may stay null and are passed over. The name parts are joined as string
// literals, giving for instance "VezozEngine.Transform" in a failure.
#define VZ_CORE_CLASS(kind, ns, name, member) \
    if (kind == Reported)                     \
    {                                         \
        EXPECT_NE(c.member, nullptr) << ns "." name; \
    }
#define VZ_CORE_METHOD(kind, ns, name, method, member) \
    if (kind == Reported)                              \
    {                                                  \
        EXPECT_NE(c.member, nullptr) << ns "." name "." method; \
    }
#include "Runtime/Scripting/CoreScriptingClasses.inc"
#undef VZ_CORE_CLASS
#undef VZ_CORE_METHOD
    // A pointer that is not null could still be the wrong class, so one entry is compared with the
    // class it should name.
    EXPECT_EQ(c.transform, mrt::TypeOf<VezozEngine::Transform>::Get());
}

TEST_F(CoreModulePeers, TheCallbacksAnswerWithoutDoingAnything)
{
    ScriptingExceptionPtr exception;
    // True is the answer while no quit handler is stored in Application.
    EXPECT_TRUE(ApplicationProxy::Internal_ApplicationWantsToQuit(&exception));
    EXPECT_FALSE(exception);
    ApplicationProxy::InvokeFocusChanged(true, &exception);
    EXPECT_FALSE(exception);
    bool changed = false;
    ScriptingObjectPtr wrapper = mrt::New<VezozEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemWrapper>();
    ScriptableRuntimeReflectionSystemWrapperProxy::Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(&wrapper, &changed,
                                                                                                                        &exception);
    EXPECT_FALSE(exception);
    EXPECT_FALSE(changed);
    EXPECT_TRUE(BuiltinRuntimeReflectionSystemProxy::Internal_BuiltinRuntimeReflectionSystem_New(&exception));
}

TEST_F(CoreModulePeers, TheTransformProxyHoldsItsClassAndAnEmptyArrayWhileScriptingRuns)
{
    // Registration declares the proxies; initialization then fills in their classes, arrays and
    // field offsets.
    RegisterAllScriptingClassProxies();
    InitializeScriptingClassProxies();
    // Held by reference, so the checks after the cleanup look at the same proxy and not at an old
    // copy.
    const ScriptingClassProxy& transform = GetScriptingClassProxy(kProxy_VezozEngine_Transform);
    EXPECT_EQ(transform.klass, mrt::TypeOf<VezozEngine::Transform>::Get());
    EXPECT_EQ(transform.arrayHandle.GetWeakness(), GCHANDLE_STRONG_CACHED);
    ScriptingObjectPtr array = transform.arrayHandle.Resolve();
    ASSERT_TRUE(array);
    EXPECT_EQ(ScriptingArrayLength(static_cast<mrt::ArrayBase*>(array.Get())), 0);
    // The array is empty, so its type shows in the element class of its own class.
    EXPECT_EQ(array->GetClass()->ElementClass(), transform.klass);
    const ScriptingClassProxyField* cachedPtr = GetScriptingClassProxy(kProxy_VezozEngine_Object).Field("CachedPtr");
    ASSERT_NE(cachedPtr, nullptr);
    EXPECT_EQ(cachedPtr->offset, 16);

    // Cleanup resets the values but leaves the records in place, so both the proxy and the field
    // pointer can still be read. An offset of -1 marks a field as not resolved.
    CleanupScriptingClassProxies();
    EXPECT_EQ(transform.klass, nullptr);
    EXPECT_EQ(transform.arrayHandle.GetHandle(), ScriptingGCHandle::kNoHandle);
    EXPECT_EQ(cachedPtr->offset, -1);
}

}  // namespace CoreModulePeersTestsFile
