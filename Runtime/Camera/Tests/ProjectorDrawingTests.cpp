/*
 * Checks how a projector becomes a render node: the matrices made from its description, the choice
 * of queue nodes it redraws, and the filters that hide it from a camera or a sub-mesh. The fixture
 * supplies an orthographic projector and an empty queue; tests place boxes with AddNode, call
 * AddProjectorRenderNode and read the node it appends at the end. The sub-mesh test works without
 * the fixture, since it swaps the global graphics device, caps and shader name lookup and puts
 * them back at its end.
 */
#include "Runtime/Camera/ProjectorDrawing.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/Tests/ShaderKitTestSupport.h"
#include "Runtime/Transform/Transform.h"

// This file's own names: its test program compiles as one unit.
namespace ProjectorDrawingTestsFile
{

namespace
{
    // A test projector at the origin looking down +z, and a queue of nodes
    // whose boxes and layers the test places.
    class ProjectorTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            go = CreateGameObjectWithComponents("Projector", "Transform", nullptr);
            material = Material::CreateMaterial(Shader::GetErrorShader(), 61);
            projector.gameObject = go;
            projector.material = material->GetInstanceID();
            projector.orthographic = true;
            // The size is half the box's height, and the aspect scales it to the half width: 2 *
            // 1.5 = 3. The box spans x -3 to 3, y -2 to 2 and z 0.5 to 20, the limits the node
            // positions are chosen against.
            projector.orthographicSize = 2.0f;
            projector.aspectRatio = 1.5f;
            projector.nearClipPlane = 0.5f;
            projector.farClipPlane = 20.0f;
        }
        void TearDown() override
        {
            // Extra nodes follow the regular ones in one array, so the sum of both counts covers
            // them all. Cleanup comes before the material is destroyed, as a projector node's data
            // points to shared material data.
            for (int32_t i = 0; i < queue.GetNodeCount() + queue.GetExtraNodeCount(); ++i)
                if (queue.GetNodes()[i].cleanupCallback != nullptr)
                    queue.GetNodes()[i].cleanupCallback(queue.GetNodes()[i]);
            DestroySingleObject(material);
            DestroyObjectHighLevel(go, true);
        }
        void AddNode(const Vector3f& centre, uint32_t layer)
        {
            RenderNode& node = queue.AddExtraNode();
            node.rendererData.worldAABB = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
            node.layer = layer;
        }
        // Meant for use after a successful AddProjectorRenderNode: the cast is unchecked, and an
        // empty queue would give index -1.
        const ProjectorRenderData* LastNodeData()
        {
            const int32_t count = queue.GetNodeCount() + queue.GetExtraNodeCount();
            return static_cast<const ProjectorRenderData*>(queue.GetNodes()[count - 1].perTypeData);
        }

        GameObject* go = nullptr;
        Material* material = nullptr;
        ProjectorDescription projector;
        RenderNodeQueue queue{kMemTempJobAlloc};
    };
}

TEST_F(ProjectorTest, AnOrthographicProjectorUsesItsSizeAndAspectAsTheBox)
{
    const ProjectorMatrices m = ComputeProjectorMatrices(projector, Matrix4x4f::identity);
    Matrix4x4f box;
    box.SetOrtho(-3.0f, 3.0f, -2.0f, 2.0f, 0.5f, 20.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m.projection.m_Data[i], box.m_Data[i]) << i;
    // A point on the box's corner at depth 10 lands on the texture's corner.
    const Vector3f corner = m.projector.MultiplyPoint3(Vector3f(3.0f, 2.0f, 10.0f));
    // x = 3 maps to 3 / 3 = 1 in the box, and the step to texture space gives 1 * 0.5 + 0.5 = 1;
    // the centre gives 0 * 0.5 + 0.5 = 0.5.
    EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-5f);
    const Vector3f centre = m.projector.MultiplyPoint3(Vector3f(0.0f, 0.0f, 10.0f));
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    // Distance and clip carry local z in x: z / far, and (z - near) / (far - near).
    EXPECT_NEAR(m.distance.MultiplyPoint3(Vector3f(0, 0, 10)).x, 0.5f, 1e-6f);
    EXPECT_NEAR(m.clip.MultiplyPoint3(Vector3f(0, 0, 0.5f)).x, 0.0f, 1e-6f);
    EXPECT_NEAR(m.clip.MultiplyPoint3(Vector3f(0, 0, 20.0f)).x, 1.0f, 1e-6f);
}

TEST_F(ProjectorTest, OnlyNodesInTheFrustumOutsideTheIgnoredLayersAreRedrawn)
{
    // With extents of 0.5, node 0 lies well inside, node 1 is behind the projector, node 2 is
    // inside but on layer 3, and node 3 spans x 2 to 3 and z 18.5 to 19.5, just within the box.
    AddNode(Vector3f(0, 0, 5), 0);
    AddNode(Vector3f(0, 0, -5), 0);
    AddNode(Vector3f(1, 1, 8), 3);
    AddNode(Vector3f(2.5f, 0, 19), 0);
    projector.ignoreLayers = 1u << 3;
    ASSERT_TRUE(AddProjectorRenderNode(7, projector, queue));
    const int32_t count = queue.GetNodeCount() + queue.GetExtraNodeCount();
    ASSERT_EQ(count, 5);
    const RenderNode& node = queue.GetNodes()[count - 1];
    EXPECT_EQ(node.layer, 7u);
    EXPECT_EQ(node.drawCallback, &DrawProjectorNode);
    EXPECT_EQ(node.cleanupCallback, &ReleaseProjectorNode);
    const ProjectorRenderData* data = LastNodeData();
    ASSERT_NE(data, nullptr);
    // The entries are positions in the queue, so they hold only while the nodes keep their order.
    ASSERT_EQ(data->affectedCount, 2u);
    EXPECT_EQ(data->affected[0], 0u);
    EXPECT_EQ(data->affected[1], 3u) << "the layer-3 node is ignored, the one behind is outside";
    EXPECT_EQ(data->passCount, material->GetPassCount());
    EXPECT_NE(data->sharedMaterial, nullptr);
}

TEST_F(ProjectorTest, NoMaterialOrNoNodeInTheFrustumAddsNoNode)
{
    AddNode(Vector3f(0, 0, -5), 0);
    AddNode(Vector3f(40, 0, 5), 0);
    EXPECT_FALSE(AddProjectorRenderNode(0, projector, queue)) << "the frustum touches no node";
    // With a node in view, the missing material is the only reason left for the next refusal.
    AddNode(Vector3f(0, 0, 5), 0);
    ProjectorDescription bare = projector;
    bare.material = 0;
    EXPECT_FALSE(AddProjectorRenderNode(0, bare, queue)) << "no material";
    // These are the three nodes placed above: neither refused call left a node behind.
    EXPECT_EQ(queue.GetNodeCount() + queue.GetExtraNodeCount(), 3);
    EXPECT_TRUE(AddProjectorRenderNode(0, projector, queue));
}

TEST_F(ProjectorTest, TheRenderingCameraShowsOnlyProjectorsOnItsLayersWithoutReplacement)
{
    GameObject* cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    Camera* camera = cameraObject->QueryComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    // Objects outside any scene share the cameras' scene mask.
    ASSERT_NE(camera->GetCullingSceneMask() & go->GetSceneCullingMask(), 0u);
    Shader* replacement = CreateObjectOfType<Shader>(kMemShader);
    // A projector shows when its layer's bit is set in the culling mask and no replacement shader
    // is set. The replacement row repeats the first row's mask and layer, so only the shader can
    // hide it; the last row tries the highest bit.
    const struct
    {
        uint32_t cullingMask;
        uint32_t layer;
        bool replacement;
        bool shown;
    } cases[] = {
        {~0u, 0, false, true},
        {1u << 4, 4, false, true},
        {1u << 4, 5, false, false},
        {0u, 0, false, false},
        {~0u, 0, true, false},
        {1u << 31, 31, false, true},
    };
    for (const auto& c : cases)
    {
        camera->SetCullingMask(c.cullingMask);
        go->SetLayer(c.layer);
        camera->SetReplacementShader(c.replacement ? replacement->GetInstanceID() : 0, 0);
        EXPECT_EQ(CameraShowsProjector(*camera, *go), c.shown) << c.cullingMask << " layer " << c.layer << " replacement " << c.replacement;
    }
    DestroyObjectHighLevel(cameraObject, true);
    DestroySingleObject(replacement);
}

TEST(ProjectorSubMeshes, SubMeshesWhoseShaderIgnoresProjectorsAreSkipped)
{
    using namespace ShaderKitFixtures;
    // Shaders parse for a device running program type 5; all undone after.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GetGraphicsCaps().gles.gpuProgramTypes = {5};
    GetGraphicsCaps().activeTier = 2;
    StateRecordingDevice device(kGfxRendererOpenGLES3x);
    GfxDevice* previous = SetGfxDevice(&device);
    NameTable().clear();
    SetShaderNameLookup(&LookUp);
    SerializedShader ignoringRecord = ShaderRecord("Test/IgnoresProjectors", {SubShader({Pass("", nullptr)})});
    // The tag has to be in the record before LoadShader, which turns it into the ignoreProjector
    // flag asserted below.
    ignoringRecord.m_SubShaders[0].m_Tags.tags[kShaderTagIgnoreProjector] = kShaderTagTrue;
    Shader* ignoring = LoadShader(ignoringRecord);
    Shader* plain = LoadShader(ShaderRecord("Test/TakesProjectors", {SubShader({Pass("", nullptr)})}));
    ASSERT_NE(ignoring->GetShaderKitShader(), nullptr);
    ASSERT_TRUE(ignoring->GetShaderKitShader()->ignoreProjector);

    SharedMaterialData takes, skips, none;
    takes.shader = plain->GetInstanceID();
    skips.shader = ignoring->GetInstanceID();
    // Only entry 1 has a shader that ignores projectors. Entry 2 has no shader set, entry 3 has no
    // material data, and sub-mesh 4 lies past the array; none of these is skipped.
    RenderNodeMaterial materials[] = {{&takes, -1}, {&skips, -1}, {&none, -1}, {nullptr, -1}};
    RenderNode node;
    node.materials = materials;
    node.materialCount = 4;
    const struct
    {
        uint32_t subMesh;
        bool skipped;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {4, false}};
    for (const auto& c : cases)
        EXPECT_EQ(ProjectorSkipsSubMesh(node, c.subMesh), c.skipped) << c.subMesh;
    // materialCount stays 4 and sub-mesh 1 was skipped above, so the null array alone must change
    // the answer.
    node.materials = nullptr;
    EXPECT_FALSE(ProjectorSkipsSubMesh(node, 1)) << "a node without materials";

    // The table holds the pointers to destroy, so it is cleared afterwards. The device is a local
    // object, so the previous one must be current again before this function ends.
    for (auto& entry : NameTable())
        DestroySingleObject(entry.second);
    NameTable().clear();
    SetShaderNameLookup(nullptr);
    SetGfxDevice(previous);
    GetGraphicsCaps() = savedCaps;
}

}  // namespace ProjectorDrawingTestsFile
