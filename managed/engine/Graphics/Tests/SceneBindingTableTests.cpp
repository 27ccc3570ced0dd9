#include <functional>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/InternalCall.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Graphics/GeometryUtility.h"
#include "managed/engine/Graphics/Light.h"
#include "managed/engine/Graphics/Mesh.h"
#include "managed/engine/Graphics/Renderer.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Graphics/Tests/GraphicsApiTestSupport.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// The bindings of meshes, renderers, sprites, cameras, lights and the
// reflection hooks, checked by the names scripts look them up by (written out
// here, not taken from the lists, so a misspelt row shows), and every instance
// member on a peer the engine never bound.
namespace SceneBindingTableTestsFile
{
using GraphicsApiTest::Raised;
namespace VE = VezozEngine;

struct ClassRows
{
    const char* prefix;
    std::vector<const char*> members;
};

const std::vector<ClassRows>& Rows()
{
    static const std::vector<ClassRows> s_Rows = {
        {"VezozEngine.Mesh::",
         {"Internal_Create", "GetTrianglesImpl", "GetIndicesImpl", "SetIndicesImpl", "PrintErrorCantAccessChannel", "HasChannel",
          "SetArrayForChannelImpl", "GetAllocArrayFromChannelImpl", "set_boneWeights", "set_bindposes", "get_canAccess",
          "get_vertexCount", "get_subMeshCount", "set_subMeshCount", "get_bounds_Injected", "set_bounds_Injected", "ClearImpl",
          "RecalculateBoundsImpl", "RecalculateNormalsImpl", "MarkDynamicImpl", "CombineMeshesImpl"}},
        {"VezozEngine.MeshFilter::", {"get_sharedMesh", "set_sharedMesh", "set_mesh"}},
        {"VezozEngine.Renderer::",
         {"get_bounds_Injected", "GetMaterial", "GetSharedMaterial", "SetMaterial", "GetMaterialArray", "SetMaterialArray",
          "GetSharedMaterialArray", "set_enabled", "get_isVisible", "set_shadowCastingMode", "set_receiveShadows",
          "get_sortingLayerName", "set_sortingLayerName", "get_sortingLayerID", "set_sortingLayerID", "get_sortingOrder",
          "set_sortingOrder", "get_isPartOfStaticBatch"}},
        {"VezozEngine.Sprite::",
         {"CreateSprite_Injected", "GetPacked", "GetPackingMode", "GetTextureRect_Injected", "GetInnerUVs_Injected",
          "GetOuterUVs_Injected", "GetPadding_Injected", "get_bounds_Injected", "get_rect_Injected", "get_border_Injected",
          "get_texture", "get_associatedAlphaSplitTexture", "get_pixelsPerUnit", "get_pivot_Injected", "get_vertices",
          "get_triangles", "get_uv"}},
        {"VezozEngine.SpriteRenderer::", {"get_sprite", "set_sprite", "get_color_Injected", "set_color_Injected"}},
        {"VezozEngine.U2D.SpriteAtlas::", {"CanBindTo"}},
        {"VezozEngine.U2D.SpriteAtlasManager::", {"Register"}},
        {"VezozEngine.Camera::",
         {"get_nearClipPlane", "get_farClipPlane", "get_orthographicSize", "set_orthographicSize", "get_orthographic",
          "set_orthographic", "get_depth", "set_depth", "get_velocity_Injected", "get_cullingMask", "set_cullingMask",
          "get_eventMask", "set_useOcclusionCulling", "set_backgroundColor_Injected", "get_clearFlags", "set_clearFlags",
          "get_rect_Injected", "get_pixelRect_Injected", "get_pixelWidth", "get_pixelHeight", "get_targetTexture",
          "set_targetTexture", "get_targetDisplay", "get_worldToCameraMatrix_Injected", "get_projectionMatrix_Injected",
          "WorldToScreenPoint_Injected", "WorldToViewportPoint_Injected", "ViewportToWorldPoint_Injected",
          "ScreenToViewportPoint_Injected", "ViewportToScreenPoint_Injected", "ScreenToWorldPoint_Injected",
          "ScreenPointToRay_Injected", "RaycastTry_Injected", "RaycastTry2D_Injected", "get_main", "get_current",
          "GetAllCamerasCount", "GetAllCamerasImpl", "Render"}},
        {"VezozEngine.Light::", {"get_color_Injected", "set_color_Injected"}},
        {"VezozEngine.GUILayer::", {"HitTest_Injected"}},
        {"VezozEngine.GeometryUtility::", {"TestPlanesAABB_Injected", "Internal_ExtractPlanes_Injected"}},
        {"VezozEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemSettings::", {"ScriptingDirtyReflectionSystemInstance"}},
        {"VezozEngine.Experimental.Rendering.BuiltinRuntimeReflectionSystem::", {"BuiltinUpdate"}},
    };
    return s_Rows;
}

class SceneBindingTable : public EngineTest::EngineFixture
{
};

TEST_F(SceneBindingTable, EveryRowIsRegisteredUnderItsName)
{
    for (const ClassRows& rows : Rows())
        for (const char* member : rows.members)
        {
            const std::string name = std::string(rows.prefix) + member;
            EXPECT_NE(mrt::FindInternalCall(name.c_str()), nullptr) << name;
        }
}

// Each instance member once on a peer the engine never bound: the engine
// refuses before anything else happens, with an empty message.
TEST_F(SceneBindingTable, EveryInstanceMemberRefusesAnUnboundPeer)
{
    mrt::Ref<VE::Mesh> mesh = mrt::New<VE::Mesh>();
    mrt::Ref<VE::MeshFilter> filter = mrt::New<VE::MeshFilter>();
    mrt::Ref<VE::MeshRenderer> renderer = mrt::New<VE::MeshRenderer>();
    mrt::Ref<VE::Sprite> sprite = mrt::New<VE::Sprite>();
    mrt::Ref<VE::SpriteRenderer> spriteRenderer = mrt::New<VE::SpriteRenderer>();
    mrt::Ref<VE::U2D::SpriteAtlas> atlas = mrt::New<VE::U2D::SpriteAtlas>();
    mrt::Ref<VE::Camera> camera = mrt::New<VE::Camera>();
    mrt::Ref<VE::Light> light = mrt::New<VE::Light>();
    mrt::Ref<VE::GUILayer> layer = mrt::New<VE::GUILayer>();
    using Eye = VE::Camera::MonoOrStereoscopicEye;
    const VE::Vector3 p(1.0f, 2.0f, 3.0f);
    const VE::Ray ray(VE::Vector3(0.0f, 0.0f, 0.0f), VE::Vector3(0.0f, 0.0f, 1.0f));
    mrt::Ref<mrt::Array<int32_t>> indices = mrt::Array<int32_t>::From({0, 1, 2});
    mrt::Ref<mrt::String> name = mrt::Str("Default");

    struct Row
    {
        const char* member;
        std::function<void()> call;
    };
    const Row rows[] = {
        {"Mesh.vertices", [&] { mesh->get_vertices(); }},
        {"Mesh.vertices set", [&] { mesh->set_vertices(nullptr); }},
        {"Mesh.normals", [&] { mesh->get_normals(); }},
        {"Mesh.tangents set", [&] { mesh->set_tangents(nullptr); }},
        {"Mesh.uv", [&] { mesh->get_uv(); }},
        {"Mesh.uv4 set", [&] { mesh->set_uv4(nullptr); }},
        {"Mesh.colors32", [&] { mesh->get_colors32(); }},
        {"Mesh.SetVertices", [&] { mesh->SetVertices(mrt::New<mrt::List<VE::Vector3>>()); }},
        {"Mesh.SetUVs", [&] { mesh->SetUVs(0, mrt::New<mrt::List<VE::Vector2>>()); }},
        {"Mesh.triangles", [&] { mesh->get_triangles(); }},
        {"Mesh.triangles set", [&] { mesh->set_triangles(indices); }},
        {"Mesh.GetTriangles", [&] { mesh->GetTriangles(0); }},
        {"Mesh.GetIndices", [&] { mesh->GetIndices(0, false); }},
        {"Mesh.SetTriangles", [&] { mesh->SetTriangles(indices, 0); }},
        {"Mesh.SetIndices", [&] { mesh->SetIndices(indices, VE::MeshTopology::Triangles, 0); }},
        {"Mesh.boneWeights set", [&] { mesh->set_boneWeights(nullptr); }},
        {"Mesh.bindposes set", [&] { mesh->set_bindposes(nullptr); }},
        {"Mesh.canAccess", [&] { mesh->get_canAccess(); }},
        {"Mesh.vertexCount", [&] { mesh->get_vertexCount(); }},
        {"Mesh.subMeshCount", [&] { mesh->get_subMeshCount(); }},
        {"Mesh.subMeshCount set", [&] { mesh->set_subMeshCount(1); }},
        {"Mesh.bounds", [&] { mesh->get_bounds(); }},
        {"Mesh.bounds set", [&] { mesh->set_bounds(VE::Bounds()); }},
        {"Mesh.Clear", [&] { mesh->Clear(); }},
        {"Mesh.RecalculateBounds", [&] { mesh->RecalculateBounds(); }},
        {"Mesh.RecalculateNormals", [&] { mesh->RecalculateNormals(); }},
        {"Mesh.MarkDynamic", [&] { mesh->MarkDynamic(); }},
        {"Mesh.CombineMeshes", [&] { mesh->CombineMeshes(mrt::Array<VE::CombineInstance>::New(0)); }},
        {"MeshFilter.sharedMesh", [&] { filter->get_sharedMesh(); }},
        {"MeshFilter.sharedMesh set", [&] { filter->set_sharedMesh(nullptr); }},
        {"MeshFilter.mesh set", [&] { filter->set_mesh(nullptr); }},
        {"Renderer.bounds", [&] { renderer->get_bounds(); }},
        {"Renderer.material", [&] { renderer->get_material(); }},
        {"Renderer.material set", [&] { renderer->set_material(nullptr); }},
        {"Renderer.sharedMaterial", [&] { renderer->get_sharedMaterial(); }},
        {"Renderer.materials", [&] { renderer->get_materials(); }},
        {"Renderer.sharedMaterials", [&] { renderer->get_sharedMaterials(); }},
        {"Renderer.sharedMaterials set", [&] { renderer->set_sharedMaterials(mrt::Array<mrt::Ref<VE::Material>>::New(0)); }},
        {"Renderer.enabled set", [&] { renderer->set_enabled(true); }},
        {"Renderer.isVisible", [&] { renderer->get_isVisible(); }},
        {"Renderer.shadowCastingMode set", [&] { renderer->set_shadowCastingMode(VE::Rendering::ShadowCastingMode::On); }},
        {"Renderer.receiveShadows set", [&] { renderer->set_receiveShadows(true); }},
        {"Renderer.sortingLayerName", [&] { renderer->get_sortingLayerName(); }},
        {"Renderer.sortingLayerName set", [&] { renderer->set_sortingLayerName(name); }},
        {"Renderer.sortingLayerID", [&] { renderer->get_sortingLayerID(); }},
        {"Renderer.sortingLayerID set", [&] { renderer->set_sortingLayerID(0); }},
        {"Renderer.sortingOrder", [&] { renderer->get_sortingOrder(); }},
        {"Renderer.sortingOrder set", [&] { renderer->set_sortingOrder(1); }},
        {"Renderer.isPartOfStaticBatch", [&] { renderer->get_isPartOfStaticBatch(); }},
        {"Sprite.packed", [&] { sprite->get_packed(); }},
        {"Sprite.packingMode", [&] { sprite->get_packingMode(); }},
        {"Sprite.textureRect", [&] { sprite->get_textureRect(); }},
        {"Sprite.GetInnerUVs", [&] { sprite->GetInnerUVs(); }},
        {"Sprite.GetOuterUVs", [&] { sprite->GetOuterUVs(); }},
        {"Sprite.GetPadding", [&] { sprite->GetPadding(); }},
        {"Sprite.bounds", [&] { sprite->get_bounds(); }},
        {"Sprite.rect", [&] { sprite->get_rect(); }},
        {"Sprite.border", [&] { sprite->get_border(); }},
        {"Sprite.texture", [&] { sprite->get_texture(); }},
        {"Sprite.associatedAlphaSplitTexture", [&] { sprite->get_associatedAlphaSplitTexture(); }},
        {"Sprite.pixelsPerUnit", [&] { sprite->get_pixelsPerUnit(); }},
        {"Sprite.pivot", [&] { sprite->get_pivot(); }},
        {"Sprite.vertices", [&] { sprite->get_vertices(); }},
        {"Sprite.triangles", [&] { sprite->get_triangles(); }},
        {"Sprite.uv", [&] { sprite->get_uv(); }},
        {"SpriteRenderer.sprite", [&] { spriteRenderer->get_sprite(); }},
        {"SpriteRenderer.sprite set", [&] { spriteRenderer->set_sprite(nullptr); }},
        {"SpriteRenderer.color", [&] { spriteRenderer->get_color(); }},
        {"SpriteRenderer.color set", [&] { spriteRenderer->set_color(VE::Color()); }},
        {"SpriteAtlas.CanBindTo", [&] { atlas->CanBindTo(nullptr); }},
        {"Camera.nearClipPlane", [&] { camera->get_nearClipPlane(); }},
        {"Camera.farClipPlane", [&] { camera->get_farClipPlane(); }},
        {"Camera.orthographicSize", [&] { camera->get_orthographicSize(); }},
        {"Camera.orthographicSize set", [&] { camera->set_orthographicSize(5.0f); }},
        {"Camera.orthographic", [&] { camera->get_orthographic(); }},
        {"Camera.orthographic set", [&] { camera->set_orthographic(true); }},
        {"Camera.depth", [&] { camera->get_depth(); }},
        {"Camera.depth set", [&] { camera->set_depth(1.0f); }},
        {"Camera.velocity", [&] { camera->get_velocity(); }},
        {"Camera.cullingMask", [&] { camera->get_cullingMask(); }},
        {"Camera.cullingMask set", [&] { camera->set_cullingMask(1); }},
        {"Camera.eventMask", [&] { camera->get_eventMask(); }},
        {"Camera.useOcclusionCulling set", [&] { camera->set_useOcclusionCulling(true); }},
        {"Camera.backgroundColor set", [&] { camera->set_backgroundColor(VE::Color()); }},
        {"Camera.clearFlags", [&] { camera->get_clearFlags(); }},
        {"Camera.clearFlags set", [&] { camera->set_clearFlags(VE::CameraClearFlags::Depth); }},
        {"Camera.rect", [&] { camera->get_rect(); }},
        {"Camera.pixelRect", [&] { camera->get_pixelRect(); }},
        {"Camera.pixelWidth", [&] { camera->get_pixelWidth(); }},
        {"Camera.pixelHeight", [&] { camera->get_pixelHeight(); }},
        {"Camera.targetTexture", [&] { camera->get_targetTexture(); }},
        {"Camera.targetTexture set", [&] { camera->set_targetTexture(nullptr); }},
        {"Camera.targetDisplay", [&] { camera->get_targetDisplay(); }},
        {"Camera.worldToCameraMatrix", [&] { camera->get_worldToCameraMatrix(); }},
        {"Camera.projectionMatrix", [&] { camera->get_projectionMatrix(); }},
        {"Camera.WorldToScreenPoint", [&] { camera->WorldToScreenPoint(p, Eye::Left); }},
        {"Camera.WorldToViewportPoint", [&] { camera->WorldToViewportPoint(p); }},
        {"Camera.ViewportToWorldPoint", [&] { camera->ViewportToWorldPoint(p); }},
        {"Camera.ScreenToWorldPoint", [&] { camera->ScreenToWorldPoint(p); }},
        {"Camera.ScreenToViewportPoint", [&] { camera->ScreenToViewportPoint(p); }},
        {"Camera.ViewportToScreenPoint", [&] { camera->ViewportToScreenPoint(p); }},
        {"Camera.ScreenPointToRay", [&] { camera->ScreenPointToRay(p); }},
        {"Camera.ScreenPointToRay 2D", [&] { camera->ScreenPointToRay(VE::Vector2(1.0f, 2.0f), Eye::Mono); }},
        {"Camera.RaycastTry", [&] { camera->RaycastTry(ray, 10.0f, -1); }},
        {"Camera.RaycastTry2D", [&] { camera->RaycastTry2D(ray, 10.0f, -1); }},
        {"Camera.Render", [&] { camera->Render(); }},
        {"Light.color", [&] { light->get_color(); }},
        {"Light.color set", [&] { light->set_color(VE::Color()); }},
        {"GUILayer.HitTest", [&] { layer->HitTest(VE::Vector2(1.0f, 2.0f)); }},
    };
    TakeLog();
    for (const Row& row : rows)
        EXPECT_EQ(Raised(row.call), "NullReferenceException:") << row.member;
    EXPECT_TRUE(log.empty()) << (log.empty() ? std::string() : log.front().text);
}

}
