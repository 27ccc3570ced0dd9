/*
 * Tests the table of class proxies, which pair a managed class with its name, field offsets and an
 * empty array of that class. Control runs in three stages: registration enters the proxies by
 * name, initialization resolves classes and fields from the loaded assemblies, and cleanup returns
 * the proxies to their unresolved state. The proxies are shared by the whole program, so the
 * fixture cleans them up after each test. Two small fake GUI classes stand in for managed ones, so
 * that some proxies resolve while others stay empty.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingClassProxy.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ScriptingClassProxyTestsFile
{

using namespace ScriptingTest;

namespace
{
    // The fields are bound under their m_ names, while the proxy lists them as Text, Image and
    // Tooltip. Initialization therefore has to match the two spellings to find the offsets.
    class FakeGUIContent final : public mrt::Object
    {
        MRT_CLASS(FakeGUIContent, mrt::Object)
    public:
        mrt::Ref<mrt::String> m_Text;
        mrt::Ref<mrt::Object> m_Image;
        mrt::Ref<mrt::String> m_Tooltip;
        static void Bind(mrt::ClassBuilder<FakeGUIContent>& c)
        {
            c.Field("m_Text", &FakeGUIContent::m_Text);
            c.Field("m_Image", &FakeGUIContent::m_Image);
            c.Field("m_Tooltip", &FakeGUIContent::m_Tooltip);
        }
    };

    class FakeGUIStyle final : public mrt::Object
    {
        MRT_CLASS(FakeGUIStyle, mrt::Object)
    };

    class ScriptingClassProxyTest : public ::testing::Test
    {
    protected:
        // Runs once before the first test of the suite, so the assembly and its two classes are
        // registered a single time. The assembly is also added to the test's loaded assemblies,
        // which outlive the individual tests.
        static void SetUpTestSuite()
        {
            mrt::Assembly& gui = mrt::Registry::Get().AddAssembly("VezozEngine.IMGUIModule.dll");
            gui.Register<FakeGUIContent>("VezozEngine", "GUIContent");
            gui.Register<FakeGUIStyle>("VezozEngine", "GUIStyle");
            GetTestAssemblies().Add("VezozEngine.IMGUIModule.dll", 4, &gui);
        }
        // Without this, classes resolved by one test would still be set when the next one expects
        // unresolved proxies.
        void TearDown() override { CleanupScriptingClassProxies(); }

        // Counts matches between registry entries and proxy ids. A proxy entered twice is counted
        // twice and pushes the total over the expected number, while entries that belong to no
        // proxy add nothing.
        static size_t CountOurs(const ScriptingClassProxyRegistry& registry)
        {
            size_t n = 0;
            for (size_t i = 0; i < registry.size(); ++i)
                for (uint32_t id = 0; id < kScriptingClassProxyCount; ++id)
                    if (registry[i].name == GetScriptingClassProxy(static_cast<ScriptingClassProxyId>(id)).descriptor->registrationName)
                        ++n;
            return n;
        }

        // The unresolved state: no class, an empty array handle with its default weakness, and
        // fields at offset -1. The value -1 is used because 0 could be taken for a real offset.
        static void ExpectCleared(ScriptingClassProxyId id)
        {
            const ScriptingClassProxy& p = GetScriptingClassProxy(id);
            EXPECT_EQ(p.klass, nullptr) << p.descriptor->registrationName;
            EXPECT_EQ(p.arrayHandle.GetHandle(), ScriptingGCHandle::kNoHandle);
            EXPECT_EQ(p.arrayHandle.GetWeakness(), GCHANDLE_STRONG);
            EXPECT_EQ(p.arrayHandle.GetCachedObject(), nullptr);
            for (uint32_t i = 0; i < p.fieldCount; ++i)
            {
                EXPECT_EQ(p.fields[i].offset, -1) << p.fields[i].name;
                EXPECT_EQ(p.fields[i].field, nullptr);
            }
        }
    };
}

TEST_F(ScriptingClassProxyTest, EveryProxyIsRegisteredOnceHoweverOftenTheStartUpRuns)
{
    ScriptingClassProxyRegistry& registry = GetScriptingClassProxyRegistry();
    RegisterAllScriptingClassProxies();
    // The size is taken after the first run and not assumed, since the registry may hold other
    // entries or may have been filled by an earlier test.
    const size_t size = registry.size();
    RegisterAllScriptingClassProxies();
    EXPECT_EQ(registry.size(), size);
    // An unchanged size alone would also fit a registry that missed some proxies, so the number of
    // matches is checked as well.
    EXPECT_EQ(CountOurs(registry), 502u);
}

TEST_F(ScriptingClassProxyTest, NamesAndLookupsFollowTheClassShape)
{
    // The lookup names are what the runtime is asked for; the registration name is the full path.
    // For ExposedReference`1 the lookup keeps the backquote, while the registration name writes
    // ExposedReference_1 and appends Proxy. A nested class such as AutoScope has an empty lookup
    // namespace, and its outer ProfilerMarker shows up in the registration name alone.
    struct Case
    {
        ScriptingClassProxyId id;
        const char* assembly;
        const char* ns;
        const char* name;
        const char* registration;
        int32_t elementSize;
    };
    const Case cases[] = {
        {kProxy_VezozEngine_Object, "VezozEngine.CoreModule.dll", "VezozEngine", "Object", "::Scripting::VezozEngine::ObjectProxy", 8},
        {kProxy_Vezoz_Collections_Allocator, "VezozEngine.CoreModule.dll", "Vezoz.Collections", "Allocator",
         "::Scripting::Vezoz::Collections::AllocatorProxy", 1},
        {kProxy_VezozEngine_Events_VezozEvent_1, "VezozEngine.CoreModule.dll", "VezozEngine.Events", "VezozEvent`1",
         "::Scripting::VezozEngine::Events::VezozEvent_1Proxy", 8},
        {kProxy_VezozEngine_ExposedReference_1, "VezozEngine.CoreModule.dll", "VezozEngine", "ExposedReference`1",
         "::Scripting::VezozEngine::ExposedReference_1Proxy", 1},
        {kProxy_Vezoz_Profiling_ProfilerMarker_AutoScope, "VezozEngine.CoreModule.dll", "", "AutoScope",
         "::Scripting::Vezoz::Profiling::ProfilerMarker::AutoScopeProxy", 1},
        {kProxy_VezozEngine_Experimental_PlayerLoop_EarlyUpdate_ClearLines, "VezozEngine.CoreModule.dll", "", "ClearLines",
         "::Scripting::VezozEngine::Experimental::PlayerLoop::EarlyUpdate::ClearLinesProxy", 1},
        {kProxy_VezozEngine_Matrix4x4, "VezozEngine.CoreModule.dll", "VezozEngine", "Matrix4x4", "::Scripting::VezozEngine::Matrix4x4Proxy", 64},
        {kProxy_VezozEngine_LayerMask, "VezozEngine.CoreModule.dll", "VezozEngine", "LayerMask", "::Scripting::VezozEngine::LayerMaskProxy", 4},
        {kProxy_VezozEngine_Bounds, "VezozEngine.CoreModule.dll", "VezozEngine", "Bounds", "::Scripting::VezozEngine::BoundsProxy", 24},
        {kProxy_VezozEngine_Transform, "VezozEngine.CoreModule.dll", "VezozEngine", "Transform", "::Scripting::VezozEngine::TransformProxy", 8},
        {kProxy_VezozEngine_ParticleSystem_Particle, "VezozEngine.ParticleSystemModule.dll", "", "Particle",
         "::Scripting::VezozEngine::ParticleSystem::ParticleProxy", 1},
        {kProxy_VezozEngine_Experimental_IntegratedSubsystemDescriptor_1, "VezozEngine.XRModule.dll", "VezozEngine.Experimental",
         "IntegratedSubsystemDescriptor`1", "::Scripting::VezozEngine::Experimental::IntegratedSubsystemDescriptor_1Proxy", 8},
        {kProxy_VezozEngineInternal_Input_NativeInputSystem, "VezozEngine.InputModule.dll", "VezozEngineInternal.Input", "NativeInputSystem",
         "::Scripting::VezozEngineInternal::Input::NativeInputSystemProxy", 8},
        {kProxy_VezozEngine_ContactPoint2D, "VezozEngine.Physics2DModule.dll", "VezozEngine", "ContactPoint2D",
         "::Scripting::VezozEngine::ContactPoint2DProxy", 56},
        {kProxy_VezozEngine_Tilemaps_TileData, "VezozEngine.TilemapModule.dll", "VezozEngine.Tilemaps", "TileData",
         "::Scripting::VezozEngine::Tilemaps::TileDataProxy", 1},
    };
    for (const Case& c : cases)
    {
        const ScriptingClassProxyDescriptor& d = *GetScriptingClassProxy(c.id).descriptor;
        EXPECT_STREQ(d.assembly, c.assembly) << c.registration;
        EXPECT_STREQ(d.lookupNamespace, c.ns) << c.registration;
        EXPECT_STREQ(d.lookupName, c.name) << c.registration;
        EXPECT_STREQ(d.registrationName, c.registration);
        EXPECT_EQ(d.elementSize, c.elementSize) << c.registration;
    }
    // The nested classes: the 118 of the core module and Particle.
    int nested = 0;
    // Ids run from 0 to the count without gaps, so the loop can cast the index. An empty lookup
    // namespace is taken as the mark of a nested class.
    for (uint32_t id = 0; id < kScriptingClassProxyCount; ++id)
        if (GetScriptingClassProxy(static_cast<ScriptingClassProxyId>(id)).descriptor->lookupNamespace[0] == 0)
            ++nested;
    EXPECT_EQ(nested, 119);
}

TEST_F(ScriptingClassProxyTest, ClassesResolveOnlyAtScriptingStartAndClearAtShutdown)
{
    RegisterAllScriptingClassProxies();
    // Registration enters names and must not resolve anything, so the proxies still have to be in
    // their cleared state here.
    for (uint32_t id = 0; id < kScriptingClassProxyCount; ++id)
        ExpectCleared(static_cast<ScriptingClassProxyId>(id));
    // A field can be looked up by name before its class is resolved. The entry exists with offset
    // -1, so a caller has to check the offset and not just the pointer.
    const ScriptingClassProxyField* cachedPtr = GetScriptingClassProxy(kProxy_VezozEngine_Object).Field("CachedPtr");
    ASSERT_NE(cachedPtr, nullptr);
    EXPECT_EQ(cachedPtr->offset, -1);

    LogCapture log;
    InitializeScriptingClassProxies();
    // Absent classes stay null without a word, nested ones included.
    EXPECT_TRUE(log.entries.empty());
    // Transform is not registered by this fixture, so its proxy must look exactly as it did before
    // initialization.
    ExpectCleared(kProxy_VezozEngine_Transform);
    ExpectCleared(kProxy_VezozEngine_Experimental_PlayerLoop_EarlyUpdate_ClearLines);

    const ScriptingClassProxy& content = GetScriptingClassProxy(kProxy_VezozEngine_GUIContent);
    // The later checks index fields 0 to 2, so both the class and the field count are asserted
    // first.
    ASSERT_EQ(content.klass, mrt::TypeOf<FakeGUIContent>::Get());
    ASSERT_EQ(content.fieldCount, 3u);
    EXPECT_STREQ(content.fields[0].name, "Text");
    EXPECT_STREQ(content.fields[1].name, "Image");
    EXPECT_STREQ(content.fields[2].name, "Tooltip");
    // The expected offsets are measured on a live object, as the distance from the start of the
    // object to the member. They therefore include whatever the base class places in front of the
    // fields.
    mrt::Ref<FakeGUIContent> probe = mrt::New<FakeGUIContent>();
    const char* base = reinterpret_cast<const char*>(probe.Get());
    EXPECT_EQ(content.fields[0].offset, reinterpret_cast<const char*>(&probe->m_Text) - base);
    EXPECT_EQ(content.fields[1].offset, reinterpret_cast<const char*>(&probe->m_Image) - base);
    EXPECT_EQ(content.fields[2].offset, reinterpret_cast<const char*>(&probe->m_Tooltip) - base);
    EXPECT_EQ(content.arrayHandle.GetWeakness(), GCHANDLE_STRONG_CACHED);
    // The handle keeps a zero-length array whose element class is the proxy's class. The cached
    // strong weakness means that the array stays alive until cleanup.
    ScriptingObjectPtr empty = content.arrayHandle.Resolve();
    ASSERT_TRUE(empty);
    auto* array = static_cast<mrt::ArrayBase*>(empty.Get());
    EXPECT_EQ(ScriptingArrayLength(array), 0);
    EXPECT_EQ(array->GetClass()->ElementClass(), content.klass);

    CleanupScriptingClassProxies();
    // Cleanup must also undo what was resolved: GUIContent loses its class, its three offsets and
    // its array handle, and proxies that never resolved are unchanged.
    for (uint32_t id = 0; id < kScriptingClassProxyCount; ++id)
        ExpectCleared(static_cast<ScriptingClassProxyId>(id));
}

// The GUI module offers its style class to other modules (the managed-field
// transfer) as its proxy's class: absent until scripting starts and after it
// shuts down.
TEST_F(ScriptingClassProxyTest, TheGUIModuleOffersItsStyleClassThroughItsProxy)
{
    // The struct overrides nothing, so the calls below run the interface's own GetGUIStyleClass.
    struct GUIModule final : IIMGUI
    {
    } module;
    RegisterAllScriptingClassProxies();
    EXPECT_EQ(module.GetGUIStyleClass(), nullptr);
    InitializeScriptingClassProxies();
    // The same module object answers differently after initialization, so it must read the proxy
    // on each call and not keep the class it saw first.
    EXPECT_EQ(module.GetGUIStyleClass(), mrt::TypeOf<FakeGUIStyle>::Get());
    CleanupScriptingClassProxies();
    EXPECT_EQ(module.GetGUIStyleClass(), nullptr);
}

}  // namespace ScriptingClassProxyTestsFile
