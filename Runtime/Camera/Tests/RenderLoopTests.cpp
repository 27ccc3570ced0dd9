/*
 * Runs the forward render loop on a device that records calls instead of drawing, and checks which
 * objects are drawn, in what order and with which global state. The fixture builds a camera,
 * shaders, materials and mesh renderers; Cull() then redirects every culled node to a callback
 * that appends to s_Draws, so the real sorting and job code runs and only the final draw is
 * replaced. Names reach the callbacks through an index into s_Names that is stored in the node.
 * Tests call either Render() for a whole frame or Cull() followed by single stages, in which case
 * they release the loop's context themselves. The last tests need no camera and check sort
 * distances, comparison, pass filtering and job splitting directly.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GrabPasses.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightmapShaderState.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/CameraRenderSetup.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DepthPasses.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowKeywords.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Transform/Transform.h"
#include "testing/EngineTestEnvironment.h"

namespace RenderLoopTestsFile
{
namespace
{

    // Makes a device current for one scope. SetGfxDevice() hands back the device it replaces,
    // which the destructor installs again.
    struct CurrentDevice
    {
        explicit CurrentDevice(GfxDevice& device) : previous(SetGfxDevice(&device)) {}
        ~CurrentDevice() { SetGfxDevice(previous); }
        GfxDevice* previous;
    };

    // A recording device whose job split the test chooses.
    class SplitDevice : public RecordingGfxDevice
    {
    public:
        // The job count is returned whatever number is asked for. With the default of one job
        // nothing is split, so the draw order does not depend on the minimum.
        int32_t jobs = 1;
        int32_t minimum = 128;
        int32_t GetParallelJobCount(int32_t) override { return jobs; }
        int32_t GetMinItemsPerParallelJob() override { return minimum; }
        // The job count of each asynchronous command.
        std::vector<int32_t> executed;
        // Render surfaces are made when asked; every target binding is told.
        bool makesSurfaces = false;
        // While this is false, creating a render surface fails, so a test that needs real render
        // textures must set it first.
        bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return makesSurfaces; }
        bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return makesSurfaces; }
        std::function<void(const RenderTargetSetup&)> onBind;
        // The hook runs before the binding is recorded. A test can therefore collect the draws
        // made up to this point and know that they went to the previous target.
        void SetRenderTargets(const RenderTargetSetup* setup) override
        {
            if (onBind)
                onBind(*setup);
            RecordingGfxDevice::SetRenderTargets(setup);
        }
        void ExecuteAsync(int32_t count, GfxAsyncJobFunc* function, GfxDeviceAsyncCommandArg** arguments, void* userData,
                          JobFence* fence) override
        {
            // Noted before the base class handles the command; the length of the list is the
            // number of asynchronous commands and each entry its job count.
            executed.push_back(count);
            RecordingGfxDevice::ExecuteAsync(count, function, arguments, userData, fence);
        }
    };

    // A fixed size, so that nothing here depends on the window or display of the machine.
    class FixedScreen : public ScreenManager
    {
    public:
        int GetWidth() const override { return 64; }
        int GetHeight() const override { return 64; }
    };

    // One subshader per list entry, each with passes of the given light modes
    // (null: no tag); subshader tags as (tag, value) pairs.
    struct SubShaderSpec
    {
        std::vector<const char*> passes;
        std::vector<std::pair<int32_t, const char*>> tags;
    };
    // Builds the parsed form of a shader without any source text. Every pass gets one vertex and
    // one fragment program, which is enough for it to count as drawable; state other than the tags
    // keeps its defaults.
    std::unique_ptr<SerializedShader> MakeSerialized(const char* name, const std::vector<SubShaderSpec>& subShaders)
    {
        auto serialized = std::make_unique<SerializedShader>();
        serialized->m_Name = name;
        for (const SubShaderSpec& spec : subShaders)
        {
            SerializedSubShader sub;
            for (const char* lightMode : spec.passes)
            {
                SerializedPass pass;
                // One bit per stage. The loop below fills exactly the two stages named here, and
                // the two places must agree.
                pass.m_ProgramMask = (1u << kShaderKitVertexStage) | (1u << kShaderKitFragmentStage);
                for (int stage : {(int)kShaderKitVertexStage, (int)kShaderKitFragmentStage})
                {
                    SerializedSubProgram program;
                    program.m_GpuProgramType = 5;
                    pass.m_Programs[stage].m_SubPrograms.push_back(program);
                }
                // Without the entry the pass has no light mode at all, which is not the same as
                // having one with an empty name.
                if (lightMode != nullptr)
                    pass.m_State.m_Tags.tags[kShaderTagLightMode] = GetShaderTagID(lightMode);
                sub.m_Passes.push_back(pass);
            }
            for (const auto& tag : spec.tags)
                sub.m_Tags.tags[tag.first] = GetShaderTagID(tag.second);
            serialized->m_SubShaders.push_back(sub);
        }
        return serialized;
    }

    // What the test nodes' draw callback saw.
    struct Draw
    {
        std::string name;
        uint32_t subMesh;
        bool fog;
        float depthBias;
    };
    std::vector<Draw> s_Draws;
    // Nodes refer to these names by index. Clearing the list makes the indices in nodes that are
    // already culled invalid, so tests clear it only before the next Cull().
    std::vector<std::string> s_Names;

    // Fog and depth bias are read at the moment of the draw. The code under test puts both back
    // afterwards, so looking at them after the loop would show nothing.
    void RecordDraw(const RenderNodeQueue& queue, uint32_t nodeIndex, int32_t, uint32_t subMesh)
    {
        const RenderSettings* settings = GetRenderSettingsOrNull();
        const RenderNode& node = queue.GetNodes()[nodeIndex];
        float bias = 0.0f, slope = 0.0f;
        GetGfxDevice().GetGlobalDepthBias(bias, slope);
        s_Draws.push_back({s_Names[size_t(node.reserved0)], subMesh, settings != nullptr && settings->GetFogEnabled(), bias});
    }
    // Unrolls a batch into single draws, so that the recorded list is the same whether or not the
    // loop merged objects into runs.
    void RecordBatch(const RenderNodeQueue& queue, const RenderNodeBatch& batch, int32_t programFlags)
    {
        for (uint32_t i = 0; i < batch.count; ++i)
            RecordDraw(queue, batch.records[i].NodeIndex(), programFlags, batch.records[i].SubMesh());
    }
    // Callback nodes have no renderer or sub-mesh. Their user data is the name itself, which has
    // to stay alive until the loop has run.
    void RecordCallback(void* userData) { s_Draws.push_back({static_cast<const char*>(userData), 0, false, 0.0f}); }

    std::vector<std::string> DrawNames()
    {
        std::vector<std::string> names;
        for (const Draw& draw : s_Draws)
            names.push_back(draw.name);
        return names;
    }

    // A camera at the origin looking along +z over a few mesh renderers,
    // drawn on the recording device.
    class RenderLoopTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_Draws.clear();
            s_Names.clear();
            m_PreviousScreen = GetScreenManagerPtr();
            SetScreenManager(&m_Screen);
            m_PreviousQuality = GetQualitySettingsOrNull();
            quality = CreateObjectOfType<QualitySettings>(kMemManager);
            quality->GetQualitySettingsList().push_back(QualitySettings::MakeDefaultLevel(0));
            quality->SetCurrentIndexValue(0);
            SetManagerInSlot(kQualitySettingsSlot, quality);
            camera = NewObject("Camera", "Camera")->QueryComponent<Camera>();
            camera->SetFar(200.0f);
            // The triangle's bounds are centred on the origin, so the centre of each renderer's
            // world bounds equals the position given to AddMesh().
            mesh = NewMeshWith({Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0), Vector3f(0, 0.5f, 0)}, {0, 1, 2});
        }
        // Users go before what they use: renderers, then materials, then shaders, then the mesh.
        // The quality slot is refilled before the test's settings object is destroyed.
        void TearDown() override
        {
            for (GameObject* go : m_Objects)
                DestroyObjectHighLevel(go, true);
            for (Material* material : m_Materials)
                DestroySingleObject(material);
            for (Shader* shader : m_Shaders)
                DestroySingleObject(shader);
            DestroyMesh(mesh);
            SetManagerInSlot(kQualitySettingsSlot, m_PreviousQuality);
            DestroySingleObject(quality);
            SetScreenManager(m_PreviousScreen);
        }
        GameObject* NewObject(const char* name, const char* component, const char* second = nullptr)
        {
            // The component names end at the first null. With no second component the list simply
            // stops one name earlier.
            GameObject* go = CreateGameObjectWithComponents(name, "Transform", component, second, nullptr);
            m_Objects.push_back(go);
            return go;
        }
        Shader* NewShader(const std::vector<SubShaderSpec>& subShaders)
        {
            Shader* shader = CreateObjectOfType<Shader>(kMemShader);
            shader->SetParsedForm(MakeSerialized("Test/RenderLoop", subShaders));
            // The parsed form has to be in place first, since this call is what turns it into a
            // usable shader.
            shader->AwakeFromLoad();
            m_Shaders.push_back(shader);
            return shader;
        }
        // One subshader with a single pass that has no light mode, and no subshader tags.
        Shader* Unlit() { return NewShader({{{nullptr}, {}}}); }
        Material* NewMaterial(Shader* shader, int32_t queue = -1)
        {
            Material* material = Material::CreateMaterial(shader, 0);
            // With -1 the material keeps the queue of its shader. Any value from 0 up replaces it,
            // 0 included.
            if (queue >= 0)
                material->SetCustomRenderQueue(queue);
            m_Materials.push_back(material);
            return material;
        }
        MeshRenderer* AddMesh(const char* name, const Vector3f& position, const std::vector<Material*>& materials)
        {
            GameObject* go = NewObject(name, "MeshFilter", "MeshRenderer");
            go->QueryTransform()->SetPosition(position);
            go->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
            MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
            // The slots must exist before they are filled. There may be more of them than the mesh
            // has sub-meshes.
            renderer->SetMaterialCount(int32_t(materials.size()));
            for (size_t i = 0; i < materials.size(); ++i)
                renderer->SetMaterial(materials[i]->GetInstanceID(), int32_t(i));
            return renderer;
        }

        // Culls, names each node after its game object and draws it through
        // the recording callback.
        RenderLoopContext& Cull(SceneCullResults& results)
        {
            camera->Cull(results);
            RenderNodeQueue& queue = results.GetSharedRenderData()->nodeQueue;
            for (int32_t i = 0; i < queue.GetNodeCount(); ++i)
            {
                RenderNode& node = queue.GetNodes()[i];
                // The index is taken before the name is added, so it is the position the name is
                // about to get.
                node.reserved0 = uint32_t(s_Names.size());
                s_Names.push_back(static_cast<Renderer*>(node.renderer)->GetGameObject().GetName());
                // Both callbacks are needed: the loop may draw a node alone or as part of a run.
                node.drawCallback = &RecordDraw;
                node.drawRunCallback = &RecordBatch;
            }
            RenderLoop& loop = camera->GetRenderLoop();
            CreateRenderLoopContext(*camera, results, &loop.context);
            return *loop.context;
        }
        void Render(SceneCullResults& results, void (*afterCull)(SceneCullResults&) = nullptr)
        {
            Cull(results);
            // The hook sits between culling and drawing: the node queue exists by then, and what
            // is added to it still takes part in the frame.
            if (afterCull != nullptr)
                afterCull(results);
            DoRenderLoop(camera->GetRenderLoop(), 1, results, nullptr);
            ReleaseRenderLoopContext(camera->GetRenderLoop());
        }

        // The order of these two members matters. The device is built before it is made current,
        // and on destruction the previous device is current again before this one goes. Both
        // happen outside SetUp() and TearDown(), so objects are created and destroyed with the
        // recording device in place.
        SplitDevice device;
        CurrentDevice current{device};
        QualitySettings* quality = nullptr;
        Camera* camera = nullptr;
        Mesh* mesh = nullptr;

    private:
        FixedScreen m_Screen;
        ScreenManager* m_PreviousScreen = nullptr;
        QualitySettings* m_PreviousQuality = nullptr;
        std::vector<GameObject*> m_Objects;
        std::vector<Material*> m_Materials;
        std::vector<Shader*> m_Shaders;
    };
}

TEST_F(RenderLoopTest, CulledNodesBecomeOpaqueAndTransparentRecordsAndDrawInListOrder)
{
    Shader* unlit = Unlit();
    // Passes that no forward camera draws: neither a forward nor a
    // vertex-lit subshader.
    Shader* casterOnly = NewShader({{{"SHADOWCASTER"}, {}}});
    AddMesh("Opaque2500", Vector3f(0, 0, 10), {NewMaterial(unlit, 2500)});
    AddMesh("NearGlass", Vector3f(0, 0, 5), {NewMaterial(unlit, 3000)});
    AddMesh("FarGlass", Vector3f(0, 0, 20), {NewMaterial(unlit, 3000)});
    AddMesh("Glass2501", Vector3f(0, 0, 40), {NewMaterial(unlit, 2501)});
    AddMesh("Opaque2000", Vector3f(0, 0, 30), {NewMaterial(unlit)});
    AddMesh("CasterOnly", Vector3f(0, 0, 12), {NewMaterial(casterOnly)});
    MeshRenderer* shadowsOnly = AddMesh("ShadowsOnly", Vector3f(0, 0, 8), {NewMaterial(unlit)});
    // In this mode the renderer must show up in neither list, although its material is an ordinary
    // opaque one.
    shadowsOnly->SetShadowCastingMode(3);

    SceneCullResults results;
    RenderLoopContext& context = Cull(results);
    // The lists store a view depth and a sort distance per object, so the camera data in the
    // context has to be current before they are built.
    UpdateContextViewData(camera->GetRenderLoop(), false);
    BuildRenderObjectLists(context);
    std::vector<std::string> opaque, transparent;
    for (const RenderObjectData& object : context.opaqueObjects)
        opaque.push_back(s_Names[context.nodeQueue->GetNodes()[object.nodeIndex].reserved0]);
    for (const RenderObjectData& object : context.transparentObjects)
        transparent.push_back(s_Names[context.nodeQueue->GetNodes()[object.nodeIndex].reserved0]);
    // The order inside the lists is not fixed at this stage, since sorting belongs to the loop.
    // Only membership is compared here.
    std::sort(opaque.begin(), opaque.end());
    std::sort(transparent.begin(), transparent.end());
    // The border lies between queue 2500 and 2501. "CasterOnly" is in the list although it draws
    // nothing, because passes are filtered later than objects.
    EXPECT_EQ(opaque, (std::vector<std::string>{"CasterOnly", "Opaque2000", "Opaque2500"}));
    EXPECT_EQ(transparent, (std::vector<std::string>{"FarGlass", "Glass2501", "NearGlass"}));
    for (const RenderObjectData& object : context.transparentObjects)
    {
        const RenderNode& node = context.nodeQueue->GetNodes()[object.nodeIndex];
        // The camera sits at the origin looking along +z, so the depth is simply z. "FarGlass" at
        // z = 20 gets depth 20 and sort distance -400, "NearGlass" at z = 5 gets -25; sorting
        // upwards draws the farther one first.
        EXPECT_FLOAT_EQ(object.viewDepth, node.rendererData.worldAABB.m_Center.z);
        EXPECT_FLOAT_EQ(object.sortDistance, -SqrMagnitude(node.rendererData.worldAABB.m_Center));
    }
    ReleaseRenderLoopContext(camera->GetRenderLoop());

    // Opaque by queue, then the transparent ones by queue and back to front;
    // the caster draws nothing.
    SceneCullResults again;
    Render(again);
    // "Glass2501" comes before "FarGlass" by its queue; distance decides only between the two
    // objects of queue 3000.
    EXPECT_EQ(DrawNames(), (std::vector<std::string>{"Opaque2000", "Opaque2500", "Glass2501", "FarGlass", "NearGlass"}));
    EXPECT_EQ(camera->GetRenderLoop().context, nullptr);
}

TEST_F(RenderLoopTest, EqualKeysKeepInputOrderAndDistanceBucketsFollowTheSortModeAndCaps)
{
    Material* material = NewMaterial(Unlit());
    // Near but lightmapped with a later index than the far one.
    MeshRenderer* near = AddMesh("Near", Vector3f(0, 0, 1), {material});
    MeshRenderer* far = AddMesh("Far", Vector3f(0, 0, 100), {material});
    // The two keys pull in opposite directions. Where distance counts, "Near" wins; where it does
    // not, the lower lightmap index puts "Far" first. Each case below can thus be told from the
    // order of these two alone.
    near->GetRendererData().lightmapIndex = 5;
    far->GetRendererData().lightmapIndex = 1;
    AddMesh("TwinA", Vector3f(3, 0, 50), {material});
    AddMesh("TwinB", Vector3f(-3, 0, 50), {material});
    GetGraphicsCaps().hasHiddenSurfaceRemoval = false;

    struct Case
    {
        int32_t sortMode;
        bool hiddenSurfaceRemoval;
        bool nearFirst;
    };
    // Sort mode 0 leaves the choice to the device: distance is used unless the hardware removes
    // hidden surfaces itself. Mode 1 sorts by distance even on such hardware, and mode 2 does not
    // sort by distance even without it.
    for (const Case& c : {Case{0, false, true}, Case{0, true, false}, Case{1, true, true}, Case{2, false, false}})
    {
        s_Draws.clear();
        s_Names.clear();
        GetGraphicsCaps().hasHiddenSurfaceRemoval = c.hiddenSurfaceRemoval;
        SceneCullResults results;
        RenderLoopContext& context = Cull(results);
        // The sort mode belongs to the context, which exists only after Cull(). This is why the
        // steps of Render() are written out here.
        context.opaqueSortMode = c.sortMode;
        DoRenderLoop(camera->GetRenderLoop(), 1, results, nullptr);
        ReleaseRenderLoopContext(camera->GetRenderLoop());
        const std::vector<std::string> names = DrawNames();
        ASSERT_EQ(names.size(), 4u);
        const auto at = [&names](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
        EXPECT_EQ(at("Near") < at("Far"), c.nearFirst) << c.sortMode << " " << c.hiddenSurfaceRemoval;
        // The twins share every key but their node index.
        const RenderNodeQueue& queue = results.GetSharedRenderData()->nodeQueue;
        // Culling may put the twins into the queue either way round, so their node indices are
        // looked up. They mirror each other at x = 3 and x = -3 and are equally far from the
        // camera.
        int32_t nodeA = -1, nodeB = -1;
        for (int32_t i = 0; i < queue.GetNodeCount(); ++i)
        {
            const std::string& name = s_Names[queue.GetNodes()[i].reserved0];
            if (name == "TwinA")
                nodeA = i;
            else if (name == "TwinB")
                nodeB = i;
        }
        EXPECT_EQ(at("TwinA") < at("TwinB"), nodeA < nodeB);
    }
    GetGraphicsCaps().hasHiddenSurfaceRemoval = false;
}

// The loop hands the scene's lightmap decode values to every lightmapped
// shader, in place of whatever the sheet held.
TEST_F(RenderLoopTest, TheForwardLoopSetsTheSceneLightmapDecodeValues)
{
    LightmapSettings* own = nullptr;
    // Settings that are already installed are used as they are. Only an object made here is taken
    // out of the slot and destroyed at the end.
    if (GetLightmapSettingsOrNull() == nullptr)
    {
        own = CreateObjectOfType<LightmapSettings>(kMemManager);
        SetManagerInSlot(kLightmapSettingsSlot, own);
    }
    GlobalShaderState& global = *GlobalShaderState::Get();
    // A marker value in both properties. If the loop left one alone, the marker would still be
    // there afterwards.
    SetLightmapDecodeValues(Vector4f(9, 9, 9, 9), Vector4f(9, 9, 9, 9), global);
    SceneCullResults results;
    // Nothing is in view, so the values must be set per frame and not as a side effect of drawing
    // a lightmapped object.
    Render(results);
    auto vector = [&](const char* name) { return global.properties.GetVector(global.properties.FindVectorIndex(GetPropertyNameId(name))); };
    EXPECT_EQ(vector("vezoz_Lightmap_HDR"), GetLightmapSettings().GetLightmapDecodeValues());
    EXPECT_EQ(vector("vezoz_DynamicLightmap_HDR"), GetLightmapSettings().GetRealtimeLightmapDecodeValues());
    // Guards against settings that happen to hold the marker themselves, which would make the
    // check above pass without the loop doing anything.
    EXPECT_NE(vector("vezoz_DynamicLightmap_HDR"), Vector4f(9, 9, 9, 9));
    if (own != nullptr)
    {
        SetManagerInSlot(kLightmapSettingsSlot, nullptr);
        DestroySingleObject(own);
    }
}

// The forward loop takes its grab passes' textures while it is built, for
// its own camera (the render manager names none here), and the passes copy
// into them as they are drawn: a named grab once, an unnamed one at each pass.
TEST_F(RenderLoopTest, TheForwardLoopPreparesItsGrabTexturesAndCopiesAsThePassesDraw)
{
    InstallGrabPasses();
    GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t grabPasses = caps.grabPassCount;
    // The grab pass count is part of the global capabilities, so the old value is saved above and
    // written back at the end.
    caps.grabPassCount = 1;
    struct Case
    {
        const char* textureName;
        size_t copies;
    };
    // Two objects draw with the grab shader. The named texture is filled once and shared, giving 1
    // copy; the unnamed one is filled again as each object applies the pass, giving 2.
    const Case cases[] = {{"_Behind", 1u}, {"", 2u}};
    for (const Case& c : cases)
    {
        std::unique_ptr<SerializedShader> serialized = MakeSerialized("Test/Grab", {{{nullptr}, {}}});
        SerializedPass grab;
        grab.m_Type = kShaderKitPassGrab;
        grab.m_TextureName = c.textureName;
        // The grab pass goes in front of the ordinary pass, so the copy is taken before the object
        // itself is drawn.
        serialized->m_SubShaders[0].m_Passes.insert(serialized->m_SubShaders[0].m_Passes.begin(), grab);
        Shader* shader = CreateObjectOfType<Shader>(kMemShader);
        shader->SetParsedForm(std::move(serialized));
        shader->AwakeFromLoad();
        // Two materials, so that each object applies its passes.
        Material* first = NewMaterial(shader);
        Material* second = NewMaterial(shader);
        MeshRenderer* a = AddMesh("A", Vector3f(0, 0, 10), {first});
        MeshRenderer* b = AddMesh("B", Vector3f(0, 0, 20), {second});
        // Recorded calls pile up over the device's lifetime, so the copies of the previous case
        // would be counted too.
        device.calls.clear();
        SceneCullResults results;
        Render(results);
        size_t copies = 0;
        for (const auto& call : device.calls)
            copies += std::string(call.name) == "GrabIntoRenderTexture" ? 1u : 0u;
        EXPECT_EQ(copies, c.copies) << c.textureName;
        // A grab pass without a name is bound under "_GrabTexture".
        const int32_t name = GetPropertyNameId(*c.textureName != 0 ? c.textureName : "_GrabTexture");
        EXPECT_GE(GlobalShaderState::Get()->properties.FindProperty(name), 0) << "bound for what draws later";
        // One texture is on loan in both cases: the unnamed grab copies twice but into the same
        // texture. It stays lent after the loop, until ReleaseGrabTextures() returns it.
        EXPECT_EQ(GetRenderBufferManager().textures.GetLentCount(), 1u) << c.textureName;
        ReleaseGrabTextures();
        // The game objects live until TearDown(), so they are switched off to keep them out of the
        // next case.
        a->SetEnabled(false);
        b->SetEnabled(false);
        // This shader is not in the fixture's list and dies here, while the materials live on.
        // They let go of it first.
        first->SetShader(nullptr);
        second->SetShader(nullptr);
        DestroySingleObject(shader);
    }
    caps.grabPassCount = grabPasses;
    RemoveGrabPasses();
}

TEST_F(RenderLoopTest, CallbackNodesRunInTheirQueueRangeEvenForEmptyListsAndAcrossJobs)
{
    static const char* const kNames[] = {"cb1000", "cb2500", "cb2501", "cb3000", "cb5000"};
    static const int32_t kQueues[] = {1000, 2500, 2501, 3000, 5000};
    // A lambda without captures, because Render() takes a plain function pointer. The two arrays
    // it reads are static for the same reason.
    void (*addCallbacks)(SceneCullResults&) = [](SceneCullResults& results) {
        RenderNodeQueue& queue = results.GetSharedRenderData()->nodeQueue;
        // Added out of order: the queue keeps them sorted.
        for (int i = 4; i >= 0; --i)
            queue.AddCallbackNode(RenderCallbackNode{kQueues[i], &RecordCallback, const_cast<char*>(kNames[i])});
    };

    // No renderers at all: each list still runs its one job and fires its
    // camera events before and after.
    {
        static std::vector<int32_t> s_Events;
        s_Events.clear();
        // The executor is a global hook called for each camera event. It is taken out again right
        // after the frame, before the next scene is drawn.
        SetCameraEventCommandBufferExecutor(
            [](Camera&, int32_t event, GlobalShaderState&, RenderNodeQueue&) { s_Events.push_back(event); });
        SceneCullResults results;
        Render(results, addCallbacks);
        SetCameraEventCommandBufferExecutor(nullptr);
        // The opaque list takes the callbacks up to queue 2500, the transparent one those from
        // 2501. The node at 5000 lies beyond what either list covers and does not run.
        EXPECT_EQ(DrawNames(), (std::vector<std::string>{"cb1000", "cb2500", "cb2501", "cb3000"}));
        // The pair 12 and 13 appears although no image effect is registered: the events around the
        // opaque effects fire on their own.
        EXPECT_EQ(s_Events, (std::vector<int32_t>{10, 11, 12, 13, 16, 17}));
    }

    // Objects of queues 900 to 4100 between the callbacks, split over jobs or
    // not: the same order.
    Shader* unlit = Unlit();
    // The queues come out as 900, 1800 and 2700 for the first three objects and 3500, 3800 and
    // 4100 for the others. Two are opaque, four transparent, and the callback queues fall between
    // them.
    for (int i = 0; i < 6; ++i)
        AddMesh(("Obj" + std::to_string(i)).c_str(), Vector3f(float(i), 0, 10), {NewMaterial(unlit, i < 3 ? 900 + 900 * i : 2600 + 300 * i)});
    std::vector<std::string> expected;
    for (int32_t jobs : {1, 3})
    {
        s_Draws.clear();
        s_Names.clear();
        device.jobs = jobs;
        // With the default minimum of 128 entries per job, lists as short as these would not be
        // split at all.
        device.minimum = 1;
        device.executed.clear();
        SceneCullResults results;
        Render(results, addCallbacks);
        if (jobs == 1)
        {
            expected = DrawNames();
            EXPECT_EQ(expected, (std::vector<std::string>{"Obj0", "cb1000", "Obj1", "cb2500", "cb2501", "Obj2", "cb3000",
                                                          "Obj3", "Obj4", "Obj5"}));
        }
        else
            EXPECT_EQ(DrawNames(), expected);
        // Two opaque and four transparent entries.
        EXPECT_EQ(device.executed, (jobs == 1 ? std::vector<int32_t>{1, 1} : std::vector<int32_t>{2, 2}));
    }
}

TEST_F(RenderLoopTest, ForwardLeftoversOfTheDeferredPathDrawWithoutFog)
{
    RenderSettings* settings = CreateObjectOfType<RenderSettings>(kMemManager);
    Object* previous = GetManagerFromSlotOrNull(kRenderSettingsSlot);
    SetManagerInSlot(kRenderSettingsSlot, settings);
    settings->SetFogEnabled(true);
    AddMesh("Leftover", Vector3f(0, 0, 10), {NewMaterial(Unlit())});
    // Path 3 must draw its leftovers with fog off, path 2 with the scene's fog left on.
    for (int32_t path : {3, 2})
    {
        s_Draws.clear();
        s_Names.clear();
        SceneCullResults results;
        RenderLoopContext& context = Cull(results);
        UpdateContextViewData(camera->GetRenderLoop(), false);
        BuildRenderObjectLists(context);
        RenderForwardLeftovers(path, context, results, false, nullptr, nullptr, context.opaqueObjects);
        ASSERT_EQ(s_Draws.size(), 1u);
        EXPECT_EQ(s_Draws[0].fog, path == 2) << path;
        // The fog switch is changed for the draws at most; after the call the settings read as
        // before.
        EXPECT_TRUE(settings->GetFogEnabled());
        ReleaseRenderLoopContext(camera->GetRenderLoop());
    }
    SetManagerInSlot(kRenderSettingsSlot, previous);
    DestroySingleObject(settings);
}

// The objects drawn forward join the camera's depth textures: their depth
// into the depth texture (alone when it was resolved, else beside the
// camera target's depth), then the depth-normals replacement beside the
// camera target's depth, each followed by the camera's set-up, which binds
// its target again. Leftovers skip the depth; what the camera does not want,
// or has no texture or shader for, is not drawn.
TEST_F(RenderLoopTest, ForwardObjectsJoinTheDepthTexturesTheCameraWants)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // A full copy, since the test changes format usage as well as depth texture support.
    const GraphicsCaps savedCaps = caps;
    // Every format is declared usable for everything, so creating the textures does not depend on
    // what the test device reports.
    for (uint32_t& usage : caps.formatUsage)
        usage = 0xFFFFFFFFu;
    device.makesSurfaces = true;
    // The ordinary pass gets the object into the opaque list and the caster pass supplies its
    // depth. The RenderType tag is what the depth-normals replacement shader is matched against.
    Shader* caster = NewShader({{{nullptr, "ShadowCaster"}, {{kShaderTagRenderType, "Opaque"}}}});
    Shader* normalsShader = NewShader({{{nullptr}, {{kShaderTagRenderType, "Opaque"}}}});
    AddMesh("Object", Vector3f(0, 0, 10), {NewMaterial(caster)});
    GraphicsSettings* settings = CreateObjectOfType<GraphicsSettings>(kMemManager);
    Object* previousSettings = GetManagerFromSlotOrNull(kGraphicsSettingsSlot);
    SetManagerInSlot(kGraphicsSettingsSlot, settings);
    BuiltinShaderSettings& depthNormals = settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals);
    depthNormals.m_Shader = ShaderPPtr(normalsShader->GetInstanceID());

    std::vector<RenderTexture*> textures;
    // Creates a 64 by 64 render texture and keeps it for destruction at the end. It works only
    // while the device makes surfaces.
    auto texture = [&textures]() {
        RenderTexture* t = CreateObjectOfType<RenderTexture>();
        t->Reset();
        t->SetWidth(64);
        t->SetHeight(64);
        EXPECT_TRUE(t->Create());
        textures.push_back(t);
        return t;
    };
    RenderTexture* target = texture();
    RenderTexture* depth = texture();
    RenderTexture* normals = texture();
    camera->SetCurrentTargetTextureID(target->GetInstanceID());
    // Binds and draws in order, surfaces named by their texture.
    std::vector<std::string> sequence;
    size_t drawsSeen = 0;
    // Turns a surface back into the texture it belongs to. An unknown surface becomes "?", so an
    // unexpected binding shows up in the compared sequence instead of being lost.
    auto name = [&](RenderSurfaceBase* surface) -> std::string {
        for (RenderTexture* t : {target, depth, normals})
        {
            const std::string which = t == target ? "target" : t == depth ? "depth" : "normals";
            if (surface == t->GetColorSurface())
                return which;
            if (surface == t->GetDepthSurface())
                return which + " depth";
        }
        return "?";
    };
    // Draws and bindings are recorded in different places. Moving the draws over just before a
    // binding is added, and once more after the call, merges them into one sequence in true order.
    auto takeDraws = [&]() {
        for (; drawsSeen < s_Draws.size(); ++drawsSeen)
            sequence.push_back(s_Draws[drawsSeen].name);
    };
    device.onBind = [&](const RenderTargetSetup& setup) {
        takeDraws();
        sequence.push_back(name(setup.color[0]) + " + " + name(setup.depth));
    };

    // The first entry is the binding for the pass, the second the object drawn into it, and the
    // last the camera's own target coming back.
    const std::vector<std::string> depthPass = {"depth + target depth", "Object", "target + target depth"};
    const std::vector<std::string> resolvedDepthPass = {"depth + depth depth", "Object", "target + target depth"};
    const std::vector<std::string> normalsPass = {"normals + target depth", "Object", "target + target depth"};
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case
    {
        const char* what;
        bool hasDepth, hasNormals, resolved, skipDepth, leftovers, emptyList;
        uint32_t wanted;
        bool depthTextures, normalsSetting;
        std::vector<std::string> expected;
    };
    // The wanted value is a set of bits: 1 asks for depth, 2 for depth-normals, 3 for both. In the
    // fourth case a normals texture is there and wanted, yet nothing is drawn: without a depth
    // texture the whole call does nothing. In the leftovers case the depth part is skipped and the
    // normals pass runs alone.
    const Case cases[] = {
        {"both textures", true, true, false, false, false, false, 3, true, true, join(depthPass, normalsPass)},
        {"a resolved depth texture", true, false, true, false, false, false, 1, true, true, resolvedDepthPass},
        {"leftovers", true, true, false, true, true, false, 3, true, true, normalsPass},
        {"no depth texture", false, true, false, false, false, false, 3, true, true, {}},
        {"an empty list", true, true, false, false, false, true, 3, true, true, {}},
        {"nothing wanted", true, true, false, false, false, false, 0, true, true, {}},
        {"no device depth textures", true, true, false, false, false, false, 1, false, true, {}},
        {"the depth-normals setting off", true, true, false, false, false, false, 2, true, false, {}},
        {"no depth-normals texture", true, false, false, false, false, false, 2, true, true, {}},
    };
    for (const Case& c : cases)
    {
        s_Draws.clear();
        s_Names.clear();
        caps.gles.hasDepthTextures = c.depthTextures;
        // Mode 0 turns the built-in shader off even though a shader is still assigned.
        depthNormals.m_Mode = c.normalsSetting ? 1 : 0;
        camera->SetWantedDepthTextures(c.wanted);
        SceneCullResults results;
        RenderLoopContext& context = Cull(results);
        UpdateContextViewData(camera->GetRenderLoop(), false);
        BuildRenderObjectLists(context);
        ASSERT_EQ(context.opaqueObjects.size(), 1u);
        dynamic_array<RenderObjectData> none(kMemTempAlloc);
        // Cleared directly before the call, so bindings made by culling or by the camera set-up do
        // not count.
        sequence.clear();
        drawsSeen = 0;
        RenderForwardIntoDepthTextures(context, c.hasDepth ? depth : nullptr, c.hasNormals ? normals : nullptr,
                                       c.emptyList ? none : context.opaqueObjects, c.resolved, c.skipDepth, c.leftovers,
                                       *GlobalShaderState::Get());
        // Collects draws made after the last binding. Without it, a pass that failed to bring back
        // the camera's target would lose its draws from the sequence.
        takeDraws();
        ReleaseRenderLoopContext(camera->GetRenderLoop());
        EXPECT_EQ(sequence, c.expected) << c.what;
    }
    // The hook refers to local variables, while the device lives on into TearDown(). It has to go
    // before the textures are destroyed and the function returns.
    device.onBind = nullptr;
    camera->SetWantedDepthTextures(0);
    // The camera gives up its target before that texture is destroyed.
    camera->SetCurrentTargetTextureID(0);
    SetManagerInSlot(kGraphicsSettingsSlot, previousSettings);
    DestroySingleObject(settings);
    for (RenderTexture* t : textures)
        DestroySingleObject(t);
    device.makesSurfaces = false;
    caps = savedCaps;
}

// Devices whose caps ask for it draw the forward objects' depth with a
// global depth bias of 1, reset to 0 afterwards; the others draw it without.
TEST_F(RenderLoopTest, TheForwardObjectsDepthTakesTheDepthBiasTheCapsAskFor)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // Only the second pass has the light mode used for depth; the untagged one makes the object
    // part of the opaque list.
    Shader* caster = NewShader({{{nullptr, "ShadowCaster"}, {}}});
    AddMesh("Object", Vector3f(0, 0, 10), {NewMaterial(caster)});
    for (bool needsBias : {true, false})
    {
        s_Draws.clear();
        s_Names.clear();
        caps.needsForwardObjectsDepthBias = needsBias;
        SceneCullResults results;
        RenderLoopContext& context = Cull(results);
        UpdateContextViewData(camera->GetRenderLoop(), false);
        BuildRenderObjectLists(context);
        // A known starting point, so a bias seen during the draw can come only from the call
        // below.
        device.SetGlobalDepthBias(0.0f, 0.0f);
        EXPECT_EQ(RenderForwardObjectsDepth(*context.nodeQueue, context.opaqueObjects.data(), int32_t(context.opaqueObjects.size()),
                                            true, context.worldToCamera, *GlobalShaderState::Get()),
                  1);
        ReleaseRenderLoopContext(camera->GetRenderLoop());
        ASSERT_EQ(s_Draws.size(), 1u);
        // Checked against the value noted during the draw, because the device is already back at 0
        // by now.
        EXPECT_EQ(s_Draws[0].depthBias, needsBias ? 1.0f : 0.0f);
        // Started at -1, so the checks pass only if the device really writes both values.
        float bias = -1.0f, slope = -1.0f;
        device.GetGlobalDepthBias(bias, slope);
        EXPECT_EQ(bias, 0.0f);
        EXPECT_EQ(slope, 0.0f);
    }
    caps.needsForwardObjectsDepthBias = false;
}

// The camera's image effects run between their camera events, the opaque
// ones between 12 and 13 and the final ones between 18 and 19, with
// STEREO_CUBEMAP_RENDER_ON off while they run and on again afterwards.
TEST_F(RenderLoopTest, ImageEffectsRunBetweenTheirCameraEvents)
{
    // Events and effects go into one static list, because the executor and the filters are lambdas
    // without captures.
    static std::vector<std::string> s_Order;
    s_Order.clear();
    SetCameraEventCommandBufferExecutor(
        [](Camera&, int32_t event, GlobalShaderState&, RenderNodeQueue&) { s_Order.push_back(std::to_string(event)); });
    auto note = [](const char* what) {
        // Reads the keyword while the effect runs, and adds a suffix if it is on. The expected
        // list has no suffix, which proves that it was off.
        const bool cubemap = GlobalShaderState::Get()->keywords.IsEnabled(kKeywordStereoCubemapRender);
        s_Order.push_back(std::string(what) + (cubemap ? " with STEREO_CUBEMAP_RENDER_ON" : ""));
    };
    static void (*s_Note)(const char*) = note;
    const ImageFilterCallback opaque = [](Behaviour*, RenderTexture*, RenderTexture*) { s_Note("opaque"); };
    const ImageFilterCallback final = [](Behaviour*, RenderTexture*, RenderTexture*) { s_Note("final"); };
    ImageFilters& filters = GetImageFilters(camera->GetRenderLoop());
    // Both filters belong to the same camera. The callback tells them apart when they are removed,
    // and the last field decides in which of the two rounds they run.
    filters.RegisterFilter(ImageFilter{camera, opaque, false, kImageFilterOpaque});
    filters.RegisterFilter(ImageFilter{camera, final, false, kImageFilterNormal});
    SceneCullResults results;
    Cull(results);
    // Switched on beforehand, otherwise the test could not tell a keyword that was turned off and
    // restored from one that was never on.
    GlobalShaderState::Get()->keywords.Enable(kKeywordStereoCubemapRender);
    // The flag picks the round: true runs the effects that follow the opaque objects, false the
    // final ones.
    RenderImageEffects(camera->GetRenderLoop(), true);
    RenderImageEffects(camera->GetRenderLoop(), false);
    EXPECT_EQ(s_Order, (std::vector<std::string>{"12", "opaque", "13", "18", "final", "19"}));
    EXPECT_TRUE(GlobalShaderState::Get()->keywords.IsEnabled(kKeywordStereoCubemapRender));
    // The keyword lives in the global shader state and would stay on for later tests.
    GlobalShaderState::Get()->keywords.Disable(kKeywordStereoCubemapRender);
    filters.UnregisterFilter(camera, opaque);
    filters.UnregisterFilter(camera, final);
    SetCameraEventCommandBufferExecutor(nullptr);
    ReleaseRenderLoopContext(camera->GetRenderLoop());
}

TEST_F(RenderLoopTest, MaterialSlotsClampToTheLastSubMeshAndReplacementShadersSkipUnmatchedSlots)
{
    Shader* opaque = NewShader({{{nullptr}, {{kShaderTagRenderType, "Opaque"}}}});
    Shader* untagged = Unlit();
    // The matching subshader comes second on purpose, so a correct match gives index 1 and not the
    // 0 that a default would also give.
    Shader* replacement = NewShader({{{nullptr}, {{kShaderTagRenderType, "Transparent"}}},
                                     {{nullptr}, {{kShaderTagRenderType, "Opaque"}}}});
    AddMesh("Slots", Vector3f(0, 0, 10), {NewMaterial(opaque), NewMaterial(untagged), NewMaterial(opaque)});

    SceneCullResults results;
    RenderLoopContext& context = Cull(results);
    UpdateContextViewData(camera->GetRenderLoop(), false);
    ASSERT_EQ(context.nodeQueue->GetNodeCount(), 1);
    // A node of a static batch of sub-meshes 1 and 2.
    RenderNode& node = context.nodeQueue->GetNodes()[0];
    // The node covers sub-meshes 1 and 2 but has three materials. Slot i draws sub-mesh 1 + i as
    // far as the last one: slots 0, 1 and 2 give 1, 2 and 2, so the extra material draws the last
    // sub-mesh again.
    node.rendererData.firstSubMesh = 1;
    node.rendererData.subMeshCount = 2;

    AddRenderObjects(context, node, 0, nullptr, 0);
    ASSERT_EQ(context.opaqueObjects.size(), 3u);
    const uint16_t expectedSubMeshes[] = {1, 2, 2};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(context.opaqueObjects[i].subMesh, expectedSubMeshes[i]) << i;
        // The slot is stored shifted left by one, so slot 2 is stored as 4. Code that reads the
        // field has to shift it back.
        EXPECT_EQ(context.opaqueObjects[i].materialSlot, uint16_t(i << 1));
        // Without a replacement shader no subshader is chosen yet, which -1 marks.
        EXPECT_EQ(context.opaqueObjects[i].subshader, -1);
    }

    // AddRenderObjects() appends, so the objects of the first call must be removed before counting
    // again.
    context.opaqueObjects.clear();
    // Each slot's own shader is matched by its RenderType tag. Slot 1 has no such tag and is left
    // out, while slots 0 and 2 keep their own numbers, stored as 0 and 4.
    AddRenderObjects(context, node, 0, replacement, kShaderTagRenderType);
    ASSERT_EQ(context.opaqueObjects.size(), 2u);
    for (const RenderObjectData& object : context.opaqueObjects)
    {
        EXPECT_EQ(object.shader, replacement);
        EXPECT_EQ(object.subshader, 1);
    }
    EXPECT_EQ(context.opaqueObjects[0].materialSlot, 0);
    EXPECT_EQ(context.opaqueObjects[1].materialSlot, 4);
    ReleaseRenderLoopContext(camera->GetRenderLoop());
}

TEST(ForwardShaderRenderLoop, SortDistancesFollowTheTransparencySortMode)
{
    RenderLoopContext context(kMemTempAlloc);
    context.cameraPosition = Vector3f(0, 0, -2);
    context.worldToCamera.SetIdentity();
    // The view matrix only moves by +2 along z, in line with the camera position of -2. A point at
    // z = 2 gets a view depth of 4.
    context.worldToCamera.Get(2, 3) = 2.0f;
    context.sortAxis = Vector3f(0, 1, 0);
    struct Case
    {
        int32_t mode;
        Vector3f position;
        float fudge;
        float distance;
    };
    // Seen from the camera the point lies at (0, 3, 4), a distance of 5. Perspective gives minus
    // the square of distance plus fudge: -25, then -(5 + 1)^2 = -36; with -7 the sum is -2 and the
    // result +4. Orthographic uses the view depth less the fudge, 4 - 0.5 = 3.5. The custom axis
    // gives 3 along y, so -(3 + 0.5) = -3.5.
    const Case cases[] = {
        {kTransparencySortPerspective, Vector3f(0, 3, 2), 0.0f, -25.0f},
        {kTransparencySortPerspective, Vector3f(0, 3, 2), 1.0f, -36.0f},
        // A fudge that passes the camera turns the square's sign.
        {kTransparencySortPerspective, Vector3f(0, 3, 2), -7.0f, 4.0f},
        {kTransparencySortOrthographic, Vector3f(0, 3, 2), 0.5f, 3.5f},
        {kTransparencySortCustomAxis, Vector3f(0, 3, 2), 0.5f, -3.5f},
    };
    for (const Case& c : cases)
    {
        context.transparencySortMode = c.mode;
        float distance = 0.0f, viewZ = 0.0f;
        ComputeSortDistance(context, c.position, distance, viewZ, c.fudge);
        EXPECT_FLOAT_EQ(distance, c.distance) << c.mode << " " << c.fudge;
        // The view depth stays 4 in all rows: neither the sort mode nor the fudge touches it.
        EXPECT_FLOAT_EQ(viewZ, 4.0f);
    }
}

TEST(ForwardShaderRenderLoop, TransparentTiesOrderBySortingGroupThenBatchOrder)
{
    RenderNode nodes[4];
    const uint16_t batchOrders[] = {7, 2, 0, 0};
    for (int i = 0; i < 4; ++i)
        nodes[i].reserved1 = int16_t(batchOrders[i]);
    RenderObjectData objects[4] = {};
    // The last group has its top bit set. Compared as unsigned it is the largest and goes last; as
    // a signed number it would be negative and go first.
    const uint32_t groups[] = {0x2000u, 0x2000u, 0x1000u, 0xFFFFF000u};
    for (uint32_t i = 0; i < 4; ++i)
    {
        objects[i].nodeIndex = i;
        objects[i].queue = 3000;
        // Queue and distance are equal for all four, so the comparison has to fall through to the
        // group and then to the batch order.
        objects[i].sortDistance = -4.0f;
        objects[i].sortingGroup = groups[i];
    }
    std::vector<RenderPassData> passes;
    for (uint32_t i = 0; i < 4; ++i)
        passes.push_back(RenderPassData{nullptr, i, kRenderPassFirst});
    const ForwardPassSortData data{objects, nodes, false};
    std::sort(passes.begin(), passes.end(),
              [&data](const RenderPassData& a, const RenderPassData& b) { return CompareForwardTransparent(data, a, b); });
    std::vector<uint32_t> order;
    for (const RenderPassData& pass : passes)
        order.push_back(pass.objectIndex);
    // Object 2 has the lowest group. Objects 1 and 0 share the next one and are ordered by their
    // batch orders 2 and 7, and object 3 has the highest group.
    EXPECT_EQ(order, (std::vector<uint32_t>{2, 1, 0, 3}));

    // A farther object goes first whatever its group.
    objects[3].sortDistance = -9.0f;
    // The sort data refers to the objects array, so the changed distance is seen without building
    // it again. Now -9 is below -4 and puts object 3 before object 2, which beat it by group
    // above.
    EXPECT_TRUE(CompareForwardTransparent(data, RenderPassData{nullptr, 3, 0}, RenderPassData{nullptr, 2, kRenderPassFirst}));
}

TEST(ForwardShaderRenderLoop, PassFilterAndJobSplit)
{
    SharedMaterialData material;
    // The material switches off a pass by the tag of its light mode. In the table below it affects
    // the one row that passes this material.
    material.disabledPasses.push_back(GetPassLightModeTagID(kLightModeForwardBase));
    struct Case
    {
        bool softVegetation;
        uint32_t flags;
        int32_t type;
        bool lightmapped, vertexLit, addLights;
        const SharedMaterialData* material;
        bool suitable;
    };
    // Flag 1 marks a pass that needs soft vegetation. Additive passes need additional lights.
    // Vertex-lit objects take the Vertex pass, or VertexLM when lightmapped, and refuse
    // ForwardBase; without vertex lighting it is the other way round.
    const Case cases[] = {
        {false, 0, kLightModeAlways, false, false, false, nullptr, true},
        {false, 1, kLightModeAlways, false, false, false, nullptr, false},
        {true, 1, kLightModeAlways, false, false, false, nullptr, true},
        {false, 0, kLightModeForwardBase, false, false, false, nullptr, true},
        {false, 0, kLightModeForwardBase, false, false, false, &material, false},
        {false, 0, kLightModeForwardAdd, false, false, false, nullptr, false},
        {false, 0, kLightModeForwardAdd, false, false, true, nullptr, true},
        {false, 0, kLightModeVertex, false, false, false, nullptr, false},
        {false, 0, kLightModeVertex, false, true, false, nullptr, true},
        {false, 0, kLightModeVertex, true, true, false, nullptr, false},
        {false, 0, kLightModeVertexLM, true, true, false, nullptr, true},
        {false, 0, kLightModeForwardBase, false, true, false, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsForwardPassSuitable(c.softVegetation, c.flags, c.type, c.lightmapped, c.vertexLit, c.addLights, c.material),
                  c.suitable)
            << c.type << " " << c.flags << " " << c.vertexLit << " " << c.lightmapped;

    struct Split
    {
        int32_t passes, jobs, minimum;
        bool single;
        std::vector<int32_t> starts;
    };
    // The result holds the start of each job and, last, the end of the final one. The chunk size
    // is passes / jobs + 1, but not less than the minimum: 300 / 4 + 1 = 76 gives four jobs, while
    // a minimum of 128 gives three, the last with 44 passes. No passes still give one empty job,
    // which lets callback nodes run for an empty list.
    const Split splits[] = {
        {300, 1, 128, false, {0, 300}},
        {300, 4, 10, false, {0, 76, 152, 228, 300}},
        {300, 4, 128, false, {0, 128, 256, 300}},
        {300, 4, 10, true, {0, 300}},
        {0, 1, 128, false, {0, 0}},
    };
    for (const Split& s : splits)
    {
        dynamic_array<int32_t> starts(kMemTempAlloc);
        SplitForwardJobs(s.passes, s.jobs, s.minimum, s.single, starts);
        EXPECT_EQ(std::vector<int32_t>(starts.begin(), starts.end()), s.starts) << s.passes << " " << s.jobs;
    }
}
}
