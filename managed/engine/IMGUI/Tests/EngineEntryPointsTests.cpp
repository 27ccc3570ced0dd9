/*
 * Checks that the engine can resolve by name the managed GUI methods and classes it calls. The
 * single test swaps the global assembly list for one that holds only the IMGUI module, fills the
 * lookup table and then inspects its entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/IMGUI/IMGUIScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"
#include "managed/engine/IMGUI/IMGUIModule.h"
#include "managed/engine/IMGUI/Tests/IMGUITestSupport.h"

namespace EngineEntryPointsTestsFile
{
using IMGUITest::GUIFixture;

class EngineEntryPoints : public GUIFixture
{
};

// Everything the engine's GUI dispatch looks up by name is there in the
// module's own assembly, so a program with the managed GUI reports nothing.
TEST_F(EngineEntryPoints, TheModuleAssemblyHasEveryMethodAndClassTheEngineCalls)
{
    // Kept so that the global list can be put back at the end.
    ScriptingLoadedAssemblies* listed = GetScriptingLoadedAssemblies();
    // Lives on the stack while the global pointer refers to it, so the pointer must be reset
    // before this function returns.
    ScriptingLoadedAssemblies module(kMemScriptManager);
    module.Add(VezozEngine::kIMGUIModuleAssembly, 4, mrt::Registry::Get().FindAssembly(VezozEngine::kIMGUIModuleAssembly));
    SetScriptingLoadedAssemblies(&module);
    FillIMGUIScriptingClasses();
    const IMGUIScriptingClasses& table = GetIMGUIScriptingClasses();
    // A failed lookup is logged, so the count also catches names that the array below does not
    // list.
    EXPECT_EQ(Logged("Unable to find"), 0);
    const void* const entries[] = {table.event_Internal_MakeMasterEventCurrent,
                                   table.gUI_CallWindowDelegate,
                                   table.gUIContent,
                                   table.gUISkin,
                                   table.gUIStyle,
                                   table.gUITargetAttribute_GetGUITargetAttrValue,
                                   table.gUIUtility_EndContainerGUIFromException,
                                   table.gUIUtility_EndGUIFromException,
                                   table.gUIUtility_ProcessEvent,
                                   table.gUIUtility_BeginGUI,
                                   table.gUIUtility_EndGUI,
                                   table.gUIUtility_MarkGUIChanged,
                                   table.gUIUtility_RemoveCapture,
                                   table.gUIUtility_TakeCapture};
    // EXPECT lets the loop go on after a failure, so one run names each missing entry and the
    // clean-up below is still reached.
    for (size_t i = 0; i < std::size(entries); ++i)
        EXPECT_NE(entries[i], nullptr) << "entry " << i;
    SetScriptingLoadedAssemblies(listed);
    ReleaseIMGUIScriptingClasses();
}
}
