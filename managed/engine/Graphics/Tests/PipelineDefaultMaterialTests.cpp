/*
 * Checks which default materials the engine takes from a scriptable render pipeline asset and what
 * it falls back to when the asset gives none. The fixture puts its own GraphicsSettings in the
 * manager slot, and UseAsset makes a script object and sets it there as the custom pipeline. The
 * asset's material methods add to s_Asked, so a test can tell a call that returned null from no
 * call at all. The last test stands apart: it follows a temporary texture through a
 * ScriptableRenderContext back to the buffer manager.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderPipeline.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/CanvasBatchDrawing.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace PipelineDefaultMaterialTestsFile
{

namespace
{
    // The count and the answer are shared by the whole file, so SetUp resets both before each
    // test.
    int s_Asked = 0;
    mrt::Ref<mrt::Object> s_Answer;

    // A pipeline asset that supplies only the default and the 2D material.
    class TestPipelineAsset final : public VezozEngine::ScriptableObject
    {
        MRT_CLASS(TestPipelineAsset, VezozEngine::ScriptableObject)
    public:
        mrt::Ref<mrt::Object> GetDefaultMaterial()
        {
            ++s_Asked;
            return s_Answer;
        }
        // Returns null but still counts, which shows that a null result came from a real call.
        mrt::Ref<mrt::Object> GetDefault2DMaterial()
        {
            ++s_Asked;
            return nullptr;
        }
        static void Bind(mrt::ClassBuilder<TestPipelineAsset>& c)
        {
            // The bound names are the ones GetDefaultMaterialMethodName gives for kinds 0 and 7. A
            // kind whose method is not bound here, such as 4, gets null and leaves the count
            // alone.
            c.Method("GetDefaultMaterial", &TestPipelineAsset::GetDefaultMaterial);
            c.Method("GetDefault2DMaterial", &TestPipelineAsset::GetDefault2DMaterial);
        }
    };

    class PipelineDefaults : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            // Scripts are found in the game's assembly; registered once per process.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly("Game.dll")->Register<TestPipelineAsset>("PipelineTest", "TestPipelineAsset");
                return true;
            }();
            (void)s_Registered;
            s_Asked = 0;
            s_Answer = nullptr;
            // The slot outlives the test, so its former manager is kept, even if it is null, for
            // TearDown to put back.
            previousSettings = GetManagerFromSlotOrNull(kGraphicsSettingsSlot);
            settings = CreateObjectOfType<GraphicsSettings>(kMemManager);
            SetManagerInSlot(kGraphicsSettingsSlot, settings);
        }
        void TearDown() override
        {
            // The slot is restored before our settings are destroyed, so it does not point at a
            // dead object in between.
            SetManagerInSlot(kGraphicsSettingsSlot, previousSettings);
            DestroySingleObject(settings);
            if (material != nullptr)
                DestroySingleObject(material);
            // Managed references are dropped while the base fixture is still up; s_Answer is
            // static and would otherwise outlive it.
            asset = nullptr;
            s_Answer = nullptr;
            EngineTest::EngineFixture::TearDown();
        }
        // The setting stores an instance ID, so the script object is followed to its native object
        // first. The ASSERT checks return from this helper only: a test that calls it carries on
        // after a failure.
        void UseAsset()
        {
            asset = VezozEngine::ScriptableObject::CreateInstance<TestPipelineAsset>();
            ASSERT_TRUE(asset);
            Object* native = static_cast<Object*>(asset->GetCachedPtr());
            ASSERT_NE(native, nullptr);
            settings->SetCustomRenderPipeline(MonoBehaviourPPtr(native->GetInstanceID()));
        }

        Object* previousSettings = nullptr;
        GraphicsSettings* settings = nullptr;
        Material* material = nullptr;
        mrt::Ref<TestPipelineAsset> asset;
    };
}

TEST_F(PipelineDefaults, WithoutAnAssetNoPipelineIsActiveAndNothingIsAsked)
{
    EXPECT_FALSE(IsScriptableRenderPipelineActive()) << "every camera takes the built-in path";
    // Runs over kinds 0 to 7 and also 8, which has no method name.
    for (int32_t kind = 0; kind <= 8; ++kind)
        EXPECT_EQ(GetDefaultMaterial(kind), nullptr) << kind;
    EXPECT_EQ(s_Asked, 0);
}

TEST_F(PipelineDefaults, KindsAskTheirMethodsAndKindEightAsksNothing)
{
    UseAsset();
    EXPECT_TRUE(IsScriptableRenderPipelineActive());
    // Kept in the fixture's field, so TearDown destroys it even when a check fails. The asset must
    // answer with the managed wrapper, while the engine call is expected to give back this native
    // pointer.
    material = Material::CreateMaterial(Shader::GetErrorShader(), 61);
    s_Answer = ScriptingWrapperForObject(material);
    EXPECT_EQ(GetDefaultMaterial(kDefaultMaterial), material);
    EXPECT_EQ(s_Asked, 1);
    EXPECT_EQ(GetDefaultMaterial(kDefault2DMaterial), nullptr) << "a null result";
    EXPECT_EQ(s_Asked, 2);
    EXPECT_EQ(GetDefaultMaterial(8), nullptr);
    EXPECT_EQ(GetDefaultMaterial(-1), nullptr);
    EXPECT_EQ(s_Asked, 2) << "kinds outside 0..7 never ask the asset";
    // No "GetDefaultUIMaterial": the UI keeps its own default.
    EXPECT_EQ(GetDefaultMaterial(kDefaultUIMaterial), nullptr);
    EXPECT_EQ(s_Asked, 2);
    ASSERT_NE(GetCanvasDrawHooks().pipelineMaterial, nullptr) << "the UI asks the pipeline";
    Material* ui = UI::GetDefaultUIMaterial();
    ASSERT_NE(ui, nullptr);
    EXPECT_NE(ui, material);
    EXPECT_EQ(ui->GetName(), std::string("Default UI Material"));
    const struct
    {
        int32_t kind;
        const char* method;
    } names[] = {{0, "GetDefaultMaterial"}, {4, "GetDefaultUIMaterial"}, {6, "GetDefaultUIETC1SupportedMaterial"},
                 {7, "GetDefault2DMaterial"}, {8, nullptr}};
    // For kind 8 the name must be a null pointer, not an empty string.
    for (const auto& n : names)
        if (n.method == nullptr)
            EXPECT_EQ(GetDefaultMaterialMethodName(n.kind), nullptr);
        else
            EXPECT_STREQ(GetDefaultMaterialMethodName(n.kind), n.method);
}

TEST_F(PipelineDefaults, TheMaterialDefaultAsksThePipelineFirst)
{
    // Read before any asset is set, so this pointer is the built-in default to compare with. After
    // UseAsset, s_Answer is still null: the asset is asked once and the same pointer comes back.
    Material* builtin = Material::GetDefaultMaterial();
    EXPECT_EQ(s_Asked, 0) << "without an asset nothing is asked";
    UseAsset();
    EXPECT_EQ(Material::GetDefaultMaterial(), builtin) << "a null answer keeps the built-in default";
    EXPECT_EQ(s_Asked, 1);
    material = Material::CreateMaterial(Shader::GetErrorShader(), 61);
    s_Answer = ScriptingWrapperForObject(material);
    EXPECT_EQ(Material::GetDefaultMaterial(), material);
    EXPECT_EQ(s_Asked, 2);
}

TEST_F(PipelineDefaults, AContextReturnsTheTemporaryTexturesItStillHolds)
{
    RenderBufferManager::Textures& textures = GetRenderBufferManager().textures;
    // Later counts are compared with this one, so textures already lent elsewhere do not upset the
    // test.
    const size_t lentBefore = textures.GetLentCount();
    RenderTexture* texture = textures.GetTempBufferSimple(16, 16, 0, 0, 0, 0, 1, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(textures.GetLentCount(), lentBefore + 1);
    {
        // The inner scope ends the context's life before the last check. The test never releases
        // the texture itself, so the count can only drop back because the context did.
        ScriptableRenderContext context;
        context.GetTemporaryRenderTextures().push_back(CommandBufferTempRT{7, texture});
    }
    EXPECT_EQ(textures.GetLentCount(), lentBefore);
}

}  // namespace PipelineDefaultMaterialTestsFile
