/*
 * Tests the tables that native plugins use to reach the engine: the registry that finds them, the
 * graphics table, the profiler callbacks, and the rendering and shader compiler extensions. The
 * fixture builds a registry with the graphics table for each test; a test that needs the profiler
 * table creates it itself. Callbacks leave short strings in lists, and the tests compare those
 * lists to check both which calls were made and their order. Much of the state is process-wide, so
 * tests restore what they change or leave it to TearDown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Misc/PlayerFacts.h"

// This file's own names: its test program compiles as one unit.
namespace PluginInterfacesTestsFile
{

namespace
{
    // Filled by callbacks that are plain functions, and emptied by SetUp before each test.
    std::vector<std::string> s_Heard;

    // A profiler that keeps what it is handed.
    class TestProfiler final : public IPluginProfiler
    {
    public:
        void AddCategoryCallback(PluginProfilerCreateCategoryCallback, void*) override { heard.push_back("category+"); }
        void RemoveCategoryCallback(PluginProfilerCreateCategoryCallback, void*) override { heard.push_back("category-"); }
        void AddMarkerCreatedCallback(PluginProfilerCreateMarkerCallback, void*) override { heard.push_back("marker+"); }
        void RemoveMarkerCreatedCallback(PluginProfilerCreateMarkerCallback, void*) override { heard.push_back("marker-"); }
        // Keeps the pointer, not a copy, so a test can look at the very record the interface owns
        // and see whether it is still readable after removal.
        void AddMarkerEventRecord(const void*, PluginProfilerMarkerEventRecord* record) override { records.push_back(record); }
        void RemoveMarkerEventRecord(const void*, PluginProfilerMarkerEventRecord* record) override
        {
            // Reads the user data as an int, so each marker event registered with this profiler
            // must carry a pointer to a live int. The number in the text tells which registration
            // was removed.
            heard.push_back("event- " + std::to_string(*static_cast<int*>(record->userData)));
        }
        uint32_t RegisterFrameCallback(PluginProfilerFrameCallback, void*) override { heard.push_back("frame+"); return 0; }
        uint32_t UnregisterFrameCallback(PluginProfilerFrameCallback, void*) override { heard.push_back("frame-"); return 0; }
        // Stores the hook so that a test can play one profiler frame by calling it. A null hook
        // means the interface has let go of the profiler.
        void SetFrameListener(void (*hook)(void*), void* userData) override
        {
            frameHook = hook;
            frameUserData = userData;
        }

        std::vector<std::string> heard;
        std::vector<PluginProfilerMarkerEventRecord*> records;
        void (*frameHook)(void*) = nullptr;
        void* frameUserData = nullptr;
    };

    void OnCategory(const PluginProfilerCategoryDesc*, void*) {}
    void OnMarker(const PluginProfilerMarkerDesc*, void*) {}
    void OnMarkerEvent(const PluginProfilerMarkerDesc*, uint16_t, uint16_t, const void*, void*) {}
    // A second function of the same type, to show that removal by function leaves other functions'
    // records alone.
    void OnOtherMarkerEvent(const PluginProfilerMarkerDesc*, uint16_t, uint16_t, const void*, void*) {}
    void OnFrame(void*) {}
    void OnThread(const PluginProfilerThreadDesc*, void*) {}
    void OnDeviceEvent(int32_t type) { s_Heard.push_back("device " + std::to_string(type)); }

    class PluginInterfacesTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_Heard.clear();
            // The registry must exist before the graphics table can be registered in it.
            CreatePluginInterfaceRegistry();
            RegisterGraphicsPluginInterface();
        }
        // Runs after the test body, when a profiler local to the test is already gone. A test that
        // registers with such a profiler therefore has to destroy the callbacks interface itself
        // first.
        void TearDown() override
        {
            DestroyProfilerCallbacksInterface();
            SetPluginProfiler(nullptr);
            DestroyPluginInterfaceRegistry();
            // The extension lists outlive a test; the extension tests start by expecting them to
            // be empty.
            ClearRenderingExtensionPlugins();
            ClearShaderCompilerExtensionPlugins();
        }

        // Looks the table up by the two halves of its identifier, while Profiler passes the whole
        // identifier, so the helpers use both entry points.
        GraphicsPluginInterface* Graphics()
        {
            return static_cast<GraphicsPluginInterface*>(GetPluginInterfaces()->GetInterfaceSplit(
                kGraphicsPluginInterfaceGUID.high, kGraphicsPluginInterfaceGUID.low));
        }
        ProfilerCallbacksInterface* Profiler()
        {
            return static_cast<ProfilerCallbacksInterface*>(GetPluginInterfaces()->GetInterface(&kProfilerCallbacksInterfaceGUID));
        }
    };
}

TEST_F(PluginInterfacesTest, TheRegistryFindsTablesByIdentifierAndKeepsTheFirst)
{
    PluginInterfaces* interfaces = GetPluginInterfaces();
    ASSERT_NE(interfaces, nullptr);
    GraphicsPluginInterface* graphics = Graphics();
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(interfaces->GetInterface(&kGraphicsPluginInterfaceGUID), graphics);
    // Both halves have to match: a right high half with a wrong low half finds nothing, and
    // neither does the reverse.
    EXPECT_EQ(interfaces->GetInterfaceSplit(kGraphicsPluginInterfaceGUID.high, 1), nullptr);
    EXPECT_EQ(interfaces->GetInterfaceSplit(1, kGraphicsPluginInterfaceGUID.low), nullptr);
    EXPECT_EQ(interfaces->GetInterface(nullptr), nullptr);

    int other = 0;
    // A second registration under a known identifier is ignored, so the first table stays in
    // place.
    interfaces->RegisterInterface(&kGraphicsPluginInterfaceGUID, &other);
    EXPECT_EQ(Graphics(), graphics);
    interfaces->RegisterInterfaceSplit(5, 6, &other);
    const PluginInterfaceGUID five{5, 6};
    // Registered by halves and found by the whole identifier, which shows that both forms share
    // one list.
    EXPECT_EQ(interfaces->GetInterface(&five), &other);

    DestroyPluginInterfaceRegistry();
    EXPECT_EQ(GetPluginInterfaces(), nullptr);
}

TEST_F(PluginInterfacesTest, TheGraphicsTableReportsTheRendererAndReservesEventIds)
{
    GraphicsPluginInterface* graphics = Graphics();
    // The last renderer is process-wide, and an earlier test may have set it. The starting answer
    // of 4 can only be checked while it is still -1.
    if (GetLastInitializedRenderer() == -1)
    {
        EXPECT_EQ(graphics->GetRenderer(), 4);
    }
    graphics->RegisterDeviceEventCallback(&OnDeviceEvent);
    SendGraphicsDeviceEvent(nullptr, 11, kGfxDeviceEventInitialize);
    EXPECT_EQ(graphics->GetRenderer(), 11);
    SendGraphicsDeviceEvent(nullptr, 11, kGfxDeviceEventShutdown);
    // Shutdown does not clear the renderer; plugins can still ask which one was in use.
    EXPECT_EQ(graphics->GetRenderer(), 11);
    graphics->UnregisterDeviceEventCallback(&OnDeviceEvent);
    // Sent after the callback was removed, so it must add no third entry to the list.
    SendGraphicsDeviceEvent(nullptr, 4, kGfxDeviceEventInitialize);
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"device 0", "device 1"}));

    EXPECT_EQ(graphics->ReserveEventIDRange(5), 16);
    EXPECT_EQ(graphics->ReserveEventIDRange(3), 19);
}

TEST_F(PluginInterfacesTest, AFullDeviceEventArrayRefusesTheRegistration)
{
    GraphicsPluginInterface* graphics = Graphics();
    auto& events = GetGlobalCallbacks().Get<kGlobalCallbackGraphicsDeviceEvent>();
    // Other code may already have callbacks registered, so the test fills only the remaining
    // places and later removes just as many.
    const uint32_t before = events.GetCount();
    // The same function is added again and again: duplicates are not merged, and each takes a
    // place of its own.
    for (uint32_t i = before; i < CallbackArrayBase::kMaxCallback; ++i)
        graphics->RegisterDeviceEventCallback(&OnDeviceEvent);
    // Set up only now, so it holds nothing but the message of the one refused registration.
    GfxLogCapture log;
    graphics->RegisterDeviceEventCallback(&OnDeviceEvent);
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Callback registration failed. Increase kMaxCallback."}));
    EXPECT_EQ(events.GetCount(), CallbackArrayBase::kMaxCallback);
    // Each call takes away one entry, not every entry with this function, which is what brings the
    // count back to its starting value.
    for (uint32_t i = before; i < CallbackArrayBase::kMaxCallback; ++i)
        graphics->UnregisterDeviceEventCallback(&OnDeviceEvent);
    EXPECT_EQ(events.GetCount(), before);
}

TEST_F(PluginInterfacesTest, WithoutAProfilerEveryProfilerEntryFails)
{
    // The table is created and can be found even with no profiler set; only its entries fail.
    CreateProfilerCallbacksInterface();
    ProfilerCallbacksInterface* p = Profiler();
    ASSERT_NE(p, nullptr);
    int marker = 0;
    // A braced list is evaluated from left to right, so each removal runs after its registration,
    // which has already failed.
    const int32_t results[] = {
        p->RegisterCategoryCreatedCallback(&OnCategory, nullptr),
        p->UnregisterCategoryCreatedCallback(&OnCategory, nullptr),
        p->RegisterMarkerCreatedCallback(&OnMarker, nullptr),
        p->UnregisterMarkerCreatedCallback(&OnMarker, nullptr),
        p->RegisterMarkerEventCallback(&marker, &OnMarkerEvent, nullptr),
        p->UnregisterMarkerEventCallback(&marker, &OnMarkerEvent, nullptr),
        p->RegisterFrameCallback(&OnFrame, nullptr),
        p->UnregisterFrameCallback(&OnFrame, nullptr),
        p->RegisterThreadCreatedCallback(&OnThread, nullptr),
        p->UnregisterThreadCreatedCallback(&OnThread, nullptr),
    };
    for (int32_t result : results)
        EXPECT_EQ(result, -1);
}

TEST_F(PluginInterfacesTest, ProfilerListsFillUpAndMarkerEventsAreFreedAFrameAfterRemoval)
{
    TestProfiler profiler;
    // Set before the interface is created, because creation is what installs the frame hook
    // checked below.
    SetPluginProfiler(&profiler);
    CreateProfilerCallbacksInterface();
    ProfilerCallbacksInterface* p = Profiler();
    ASSERT_NE(profiler.frameHook, nullptr);

    // One more than a list holds, so the last user meets a full list. The addresses also tell
    // apart registrations of the same function.
    int users[5] = {0, 1, 2, 3, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p->RegisterMarkerCreatedCallback(&OnMarker, &users[i]), 0);
    EXPECT_EQ(p->RegisterMarkerCreatedCallback(&OnMarker, &users[4]), -1);
    // The refused registration left nothing behind, so there is nothing to remove.
    EXPECT_EQ(p->UnregisterMarkerCreatedCallback(&OnMarker, &users[4]), -1);
    EXPECT_EQ(p->UnregisterMarkerCreatedCallback(&OnMarker, &users[1]), 0);
    // Removing user 1 freed a place, which user 4 now takes. The list is full again with users 0,
    // 2, 3 and 4.
    EXPECT_EQ(p->RegisterMarkerCreatedCallback(&OnMarker, &users[4]), 0);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p->RegisterCategoryCreatedCallback(&OnCategory, &users[i]), 0);
    EXPECT_EQ(p->RegisterCategoryCreatedCallback(&OnCategory, &users[4]), -1);
    EXPECT_EQ(p->UnregisterCategoryCreatedCallback(&OnCategory, &users[2]), 0);
    // The first removal already took user 2, so the repeat finds no match. Three category
    // callbacks remain until clean-up.
    EXPECT_EQ(p->UnregisterCategoryCreatedCallback(&OnCategory, &users[2]), -1);

    EXPECT_EQ(p->RegisterFrameCallback(&OnFrame, nullptr), 0);
    EXPECT_EQ(p->UnregisterFrameCallback(&OnFrame, nullptr), 0);

    int markerA = 0, markerB = 0;
    // The four records differ in marker, function or user data, so that each removal below can
    // show which of these it compares.
    EXPECT_EQ(p->RegisterMarkerEventCallback(&markerA, &OnMarkerEvent, &users[0]), 0);
    EXPECT_EQ(p->RegisterMarkerEventCallback(&markerA, &OnMarkerEvent, &users[1]), 0);
    EXPECT_EQ(p->RegisterMarkerEventCallback(&markerB, &OnMarkerEvent, &users[2]), 0);
    EXPECT_EQ(p->RegisterMarkerEventCallback(&markerB, &OnOtherMarkerEvent, &users[3]), 0);
    ASSERT_EQ(profiler.records.size(), 4u);
    EXPECT_EQ(profiler.records[1]->userData, &users[1]);

    profiler.heard.clear();
    // With a marker only its first match goes; without one every match.
    EXPECT_EQ(p->UnregisterMarkerEventCallback(&markerA, &OnMarkerEvent, nullptr), 0);
    // Null user data matches any: the record was registered with user 0 and still goes. User 1 has
    // the same marker and function but stays.
    EXPECT_EQ(profiler.heard, (std::vector<std::string>{"event- 0"}));
    // The records stay readable until the next profiler frame has passed.
    EXPECT_EQ(profiler.records[0]->userData, &users[0]);
    profiler.frameHook(profiler.frameUserData);
    EXPECT_EQ(p->UnregisterMarkerEventCallback(nullptr, &OnMarkerEvent, nullptr), 0);
    // Without a marker, the remaining records of this function go, across both markers. Record 3
    // stays because its function differs.
    EXPECT_EQ(profiler.heard, (std::vector<std::string>{"event- 0", "event- 1", "event- 2"}));
    EXPECT_EQ(p->UnregisterMarkerEventCallback(nullptr, &OnMarkerEvent, nullptr), -1);
    // Marker and function match record 3, but its user data is user 3. User data that is not null
    // has to match too.
    EXPECT_EQ(p->UnregisterMarkerEventCallback(&markerB, &OnOtherMarkerEvent, &users[0]), -1);
    // Lets frames pass so that the records removed last can be freed before clean-up.
    profiler.frameHook(profiler.frameUserData);
    profiler.frameHook(profiler.frameUserData);

    // Clean-up takes every hook and record back from the profiler.
    profiler.heard.clear();
    // Called here, while the local profiler is still alive to receive the removals. What is left
    // is three category callbacks, four marker callbacks and event record 3.
    DestroyProfilerCallbacksInterface();
    EXPECT_EQ(profiler.frameHook, nullptr);
    EXPECT_EQ(profiler.heard, (std::vector<std::string>{"category-", "category-", "category-", "marker-", "marker-",
                                                        "marker-", "marker-", "event- 3"}));
}

TEST_F(PluginInterfacesTest, RenderingExtensionQueriesByType)
{
    EXPECT_FALSE(QueryRenderingExtension(7, 0));
    EXPECT_FALSE(QueryRenderingExtension(7, 1));

    static int s_Asked;
    // The query functions are lambdas without captures, as function pointers require, so they
    // count in a static. It keeps its value between runs and has to be reset.
    s_Asked = 0;
    const RenderingExtQueryFunc answersFalse = [](int32_t, int32_t) { ++s_Asked; return false; };
    const RenderingExtQueryFunc answersTrue = [](int32_t, int32_t) { ++s_Asked; return true; };
    AddRenderingExtensionPlugin(nullptr, nullptr, answersFalse);
    // With one plugin that answers false, type 0 is true and type 1 false. Once a second plugin
    // answers true, the two results swap.
    EXPECT_TRUE(QueryRenderingExtension(7, 0));
    EXPECT_FALSE(QueryRenderingExtension(7, 1));
    AddRenderingExtensionPlugin(nullptr, [](int32_t event, void*) { s_Heard.push_back("event " + std::to_string(event)); }, answersTrue);
    // A plugin may come without any functions. Queries and events have to pass over it.
    AddRenderingExtensionPlugin(nullptr, nullptr, nullptr);
    EXPECT_FALSE(QueryRenderingExtension(7, 0));
    EXPECT_TRUE(QueryRenderingExtension(7, 1));
    s_Asked = 0;
    EXPECT_FALSE(QueryRenderingExtension(7, 2));
    // Type 2 returns false here, yet both query functions were called. The plugin without one is
    // not counted.
    EXPECT_EQ(s_Asked, 2);
    EXPECT_FALSE(QueryRenderingExtension(7, 3));

    InvokeRenderingExtensionEvent(1, nullptr);
    InvokeRenderingExtensionEvent(0, nullptr);
    // Only the second plugin has an event function, so each event appears once, in the order sent.
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"event 1", "event 0"}));
}

TEST_F(PluginInterfacesTest, ShaderCompilerExtensionsClaimVariantsProgramTypesAndKeywords)
{
    EXPECT_FALSE(ShaderCompilerExtensionHandlesVariant(3));
    EXPECT_FALSE(ShaderCompilerExtensionHandlesProgramType(3));
    // The program type mask comes before the variant mask: this plugin claims program type 5 and
    // variant 3. The checks with 3 and 5 exchanged would catch swapped masks.
    AddShaderCompilerExtensionPlugin(nullptr, 1u << 5, 1u << 3);
    EXPECT_TRUE(ShaderCompilerExtensionHandlesVariant(3));
    // Variants are taken modulo 32: 35 is 32 + 3 and so meets bit 3.
    EXPECT_TRUE(ShaderCompilerExtensionHandlesVariant(35));
    EXPECT_FALSE(ShaderCompilerExtensionHandlesVariant(5));
    EXPECT_TRUE(ShaderCompilerExtensionHandlesProgramType(5));
    EXPECT_FALSE(ShaderCompilerExtensionHandlesProgramType(3));

    // The shader keywords' numbers, until the keyword table lands.
    GfxDeviceModuleSlots& slots = GetGfxDeviceModuleSlots();
    // The slots are shared by the whole process, so they are copied here and put back at the end
    // of the test.
    const GfxDeviceModuleSlots saved = slots;
    slots.shaderKeywordIndex = [](const char* name) {
        const std::string keyword(name);
        return keyword == "FOG_LINEAR" ? 2 : keyword == "STEREO_MULTIVIEW_ON" ? 130 : -1;
    };
    VezozShaderCompilerExtPluginConfigure& configure = GetShaderCompilerExtPluginConfigure();
    // The configuration is a shared object too, and may hold what earlier code reserved.
    configure.Reset();
    // A null name is ignored and reserves nothing.
    configure.ReserveKeyword(nullptr);
    configure.ReserveKeyword("STEREO_MULTIVIEW_ON");
    configure.AddProgramTypeMask(4);
    configure.AddVariantMask(8);
    configure.AddVariantMask(1);
    // Keyword n is bit n % 64 of word n / 64. This sets keyword 2, which was never reserved.
    uint64_t keywords[4] = {uint64_t(1) << 2, 0, 0, 0};
    EXPECT_FALSE(HasReservedShaderKeyword(keywords));
    // Keyword 130 is bit 2 of word 2, as 130 = 2 * 64 + 2. It is the reserved one, so a single
    // shared bit is enough.
    keywords[2] = uint64_t(1) << 2;
    EXPECT_TRUE(HasReservedShaderKeyword(keywords));
    EXPECT_EQ(configure.GetProgramTypeMask(), 4u);
    // Masks add up instead of replacing each other: 8 | 1 is 9.
    EXPECT_EQ(configure.GetVariantMask(), 9u);
    configure.Reset();
    slots = saved;
}

}  // namespace PluginInterfacesTestsFile
