/*
 * Checks which depth textures a camera gets, how they are drawn and how long they last. One test
 * feeds plain inputs to the decision function; the DepthPasses tests build render nodes by hand
 * and count the entries and jobs that come out. The others run UpdateCameraDepthTextures on real
 * cameras and read the outcome from the camera's getters and the global shader properties, until
 * ReleaseCameraTemporaryTextures ends the textures' use. Manager slots, camera queries and the
 * format usage entry are shared state, so the tests that replace them save the old value and put
 * it back.
 */
#include "Runtime/Camera/CameraDepthTextures.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DepthPasses.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/CameraRenderSetup.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowKeywords.h"
#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderKitTestSupport.h"

using namespace ShaderKitFixtures;

TEST(CameraDepthTextures, TheDecisionFollowsThePathTheRequestAndTheShadows)
{
    struct Case
    {
        const char* name;
        CameraDepthTextureInputs in;
        // A mask laid out like the wanted input: 1 is the depth texture, 2 the depth-normals
        // texture.
        uint32_t textures;
        bool soft;
    };
    // Starts from default inputs and applies one change, so a row lists just what differs. The
    // rows therefore rely on the defaults: the first one changes nothing and expects no texture.
    auto with = [](auto change) {
        CameraDepthTextureInputs in;
        change(in);
        return in;
    };
    const Case cases[] = {
        {"forward, nothing wanted, no shadows", with([](auto&) {}), 0, false},
        {"soft particles, perspective, depth wanted",
         with([](auto& in) { in.softParticles = true, in.wanted = 1; }), 1, true},
        {"soft particles, orthographic, depth wanted",
         with([](auto& in) { in.softParticles = true, in.wanted = 1, in.orthographic = true; }), 1, false},
        {"soft particles, nothing wanted", with([](auto& in) { in.softParticles = true; }), 0, false},
        {"forward, both wanted", with([](auto& in) { in.wanted = 3; }), 3, false},
        {"deferred, depth-normals wanted", with([](auto& in) { in.wanted = 2, in.renderingPath = 3; }), 1, false},
        {"deferred without depth texture",
         with([](auto& in) { in.wanted = 3, in.renderingPath = 2, in.deferredWithoutDepthTexture = true; }), 0, false},
        {"deferred, soft particles, depth format unrenderable",
         with([](auto& in) { in.renderingPath = 3, in.softParticles = true, in.depthFormatRenders = false; }), 0, true},
        {"screen-space shadows of the main light",
         with([](auto& in) {
             // Sets all four flags to true at once. The next row leaves out
             // screenSpaceShadowsEnabled and gets no texture, so the other three are not enough.
             in.tierCascades = in.screenSpaceShadowsEnabled = in.mainDirectionalShadows = in.shadowsEnabled = true;
         }),
         1, false},
        {"screen-space shader disabled",
         with([](auto& in) { in.tierCascades = in.mainDirectionalShadows = in.shadowsEnabled = true; }), 0, false},
        {"a replacement shader that forbids it",
         with([](auto& in) {
             in.tierCascades = in.screenSpaceShadowsEnabled = in.mainDirectionalShadows = in.shadowsEnabled = true;
             // The same four flags asked for a depth texture two rows up; this flag alone turns
             // the answer to 0.
             in.replacementAllowsShadowDepth = false;
         }),
         0, false},
        {"camera that cannot render", with([](auto& in) { in.wanted = 1, in.cameraCanRender = false; }), 0, false},
    };
    for (const Case& c : cases)
    {
        const CameraDepthTextureDecision d = DecideCameraDepthTextures(c.in);
        // The mask and the keyword are separate answers. Soft particles on an orthographic camera
        // still yield texture 1 but no keyword, while the deferred row with an unrenderable depth
        // format yields the keyword and no texture.
        EXPECT_EQ(d.textures, c.textures) << c.name;
        EXPECT_EQ(d.softParticlesKeyword, c.soft) << c.name;
    }
}

TEST(CameraDepthTextures, ACameraWithoutRequestsClearsSoftParticlesAndDepthNormalsModeZeroIgnoresRequests)
{
    GraphicsSettings* settings = CreateObjectOfType<GraphicsSettings>(kMemManager);
    // Kept so the slot can be given back at the end; it may be null when no settings were
    // installed.
    Object* previous = GetManagerFromSlotOrNull(kGraphicsSettingsSlot);
    SetManagerInSlot(kGraphicsSettingsSlot, settings);
    settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Mode = 0;
    GraphicsCaps& caps = GetGraphicsCaps();
    // The whole word is saved, so restoring it undoes the added bit whether or not it was set
    // before.
    const uint32_t savedUsage = caps.formatUsage[144];
    caps.formatUsage[144] |= kFormatUsageRenderBit;
    // No earlier test is sure to have created the global state, so it is made on demand.
    if (GlobalShaderState::Get() == nullptr)
        GlobalShaderState::Create();
    GlobalShaderState& context = *GlobalShaderState::Get();

    GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    Camera& camera = *go->QueryComponent<Camera>();
    SceneCullResults results;
    // Switched on first, so that finding it off afterwards shows the update cleared it.
    context.keywords.Enable(kKeywordSoftParticles);
    UpdateCameraDepthTextures(camera, results, 0);
    EXPECT_FALSE(context.keywords.IsEnabled(kKeywordSoftParticles));
    EXPECT_EQ(GetCameraDepthTexture(camera), nullptr);

    // The request is now real, so the null result below comes from mode 0 set above and not from a
    // camera that asked for nothing.
    camera.SetWantedDepthTextures(kCameraDepthTextureDepthNormals);
    UpdateCameraDepthTextures(camera, results, 0);
    EXPECT_EQ(GetCameraDepthNormalsTexture(camera), nullptr);
    ReleaseCameraTemporaryTextures(camera);

    DestroyObjectHighLevel(go, true);
    caps.formatUsage[144] = savedUsage;
    // The slot gets its old object back before the settings are destroyed, so it never refers to a
    // dead one.
    SetManagerInSlot(kGraphicsSettingsSlot, previous);
    DestroySingleObject(settings);
}

namespace
{
    // Nodes made by hand in a queue, each slot holding a reference to its
    // material's shared data (the queue drops them).
    struct NodeMaker
    {
        // The slots outlive the queue, whose clean-up reads them.
        std::vector<std::vector<RenderNodeMaterial>> slots;
        // Members are destroyed in reverse order of declaration, so the queue has to stay below
        // the slots for its clean-up to find them alive.
        RenderNodeQueue queue{kMemTempAlloc};

        // Adds one node with a slot per material and returns its index in the queue. castMode goes
        // into the shadow casting bits of the flags; the tests use 1 for an ordinary caster and 3
        // for a renderer that draws shadows only.
        int32_t Add(std::vector<Material*> materials, uint32_t castMode = 1, const Vector3f& center = Vector3f(0, 0, -5))
        {
            // Room for 64 nodes is taken once, so the outer vector is not reallocated while nodes
            // point at its contents. Later calls find the room already there.
            slots.reserve(64);
            slots.emplace_back();
            for (Material* m : materials)
                slots.back().push_back({m->AcquireSharedMaterialData(), m->GetCustomRenderQueue()});
            RenderNode& node = queue.AddExtraNode();
            // Clears the old casting mode before setting the new one; a plain OR would mix the
            // two, for example 1 over 2 would read as 3.
            node.rendererData.flags =
                (node.rendererData.flags & ~kRendererShadowCastingMask) | (castMode << kRendererShadowCastingShift);
            node.rendererData.worldAABB = AABB(center, Vector3f(1, 1, 1));
            // Taken after the inner vector is filled, because a push_back could move its buffer
            // and leave the node with a dangling pointer.
            node.materials = slots.back().data();
            node.materialCount = int32_t(materials.size());
            return queue.GetExtraNodeCount() - 1;
        }
    };
}

TEST(DepthPasses, EntriesSkipLateQueuesShadowsOnlyRenderersAndShadersWithoutCasters)
{
    // Declared first and therefore destroyed last, after the node makers below have dropped their
    // queues.
    ShaderKitTest test;
    Shader* caster = LoadShader(ShaderRecord("Test/Caster", {SubShader({Pass("", nullptr), Pass("", "ShadowCaster")})}));
    // With no ShadowCaster pass, this shader gives the depth pass nothing to draw, whatever the
    // queue.
    Shader* noCaster = LoadShader(ShaderRecord("Test/NoCaster", {SubShader({Pass("", nullptr)})}));
    std::vector<Material*> materials;
    auto make = [&](Shader* shader, int32_t queue) {
        Material* m = Material::CreateMaterial(shader, 0);
        // A negative queue means no custom value is set and the material stays as created.
        if (queue >= 0)
            m->SetCustomRenderQueue(queue);
        materials.push_back(m);
        return m;
    };
    Material* at2500 = make(caster, 2500);
    Material* at2501 = make(caster, 2501);
    Material* plain = make(caster, -1);
    Material* without = make(noCaster, -1);

    NodeMaker nodes;
    struct Case
    {
        const char* name;
        std::vector<Material*> materials;
        uint32_t castMode;
        // Entry counts for the two modes of AddDepthPassEntries: the flag is true for a pass over
        // all nodes and false for a given list of objects. They differ only for a shadows-only
        // renderer, which the first mode skips and the second keeps.
        size_t allNodesEntries, objectEntries;
    };
    const Case cases[] = {
        {"queue 2500", {at2500}, 1, 1, 1},
        {"queue 2501", {at2501}, 1, 0, 0},
        {"shadows only", {plain}, 3, 0, 1},
        {"no caster pass", {without}, 1, 0, 0},
        {"two slots", {plain, without, at2500}, 1, 2, 2},
    };
    // Queue 2500 is the last one accepted; 2501 gives no entry. Slots are judged one by one, so
    // {plain, without, at2500} yields two entries from three slots.
    for (const Case& c : cases)
    {
        const int32_t index = nodes.Add(c.materials, c.castMode);
        const RenderNode& node = nodes.queue.GetNodes()[index];
        dynamic_array<DepthPassEntry> all(kMemTempAlloc), objects(kMemTempAlloc);
        AddDepthPassEntries(node, index, 5.0f, nullptr, 0, true, all);
        AddDepthPassEntries(node, index, 5.0f, nullptr, 0, false, objects);
        EXPECT_EQ(all.size(), c.allNodesEntries) << c.name;
        EXPECT_EQ(objects.size(), c.objectEntries) << c.name;
    }

    // Every object filtered out: still one job, with no entries.
    NodeMaker filtered;
    filtered.Add({at2501});
    filtered.Add({without});
    GlobalShaderState context;
    EXPECT_EQ(RenderDepthPassAllNodes(filtered.queue, Matrix4x4f(), nullptr, 0, false, context), 1);
    NodeMaker empty;
    // A queue without nodes starts no job, unlike the one above whose nodes were all filtered out.
    EXPECT_EQ(RenderDepthPassAllNodes(empty.queue, Matrix4x4f(), nullptr, 0, false, context), 0);
    // The result is at least 1, even with nothing to draw, and the first argument caps it: 6000
    // with a cap of 2 gives 2, while 600 with a cap of 8 gives 3.
    EXPECT_EQ(CalculateDepthPassJobCount(8, 0), 1);
    EXPECT_EQ(CalculateDepthPassJobCount(8, 600), 3);
    EXPECT_EQ(CalculateDepthPassJobCount(2, 6000), 2);
    // The nodes still exist here. They hold their own references to the shared material data,
    // which their queues drop when the scope ends.
    for (Material* m : materials)
        DestroySingleObject(m);
}

// After a deferred path the objects drawn forward join the depth: all of
// them when the camera wants a depth texture, else only the shadow receivers
// whose shaders have a forward subshader; with none left nothing runs.
TEST(DepthPasses, ForwardObjectsJoinTheDepthAsReceiversOrAllWhenAsked)
{
    ShaderKitTest test;
    Shader* forward = LoadShader(ShaderRecord("Test/ForwardCaster", {SubShader({Pass("", nullptr), Pass("", "ShadowCaster")})}));
    // It does have a ShadowCaster pass, so the zero jobs expected for it come from the lack of a
    // forward pass and not from a missing caster.
    Shader* deferredOnly =
        LoadShader(ShaderRecord("Test/DeferredCaster", {SubShader({Pass("", "Deferred"), Pass("", "ShadowCaster")})}));
    Material* forwardMaterial = Material::CreateMaterial(forward, 0);
    Material* deferredMaterial = Material::CreateMaterial(deferredOnly, 0);
    NodeMaker nodes;
    // Makes a node with one material and the object record that points to it by index. The
    // receive-shadows bit is set or cleared explicitly, so the result does not depend on a new
    // node's flags.
    auto object = [&](Material* material, bool receives) {
        const int32_t index = nodes.Add({material});
        RenderNode& node = nodes.queue.GetNodes()[index];
        if (receives)
            node.rendererData.flags |= kRendererReceiveShadows;
        else
            node.rendererData.flags &= ~kRendererReceiveShadows;
        RenderObjectData data{};
        data.nodeIndex = uint32_t(index);
        data.shader = material->GetShader();
        return data;
    };
    const RenderObjectData receiver = object(forwardMaterial, true);
    const RenderObjectData notReceiving = object(forwardMaterial, false);
    const RenderObjectData noForwardPass = object(deferredMaterial, true);
    struct Case
    {
        const char* name;
        std::vector<RenderObjectData> objects;
        bool all;
        int32_t jobs;
    };
    // The same non-receiver gives 0 jobs when only receivers are wanted and 1 when all are. An
    // empty list gives 0 even when all are asked for.
    const Case cases[] = {
        {"a forward receiver", {receiver}, false, 1},
        {"no receiver", {notReceiving}, false, 0},
        {"a receiver without a forward subshader", {noForwardPass}, false, 0},
        {"every object asked for", {notReceiving}, true, 1},
        {"none", {}, true, 0},
    };
    GlobalShaderState context;
    for (const Case& c : cases)
        EXPECT_EQ(RenderForwardObjectsDepth(nodes.queue, c.objects.data(), int32_t(c.objects.size()), c.all, Matrix4x4f(), context),
                  c.jobs)
            << c.name;
    DestroySingleObject(forwardMaterial);
    DestroySingleObject(deferredMaterial);
}

TEST(DepthPasses, EqualKeysKeepSlotOrderAndReplacementsWithoutTheTagDrawNothing)
{
    ShaderKitTest test;
    const int32_t renderType = Tag("RenderType");
    SerializedSubShader opaqueSub = SubShader({Pass("", nullptr), Pass("", "ShadowCaster")});
    opaqueSub.m_Tags.tags[renderType] = Tag("Opaque");
    Shader* opaque = LoadShader(ShaderRecord("Test/Opaque", {opaqueSub}));
    // A copy, so the two shaders differ only in the value of their RenderType tag.
    SerializedSubShader cutoutSub = opaqueSub;
    cutoutSub.m_Tags.tags[renderType] = Tag("TransparentCutout");
    Shader* cutout = LoadShader(ShaderRecord("Test/Cutout", {cutoutSub}));
    // Its one subshader is tagged Opaque, so it can replace the first shader's passes but has no
    // match for the cutout one.
    SerializedSubShader replacementSub = SubShader({Pass("", nullptr)});
    replacementSub.m_Tags.tags[renderType] = Tag("Opaque");
    Shader* replacement = LoadShader(ShaderRecord("Test/DepthNormals", {replacementSub}));

    Material* a = Material::CreateMaterial(opaque, 0);
    Material* b = Material::CreateMaterial(cutout, 0);
    NodeMaker nodes;
    // One material in three slots of one node gives three entries with nothing but the slot to
    // tell them apart.
    const int32_t index = nodes.Add({a, a, a});
    const RenderNode& node = nodes.queue.GetNodes()[index];
    dynamic_array<DepthPassEntry> entries(kMemTempAlloc);
    AddDepthPassEntries(node, index, 5.0f, nullptr, 0, true, entries);
    ASSERT_EQ(entries.size(), 3u);
    // Equal keys in reverse slot order come back in slot order.
    std::reverse(entries.begin(), entries.end());
    // Confirms the keys really tie; otherwise the order checked below would come from the keys and
    // say nothing about slots.
    EXPECT_EQ(entries[0].key, entries[2].key);
    // A sort that looked at the key alone could leave the reversed order 2, 1, 0; the slot has to
    // break the tie to give 0, 1, 2.
    SortDepthPassEntries(entries.data(), int32_t(entries.size()));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(entries[size_t(i)].materialSlot, i);

    dynamic_array<ReplacementPassEntry> replaced(kMemTempAlloc);
    AddReplacementPassEntries(node, index, 5.0f, *replacement, renderType, replaced);
    // One entry per slot, since each slot's Opaque tag finds the replacement's subshader.
    EXPECT_EQ(replaced.size(), 3u);
    const int32_t cutoutIndex = nodes.Add({b});
    // The array is appended to, so the three earlier entries must go before the next count.
    replaced.clear();
    AddReplacementPassEntries(nodes.queue.GetNodes()[cutoutIndex], cutoutIndex, 5.0f, *replacement, renderType, replaced);
    EXPECT_EQ(replaced.size(), 0u) << "no subshader for \"TransparentCutout\"";
    DestroySingleObject(a);
    DestroySingleObject(b);
}

TEST(CameraDepthTextures, TheSecondCameraOfAFrameStillSeesTheFirstOnesLastDepthTexture)
{
    ShaderKitTest test;
    LightingTest::AllowAllRenderTextures(GetGraphicsCaps());
    // The pool sizes camera-sized textures by the current camera's target.
    const RenderTextureCameraQueries savedQueries = GetRenderTextureCameraQueries();
    // Starts from a copy, so only the size query changes and the others keep working as before.
    RenderTextureCameraQueries queries = savedQueries;
    queries.currentCameraTargetSize = [](int32_t& width, int32_t& height) {
        width = height = 64;
        return true;
    };
    SetRenderTextureCameraQueries(queries);
    GlobalShaderState& context = *GlobalShaderState::Get();
    const int32_t last = GetPropertyNameId("_LastCameraDepthTexture");
    const int32_t current = GetPropertyNameId("_CameraDepthTexture");
    // Gives the texture ID bound to a global property, or 0 when the property has never been set.
    auto textureOf = [&](int32_t name) {
        const int32_t offset = context.properties.FindProperty(name);
        return offset < 0 ? 0 : context.properties.GetTextureValue(offset).textureId;
    };

    GameObject* first = CreateGameObjectWithComponents("First", "Transform", "Camera", nullptr);
    GameObject* second = CreateGameObjectWithComponents("Second", "Transform", "Camera", nullptr);
    Camera& a = *first->QueryComponent<Camera>();
    Camera& b = *second->QueryComponent<Camera>();
    a.SetWantedDepthTextures(kCameraDepthTextureDepth);
    SceneCullResults results;
    UpdateCameraDepthTextures(a, results, 0);
    RenderTexture* depth = GetCameraDepthTexture(a);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->GetDataWidth(), 64);
    EXPECT_EQ(depth->GetName(), std::string("Camera DepthTexture"));
    // The ID is kept as a number because the camera gives up its texture before the second camera
    // is updated.
    const int32_t firstDepth = textureOf(current);
    // Without this check the comparisons with the last texture could pass as 0 equals 0.
    EXPECT_NE(firstDepth, 0);
    EXPECT_EQ(textureOf(last), firstDepth);
    ReleaseCameraTemporaryTextures(a);
    EXPECT_EQ(GetCameraDepthTexture(a), nullptr) << "released after the render";

    UpdateCameraDepthTextures(b, results, 0);
    EXPECT_EQ(GetCameraDepthTexture(b), nullptr);
    // The second camera asked for nothing and got no texture, and its update left the property
    // pointing at the first one's.
    EXPECT_EQ(textureOf(last), firstDepth);
    ReleaseCameraTemporaryTextures(b);
    DestroyObjectHighLevel(first, true);
    DestroyObjectHighLevel(second, true);
    SetRenderTextureCameraQueries(savedQueries);
}

namespace
{
    // The callback type has no user data argument, so the recorder needs a vector at file level.
    // The test clears it before each stretch it measures.
    std::vector<int32_t> s_DepthTextureEvents;
    void RecordDepthTextureEvent(Camera&, int32_t event, GlobalShaderState&, RenderNodeQueue&)
    {
        s_DepthTextureEvents.push_back(event);
    }
}

// Events 0 and 1 frame the depth texture and 2 and 3 the depth-normals
// replacement pass. The world positions of omni-directional stereo take the
// same replacement pass into their own texture; without their shader it
// says so and draws with "Diffuse".
TEST(CameraDepthTextures, EventsFrameEachTextureAndTheWorldPositionsTakeTheReplacementPass)
{
    ShaderKitTest test;
    LightingTest::AllowAllRenderTextures(GetGraphicsCaps());
    const RenderTextureCameraQueries savedQueries = GetRenderTextureCameraQueries();
    RenderTextureCameraQueries queries = savedQueries;
    queries.currentCameraTargetSize = [](int32_t& width, int32_t& height) {
        width = height = 32;
        return true;
    };
    SetRenderTextureCameraQueries(queries);
    GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t savedUsage = caps.formatUsage[144];
    caps.formatUsage[144] |= kFormatUsageRenderBit;
    SerializedSubShader sub = SubShader({Pass("", nullptr)});
    sub.m_Tags.tags[Tag("RenderType")] = Tag("Opaque");
    Shader* depthNormals = LoadShader(ShaderRecord("Test/DepthNormalsReplacement", {sub}));
    // Carries the name of the fallback shader. Entered in the script mapper below, it is what the
    // world position pass can find by name.
    Shader* diffuse = LoadShader(ShaderRecord("Legacy Shaders/Diffuse", {sub}));
    GraphicsSettings* settings = CreateObjectOfType<GraphicsSettings>(kMemManager);
    Object* previousSettings = GetManagerFromSlotOrNull(kGraphicsSettingsSlot);
    SetManagerInSlot(kGraphicsSettingsSlot, settings);
    settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Mode = 1;
    // Mode 1 together with this shader lets the depth-normals pass run; in mode 0, as the earlier
    // test shows, the request is ignored.
    settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Shader = ShaderPPtr(depthNormals->GetInstanceID());
    ScriptMapper* mapper = CreateObjectOfType<ScriptMapper>();
    mapper->GetShaders().Add(diffuse->GetInstanceID(), "Legacy Shaders/Diffuse");
    // The name map is rebuilt after the entry is added, so that a lookup by name can find it.
    mapper->GetShaders().RebuildNameMap();
    Object* previousMapper = GetManagerFromSlotOrNull(kScriptMapperSlot);
    SetManagerInSlot(kScriptMapperSlot, mapper);
    GlobalShaderState& context = *GlobalShaderState::Get();
    auto textureOf = [&](const char* name) {
        const int32_t offset = context.properties.FindProperty(GetPropertyNameId(name));
        return offset < 0 ? 0 : context.properties.GetTextureValue(offset).textureId;
    };

    GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    Camera& camera = *go->QueryComponent<Camera>();
    // Both textures are requested so that one update runs through both pairs of events.
    camera.SetWantedDepthTextures(kCameraDepthTextureDepth | kCameraDepthTextureDepthNormals);
    SceneCullResults results;
    s_DepthTextureEvents.clear();
    SetCameraEventCommandBufferExecutor(&RecordDepthTextureEvent);
    UpdateCameraDepthTextures(camera, results, 0);
    EXPECT_EQ(s_DepthTextureEvents, (std::vector<int32_t>{0, 1, 2, 3}));
    RenderTexture* normals = GetCameraDepthNormalsTexture(camera);
    ASSERT_NE(normals, nullptr);
    // The current and the last property name the same texture right after the update; the next
    // check rules out that both are merely unset.
    EXPECT_EQ(textureOf("_CameraDepthNormalsTexture"), textureOf("_LastCameraDepthNormalsTexture"));
    EXPECT_NE(textureOf("_CameraDepthNormalsTexture"), 0);

    s_DepthTextureEvents.clear();
    {
        // The capture has its own block, so the second draw below starts with an empty one.
        GfxLogCapture log;
        DrawODSWorldTexture(camera, results, 0);
        // Compares the whole list: the missing shader is reported once, and the fallback to
        // Diffuse adds no message.
        EXPECT_EQ(log.messages, (std::vector<std::string>{"Unable to find ODSWorldTexture shader"}));
    }
    // Only the replacement pair fires, without 0 and 1, because this call draws no depth texture.
    EXPECT_EQ(s_DepthTextureEvents, (std::vector<int32_t>{2, 3}));
    RenderTexture* world = GetCameraODSWorldTexture(camera);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetName(), std::string("Camera ODSWorldTexture"));
    EXPECT_NE(textureOf("_CameraODSWorldTexture"), 0);
    {
        // A second render takes a new texture; the shader was remembered.
        GfxLogCapture log;
        DrawODSWorldTexture(camera, results, 0);
        // An empty log shows that the lookup was not repeated, though the shader is still not
        // registered.
        EXPECT_TRUE(log.messages.empty());
        ASSERT_NE(GetCameraODSWorldTexture(camera), nullptr);
    }
    // The recorder is taken out before the clean-up, so later cameras no longer write to this
    // file's vector.
    SetCameraEventCommandBufferExecutor(nullptr);
    ReleaseCameraTemporaryTextures(camera);
    EXPECT_EQ(GetCameraODSWorldTexture(camera), nullptr);

    DestroyObjectHighLevel(go, true);
    // The slots are restored before the mapper and the settings are destroyed, and after the
    // camera that used them is gone.
    SetManagerInSlot(kScriptMapperSlot, previousMapper);
    DestroySingleObject(mapper);
    SetManagerInSlot(kGraphicsSettingsSlot, previousSettings);
    DestroySingleObject(settings);
    caps.formatUsage[144] = savedUsage;
    SetRenderTextureCameraQueries(savedQueries);
}
