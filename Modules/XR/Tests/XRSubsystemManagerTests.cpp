/*
 * Checks which subsystem descriptors a plug-in can register and what tearing down the subsystem
 * manager does to the objects it holds. The fixture installs build settings with three enabled
 * devices, makes the manager anew and looks up the plug-in interface; the registration tests call
 * that interface and read the descriptor list back. The tear-down tests put counting or logging
 * objects straight into the manager's arrays, then destroy it and compare the counts or the order
 * of the log. The last test adds a script manager and managed classes to see when the managed side
 * is told.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Modules/XR/XRMemory.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"

namespace XRSubsystemManagerTestsFile
{
    // Fills the whole record with the marker, then writes the id and its terminator over the
    // front. "OPENDISPLAY" takes 12 bytes and the rest stay 'e', so the last byte tells which
    // registration a record came from. The id must be shorter than the record.
    XRSubsystemDescriptorRecord Record(const char* id, char marker)
    {
        XRSubsystemDescriptorRecord record;
        std::memset(record.bytes, marker, sizeof(record.bytes));
        std::strcpy(record.bytes, id);
        return record;
    }

    // Keeps the order of the list, so the tests also see where a replaced record ends up.
    std::vector<std::string> Ids()
    {
        std::vector<std::string> ids;
        for (const XRSubsystemDescriptorRecord& record : GetXRSubsystemDescriptorList()->GetRecords())
            ids.push_back(record.GetId().c_str());
        return ids;
    }

    class XRDescriptorTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            previous = GetManagerFromSlotOrNull(kBuildSettingsSlot);
            settings = CreateObjectOfType<BuildSettings>(kMemBaseObject);
            // The spellings mix cases on purpose: the records registered below use others, and
            // must still match.
            settings->enabledVRDevices.push_back("OpenDisplay");
            settings->enabledVRDevices.push_back("handtracker");
            settings->enabledVRDevices.push_back("Mock HMD");
            // In its slot before the manager is made, and replaced there before it is destroyed in
            // TearDown.
            SetManagerInSlot(kBuildSettingsSlot, settings);
            DestroyXRSubsystemManager();
            CreateXRSubsystemManager();
            plugin = static_cast<const XRSubsystemPluginInterface*>(
                GetPluginInterfaces()->GetInterfaceSplit(kXRSubsystemInterfaceGUID.high, kXRSubsystemInterfaceGUID.low));
            // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
            // interface.
            ASSERT_NE(plugin, nullptr);
        }
        void TearDown() override
        {
            // Some tests have already destroyed the manager by now, so this has to work with none
            // present. The new one is left for whatever runs next.
            DestroyXRSubsystemManager();
            CreateXRSubsystemManager();
            SetManagerInSlot(kBuildSettingsSlot, previous);
            DestroySingleObject(settings);
        }
        Object* previous = nullptr;
        BuildSettings* settings = nullptr;
        const XRSubsystemPluginInterface* plugin = nullptr;
    };

    // A subsystem that counts what happens to it.
    struct Counts
    {
        int stops = 0;
        int destroyed = 0;
    };
    // Reports into counts that belong to the test, because the object itself is gone when they are
    // read. The counts must outlive the manager's tear-down.
    class CountingSubsystem : public XRSubsystem
    {
    public:
        explicit CountingSubsystem(Counts& counts) : m_Counts(counts) {}
        ~CountingSubsystem() override { ++m_Counts.destroyed; }
        void Start() override { m_Running = true; }
        // The running flag stays set, so a second call to stop the same object would not go
        // unnoticed.
        void Stop() override { ++m_Counts.stops; }
        Counts& m_Counts;
    };
    class CountingDescriptor : public XRSubsystemDescriptor
    {
    public:
        explicit CountingDescriptor(int& destroyed) : m_Destroyed(destroyed) {}
        ~CountingDescriptor() override { ++m_Destroyed; }
        int& m_Destroyed;
    };
}
using namespace XRSubsystemManagerTestsFile;

TEST_F(XRDescriptorTest, OnlyEnabledDevicesRegisterAndASecondRecordOfAnIdReplacesTheFirst)
{
    // The plug-in interface is found by its two halves, low half stored first.
    EXPECT_EQ(kXRSubsystemInterfaceGUID.low, 0x3c1feeff22f14e65ull);
    EXPECT_EQ(kXRSubsystemInterfaceGUID.high, 0x80ccba4f19682df3ull);

    struct Case
    {
        const char* id;
        char marker;
        std::vector<std::string> after;
    };
    // The rows build on each other: `after` is the whole list once this row and those before it
    // have been registered. "opendisplay" is accepted for the enabled "OpenDisplay" and keeps the
    // plug-in's spelling, while an id that isn't enabled, or an empty one, changes nothing.
    const Case cases[] = {
        {"opendisplay", 'a', {"opendisplay"}},
        {"Unlisted", 'b', {"opendisplay"}},
        {"HandTracker", 'c', {"opendisplay", "HandTracker"}},
        {"Mock HMD", 'd', {"opendisplay", "HandTracker", "Mock HMD"}},
        // The same id in other case: the later entries move up.
        {"OPENDISPLAY", 'e', {"HandTracker", "Mock HMD", "OPENDISPLAY"}},
        {"", 'f', {"HandTracker", "Mock HMD", "OPENDISPLAY"}},
    };
    for (const Case& c : cases)
    {
        const XRSubsystemDescriptorRecord record = Record(c.id, c.marker);
        plugin->RegisterSubsystemDescriptor(&record);
        EXPECT_EQ(Ids(), c.after) << c.id;
    }
    // The whole record is kept, not just its id.
    const XRSubsystemDescriptorList& list = *GetXRSubsystemDescriptorList();
    // Looked up in lower case, yet it finds the "OPENDISPLAY" record. The marker 'e' shows that
    // its bytes come from the fifth row and not from the first.
    const XRSubsystemDescriptorRecord& kept = list.GetRecords()[static_cast<size_t>(list.Find("opendisplay"))];
    EXPECT_EQ(kept.bytes[sizeof(kept.bytes) - 1], 'e');

    // No VR device exists: the two forwards answer 0.
    EXPECT_EQ(plugin->ForwardToVRDevice(), 0);
    int argument = 3;
    EXPECT_EQ(plugin->ForwardToVRDeviceWithArgument(&argument), 0);
    // A null record is ignored, and the three entries stay.
    plugin->RegisterSubsystemDescriptor(nullptr);
    EXPECT_EQ(Ids().size(), 3u);
}

TEST_F(XRDescriptorTest, ARecordWithoutItsTerminatorIsReadWithinItsBytes)
{
    XRSubsystemDescriptorRecord record;
    // No zero byte anywhere, so only the size of the record can end the id.
    std::memset(record.bytes, 'x', sizeof(record.bytes));
    EXPECT_EQ(record.GetId().size(), size_t(kXRSubsystemDescriptorSize));
    plugin->RegisterSubsystemDescriptor(&record);
    EXPECT_TRUE(Ids().empty());
    // The upper-case name matches the record's lower-case bytes. Enabling it now, after the
    // manager was made, is enough: the enabled devices are consulted at each registration.
    settings->enabledVRDevices.push_back(core::string(std::string(kXRSubsystemDescriptorSize, 'X')));
    plugin->RegisterSubsystemDescriptor(&record);
    EXPECT_EQ(Ids().size(), 1u);
}

TEST_F(XRDescriptorTest, TearDownStopsAndDestroysEverySubsystemOnceAndEmptiesTheArrays)
{
    XRSubsystemManager& manager = *GetXRSubsystemManager();
    Counts running, idle;
    int descriptorsDestroyed = 0;
    CountingSubsystem* started = NewXRObject<CountingSubsystem>(running);
    started->Start();
    manager.m_Subsystems.push_back(started);
    // Never started, so it has to be destroyed without a stop.
    manager.m_Subsystems.push_back(NewXRObject<CountingSubsystem>(idle));
    manager.m_Descriptors.push_back(NewXRObject<CountingDescriptor>(descriptorsDestroyed));
    manager.m_Libraries.push_back(NewXRObject<XRLibrary>("/plugins/libdisplay.so", "display", "Load", nullptr));
    manager.m_Providers.push_back(NewXRObject<XRSubsystemProvider>());
    // These three arrays only need some non-null entry. The manager's own address serves, and
    // shows that tear-down must drop such entries without destroying what they point to.
    manager.m_PendingLibraries.push_back(&manager);
    manager.m_PendingDescriptors.push_back(&manager);
    manager.m_Instances.push_back(&manager);

    // From here on `manager` refers to a destroyed object and must not be used.
    DestroyXRSubsystemManager();
    EXPECT_EQ(running.stops, 1);
    EXPECT_EQ(running.destroyed, 1);
    EXPECT_EQ(idle.stops, 0) << "a subsystem that never ran is not stopped";
    EXPECT_EQ(idle.destroyed, 1);
    EXPECT_EQ(descriptorsDestroyed, 1);
    EXPECT_EQ(GetXRSubsystemManager(), nullptr);
    EXPECT_EQ(GetVRDeviceShim(), nullptr);

    // Cleaning a manager twice touches nothing twice.
    CreateXRSubsystemManager();
    XRSubsystemManager& fresh = *GetXRSubsystemManager();
    fresh.m_Subsystems.push_back(NewXRObject<CountingSubsystem>(running));
    fresh.Cleanup();
    fresh.Cleanup();
    // The count was 1 from the first half; one more object makes 2, where a second destruction
    // would have made 3.
    EXPECT_EQ(running.destroyed, 2);
    for (size_t size : {fresh.m_Libraries.size(), fresh.m_Descriptors.size(), fresh.m_Providers.size(), fresh.m_PendingLibraries.size(),
                        fresh.m_PendingDescriptors.size(), fresh.m_Subsystems.size(), fresh.m_Instances.size()})
        EXPECT_EQ(size, 0u);
}

namespace XRSubsystemManagerTestsFile
{
    // One log for native and managed objects alike, so that their order relative to each other can
    // be checked. It is cleared before each tear-down under test.
    std::vector<std::string> s_TearDown;

    // The managed lists of the XR module, as far as the engine calls them.
    class ManagedDescriptors final : public mrt::Object
    {
        MRT_CLASS(ManagedDescriptors, mrt::Object)
    public:
        static void Internal_ClearManagedDescriptors() { s_TearDown.push_back("managed descriptors"); }
        static void Bind(mrt::ClassBuilder<ManagedDescriptors>& c)
        {
            c.Method("Internal_ClearManagedDescriptors", &ManagedDescriptors::Internal_ClearManagedDescriptors);
        }
    };
    class ManagedInstances final : public mrt::Object
    {
        MRT_CLASS(ManagedInstances, mrt::Object)
    public:
        static void Internal_ClearManagedInstances() { s_TearDown.push_back("managed instances"); }
        static void Bind(mrt::ClassBuilder<ManagedInstances>& c)
        {
            c.Method("Internal_ClearManagedInstances", &ManagedInstances::Internal_ClearManagedInstances);
        }
    };

    class NotingSubsystem : public XRSubsystem
    {
    public:
        ~NotingSubsystem() override { s_TearDown.push_back("subsystem destroyed"); }
        void Start() override { m_Running = true; }
        void Stop() override { s_TearDown.push_back("subsystem stopped"); }
    };
    class NotingDescriptor : public XRSubsystemDescriptor
    {
    public:
        ~NotingDescriptor() override { s_TearDown.push_back("descriptor destroyed"); }
    };

    // The manager destroys both objects in its own tear-down, so the caller keeps no pointer to
    // them. The subsystem is started because otherwise no stop would be logged.
    void AddNotingObjects(XRSubsystemManager& manager)
    {
        NotingSubsystem* subsystem = NewXRObject<NotingSubsystem>();
        subsystem->Start();
        manager.m_Subsystems.push_back(subsystem);
        manager.m_Descriptors.push_back(NewXRObject<NotingDescriptor>());
    }
}

// While scripting runs, the managed side forgets its instances before the
// native ones stop and its descriptors after the native records went;
// without the script manager nothing managed is called.
TEST_F(XRDescriptorTest, TheManagedListsAreClearedAroundTheNativeTearDown)
{
    mrt::Registry& registry = mrt::Registry::Get();
    mrt::Assembly* xr = registry.FindAssembly("VezozEngine.XRModule.dll");
    // The registry outlives the test, so on a repeated run the assembly is found and its classes
    // are not registered twice.
    if (xr == nullptr)
    {
        xr = &registry.AddAssembly("VezozEngine.XRModule.dll");
        xr->Register<ManagedDescriptors>("VezozEngine.Experimental", "Internal_SubsystemDescriptors");
        xr->Register<ManagedInstances>("VezozEngine.Experimental", "Internal_SubsystemInstances");
    }
    ScriptingLoadedAssemblies assemblies;
    assemblies.Add("VezozEngine.XRModule.dll", 4, xr);
    ScriptingLoadedAssemblies* previousAssemblies = GetScriptingLoadedAssemblies();
    SetScriptingLoadedAssemblies(&assemblies);
    // Has to follow the installation of the assemblies, which is where the classes and methods are
    // looked up.
    FillXRScriptingClasses();
    const XRScriptingClasses& table = GetXRScriptingClasses();
    EXPECT_NE(table.internal_SubsystemDescriptors_Internal_ClearManagedDescriptors, nullptr);
    EXPECT_NE(table.internal_SubsystemInstances_Internal_ClearManagedInstances, nullptr);
    // What isn't found stays null: this class is registered but lacks the method, and the class of
    // the next line isn't registered at all.
    EXPECT_EQ(table.internal_SubsystemInstances_Internal_RemoveInstanceByPtr, nullptr);
    EXPECT_EQ(table.xrNodeState, nullptr);

    Object* previousManager = GetManagerFromSlotOrNull(kMonoManagerSlot);
    MonoManager* scripts = CreateObjectOfType<MonoManager>(kMemBaseObject);
    // The presence of this manager is what makes the tear-down call the managed side; the second
    // half repeats it without.
    SetManagerInSlot(kMonoManagerSlot, scripts);
    s_TearDown.clear();
    AddNotingObjects(*GetXRSubsystemManager());
    DestroyXRSubsystemManager();
    EXPECT_EQ(s_TearDown, (std::vector<std::string>{"managed instances", "subsystem stopped", "subsystem destroyed",
                                                    "descriptor destroyed", "managed descriptors"}));

    SetManagerInSlot(kMonoManagerSlot, previousManager);
    DestroySingleObject(scripts);
    s_TearDown.clear();
    // The first half destroyed the manager, so the second needs a new one.
    CreateXRSubsystemManager();
    AddNotingObjects(*GetXRSubsystemManager());
    DestroyXRSubsystemManager();
    EXPECT_EQ(s_TearDown, (std::vector<std::string>{"subsystem stopped", "subsystem destroyed", "descriptor destroyed"}));

    // The looked-up entries are released while the assemblies they came from are still installed;
    // the list itself is local to this test.
    ReleaseXRScriptingClasses();
    SetScriptingLoadedAssemblies(previousAssemblies);
}
