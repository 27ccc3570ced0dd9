// The GUI tests run on the started engine: its classes, its object registry
// and its internal calls, with a small module assembly that declares the
// managed methods the GUI module looks up (all but TakeCapture).
#include "Modules/IMGUI/Tests/IMGUITestSupport.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"
#include "testing/EngineTestEnvironment.h"

namespace IMGUITest
{
// The single instance shared by the managed stubs below and the tests. Stubs count calls in it and
// read their answers from it. Nothing here resets it, so a test sets what it depends on.
ModuleCalls s_ModuleCalls;
}

namespace
{
// A module assembly with every looked-up method but TakeCapture, whose
// calls are counted.

class Event final : public mrt::Object
{
    MRT_CLASS(Event, mrt::Object)
public:
    // The argument is ignored; only the number of calls is of interest.
    static void Internal_MakeMasterEventCurrent(int32_t) { ++IMGUITest::s_ModuleCalls.masterEvents; }
    static void Bind(mrt::ClassBuilder<Event>& c)
    {
        c.Method("Internal_MakeMasterEventCurrent", &Event::Internal_MakeMasterEventCurrent);
    }
};
// CallWindowDelegate does nothing and is not counted. It exists so that the lookup by name finds
// an entry.
class GUI final : public mrt::Object
{
    MRT_CLASS(GUI, mrt::Object)
public:
    static void CallWindowDelegate() {}
    static void Bind(mrt::ClassBuilder<GUI>& c) { c.Method("CallWindowDelegate", &GUI::CallWindowDelegate); }
};
// Looked up as a class only, so it binds no methods.
class GUISkin final : public mrt::Object
{
    MRT_CLASS(GUISkin, mrt::Object)
};
// The unnamed namespace keeps this managed class apart from the native GUIStyle that other test
// files use.
class GUIStyle final : public mrt::Object
{
    MRT_CLASS(GUIStyle, mrt::Object)
};
class GUITargetAttribute final : public mrt::Object
{
    MRT_CLASS(GUITargetAttribute, mrt::Object)
public:
    static int32_t GetGUITargetAttrValue(mrt::Ref<mrt::Object>, mrt::Ref<mrt::String>)
    {
        // The throwing mode is tested first and so wins over whatever answer is set.
        if (IMGUITest::s_ModuleCalls.targetThrows)
            mrt::Throw<mrt::InvalidOperationException>("no attribute");
        return IMGUITest::s_ModuleCalls.targetAnswer;
    }
    static void Bind(mrt::ClassBuilder<GUITargetAttribute>& c)
    {
        c.Method("GetGUITargetAttrValue", &GUITargetAttribute::GetGUITargetAttrValue);
    }
};
class GUIUtility final : public mrt::Object
{
    MRT_CLASS(GUIUtility, mrt::Object)
public:
    // Shared body for the methods that must be found but whose calls are not counted.
    static void Nothing() {}
    static bool EndGUIFromException(mrt::Ref<mrt::Object>)
    {
        ++IMGUITest::s_ModuleCalls.endFromException;
        // The test chooses through exitHandled whether the exception counts as handled.
        return IMGUITest::s_ModuleCalls.exitHandled;
    }
    static void BeginGUI(int32_t, int32_t, int32_t) { ++IMGUITest::s_ModuleCalls.beginGUI; }
    static void EndGUI(int32_t) { ++IMGUITest::s_ModuleCalls.endGUI; }
    static void MarkGUIChanged() { ++IMGUITest::s_ModuleCalls.markChanged; }
    static void RemoveCapture() { ++IMGUITest::s_ModuleCalls.removeCapture; }
    // The names are matched as strings by the table's lookup, so they must stay exactly as
    // written. TakeCapture has to remain unbound, because the table test expects precisely that
    // one report.
    static void Bind(mrt::ClassBuilder<GUIUtility>& c)
    {
        c.Method("EndContainerGUIFromException", &GUIUtility::Nothing);
        c.Method("EndGUIFromException", &GUIUtility::EndGUIFromException);
        c.Method("ProcessEvent", &GUIUtility::Nothing);
        c.Method("BeginGUI", &GUIUtility::BeginGUI);
        c.Method("EndGUI", &GUIUtility::EndGUI);
        c.Method("MarkGUIChanged", &GUIUtility::MarkGUIChanged);
        c.Method("RemoveCapture", &GUIUtility::RemoveCapture);
    }
};


    // Registers the classes under the namespace the lookup uses. GUIContent is left out, and the
    // table test expects its entry to be null without a report.
    void RegisterModuleClasses(mrt::Assembly& a)
    {
        a.Register<Event>("VezozEngine", "Event");
        a.Register<GUI>("VezozEngine", "GUI");
        a.Register<GUISkin>("VezozEngine", "GUISkin");
        a.Register<GUIStyle>("VezozEngine", "GUIStyle");
        a.Register<GUITargetAttribute>("VezozEngine", "GUITargetAttribute");
        a.Register<GUIUtility>("VezozEngine", "GUIUtility");
    }

    void FillOptions(EngineStartOptions& options)
    {
        // The same file name is used again below to find the assembly and list it.
        options.managedAssemblies.push_back(EngineManagedAssembly{"VezozEngine.IMGUIModule.dll", &RegisterModuleClasses});
    }
    // Without a scripting manager the lookups search this list.
    void ListModuleAssembly()
    {
        // The list is allocated once and never deleted, since the engine keeps a pointer to it.
        // Clearing before adding keeps a repeated call from listing the assembly twice.
        static ScriptingLoadedAssemblies* s_List = new ScriptingLoadedAssemblies(kMemScriptManager);
        s_List->Clear();
        s_List->Add("VezozEngine.IMGUIModule.dll", 4, mrt::Registry::Get().FindAssembly("VezozEngine.IMGUIModule.dll"));
        // A list that is already installed stays in place; this one only fills the gap.
        if (GetScriptingLoadedAssemblies() == nullptr)
            SetScriptingLoadedAssemblies(s_List);
    }
    // Constructing this object at namespace scope hands both functions to the test environment
    // without any call from a test.
    const EngineTestSetup s_Setup(&FillOptions, &ListModuleAssembly);
}

namespace IMGUITest
{
// The name resolves to the managed class in the unnamed namespace above.
ScriptingClassPtr ModuleStyleClass() { return mrt::TypeOf<GUIStyle>::Get(); }
}
