/*
 * Checks how connected XR devices become tracking nodes and events, and how the same devices are
 * mirrored into the native input system. A test builds fake devices through a provider in registry
 * slot 1, connects them and then calls the registry's Update, which drives both the tracking
 * object and the mirrors. Events can be read at two points: while still queued in the tracking
 * object, and after delivery, from the static log of a fake managed class. The fixture puts its
 * own settings, assemblies and tracking object in place before each test and restores the shared
 * slots afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/XR/Tests/XRTestSupport.h"
#include "Modules/XR/XRInputToISX.h"
#include "Modules/XR/XRInputTracking.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"

namespace XRInputTrackingTestsFile
{
    using XRTest::FakeDevice;
    using XRTest::ProviderScope;

    // One tracking event in a form that both sides share: Pending fills it from the native queue
    // and FakeInputTracking from the arguments scripts receive. The same expected list can
    // therefore be compared with either side.
    struct Delivered
    {
        int32_t eventType, nodeType;
        uint64_t id;
        bool tracked;
        friend bool operator==(const Delivered& a, const Delivered& b)
        {
            return a.eventType == b.eventType && a.nodeType == b.nodeType && a.id == b.id && a.tracked == b.tracked;
        }
        // Lets gtest print the events of a failed vector comparison by their values. Being a
        // friend, it is found through the type of its argument.
        friend std::ostream& operator<<(std::ostream& out, const Delivered& d)
        {
            return out << "{" << d.eventType << ", " << d.nodeType << ", " << d.id << ", " << d.tracked << "}";
        }
    };

    // Scripts' side of the tracking events.
    class FakeInputTracking final : public mrt::Object
    {
        MRT_CLASS(FakeInputTracking, mrt::Object)
    public:
        static inline std::vector<Delivered> s_Events;
        static inline bool s_ThrowOnce = false;
        static void InvokeTrackingEvent(int32_t eventType, int32_t nodeType, uint64_t id, bool tracked)
        {
            // Logged before any throw, so a delivery that fails still counts as having arrived.
            s_Events.push_back(Delivered{eventType, nodeType, id, tracked});
            if (s_ThrowOnce)
            {
                // Cleared before the throw, because nothing after it would run and every later
                // event would throw as well.
                s_ThrowOnce = false;
                mrt::Throw<mrt::InvalidOperationException>(mrt::Str("a listener failed"));
            }
        }
        static void Bind(mrt::ClassBuilder<FakeInputTracking>& c)
        {
            c.Method("InvokeTrackingEvent", &FakeInputTracking::InvokeTrackingEvent, {"eventType", "nodeType", "uniqueId", "tracked"});
        }
    };

    class XRInputTrackingTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            mrt::Assembly& assembly = mrt::Registry::Get().AddAssembly("VezozEngine.dll");
            // XRInputToISXTest inherits this function, so it runs once for each of the two suites.
            // The lookup keeps the second run from registering the class again.
            if (assembly.FindClass("VezozEngine.XR", "InputTracking") == nullptr)
                assembly.Register<FakeInputTracking>("VezozEngine.XR", "InputTracking");
        }
        void SetUp() override
        {
            previousAssemblies = GetScriptingLoadedAssemblies();
            assemblies.Add("VezozEngine.dll", 2, mrt::Registry::Get().FindAssembly("VezozEngine.dll"));
            // The fixture's own list stays installed for the whole test, so TearDown has to put
            // the previous one back before the fixture goes.
            SetScriptingLoadedAssemblies(&assemblies);
            FakeInputTracking::s_Events.clear();
            previousSettings = GetManagerFromSlotOrNull(kPlayerSettingsSlot);
            settings = CreateObjectOfType<PlayerSettings>(kMemBaseObject);
            SetManagerInSlot(kPlayerSettingsSlot, settings);
            // Making the tracking object anew means that each test starts without nodes or queued
            // events, which the exact lists expected below depend on.
            DestroyXRInputTracking();
            CreateXRInputTracking();
            tracking = GetXRInputTracking();
        }
        void TearDown() override
        {
            // The provider goes first: its destructor disconnects the remaining devices through
            // the registry, while the tracking object that heard of them still exists.
            provider.reset();
            DestroyXRInputTracking();
            CreateXRInputTracking();
            // The slot gets its old manager back before the test's settings are destroyed, so it
            // never points at a dead object.
            SetManagerInSlot(kPlayerSettingsSlot, previousSettings);
            DestroySingleObject(settings);
            SetScriptingLoadedAssemblies(previousAssemblies);
        }
        // Copies the queue without emptying it, so a test can look at the events and still see
        // them delivered by a later update.
        static std::vector<Delivered> Pending(const XRInputTracking& tracking)
        {
            std::vector<Delivered> events;
            for (const XRInputTracking::Event& e : tracking.GetPendingEvents())
                events.push_back(Delivered{e.eventType, e.nodeType, e.uniqueId, e.tracked});
            return events;
        }
        // A head-mounted display with both eyes and the device's own pose;
        // "IsTracked" when asked.
        FakeDevice& Headset(bool withIsTracked)
        {
            // Indices follow the order of the Add calls: 0 and 1 for the left eye, 2 for the right
            // eye, 3 and 4 for the device, and 5 for "IsTracked". Tests use these numbers
            // directly, so a feature inserted in between would shift them. The right eye has no
            // position on purpose.
            FakeDevice& headset = provider->Make("Visor", kXRRoleGeneric, 11);
            headset.Add("LeftEyePosition", kXRFeatureAxis2D);
            headset.Add("LeftEyeRotation", kXRFeatureAxis2D);
            headset.Add("RightEyeRotation", kXRFeatureAxis2D);
            headset.Add("DeviceRotation", kXRFeatureAxis2D);
            headset.Add("DevicePosition", kXRFeatureAxis2D);
            if (withIsTracked)
                headset.Add("IsTracked", kXRFeatureBinary);
            return headset;
        }
        ScriptingLoadedAssemblies assemblies;
        ScriptingLoadedAssemblies* previousAssemblies = nullptr;
        Object* previousSettings = nullptr;
        PlayerSettings* settings = nullptr;
        XRInputTracking* tracking = nullptr;
        // Built with the fixture, so the provider already sits in slot 1 when SetUp runs. Ids made
        // by Connect therefore have 1 in their upper half: low part 11 becomes 4294967296 + 11 =
        // 4294967307.
        std::unique_ptr<ProviderScope> provider = std::make_unique<ProviderScope>(1);
    };
}
using namespace XRInputTrackingTestsFile;

TEST_F(XRInputTrackingTest, AHeadsetGivesItsEyeAndHeadNodesInTableOrder)
{
    FakeDevice& headset = Headset(false);
    XRInputDevice& device = provider->Connect(headset);
    std::vector<std::string> names;
    for (const XRInputTracking::Node& node : tracking->GetNodes())
        names.push_back(node.name.c_str());
    // The head node comes last although its features were added after both eyes' and with rotation
    // before position; the order of the nodes is not taken from the features.
    EXPECT_EQ(names, (std::vector<std::string>{"Visor - Left Eye", "Visor - Right Eye", "Visor - Head"}));
    const XRInputTracking::Node& left = tracking->GetNodes()[0];
    // A node keeps, for each kind of value, the index of the device feature that supplies it, or
    // -1 where the device has none. The left eye has position at 0 and rotation at 1, but no
    // velocity.
    EXPECT_EQ(left.features[XRInputTracking::kFeaturePosition], 0);
    EXPECT_EQ(left.features[XRInputTracking::kFeatureRotation], 1);
    EXPECT_EQ(left.features[XRInputTracking::kFeatureVelocity], -1);
    EXPECT_EQ(tracking->GetNodes()[1].features[XRInputTracking::kFeaturePosition], -1);
    const uint64_t id = device.deviceId;
    // Connecting queues one event of type 0 for each node, with node types 0, 1 and 3 for left
    // eye, right eye and head. None is tracked yet, since no update has looked at the device.
    EXPECT_EQ(Pending(*tracking), (std::vector<Delivered>{{0, 0, id, false}, {0, 1, id, false}, {0, 3, id, false}}));

    // Nothing goes to scripts until polling starts; then every event, in order.
    tracking->OnUpdate(0);
    EXPECT_TRUE(FakeInputTracking::s_Events.empty());
    // Invoking this callback is what starts polling here; the next test calls StartPolling
    // directly instead.
    GetGlobalCallbacks().Get<kGlobalCallbackBeforeFirstSceneLoad>().Invoke();
    ASSERT_TRUE(tracking->IsPolling());
    // One update both delivers the three events queued since the connection and adds three of type
    // 2, now with the tracked flag set.
    GetXRInputDeviceRegistry().Update(0);
    // Without "IsTracked" every node counts as tracked on the first frame.
    EXPECT_EQ(FakeInputTracking::s_Events, (std::vector<Delivered>{{0, 0, id, false}, {0, 1, id, false}, {0, 3, id, false},
                                                                    {2, 0, id, true}, {2, 1, id, true}, {2, 3, id, true}}));
    EXPECT_TRUE(tracking->GetPendingEvents().empty());
    FakeInputTracking::s_Events.clear();
    GetXRInputDeviceRegistry().Update(0);
    EXPECT_TRUE(FakeInputTracking::s_Events.empty()) << "no change, no event";

    // Going: tracking lost before the node removed, for each node.
    provider->Disconnect(headset);
    EXPECT_TRUE(tracking->GetNodes().empty());
    // Nothing has been updated since the disconnection, so the events are still queued. The flag
    // in them stays true even for type 3, unlike a loss reported by the "IsTracked" feature, where
    // it is false.
    EXPECT_EQ(Pending(*tracking), (std::vector<Delivered>{{3, 0, id, true}, {1, 0, id, true}, {3, 1, id, true}, {1, 1, id, true},
                                                           {3, 3, id, true}, {1, 3, id, true}}));
}

TEST_F(XRInputTrackingTest, TheIsTrackedFeatureDecidesAndAScriptExceptionStopsNoLaterEvent)
{
    FakeDevice& headset = Headset(true);
    provider->Connect(headset);
    // Read only after Connect, which rewrites the id to include the slot.
    const uint64_t id = headset.device.deviceId;
    tracking->StartPolling();
    FakeInputTracking::s_ThrowOnce = true;
    // The feature's value starts at zero, so the nodes are not tracked and only the three events
    // from the connection go out.
    GetXRInputDeviceRegistry().Update(0);
    // The first delivery threw; the other two still arrived.
    EXPECT_EQ(FakeInputTracking::s_Events.size(), 3u);
    FakeInputTracking::s_Events.clear();

    // Index 5 is "IsTracked", the sixth feature Headset adds. One value decides for all three
    // nodes, so a single change gives three events.
    headset.SetBool(5, true);
    // Update(1) picks the change up just as Update(0) does below.
    GetXRInputDeviceRegistry().Update(1);
    EXPECT_EQ(FakeInputTracking::s_Events, (std::vector<Delivered>{{2, 0, id, true}, {2, 1, id, true}, {2, 3, id, true}}));
    FakeInputTracking::s_Events.clear();
    headset.SetBool(5, false);
    GetXRInputDeviceRegistry().Update(0);
    EXPECT_EQ(FakeInputTracking::s_Events, (std::vector<Delivered>{{3, 0, id, false}, {3, 1, id, false}, {3, 3, id, false}}));
}

TEST_F(XRInputTrackingTest, HandsControllersAndTrackersAreNamedForTheirDevice)
{
    struct Case
    {
        int32_t role;
        int32_t nodeType;
    };
    // Each role pairs with the node type expected for it. The devices share one name, so a node
    // can only be told apart by its type and id.
    const Case cases[] = {{kXRRoleLeftHanded, kXRNodeLeftHand}, {kXRRoleRightHanded, kXRNodeRightHand},
                          {kXRRoleGameController, kXRNodeGameController}, {kXRRoleTrackingReference, kXRNodeTrackingReference},
                          {kXRRoleHardwareTracker, kXRNodeHardwareTracker}};
    uint32_t low = 20;
    // Plain pointers are enough: the provider owns each device through its own allocation, so they
    // stay valid while more devices are made.
    std::vector<FakeDevice*> devices;
    for (const Case& c : cases)
    {
        devices.push_back(&provider->Make("Puck", c.role, low++));
        devices.back()->Add("DeviceRotation", kXRFeatureAxis2D);
        provider->Connect(*devices.back());
        // Guards the back() calls below. A new node is appended, so the last one belongs to the
        // device just connected.
        ASSERT_FALSE(tracking->GetNodes().empty());
        EXPECT_EQ(tracking->GetNodes().back().nodeType, c.nodeType);
        // The name is the device's alone, without the " - Head" kind of suffix that a headset's
        // nodes get.
        EXPECT_STREQ(tracking->GetNodes().back().name.c_str(), "Puck");
    }
    // A device without the rotation usage has no node.
    FakeDevice& bare = provider->Make("Bare", kXRRoleLeftHanded, low++);
    bare.Add("DevicePosition", kXRFeatureAxis2D);
    provider->Connect(bare);
    // Still the five nodes of the loop: a position without a rotation is not enough for a sixth.
    EXPECT_EQ(tracking->GetNodes().size(), 5u);
    for (FakeDevice* device : devices)
        provider->Disconnect(*device);
    EXPECT_TRUE(tracking->GetNodes().empty());
}

namespace XRInputTrackingTestsFile
{
    class XRInputToISXTest : public XRInputTrackingTest
    {
    protected:
        void SetUp() override
        {
            // The base runs first because it installs the settings object whose switch these tests
            // turn on or leave alone.
            XRInputTrackingTest::SetUp();
            DestroyXRInputToISX();
            CreateXRInputToISX();
            backend = &GetNativeInputSystemBackend();
            backend->FinishFrame();
        }
        void TearDown() override
        {
            // The base disconnects the devices first, and the frame is finished only after that.
            XRInputTrackingTest::TearDown();
            backend->FinishFrame();
        }
        NativeInputSystemBackend* backend = nullptr;
    };
}

TEST_F(XRInputToISXTest, WithTheSwitchOffOnlyTrackingNodesAreMade)
{
    // Compared as a difference, since the backend is shared and may already hold devices.
    const int32_t devicesBefore = backend->GetDeviceCount();
    FakeDevice& headset = Headset(false);
    provider->Connect(headset);
    EXPECT_TRUE(GetXRInputToISX()->GetDevices().empty());
    EXPECT_EQ(backend->GetDeviceCount(), devicesBefore);
    EXPECT_EQ(tracking->GetNodes().size(), 3u);
}

TEST_F(XRInputToISXTest, WithTheSwitchOnTheDeviceIsDescribedAndItsChangedStateSentOnce)
{
    // Set before Connect, because the mirror is made, or not made, during the connection.
    settings->enableNativePlatformBackendsForNewInputSystem = true;
    FakeDevice& wand = provider->Make("Wand", kXRRoleRightHanded, 31);
    wand.device.serialNumber = "W-7";
    // The only feature, so its index is 0 and the whole device state is one four-byte float. Name
    // and usage differ in case to show which of them lands in which field of the description.
    const int32_t trigger = wand.Add("Trigger", kXRFeatureAxis1D, "trigger");
    wand.device.features[trigger].customSize = 0;
    provider->Connect(wand);
    ASSERT_EQ(GetXRInputToISX()->GetDevices().size(), 1u);
    XRToISXDevice& mirror = *GetXRInputToISX()->GetDevices()[0];
    ASSERT_GT(mirror.m_InputDeviceId, 0);

    // The capabilities are JSON held as a string inside the outer JSON, hence the escaped quotes.
    // The id, 4294967296 + 31 = 4294967327, and the usage hash are computed rather than written
    // out.
    const std::string expected =
        std::string(R"({"interface":"XRInputV1","type":"","product":"Wand","manufacturer":"Tallowin Labs","serial":"W-7","version":"",)") +
        R"("capabilities":"{\"deviceName\":\"Wand\",\"manufacturer\":\"Tallowin Labs\",\"serialNumber\":\"W-7\",\"deviceRole\":3,)" +
        R"(\"deviceId\":)" + std::to_string(wand.device.deviceId) +
        R"(,\"inputFeatures\":[{\"name\":\"trigger\",\"usageHints\":[{\"content\":\"Trigger\",\"id\":)" +
        std::to_string(HashInputFeatureUsage("Trigger")) + R"(}],\"featureType\":3,\"customSize\":0}]}"})";
    EXPECT_EQ(std::string(backend->GetDeviceDescription(mirror.m_InputDeviceId).c_str()), expected);

    // A second connection of the same device and serial makes no second mirror.
    GetXRInputToISX()->OnDeviceConnected(wand.device);
    EXPECT_EQ(GetXRInputToISX()->GetDevices().size(), 1u);

    const int32_t before = backend->GetMainThreadEventCount();
    GetXRInputDeviceRegistry().Update(0);
    EXPECT_EQ(backend->GetMainThreadEventCount(), before) << "an unchanged state sends nothing";
    wand.SetFloat(trigger, 0.75f);
    GetXRInputDeviceRegistry().Update(0);
    // The second update finds the state already sent and adds nothing, so the count grows by one
    // and not by two.
    GetXRInputDeviceRegistry().Update(0);
    ASSERT_EQ(backend->GetMainThreadEventCount(), before + 1);
    // The newest event ends the buffer. It takes 28 bytes: 20 of header, 4 for the state format
    // and 4 for the trigger's float. Stepping back that far from the end finds its start.
    const uint8_t* event = backend->GetMainThreadEvents() + backend->GetMainThreadEventBytes() - (24 + 4);
    const InputEventHeader header = ReadInputEventHeader(event);
    EXPECT_EQ(header.type, kInputEventState);
    EXPECT_EQ(header.sizeInBytes, 28);
    EXPECT_EQ(header.deviceId, mirror.m_InputDeviceId);
    uint32_t format = 0;
    float value = 0.0f;
    // Copied out byte by byte, so the reads don't depend on how the event is aligned in the
    // buffer.
    std::memcpy(&format, event + 20, 4);
    std::memcpy(&value, event + 24, 4);
    EXPECT_EQ(format, kXRStateFormat);
    EXPECT_EQ(value, 0.75f);

    // The device's commands: QRIB wants one byte; others go to the provider.
    uint8_t answer[4] = {};
    EXPECT_EQ(mirror.IOCTL(kXRQueryRunInBackground, answer, 4), -1);
    EXPECT_EQ(mirror.IOCTL(kXRQueryRunInBackground, answer, 1), 1);
    EXPECT_EQ(answer[0], 1);
    EXPECT_EQ(mirror.IOCTL(kXRProviderCommand, nullptr, 0), 1);
    EXPECT_EQ(mirror.IOCTL(kXRHapticStopCommand, nullptr, 0), -1) << "no haptics table";
    EXPECT_EQ(mirror.IOCTL(kXRSyncCommand, nullptr, 0), 1);
    // Over this group of commands the count rises by one more, although the state has not changed
    // since it was last sent.
    EXPECT_EQ(backend->GetMainThreadEventCount(), before + 2);

    provider->Disconnect(wand);
    EXPECT_TRUE(GetXRInputToISX()->GetDevices().empty());
}
