/*
 * Drives a RuntimeInitializeOnLoadManager through index lists that point at good and deliberately
 * bad entries, and checks which managed methods ran and in what order. The fixture registers one
 * managed class whose static methods append their names to a shared log, then fills the manager's
 * name, class and method tables. Methods refer to classes by index and classes refer to assemblies
 * and namespaces by index, so the order of the calls in SetUp fixes every number the tests use.
 * Two tests call RunMethodList directly, one goes through the manager slot and the scene-load
 * callback, and the last writes the tables out and reads them back.
 */
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Misc/Tests/SettingsTestSupport.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"
#include "Runtime/serialize/AwakeFromLoadQueue.h"

// This file's own names: its test program compiles as one unit.
namespace RuntimeInitializeOnLoadManagerTestsFile
{

using namespace SettingsTest;

namespace
{
    // The bound methods are static and take no arguments, so they have no fixture to write to;
    // this one list is how a test sees them run. It outlives each test, which is why SetUp clears
    // it.
    std::vector<std::string>& Calls()
    {
        static std::vector<std::string> s_Calls;
        return s_Calls;
    }

    class Starter : public mrt::Object
    {
        MRT_CLASS(Starter, mrt::Object)
    public:
        static void First() { Calls().push_back("First"); }
        static void Second() { Calls().push_back("Second"); }
        static void Fails()
        {
            Calls().push_back("Fails");
            // The name is logged before the throw, so a test can tell a method that ran and failed
            // from one that was never called.
            mrt::Throw<mrt::InvalidOperationException>(std::string_view("start-up failed"));
        }
        static void Bind(mrt::ClassBuilder<Starter>& c)
        {
            // RunMethodList finds methods by these strings, so they have to match the names given
            // to AddMethod in SetUp. "Absent" is left unbound on purpose for method 4.
            c.Method("First", &Starter::First);
            c.Method("Second", &Starter::Second);
            c.Method("Fails", &Starter::Fails);
        }
    };

    // The game's assembly as the loaded list shows it while a test runs.
    class RuntimeInitializeOnLoad : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Runs once per process: the registry is global and outlives the fixture, so a second
            // test reuses the assembly instead of adding it under the same name again.
            static mrt::Assembly* s_Assembly = [] {
                mrt::Assembly& assembly = mrt::Registry::Get().AddAssembly("InitOnLoadGame.dll");
                assembly.Register<Starter>("Game.Start", "Starter");
                return &assembly;
            }();
            assemblies.Add("InitOnLoadGame.dll", 1, s_Assembly);
            // The loaded list is a global pointer. The old value is kept here so that TearDown can
            // put it back.
            previous = GetScriptingLoadedAssemblies();
            SetScriptingLoadedAssemblies(&assemblies);
            Calls().clear();

            manager = Create<RuntimeInitializeOnLoadManager>();
            // Assembly index 0 is the loaded one; index 1 names an assembly that is never added to
            // the loaded list.
            manager->m_AssemblyNames.push_back("InitOnLoadGame.dll");
            manager->m_AssemblyNames.push_back("Missing.dll");
            manager->m_NamespaceNames.push_back("Game.Start");
            // Each call appends, so an entry's index is its place in this sequence. Inserting a
            // line in the middle would shift the numbers used by the AddMethod calls and by the
            // lists in the tests.
            AddClass(0, 0, "Starter");    // class 0
            AddClass(1, 0, "Starter");    // class 1: its assembly is not loaded
            AddClass(0, 0, "Nobody");     // class 2: no such class
            AddClass(7, 0, "Starter");    // class 3: assembly index out of range
            AddClass(0, -1, "Starter");   // class 4: namespace index out of range
            AddMethod(0, "First");        // method 0
            AddMethod(0, "Second");       // method 1
            AddMethod(1, "First");        // method 2
            AddMethod(2, "First");        // method 3
            AddMethod(0, "Absent");       // method 4
            AddMethod(0, "Fails");        // method 5
            AddMethod(99, "First");       // method 6: class index out of range
            AddMethod(3, "First");        // method 7
            AddMethod(4, "First");        // method 8
        }
        void TearDown() override
        {
            // The slot is emptied before the object is destroyed, so it never points at a dead
            // manager. Tests that did not fill the slot pass through here unharmed.
            SetManagerInSlot(kRuntimeInitializeOnLoadManagerSlot, nullptr);
            DestroySingleObject(manager);
            // The list installed in SetUp is a member of this fixture and dies with it, so the
            // global must stop pointing at it first.
            SetScriptingLoadedAssemblies(previous);
        }
        void AddClass(int32_t assembly, int32_t ns, const char* name)
        {
            RuntimeInitializeClassInfo info;
            info.m_AssemblyNameIndex = assembly;
            info.m_NamespaceIndex = ns;
            info.m_ClassName = name;
            manager->m_ClassInfos.push_back(info);
        }
        void AddMethod(int32_t classIndex, const char* name)
        {
            RuntimeInitializeClassMethodInfo info;
            info.m_ClassIndex = classIndex;
            info.m_MethodName = name;
            manager->m_ClassMethodInfos.push_back(info);
        }
        // Indices are signed so that a test can also pass values such as -1.
        static dynamic_array<int32_t> List(std::initializer_list<int32_t> indices)
        {
            dynamic_array<int32_t> list(kMemTempAlloc);
            for (int32_t i : indices)
                list.push_back(i);
            return list;
        }
        // Raises the engine's own callback instead of calling the manager, so the test also covers
        // the hook between scene loading and the lists. The awake queue is empty; only the mode
        // differs between calls.
        void FireSceneLoad(int32_t mode)
        {
            LoadedObjectAwakeQueue queue(kMemTempAlloc);
            GetGlobalCallbacks().Get<kGlobalCallbackDidLoadSceneBeforeAwake>().Invoke(0, queue, mode);
        }

        ScriptingLoadedAssemblies assemblies;
        ScriptingLoadedAssemblies* previous = nullptr;
        RuntimeInitializeOnLoadManager* manager = nullptr;
    };
}

TEST_F(RuntimeInitializeOnLoad, EntriesThatNameNothingAreSkippedAndTheRestRunInOrder)
{
    // Out-of-range indices in the list, in the method's class index and in the
    // class's name indices all come from the data file.
    manager->RunMethodList(List({1, 2, 3, 4, 6, 7, 8, -1, 1000, 0}));
    // Methods 2, 3 and 4 fail on the assembly, the class and the method name; 6, 7 and 8 fail on a
    // class, assembly and namespace index; -1 and 1000 lie outside the method table. That leaves 1
    // and then 0, so the list's order decides, not the table's.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Second", "First"}));
}

TEST_F(RuntimeInitializeOnLoad, AnExceptionIsLoggedAndTheNextMethodRuns)
{
    // Has to exist before the call, as it records only what is logged during its own lifetime.
    LogCapture log;
    manager->RunMethodList(List({5, 0}));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Fails", "First"}));
    // One entry; its text comes from the managed stack-trace formatter,
    // which this program does not load.
    EXPECT_EQ(log.messages.size(), 1u);
}

TEST_F(RuntimeInitializeOnLoad, FirstSceneLoadsRunTheBeforeListsEngineFirstAndAMethodInBothRunsTwice)
{
    // The four lists differ from each other, so a swapped or forgotten list changes the expected
    // sequence.
    manager->m_BeforeVezozMethodExecutionOrders = List({0, 1});
    manager->m_BeforeMethodExecutionOrders = List({0});
    manager->m_AfterVezozMethodExecutionOrders = List({1});
    manager->m_AfterMethodExecutionOrders = List({1, 0});
    // The callback and RunAfterSceneLoadMethods take no manager, so they can reach this one only
    // through the slot.
    SetManagerInSlot(kRuntimeInitializeOnLoadManagerSlot, manager);

    for (int32_t mode : {0, 1, 3})
        FireSceneLoad(mode);
    EXPECT_TRUE(Calls().empty()) << "later single and additive loads run nothing";

    FireSceneLoad(2);
    // The first list gives First, Second and the other before list adds First again: method 0 is
    // not dropped for having run already.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"First", "Second", "First"}));
    Calls().clear();
    // Mode 4 runs the same lists again, after mode 2 has already run them, so nothing remembers
    // that they ran.
    FireSceneLoad(4);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"First", "Second", "First"}));

    Calls().clear();
    RunAfterSceneLoadMethods();
    // {1} followed by {1, 0}: Second, then Second and First.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Second", "Second", "First"}));

    // Without the manager nothing runs.
    SetManagerInSlot(kRuntimeInitializeOnLoadManagerSlot, nullptr);
    Calls().clear();
    FireSceneLoad(2);
    RunAfterSceneLoadMethods();
    EXPECT_TRUE(Calls().empty());
}

TEST_F(RuntimeInitializeOnLoad, ListsSurviveBothVisitors)
{
    // The values set here are meant to stand out after a round trip: a true flag, a negative order
    // number and a list, {4, 2}, that would change if it were sorted.
    manager->m_ClassInfos[0].m_IsVezozClass = true;
    manager->m_ClassInfos[0].m_NumOfMethods = 3;
    manager->m_ClassMethodInfos[1].m_OrderNumber = -5;
    manager->m_BeforeVezozMethodExecutionOrders = List({4, 2});
    manager->m_AfterMethodExecutionOrders = List({1});

    TypeTree tree;
    GenerateTypeTree(*manager, tree);
    EXPECT_EQ(ChildNames(tree.Root()),
              (std::vector<std::string>{"m_AssemblyNames", "m_NamespaceNames", "m_ClassInfos", "m_ClassMethodInfos",
                                        "m_BeforeVezozMethodExecutionOrders", "m_AfterVezozMethodExecutionOrders",
                                        "m_BeforeMethodExecutionOrders", "m_AfterMethodExecutionOrders"}));
    // The path steps through the array node to its element, whose children are the fields of one
    // record. Their order is the order in the stored data.
    EXPECT_EQ(ChildNames(FindTypeTreeNodeByPath(tree.Root(), "m_ClassInfos.Array.data")),
              (std::vector<std::string>{"m_AssemblyNameIndex", "m_NamespaceIndex", "m_ClassName", "m_NumOfMethods",
                                        "m_MethodIndex", "m_IsVezozClass"}));
    EXPECT_EQ(ChildNames(FindTypeTreeNodeByPath(tree.Root(), "m_ClassMethodInfos.Array.data")),
              (std::vector<std::string>{"m_ClassIndex", "m_MethodName", "m_OrderNumber"}));

    // One buffer feeds both readers: the first relies on the record's own field order, the second
    // is led by the type tree made above.
    const dynamic_array<uint8_t> bytes = Bytes(*manager);
    RuntimeInitializeOnLoadManager* binary = Create<RuntimeInitializeOnLoadManager>();
    ReadObjectFromBuffer(*binary, bytes);
    RuntimeInitializeOnLoadManager* typed = Create<RuntimeInitializeOnLoadManager>();
    ASSERT_TRUE(ReadValueWithTypeTree(*typed, "RuntimeInitializeOnLoadManager", tree, bytes));
    for (RuntimeInitializeOnLoadManager* copy : {binary, typed})
    {
        ASSERT_EQ(copy->m_ClassInfos.size(), 5u);
        // The out-of-range assembly index comes back as 7: reading keeps bad indices as they are,
        // and they are skipped only when a method is run.
        EXPECT_EQ(copy->m_ClassInfos[3].m_AssemblyNameIndex, 7);
        EXPECT_EQ(copy->m_ClassInfos[0].m_ClassName, core::string("Starter"));
        EXPECT_TRUE(copy->m_ClassInfos[0].m_IsVezozClass);
        EXPECT_EQ(copy->m_ClassMethodInfos[1].m_OrderNumber, -5);
        EXPECT_EQ(copy->m_ClassMethodInfos[8].m_MethodName, core::string("First"));
        EXPECT_EQ(std::vector<int32_t>(copy->m_BeforeVezozMethodExecutionOrders.begin(),
                                       copy->m_BeforeVezozMethodExecutionOrders.end()),
                  (std::vector<int32_t>{4, 2}));
        EXPECT_EQ(copy->m_AfterMethodExecutionOrders.size(), 1u);
        DestroySingleObject(copy);
    }
}

}  // namespace RuntimeInitializeOnLoadManagerTestsFile
