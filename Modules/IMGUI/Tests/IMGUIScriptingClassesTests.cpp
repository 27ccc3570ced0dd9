/*
 * Checks the table of managed classes and methods that the GUI module calls, and the calls made
 * through it. A test fills the table from the listed assemblies, inspects entries or calls through
 * the proxies, and reads the effect from the shared s_ModuleCalls. TearDown releases the table, so
 * each test decides which assemblies its own fill can see.
 */
#include <gtest/gtest.h>

#include <string>

#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/IMGUIBindings.h"
#include "Modules/IMGUI/IMGUIScriptingClasses.h"
#include "Modules/IMGUI/Tests/IMGUITestSupport.h"
#include "Platform/ManagedRuntime/InternalCall.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"

namespace IMGUIScriptingClassesTestsFile
{
using IMGUITest::LogRecorder;

using IMGUITest::s_ModuleCalls;

class ClassTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The internal calls resolved by name further down exist only once the bindings are
        // registered.
        RegisterIMGUIBindings();
    }
    void TearDown() override
    {
        // Later fills find the same assembly; the next test fills afresh.
        ReleaseIMGUIScriptingClasses();
    }
};

TEST_F(ClassTable, AMissingMethodIsReportedOnceAndTheOtherEntriesAreFilled)
{
    LogRecorder log;
    FillIMGUIScriptingClasses();
    const IMGUIScriptingClasses& table = GetIMGUIScriptingClasses();
    // Comparing the whole list, not just searching it, proves that nothing else was reported.
    EXPECT_EQ(log.messages, (std::vector<std::string>{
                                "Unable to find method TakeCapture in [VezozEngine.IMGUIModule.dll]VezozEngine.GUIUtility"}))
        << "the optional content class is missing without a report";
    EXPECT_EQ(table.gUIUtility_TakeCapture, nullptr);
    EXPECT_EQ(table.gUIContent, nullptr);
    const void* filled[] = {table.event_Internal_MakeMasterEventCurrent, table.gUI_CallWindowDelegate, table.gUISkin,
                            table.gUIStyle, table.gUITargetAttribute_GetGUITargetAttrValue,
                            table.gUIUtility_EndContainerGUIFromException, table.gUIUtility_EndGUIFromException,
                            table.gUIUtility_ProcessEvent, table.gUIUtility_BeginGUI, table.gUIUtility_EndGUI,
                            table.gUIUtility_MarkGUIChanged, table.gUIUtility_RemoveCapture};
    for (const void* entry : filled)
        EXPECT_NE(entry, nullptr);
}

TEST_F(ClassTable, WithoutTheModuleAssemblyNothingIsReportedAndTheCallsDoNothing)
{
    ScriptingLoadedAssemblies* listed = GetScriptingLoadedAssemblies();
    ScriptingLoadedAssemblies none(kMemScriptManager);
    // An empty list hides the module for the fill below. The previous list has to be put back at
    // the end, or later tests would find no module either.
    SetScriptingLoadedAssemblies(&none);
    LogRecorder log;
    FillIMGUIScriptingClasses();
    const IMGUIScriptingClasses& table = GetIMGUIScriptingClasses();
    EXPECT_EQ(log.messages, std::vector<std::string>{});
    EXPECT_EQ(table.gUIUtility_EndGUIFromException, nullptr);
    EXPECT_EQ(table.event_Internal_MakeMasterEventCurrent, nullptr);
    // Both proxies meet a null table entry here: they must return quietly, and the one with a
    // result answers false.
    Scripting::VezozEngine::EventProxy::Internal_MakeMasterEventCurrent(0, nullptr);
    EXPECT_FALSE(Scripting::VezozEngine::GUIUtilityProxy::EndGUIFromException(ScriptingObjectPtr(), nullptr));
    SetScriptingLoadedAssemblies(listed);
}

TEST_F(ClassTable, TheDisplayMaskComesFromTheTargetAttribute)
{
    FillIMGUIScriptingClasses();
    // The test assembly's answer does not depend on the class, so any class of the module serves.
    ScriptingClassPtr klass = IMGUITest::ModuleStyleClass();
    struct Case
    {
        int32_t answer;
        bool throws;
        uint32_t mask;
    };
    // An answer of 6 is used as the mask itself. Both -1 and an exception fall back to 1, where
    // only bit 0 is set.
    for (const Case& c : {Case{6, false, 6u}, Case{-1, false, 1u}, Case{6, true, 1u}})
    {
        s_ModuleCalls.targetAnswer = c.answer;
        s_ModuleCalls.targetThrows = c.throws;
        EXPECT_EQ(GetGUITargetDisplayMask(klass), c.mask) << c.answer << " " << c.throws;
    }
    s_ModuleCalls.targetThrows = true;
    // The proxy called directly keeps the exception from escaping and answers 0; the fallback to
    // mask 1 belongs to GetGUITargetDisplayMask.
    EXPECT_EQ(Scripting::VezozEngine::GUITargetAttributeProxy::GetGUITargetAttrValue(ScriptingObjectPtr(), "OnGUI", nullptr), 0);
    // s_ModuleCalls is shared by the tests, so the throwing mode must not stay on.
    s_ModuleCalls.targetThrows = false;
}

TEST_F(ClassTable, ChangedAndCaptureCallBackIntoTheManagedSide)
{
    FillIMGUIScriptingClasses();
    auto setChanged = mrt::ResolveInternalCall<void (*)(bool)>("VezozEngine.GUI::set_changed(System.Boolean)");
    auto setHot = mrt::ResolveInternalCall<void (*)(int32_t)>("VezozEngine.GUIUtility::Internal_SetHotControl(System.Int32)");
    // The counters keep running across tests and are zeroed before they are compared.
    s_ModuleCalls.markChanged = s_ModuleCalls.removeCapture = 0;
    // Starting from false makes the next call a real change. Only the step from false to true
    // calls back, so two calls with true count once.
    setChanged(false);
    setChanged(true);
    setChanged(true);
    EXPECT_EQ(s_ModuleCalls.markChanged, 1);
    setChanged(false);
    setHot(0);
    setHot(0);
    EXPECT_EQ(s_ModuleCalls.removeCapture, 2) << "the same value still calls the capture method";
}
}
