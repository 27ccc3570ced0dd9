/*
 * Approaches the graphics bindings from two sides. One table of strings is looked up by full name
 * through mrt::FindInternalCall, and a second table of lambdas calls the public members on a set
 * of peers. The second table is walked twice, first with peers that have no engine object and then
 * with live ones, so the two walks differ only in the Peers value passed and the text expected
 * back. The tables do not feed each other: a binding that is added, renamed or removed has to be
 * followed in both by hand.
 */
#include <functional>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/InternalCall.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Graphics/GeometryUtility.h"
#include "managed/engine/Graphics/Light.h"
#include "managed/engine/Graphics/Mesh.h"
#include "managed/engine/Graphics/Renderer.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Graphics/Tests/GraphicsApiTestSupport.h"
#include "managed/engine/Graphics/Tests/CameraRenderTestSupport.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// The bindings of meshes, renderers, sprites, cameras, lights and the
// reflection hooks, checked by the names scripts look them up by (written out
// here, not taken from the lists, so a misspelt row shows), and every instance
// member on a peer the engine never bound.
namespace SceneBindingTableTestsFile
{
using GraphicsApiTest::Raised;
namespace VE = VezozEngine;

// One class's share of the lookup names, split so that the class part is written once and each
// member stays short.
struct ClassRows
{
    // Holds everything up to and including the "::", because the test joins it to a member with
    // nothing in between.
    const char* prefix;
    // Names exactly as registered, which is not always the name of the public method: Mesh lists
    // "get_bounds_Injected", while the call table below goes through get_bounds.
    std::vector<const char*> members;
};

// Some names here have no row in InstanceMembers, because no peer is needed to call them:
// get_main, GetAllCamerasCount, the GeometryUtility pair and the reflection hooks, for example.
// For those, the name lookup is the check this table gives.
const std::vector<ClassRows>& Rows()
{
    // Built on the first call and kept for the rest of the run, so handing out a reference is
    // sound. The strings are literals, which lets the rows hold bare pointers without owning
    // anything.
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

// Adds nothing to the engine fixture. It gives these tests their own suite name, and they use the
// inherited log, created list and NewGameObject directly.
class SceneBindingTable : public EngineTest::EngineFixture
{
};

// Only the presence of an entry is checked here. Nothing is called through the pointer found, so a
// name registered with the wrong function would pass this test; the walks over InstanceMembers
// exercise the calls themselves.
TEST_F(SceneBindingTable, EveryRowIsRegisteredUnderItsName)
{
    // Both loops use EXPECT rather than ASSERT, so one run reports every name that is missing
    // instead of stopping at the first.
    for (const ClassRows& rows : Rows())
        for (const char* member : rows.members)
        {
            // "VezozEngine.Mesh::" and "ClearImpl" give "VezozEngine.Mesh::ClearImpl". The same
            // string is printed on failure, so the message shows the exact key that was not found.
            const std::string name = std::string(rows.prefix) + member;
            EXPECT_NE(mrt::FindInternalCall(name.c_str()), nullptr) << name;
        }
}

// The peers the walk calls its members on.
struct Peers
{
    // The order of these fields is part of the contract: the unbound test fills the struct by
    // position, so a field that is moved or inserted must be moved or inserted there as well.
    mrt::Ref<VE::Mesh> mesh;
    mrt::Ref<VE::MeshFilter> filter;
    // Stands in for the Renderer rows too. Those members are called through a MeshRenderer, the
    // concrete component that the live test can add to a GameObject.
    mrt::Ref<VE::MeshRenderer> renderer;
    mrt::Ref<VE::Sprite> sprite;
    mrt::Ref<VE::SpriteRenderer> spriteRenderer;
    mrt::Ref<VE::U2D::SpriteAtlas> atlas;
    mrt::Ref<VE::Camera> camera;
    mrt::Ref<VE::Light> light;
    // In the live test this component sits on the same GameObject as the camera.
    mrt::Ref<VE::GUILayer> layer;
};

// One call to make, with a label to report it by.
struct Row
{
    // Printed when the expectation fails and used for nothing else. It is not looked up anywhere,
    // so " set" and " 2D" can be added freely to tell two rows apart.
    const char* member;
    // Takes the peers as a parameter instead of capturing them, which is what lets the same row
    // run against unbound and live objects. Results are dropped, so a row shows whether a call
    // raises, not whether its value is right.
    std::function<void(Peers&)> call;
};

// Each instance member of the classes, once.
std::vector<Row> InstanceMembers()
{
    using Eye = VE::Camera::MonoOrStereoscopicEye;
    // These locals are gone by the time the rows run. The lambdas therefore capture with [=],
    // which copies the values and the references they use; capturing by reference would leave them
    // dangling.
    const VE::Vector3 p(1.0f, 2.0f, 3.0f);
    // Starts at the origin and points along +z with unit length. Both raycast rows share it and
    // add a distance of 10 and a mask of -1, which has all bits set.
    const VE::Ray ray(VE::Vector3(0.0f, 0.0f, 0.0f), VE::Vector3(0.0f, 0.0f, 1.0f));
    // One triangle over vertices 0, 1 and 2, matching the three vertices the live mesh is given.
    // The triangle and index setters share this one array.
    mrt::Ref<mrt::Array<int32_t>> indices = mrt::Array<int32_t>::From({0, 1, 2});
    // Held as a managed string, so the lambda's copy of the reference keeps it alive until the
    // sorting layer row has run.
    mrt::Ref<mrt::String> name = mrt::Str("Default");

    // Rows run from top to bottom on the same peers, so what a setter changes is still in force
    // for later rows: by the time "Camera.Render" runs, the camera has already been through the
    // orthographic, clear flags and target texture setters. Several setters and CanBindTo are
    // given nullptr on purpose. On a live peer such an argument must raise nothing, and on an
    // unbound one the refusal must still come from the peer. CombineMeshes and the sharedMaterials
    // setter get empty arrays instead of null.
    return {
        {"Mesh.vertices", [=](Peers& x) { x.mesh->get_vertices(); }},
        {"Mesh.vertices set", [=](Peers& x) { x.mesh->set_vertices(nullptr); }},
        {"Mesh.normals", [=](Peers& x) { x.mesh->get_normals(); }},
        {"Mesh.tangents set", [=](Peers& x) { x.mesh->set_tangents(nullptr); }},
        {"Mesh.uv", [=](Peers& x) { x.mesh->get_uv(); }},
        {"Mesh.uv4 set", [=](Peers& x) { x.mesh->set_uv4(nullptr); }},
        {"Mesh.colors32", [=](Peers& x) { x.mesh->get_colors32(); }},
        {"Mesh.SetVertices", [=](Peers& x) { x.mesh->SetVertices(mrt::New<mrt::List<VE::Vector3>>()); }},
        {"Mesh.SetUVs", [=](Peers& x) { x.mesh->SetUVs(0, mrt::New<mrt::List<VE::Vector2>>()); }},
        {"Mesh.triangles", [=](Peers& x) { x.mesh->get_triangles(); }},
        {"Mesh.triangles set", [=](Peers& x) { x.mesh->set_triangles(indices); }},
        {"Mesh.GetTriangles", [=](Peers& x) { x.mesh->GetTriangles(0); }},
        {"Mesh.GetIndices", [=](Peers& x) { x.mesh->GetIndices(0, false); }},
        {"Mesh.SetTriangles", [=](Peers& x) { x.mesh->SetTriangles(indices, 0); }},
        {"Mesh.SetIndices", [=](Peers& x) { x.mesh->SetIndices(indices, VE::MeshTopology::Triangles, 0); }},
        {"Mesh.boneWeights set", [=](Peers& x) { x.mesh->set_boneWeights(nullptr); }},
        {"Mesh.bindposes set", [=](Peers& x) { x.mesh->set_bindposes(nullptr); }},
        {"Mesh.canAccess", [=](Peers& x) { x.mesh->get_canAccess(); }},
        {"Mesh.vertexCount", [=](Peers& x) { x.mesh->get_vertexCount(); }},
        {"Mesh.subMeshCount", [=](Peers& x) { x.mesh->get_subMeshCount(); }},
        {"Mesh.subMeshCount set", [=](Peers& x) { x.mesh->set_subMeshCount(1); }},
        {"Mesh.bounds", [=](Peers& x) { x.mesh->get_bounds(); }},
        {"Mesh.bounds set", [=](Peers& x) { x.mesh->set_bounds(VE::Bounds()); }},
        {"Mesh.Clear", [=](Peers& x) { x.mesh->Clear(); }},
        {"Mesh.RecalculateBounds", [=](Peers& x) { x.mesh->RecalculateBounds(); }},
        {"Mesh.RecalculateNormals", [=](Peers& x) { x.mesh->RecalculateNormals(); }},
        {"Mesh.MarkDynamic", [=](Peers& x) { x.mesh->MarkDynamic(); }},
        {"Mesh.CombineMeshes", [=](Peers& x) { x.mesh->CombineMeshes(mrt::Array<VE::CombineInstance>::New(0)); }},
        {"MeshFilter.sharedMesh", [=](Peers& x) { x.filter->get_sharedMesh(); }},
        {"MeshFilter.sharedMesh set", [=](Peers& x) { x.filter->set_sharedMesh(nullptr); }},
        {"MeshFilter.mesh set", [=](Peers& x) { x.filter->set_mesh(nullptr); }},
        {"Renderer.bounds", [=](Peers& x) { x.renderer->get_bounds(); }},
        {"Renderer.material", [=](Peers& x) { x.renderer->get_material(); }},
        {"Renderer.material set", [=](Peers& x) { x.renderer->set_material(nullptr); }},
        {"Renderer.sharedMaterial", [=](Peers& x) { x.renderer->get_sharedMaterial(); }},
        {"Renderer.materials", [=](Peers& x) { x.renderer->get_materials(); }},
        {"Renderer.sharedMaterials", [=](Peers& x) { x.renderer->get_sharedMaterials(); }},
        {"Renderer.sharedMaterials set", [=](Peers& x) { x.renderer->set_sharedMaterials(mrt::Array<mrt::Ref<VE::Material>>::New(0)); }},
        {"Renderer.enabled set", [=](Peers& x) { x.renderer->set_enabled(true); }},
        {"Renderer.isVisible", [=](Peers& x) { x.renderer->get_isVisible(); }},
        {"Renderer.shadowCastingMode set", [=](Peers& x) { x.renderer->set_shadowCastingMode(VE::Rendering::ShadowCastingMode::On); }},
        {"Renderer.receiveShadows set", [=](Peers& x) { x.renderer->set_receiveShadows(true); }},
        {"Renderer.sortingLayerName", [=](Peers& x) { x.renderer->get_sortingLayerName(); }},
        {"Renderer.sortingLayerName set", [=](Peers& x) { x.renderer->set_sortingLayerName(name); }},
        {"Renderer.sortingLayerID", [=](Peers& x) { x.renderer->get_sortingLayerID(); }},
        {"Renderer.sortingLayerID set", [=](Peers& x) { x.renderer->set_sortingLayerID(0); }},
        {"Renderer.sortingOrder", [=](Peers& x) { x.renderer->get_sortingOrder(); }},
        {"Renderer.sortingOrder set", [=](Peers& x) { x.renderer->set_sortingOrder(1); }},
        {"Renderer.isPartOfStaticBatch", [=](Peers& x) { x.renderer->get_isPartOfStaticBatch(); }},
        {"Sprite.packed", [=](Peers& x) { x.sprite->get_packed(); }},
        {"Sprite.packingMode", [=](Peers& x) { x.sprite->get_packingMode(); }},
        {"Sprite.textureRect", [=](Peers& x) { x.sprite->get_textureRect(); }},
        {"Sprite.GetInnerUVs", [=](Peers& x) { x.sprite->GetInnerUVs(); }},
        {"Sprite.GetOuterUVs", [=](Peers& x) { x.sprite->GetOuterUVs(); }},
        {"Sprite.GetPadding", [=](Peers& x) { x.sprite->GetPadding(); }},
        {"Sprite.bounds", [=](Peers& x) { x.sprite->get_bounds(); }},
        {"Sprite.rect", [=](Peers& x) { x.sprite->get_rect(); }},
        {"Sprite.border", [=](Peers& x) { x.sprite->get_border(); }},
        {"Sprite.texture", [=](Peers& x) { x.sprite->get_texture(); }},
        {"Sprite.associatedAlphaSplitTexture", [=](Peers& x) { x.sprite->get_associatedAlphaSplitTexture(); }},
        {"Sprite.pixelsPerUnit", [=](Peers& x) { x.sprite->get_pixelsPerUnit(); }},
        {"Sprite.pivot", [=](Peers& x) { x.sprite->get_pivot(); }},
        {"Sprite.vertices", [=](Peers& x) { x.sprite->get_vertices(); }},
        {"Sprite.triangles", [=](Peers& x) { x.sprite->get_triangles(); }},
        {"Sprite.uv", [=](Peers& x) { x.sprite->get_uv(); }},
        {"SpriteRenderer.sprite", [=](Peers& x) { x.spriteRenderer->get_sprite(); }},
        {"SpriteRenderer.sprite set", [=](Peers& x) { x.spriteRenderer->set_sprite(nullptr); }},
        {"SpriteRenderer.color", [=](Peers& x) { x.spriteRenderer->get_color(); }},
        {"SpriteRenderer.color set", [=](Peers& x) { x.spriteRenderer->set_color(VE::Color()); }},
        {"SpriteAtlas.CanBindTo", [=](Peers& x) { x.atlas->CanBindTo(nullptr); }},
        {"Camera.nearClipPlane", [=](Peers& x) { x.camera->get_nearClipPlane(); }},
        {"Camera.farClipPlane", [=](Peers& x) { x.camera->get_farClipPlane(); }},
        {"Camera.orthographicSize", [=](Peers& x) { x.camera->get_orthographicSize(); }},
        {"Camera.orthographicSize set", [=](Peers& x) { x.camera->set_orthographicSize(5.0f); }},
        {"Camera.orthographic", [=](Peers& x) { x.camera->get_orthographic(); }},
        {"Camera.orthographic set", [=](Peers& x) { x.camera->set_orthographic(true); }},
        {"Camera.depth", [=](Peers& x) { x.camera->get_depth(); }},
        {"Camera.depth set", [=](Peers& x) { x.camera->set_depth(1.0f); }},
        {"Camera.velocity", [=](Peers& x) { x.camera->get_velocity(); }},
        {"Camera.cullingMask", [=](Peers& x) { x.camera->get_cullingMask(); }},
        {"Camera.cullingMask set", [=](Peers& x) { x.camera->set_cullingMask(1); }},
        {"Camera.eventMask", [=](Peers& x) { x.camera->get_eventMask(); }},
        {"Camera.useOcclusionCulling set", [=](Peers& x) { x.camera->set_useOcclusionCulling(true); }},
        {"Camera.backgroundColor set", [=](Peers& x) { x.camera->set_backgroundColor(VE::Color()); }},
        {"Camera.clearFlags", [=](Peers& x) { x.camera->get_clearFlags(); }},
        {"Camera.clearFlags set", [=](Peers& x) { x.camera->set_clearFlags(VE::CameraClearFlags::Depth); }},
        {"Camera.rect", [=](Peers& x) { x.camera->get_rect(); }},
        {"Camera.pixelRect", [=](Peers& x) { x.camera->get_pixelRect(); }},
        {"Camera.pixelWidth", [=](Peers& x) { x.camera->get_pixelWidth(); }},
        {"Camera.pixelHeight", [=](Peers& x) { x.camera->get_pixelHeight(); }},
        {"Camera.targetTexture", [=](Peers& x) { x.camera->get_targetTexture(); }},
        {"Camera.targetTexture set", [=](Peers& x) { x.camera->set_targetTexture(nullptr); }},
        {"Camera.targetDisplay", [=](Peers& x) { x.camera->get_targetDisplay(); }},
        {"Camera.worldToCameraMatrix", [=](Peers& x) { x.camera->get_worldToCameraMatrix(); }},
        {"Camera.projectionMatrix", [=](Peers& x) { x.camera->get_projectionMatrix(); }},
        {"Camera.WorldToScreenPoint", [=](Peers& x) { x.camera->WorldToScreenPoint(p, Eye::Left); }},
        {"Camera.WorldToViewportPoint", [=](Peers& x) { x.camera->WorldToViewportPoint(p); }},
        {"Camera.ViewportToWorldPoint", [=](Peers& x) { x.camera->ViewportToWorldPoint(p); }},
        {"Camera.ScreenToWorldPoint", [=](Peers& x) { x.camera->ScreenToWorldPoint(p); }},
        {"Camera.ScreenToViewportPoint", [=](Peers& x) { x.camera->ScreenToViewportPoint(p); }},
        {"Camera.ViewportToScreenPoint", [=](Peers& x) { x.camera->ViewportToScreenPoint(p); }},
        {"Camera.ScreenPointToRay", [=](Peers& x) { x.camera->ScreenPointToRay(p); }},
        {"Camera.ScreenPointToRay 2D", [=](Peers& x) { x.camera->ScreenPointToRay(VE::Vector2(1.0f, 2.0f), Eye::Mono); }},
        {"Camera.RaycastTry", [=](Peers& x) { x.camera->RaycastTry(ray, 10.0f, -1); }},
        {"Camera.RaycastTry2D", [=](Peers& x) { x.camera->RaycastTry2D(ray, 10.0f, -1); }},
        {"Camera.Render", [=](Peers& x) { x.camera->Render(); }},
        {"Light.color", [=](Peers& x) { x.light->get_color(); }},
        {"Light.color set", [=](Peers& x) { x.light->set_color(VE::Color()); }},
        {"GUILayer.HitTest", [=](Peers& x) { x.layer->HitTest(VE::Vector2(1.0f, 2.0f)); }},
    };
}

// Each instance member once on a peer the engine never bound: the engine
// refuses before anything else happens, with an empty message.
TEST_F(SceneBindingTable, EveryInstanceMemberRefusesAnUnboundPeer)
{
    // mrt::New makes just the managed object, unlike VE::Mesh::New in the live test, which yields
    // a mesh with an engine object behind it. The values are matched to the fields of Peers by
    // position.
    Peers unbound{mrt::New<VE::Mesh>(),         mrt::New<VE::MeshFilter>(),        mrt::New<VE::MeshRenderer>(),
                  mrt::New<VE::Sprite>(),       mrt::New<VE::SpriteRenderer>(),    mrt::New<VE::U2D::SpriteAtlas>(),
                  mrt::New<VE::Camera>(),       mrt::New<VE::Light>(),             mrt::New<VE::GUILayer>()};
    
    // Comes before the walk because the last check is about what the rows themselves log.
    TakeLog();
    // The expected text ends at the colon because nothing may follow it: a NullReferenceException
    // that carried a message would fail, and so would any other exception type. The label names
    // the row that went wrong, and the walk carries on with the next one.
    for (const Row& row : InstanceMembers())
        EXPECT_EQ(Raised([&] { row.call(unbound); }), "NullReferenceException:") << row.member;
    // A refusal has to surface as an exception alone. If a member also logged something, the first
    // entry's text is shown to help find it.
    EXPECT_TRUE(log.empty()) << (log.empty() ? std::string() : log.front().text);
}

// The same members on live objects reach the engine and raise nothing.
TEST_F(SceneBindingTable, EveryInstanceMemberRunsOnALiveObject)
{
    // Declared first and kept to the end of the test, so that it is in force when the walk reaches
    // the "Camera.Render" row.
    GraphicsApiTest::ScopedEmptyCameraRender rendering;

    // Makes a GameObject and adds the listed component classes to it. It captures by reference
    // because NewGameObject belongs to the fixture.
    auto with = [&](const char* name, std::initializer_list<const mrt::ClassInfo*> classes) {
        mrt::Ref<VE::GameObject> go = NewGameObject(name);
        // Components are added in the order given, so a class that relied on another being there
        // already would have to be listed after it.
        for (const mrt::ClassInfo* c : classes)
            go->AddComponent(c->GetTypeObject());
        return go;
    };
    // Returns whatever type GetComponent declares, so each caller below casts the result to the
    // class it asked for.
    auto component = [](const mrt::Ref<VE::GameObject>& go, const mrt::ClassInfo* c) {
        return go->GetComponent(c->GetTypeObject());
    };
    // Kept in variables because each of these classes is named twice, once to add the component
    // and once to fetch it back. The two uses have to agree or the lookup would not find what was
    // added.
    const mrt::ClassInfo* filterClass = mrt::TypeOf<VE::MeshFilter>::Get();
    const mrt::ClassInfo* rendererClass = mrt::TypeOf<VE::MeshRenderer>::Get();
    const mrt::ClassInfo* cameraClass = mrt::TypeOf<VE::Camera>::Get();
    const mrt::ClassInfo* layerClass = mrt::TypeOf<VE::GUILayer>::Get();
    // The filter and the mesh renderer share one object, while the sprite renderer gets its own
    // further down, so the two kinds of renderer never meet on a single GameObject.
    mrt::Ref<VE::GameObject> shape = with("shape", {filterClass, rendererClass});
    // One object carries both the camera and the GUILayer that is hit-tested.
    mrt::Ref<VE::GameObject> eye = with("eye", {cameraClass, layerClass});
    mrt::Ref<VE::GameObject> lamp = with("lamp", {mrt::TypeOf<VE::Light>::Get()});
    mrt::Ref<VE::GameObject> flat = with("flat", {mrt::TypeOf<VE::SpriteRenderer>::Get()});

    ::Texture2D* texture = CreateObjectOfType<::Texture2D>(kMemTexture);
    // Fatal on failure, since the sprite is cut from this texture. The size of 32 by 32 has to
    // cover the rectangle passed to Sprite::Create below.
    ASSERT_TRUE(texture->InitTexture(32, 32, 4, 0));
    // Objects made directly, not through NewGameObject, have their instance IDs entered in the
    // fixture's created list. The same is done for the atlas, the mesh and the sprite.
    created.push_back(texture->GetInstanceID());
    ::SpriteAtlas* atlas = CreateObjectOfType<::SpriteAtlas>();
    created.push_back(atlas->GetInstanceID());

    // Starts with every reference null. The fields are filled one at a time and checked before the
    // walk.
    Peers live;
    // Goes through the class's own New, so an engine mesh exists and can answer GetInstanceID on
    // the next line.
    live.mesh = VE::Mesh::New();
    created.push_back(live.mesh->GetInstanceID());
    // Three corners of a triangle, as many as the 0, 1, 2 index array in InstanceMembers
    // addresses.
    live.mesh->set_vertices(mrt::Array<VE::Vector3>::From({VE::Vector3(0, 0, 0), VE::Vector3(1, 0, 0), VE::Vector3(0, 1, 0)}));
    live.filter = mrt::Cast<VE::MeshFilter>(component(shape, filterClass));
    live.renderer = mrt::Cast<VE::MeshRenderer>(component(shape, rendererClass));
    // Covers the texture exactly: 0 + 32 reaches the edge on both axes. The managed texture passed
    // in is the wrapper of the native one made above.
    live.sprite = VE::Sprite::Create(mrt::Cast<VE::Texture2D>(ScriptingWrapperForObject(texture)), VE::Rect(0, 0, 32, 32),
                                     VE::Vector2(0.5f, 0.5f));
    // Checked before the instance ID is read, because Create can hand back a null reference.
    ASSERT_TRUE(live.sprite);
    created.push_back(live.sprite->GetInstanceID());
    live.spriteRenderer = mrt::Cast<VE::SpriteRenderer>(component(flat, mrt::TypeOf<VE::SpriteRenderer>::Get()));
    // The atlas is not a component, so its peer comes from the native object through
    // ScriptingWrapperForObject and not from a GameObject.
    live.atlas = mrt::Cast<VE::U2D::SpriteAtlas>(ScriptingWrapperForObject(atlas));
    live.camera = mrt::Cast<VE::Camera>(component(eye, cameraClass));
    live.light = mrt::Cast<VE::Light>(component(lamp, mrt::TypeOf<VE::Light>::Get()));
    live.layer = mrt::Cast<VE::GUILayer>(component(eye, layerClass));
    // Each reference is converted to the common Object type so that one loop can test them all.
    // The mesh and the sprite are absent because both have been used by now. Stopping here keeps a
    // peer that failed to appear from showing up as a long run of refused rows.
    for (const mrt::Ref<VE::Object>& peer : {mrt::Ref<VE::Object>(live.filter), mrt::Ref<VE::Object>(live.renderer),
                                            mrt::Ref<VE::Object>(live.spriteRenderer), mrt::Ref<VE::Object>(live.atlas),
                                            mrt::Ref<VE::Object>(live.camera), mrt::Ref<VE::Object>(live.light),
                                            mrt::Ref<VE::Object>(live.layer)})
        ASSERT_TRUE(VE::Object::op_Implicit(peer));

    for (const Row& row : InstanceMembers())
        EXPECT_EQ(Raised([&] { row.call(live); }), "<none>") << row.member;
}

}
