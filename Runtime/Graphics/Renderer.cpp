/*
 * Keeps a renderer's entry in the renderer scene in step with its component state, and fills the
 * render nodes it is drawn from. Loading, enabling and the owner gate lead to
 * UpdateSceneRegistration, which chooses between EnterScene and LeaveScene. Those two mirror each
 * other: what one registers with the update table, hierarchy dispatch, probe anchors and
 * streaming, the other has to take back. m_SceneIndex names the renderer's node and is -1 outside
 * the scene, so setters touch the node only while it is valid. Bounds and matrices are refreshed
 * when asked for. The module must be initialised before renderers enter, or re-parenting goes
 * unnoticed.
 */
#include "Runtime/Graphics/Renderer.h"

#include <atomic>
#include <unordered_map>

#include "Runtime/2D/Common/SortingGroupManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/LODGroupManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/RendererAnimationBindings.h"
#include "Runtime/Graphics/RendererTransformUpdateTable.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(Renderer, &Vezoz::Component::s_TypeRecord, "Renderer", "", 25, kRuntimeTypeAbstract, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(Renderer)

namespace
{
    // Game objects with renderers in the scene, by id: how many each has.
    std::unordered_map<InstanceID, uint32_t>& ParentHierarchyCounts()
    {
        // Built on the first call, so it does not depend on the order in which static objects of
        // different files are constructed. EnterScene and LeaveScene keep an entry only while its
        // count is above zero.
        static std::unordered_map<InstanceID, uint32_t> s_Counts;
        return s_Counts;
    }
    // While this is -1 no system is registered and SetParentHierarchyInterest does nothing.
    TransformHierarchyChangeSystemHandle s_ParentHierarchySystem = -1;
    // By id: whatever destroys every object cannot leave it dangling.
    std::atomic<InstanceID> s_IdentityTransformID{0};

    Transform* TransformOfGameObject(GameObject* go) { return go != nullptr ? go->QueryTransform() : nullptr; }

    // Interest belongs to the transform and not to a renderer, so this may only be called when the
    // first renderer of a game object enters or the last one leaves. Without a dispatch, a
    // transform, a registered system or a hierarchy it returns quietly.
    void SetParentHierarchyInterest(GameObject& go, bool on)
    {
        TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
        Transform* transform = go.QueryTransform();
        if (dispatch == nullptr || transform == nullptr || s_ParentHierarchySystem == -1)
            return;
        TransformAccess access = transform->GetTransformAccess();
        if (access.hierarchy != nullptr)
            dispatch->SetSystemInterested(*access.hierarchy, access.index, s_ParentHierarchySystem, on);
    }

    // A re-parented renderer finds its sorting group afresh.
    void OnParentHierarchyChanged(const TransformAccess* accesses, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            // An access is a hierarchy plus a slot in it. The slot can be empty, and a transform
            // can be without a game object, so both are checked.
            Transform* transform = accesses[i].hierarchy->transforms[accesses[i].index];
            GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
            if (go == nullptr)
                continue;
            // A game object can carry several renderers, so the search does not stop at the first
            // one.
            for (size_t c = 0; c < go->GetComponentCount(); ++c)
            {
                Vezoz::Component* component = go->GetComponentAtIndex(c);
                if (component != nullptr && component->Is<Renderer>())
                    ClearRendererSortingGroup(*static_cast<Renderer*>(component));
            }
        }
    }

    // A root that moved to another scene takes its renderers' entries along.
    void UpdateSceneHandlesBelow(Transform& transform)
    {
        if (GameObject* go = transform.GetGameObjectPtr())
            for (size_t c = 0; c < go->GetComponentCount(); ++c)
            {
                Vezoz::Component* component = go->GetComponentAtIndex(c);
                if (component != nullptr && component->Is<Renderer>())
                    static_cast<Renderer*>(component)->UpdateSceneHandle();
            }
        // The callback names only the root, so the whole tree below it is walked, one level of
        // recursion per level of the hierarchy. Renderers outside the scene drop out in
        // UpdateSceneHandle.
        for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
            if (Transform* child = transform.GetChild(int(i)))
                UpdateSceneHandlesBelow(*child);
    }

    void OnRootChangedScene(GameObject& root, SceneRecord*)
    {
        if (Transform* transform = root.QueryTransform())
            UpdateSceneHandlesBelow(*transform);
    }

    void OnLayersChanged(void* receiver, int, MessageData&)
    {
        // A cast from void* does not adjust the address, so the pointer goes back to Object* first
        // and is then cast down step by step. Renderer has more than one base, and a direct cast
        // could land on the wrong one.
        Renderer* renderer = static_cast<Renderer*>(static_cast<Vezoz::Component*>(static_cast<Object*>(receiver)));
        RendererScene* scene = GetRendererScenePtr();
        // The node holds its own copy of the layer, so a change has to be written there too. A
        // renderer outside the scene has no node to write to.
        if (renderer->IsInScene() && scene != nullptr)
            scene->GetNodes()[renderer->GetSceneIndex()].layer = int32_t(renderer->GetLayer());
    }

    void RendererStaticInitialize()
    {
        GetMessageHandler().RegisterMessageCallback(Renderer::GetTypeStatic(), kMsgOnLayersChanged, OnLayersChanged, nullptr);
    }
}

// A new renderer is enabled and its owner gate is open, but it is not in the scene: that takes a
// call to UpdateSceneRegistration once it has an active game object.
Renderer::Renderer(MemLabelId label, uint32_t type)
    : Vezoz::Component(label),
      BaseRenderer(type),
      m_Materials(label),
      m_SceneIndex(-1),
      m_PerMaterialSheets(label),
      m_CachedTetrahedron(0xFFFFFFFFu),
      m_PreviousProbeAnchor(0),
      m_LODGroup(nullptr),
      m_Enabled(1),
      m_OwnerGate(1),
      m_TransformFrameIndex(-1),
      m_SortingLayerID(0),
      m_SortingOrder(0),
      m_SortingLayer(0)
{
    // Motion vectors 1, reflection and light probes "blend probes".
    m_RendererData.flags = (m_RendererData.flags & ~(kRendererMotionVectorsMask | kRendererReflectionProbeMask |
                                                      kRendererLightProbeMask)) |
                           0xA400u;
}

Renderer::~Renderer()
{
    // Despite its name this also drops the reference to m_CustomProperties, so both kinds of sheet
    // are let go here.
    ReleasePerMaterialSheets();
}

// ---------------------------------------------------------------------------
// Object and component operations

void Renderer::CleanupBeforeDestroy()
{
    // The LOD group knows this renderer by address and has to forget it before the object goes
    // away.
    if (m_LODGroup != nullptr)
        UnregisterRendererFromGroup(*m_LODGroup, *this);
    // The scene is left before the base clean-up because LeaveScene uses m_GameObject for the
    // hierarchy count and for the invisible message. A renderer not yet in the scene may still be
    // queued for it, and that entry would outlive the object.
    if (IsInScene())
        LeaveScene();
    else if (RendererScene* scene = GetRendererScenePtr())
        scene->CancelPendingAdd(this);
    Super::CleanupBeforeDestroy();
}

void Renderer::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // A renderer that enters the scene here registers its anchor on the way
    // in; one already in the scene swaps the anchor it held for the read one.
    const bool wasInScene = IsInScene();
    UpdateAll();
    if (wasInScene && IsInScene())
        if (ReflectionProbeAnchorManager* anchors = ReflectionProbeAnchorManager::Get())
        {
            // m_ProbeAnchor already holds the value just read, so the old registration can only be
            // found through m_PreviousProbeAnchor. One removal and one addition keep the manager
            // balanced.
            anchors->RemoveAnchor(m_PreviousProbeAnchor);
            anchors->AddAnchor(m_ProbeAnchor.GetInstanceID());
        }
    m_PreviousProbeAnchor = 0;
}

void Renderer::SetProbeAnchor(InstanceID transform)
{
    // Outside the scene no anchor is registered, so only the field changes and EnterScene
    // registers it later. Inside, the old anchor is removed before its id is overwritten.
    ReflectionProbeAnchorManager* anchors = IsInScene() ? ReflectionProbeAnchorManager::Get() : nullptr;
    if (anchors != nullptr)
        anchors->RemoveAnchor(m_ProbeAnchor.GetInstanceID());
    m_ProbeAnchor.SetInstanceID(transform);
    if (anchors != nullptr)
        anchors->AddAnchor(transform);
}

// Gives -1 when there is no context, when the light probe usage is not 2, or when no volume is
// found. The renderer's own game object wins over the override: with index 5 for its own and 7 for
// the override the result is 5, and 7 is used only if its own lookup gives -1.
int16_t GetRendererProbeProxyVolumeId(const RenderNodeProbeContext* context, const Renderer& renderer)
{
    if (context == nullptr || renderer.GetRendererData().GetLightProbeUsage() != 2)
        return -1;
    const GameObject* own = renderer.GetGameObjectPtr();
    int16_t index = own != nullptr ? context->GetProxyVolumeIndex(own->GetInstanceID()) : int16_t(-1);
    const InstanceID overrideID = renderer.GetLightProbeVolumeOverrideID();
    if (index == -1 && overrideID != 0)
        index = context->GetProxyVolumeIndex(overrideID);
    return index;
}

void Renderer::Reset()
{
    Super::Reset();
    // A fresh renderer has one material slot, holding id 0.
    SetMaterialCount(1);
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    const uint16_t count = uint16_t(m_Materials.size());
    // The submesh range of a static batch may not be longer than the material list: with 3
    // materials, a stored count of 5 becomes 3.
    if (m_RendererData.subMeshCount > count)
        m_RendererData.subMeshCount = count;
}

void Renderer::SupportedMessagesDidChange(uint32_t messages)
{
    Super::SupportedMessagesDidChange(messages);
    RendererScene* scene = GetRendererScenePtr();
    if (!IsInScene() || scene == nullptr || m_GameObject == nullptr)
        return;
    // The node remembers whether the game object handles the will-render message. Only that bit is
    // replaced, since the same word also holds the LOD group and the shadow mode. For a renderer
    // outside the scene EnterScene works the bit out on entry.
    uint32_t& bits = scene->GetNodes()[m_SceneIndex].bits;
    bits = (bits & ~kSceneNodeWillRenderObject) |
           (m_GameObject->WillHandleMessage(kMsgOnWillRenderObject) ? uint32_t(kSceneNodeWillRenderObject) : 0u);
}

// Leaves the scene outright instead of asking UpdateSceneRegistration, whose answer depends on the
// active state the game object reports at that moment.
void Renderer::Deactivate(int mode)
{
    Super::Deactivate(mode);
    if (IsInScene())
        LeaveScene();
    else if (RendererScene* scene = GetRendererScenePtr())
        scene->CancelPendingAdd(this);
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled ? 1 : 0;
    UpdateSceneRegistration();
}

// A second switch beside m_Enabled, and both have to be on. With the gate closed, SetEnabled(true)
// is remembered but does not bring the renderer into the scene.
void Renderer::SetOwnerGate(bool open)
{
    m_OwnerGate = open ? 1 : 0;
    UpdateSceneRegistration();
}

uint32_t Renderer::GetLayer() const
{
    return m_GameObject != nullptr ? m_GameObject->GetLayer() : 0;
}

// ---------------------------------------------------------------------------
// Scene registration

void Renderer::UpdateSceneRegistration()
{
    // Being in the scene takes all of these at once. If the answer agrees with the present state
    // nothing is registered twice, so this can be called after any change.
    const bool belongs = m_Enabled != 0 && m_OwnerGate != 0 && m_GameObject != nullptr &&
                         m_GameObject->IsActiveInHierarchy() && GetRendererScenePtr() != nullptr;
    if (belongs && !IsInScene())
        EnterScene();
    else if (!belongs && IsInScene())
        LeaveScene();
    else if (!belongs)
    {
        // A queued addition must not outlive the reason for it.
        if (RendererScene* scene = GetRendererScenePtr())
            scene->CancelPendingAdd(this);
    }
}

void Renderer::UpdateAll()
{
    // Registration comes first because it may create or remove the node that the rest writes to.
    UpdateSceneRegistration();
    UpdateSortingData();
    RendererScene* scene = GetRendererScenePtr();
    if (IsInScene() && scene != nullptr)
    {
        RendererSceneNode& node = scene->GetNodes()[m_SceneIndex];
        // The mask keeps the low 30 bits, with the will-render bit and the LOD group, and clears
        // the top two, where the shadow casting mode from 0 to 3 goes.
        node.bits = (node.bits & 0x3FFFFFFFu) | (m_RendererData.GetShadowCastingMode() << kSceneNodeShadowCastingShift);
        node.dynamicOccludee = (m_RendererData.flags & kRendererDynamicOccludee) ? 1 : 0;
    }
}

void Renderer::EnterScene()
{
    // Made by the first renderer to enter, so that GetStaticBatchTransform has something to fall
    // back on.
    CreateInternalIdentityTransform();
    RendererScene& scene = GetRendererScene();
    m_SceneIndex = scene.AddRenderer(this);
    // With no node there is nothing to fill in, and none of the registrations below may happen,
    // because LeaveScene would not run to undo them. An addition that is still queued is dropped
    // through CancelPendingAdd.
    if (m_SceneIndex == -1)
        return;
    RendererSceneNode& node = scene.GetNodes()[m_SceneIndex];
    node.bits = (m_GameObject->WillHandleMessage(kMsgOnWillRenderObject) ? uint32_t(kSceneNodeWillRenderObject) : 0u) |
                (m_RendererData.GetShadowCastingMode() << kSceneNodeShadowCastingShift);
    node.dynamicOccludee = (m_RendererData.flags & kRendererDynamicOccludee) ? 1 : 0;
    // Has to follow the assignment of node.bits above, which sets the whole word and would wipe
    // out the LOD group index.
    UpdateSceneLOD();
    m_TransformFrameIndex = -1;
    if (RendererTransformUpdateTable* table = GetRendererTransformUpdateTable())
        table->AddRenderer(*this);
    const InstanceID goID = m_GameObject->GetInstanceID();
    // The first renderer of a game object inserts a count of 1 and turns the interest on. A second
    // one finds the entry and raises it to 2. When they leave, the count goes to 1 and then 0, and
    // only the last step turns the interest off.
    auto inserted = ParentHierarchyCounts().emplace(goID, 1u);
    if (inserted.second)
        SetParentHierarchyInterest(*m_GameObject, true);
    else
        ++inserted.first->second;
    if (ReflectionProbeAnchorManager* anchors = ReflectionProbeAnchorManager::Get())
        anchors->AddAnchor(m_ProbeAnchor.GetInstanceID());
    AddToScene();
    UpdateSceneHandle();
    if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
        streaming->AddRenderer(*this);
}

void Renderer::LeaveScene()
{
    // The update table is told first, while m_SceneIndex still names the node.
    if (RendererTransformUpdateTable* table = GetRendererTransformUpdateTable())
        table->RemoveRenderer(*this);
    const int32_t index = m_SceneIndex;
    if (RendererScene* scene = GetRendererScenePtr())
        scene->RemoveRenderer(index);
    // Cleared before BecameInvisible sends its message, so that handlers already find the renderer
    // outside the scene. The local copy is kept for the check below.
    m_SceneIndex = -1;
    // A renderer that leaves while on screen still gets its invisible message. BecameInvisible
    // clears the flag, so it is sent once.
    if ((m_RendererData.flags & kRendererVisible) && index != -1)
        BecameInvisible();
    if (m_GameObject != nullptr)
    {
        // The count goes down only if an entry exists. Interest is withdrawn at zero and the entry
        // erased, so that the next renderer to enter counts as the first again.
        auto found = ParentHierarchyCounts().find(m_GameObject->GetInstanceID());
        if (found != ParentHierarchyCounts().end() && --found->second == 0)
        {
            SetParentHierarchyInterest(*m_GameObject, false);
            ParentHierarchyCounts().erase(found);
        }
    }
    if (ReflectionProbeAnchorManager* anchors = ReflectionProbeAnchorManager::Get())
        anchors->RemoveAnchor(m_ProbeAnchor.GetInstanceID());
    RemoveFromScene();
    if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
        streaming->RemoveRenderer(*this);
}

bool Renderer::IsStreamingVisible() const
{
    // Visible here means active and enabled. The flag for being on screen plays no part.
    return m_GameObject != nullptr && m_GameObject->IsActiveInHierarchy() && GetEnabled();
}

AABB Renderer::GetStreamingBounds() const
{
    // The cast is needed because GetWorldAABB may refresh the cached transform data before it
    // returns it.
    return const_cast<Renderer*>(this)->GetWorldAABB();
}

void Renderer::GetStreamingTextures(std::vector<TextureUse>& out) const
{
    Mesh* mesh = GetStreamingMesh();
    if (mesh == nullptr)
        return;
    const Matrix4x4f& m = const_cast<Renderer*>(this)->GetLocalToWorldMatrix();
    const float scale = Magnitude(m.GetAxisX()) * Magnitude(m.GetAxisY()) * Magnitude(m.GetAxisZ());
    // Texels per unit of the set's texture coordinates, for a texture tiled
    // the given number of times.
    auto add = [&](Texture* texture, const Vector2f& tiling, int32_t uvSet) {
        if (texture == nullptr || !texture->Is<Texture2D>())
            return;
        const float tiles = tiling.x * tiling.y;
        float density = 1.0f;
        // With a mesh metric of 8, a scale of 1 and a tiling of 2 by 2 the density is 8 / 4 = 2. A
        // tiling product or a density too close to zero gives 1 instead, which also avoids
        // dividing by zero.
        if (tiles > 0.000001f)
        {
            density = mesh->GetMeshMetric(uvSet) * scale / tiles;
            if (density < 0.000001f)
                density = 1.0f;
        }
        out.push_back(TextureUse{static_cast<Texture2D*>(texture), density});
    };
    const uint32_t channels = mesh->GetAvailableChannels();
    const bool hasUV0 = (channels & (1u << kVertexChannelTexCoord0)) != 0;
    const bool hasUV1 = (channels & (1u << (kVertexChannelTexCoord0 + 1))) != 0;
    // Material textures are measured on the first texture coordinate set, so a mesh without it
    // reports none of them. Slots that are empty or hold something other than a material are
    // passed over.
    if (hasUV0)
        for (InstanceID id : m_Materials)
        {
            Object* object = PPtrResolve(id);
            if (object == nullptr || !object->Is<Material>())
                continue;
            Material& material = *static_cast<Material*>(object);
            for (const auto& [name, env] : material.GetSavedProperties().m_TexEnvs)
                add(static_cast<Texture*>(PPtrResolveChecked(env.m_Texture.GetInstanceID(), Texture::GetTypeStatic())),
                    env.m_Scale, 0);
        }
    LightmapSettings* lightmaps = GetLightmapSettingsOrNull();
    const int32_t index = m_RendererData.lightmapIndex;
    // An index past the end of the lightmap list adds nothing. The colour and the direction map
    // share one tiling, taken from the first two components of lightmapST.
    if ((hasUV0 || hasUV1) && lightmaps != nullptr && index < (int32_t)lightmaps->GetLightmaps().size())
    {
        const LightmapData& data = lightmaps->GetLightmaps()[(size_t)index];
        const Vector2f tiling(m_RendererData.lightmapST.x, m_RendererData.lightmapST.y);
        for (InstanceID texture : {data.m_Lightmap.GetInstanceID(), data.m_DirLightmap.GetInstanceID()})
            add(static_cast<Texture*>(PPtrResolveChecked(texture, Texture::GetTypeStatic())), tiling, 1);
    }
}

void Renderer::UpdateSceneLOD()
{
    RendererScene* scene = GetRendererScenePtr();
    if (!IsInScene() || scene == nullptr)
        return;
    RendererSceneNode& node = scene->GetNodes()[m_SceneIndex];
    // Zero for both is what a renderer without an LOD group gets, so leaving a group also resets
    // the node. The index is masked when stored, so that it cannot spill into the flags in the
    // same word.
    uint32_t groupIndex = 0;
    uint8_t mask = 0;
    if (m_LODGroup != nullptr)
        GetRendererLODInfo(*m_LODGroup, *this, groupIndex, mask);
    node.lodGroupEntry = 0;
    node.bits = (node.bits & ~kSceneNodeLODGroupMask) | (groupIndex & kSceneNodeLODGroupMask);
    node.lodMask = mask;
}

void Renderer::UpdateSceneHandle()
{
    RendererScene* scene = GetRendererScenePtr();
    if (!IsInScene() || scene == nullptr || m_GameObject == nullptr)
        return;
    // The node keeps a copy of the mask, which goes stale when the root moves to another scene.
    // That is why OnRootChangedScene comes back here.
    scene->GetNodes()[m_SceneIndex].scene = m_GameObject->GetSceneCullingMask();
}

void Renderer::BoundsChanged()
{
    if (!IsInScene())
        return;
    // Only marks the renderer. The new bounds are worked out later by the table, or at once if a
    // getter such as GetWorldAABB asks for them.
    if (RendererTransformUpdateTable* table = GetRendererTransformUpdateTable())
        table->MarkRendererChanged(*this);
}

void Renderer::BecameVisible()
{
    // The flag is set before anything is called, so callbacks and message handlers see the
    // renderer as visible. Here the event goes before the message, while BecameInvisible sends the
    // message first.
    m_RendererData.flags |= kRendererVisible;
    Object::InvokeEventCallbacks(this, kObjectEventRendererWillRender);
    if (m_GameObject != nullptr)
    {
        MessageData data;
        SendMessageAny(kMsgOnBecameVisible, data);
    }
}

void Renderer::BecameInvisible()
{
    m_RendererData.flags &= ~kRendererVisible;
    if (m_GameObject != nullptr)
    {
        MessageData data;
        SendMessageAny(kMsgOnBecameInvisible, data);
    }
    Object::InvokeEventCallbacks(this, kObjectEventRendererBecameInvisible);
}

// ---------------------------------------------------------------------------
// Transform data

namespace
{
    void EnsureTransformInfo(Renderer& renderer)
    {
        // Brings this one renderer up to date for the table's current frame. Without a table the
        // getters below return the values last stored.
        if (RendererTransformUpdateTable* table = GetRendererTransformUpdateTable())
        {
            RendererUpdateJobData jobData;
            jobData.frameIndex = table->GetFrameIndex();
            table->UpdateRenderer(renderer, jobData);
        }
    }
}

// The reference points at the renderer's own data, which a later update overwrites. A caller that
// needs the old bounds has to copy them.
const AABB& Renderer::GetWorldAABB()
{
    EnsureTransformInfo(*this);
    return m_RendererData.worldAABB;
}

const Matrix4x4f& Renderer::GetLocalToWorldMatrix()
{
    EnsureTransformInfo(*this);
    return m_RendererData.localToWorld;
}

const AABB& Renderer::GetLocalAABB()
{
    EnsureTransformInfo(*this);
    return m_RendererData.localAABB;
}

// ---------------------------------------------------------------------------
// Sorting and settings

void Renderer::UpdateSortingData()
{
    // The key is stored first, so that it is already the new one when the sorting group update
    // runs. A renderer without a group needs nothing more.
    m_RendererData.sortingKey = MakeSortingKey(m_SortingLayer, m_SortingOrder);
    if (GetSortingGroupIndex(0) != kSortingGroupNone)
        UpdateRendererSortingGroup(*this);
}

void Renderer::SetShadowCastingMode(uint32_t mode)
{
    // Only the low two bits of the mode count, so 5 would be stored as 1. The same value goes into
    // the scene node, which has its own copy.
    m_RendererData.flags = (m_RendererData.flags & ~kRendererShadowCastingMask) | ((mode & 3u) << kRendererShadowCastingShift);
    RendererScene* scene = GetRendererScenePtr();
    if (IsInScene() && scene != nullptr)
    {
        uint32_t& bits = scene->GetNodes()[m_SceneIndex].bits;
        bits = (bits & 0x3FFFFFFFu) | ((mode & 3u) << kSceneNodeShadowCastingShift);
    }
}

void Renderer::SetSortingLayerID(int32_t id)
{
    TagManager* tags = GetTagManagerPtr();
    // Id 0 is accepted even without a tag manager. Another id has to be known to it, otherwise an
    // error is logged and the renderer keeps the layer it had.
    const bool valid = id == 0 || (tags != nullptr && tags->IsSortingLayerUniqueIDValid(uint32_t(id)));
    if (!valid)
    {
        ErrorStringWithInstanceID(
            "Invalid layer id. Please use the unique id of the layer (which is not the same as its index in the list).",
            GetInstanceID());
        return;
    }
    // What is stored is the layer's sorting value and not its unique id. GetSortingLayerID
    // therefore translates back through the tag manager.
    m_SortingLayer = int16_t(tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(uint32_t(id)) : 0);
    UpdateSortingData();
}

int32_t Renderer::GetSortingLayerID() const
{
    TagManager* tags = GetTagManagerPtr();
    return tags != nullptr ? int32_t(tags->GetSortingLayerUniqueIDFromValue(m_SortingLayer)) : 0;
}

core::string Renderer::GetSortingLayerName() const
{
    TagManager* tags = GetTagManagerPtr();
    return tags != nullptr ? tags->GetSortingLayerName(m_SortingLayer) : core::string("<unknown layer>");
}

void Renderer::SetSortingLayerName(const core::string& name)
{
    TagManager* tags = GetTagManagerPtr();
    // An empty name, or no tag manager to look it up, gives id 0, which SetSortingLayerID accepts.
    const uint32_t id = tags != nullptr && !name.empty() ? tags->GetSortingLayerUniqueIDFromName(name) : 0;
    SetSortingLayerID(int32_t(id));
}

void Renderer::SetSortingOrder(int32_t order)
{
    // The order is kept in 16 bits and compared after the cut: 40000 becomes -25536, and 65536
    // becomes 0, which changes nothing if the order is 0 already.
    const int16_t truncated = int16_t(order);
    if (truncated == m_SortingOrder)
        return;
    m_SortingOrder = truncated;
    UpdateSortingData();
}

// ---------------------------------------------------------------------------
// Materials and properties

void Renderer::SetMaterialCount(int32_t count)
{
    if (count < 0)
        count = 0;
    if (size_t(count) == m_Materials.size())
        return;
    m_Materials.resize_initialized(size_t(count), 0);
    // The sheet array is either empty or as long as the material list. Going from 4 materials to 2
    // releases sheets 2 and 3 before the array shrinks, as their references would otherwise be
    // lost. Growing adds null entries.
    if (!m_PerMaterialSheets.empty() && m_PerMaterialSheets.size() != size_t(count))
    {
        for (size_t i = size_t(count); i < m_PerMaterialSheets.size(); ++i)
            if (m_PerMaterialSheets[i] != nullptr)
                m_PerMaterialSheets[i]->Release();
        m_PerMaterialSheets.resize_initialized(size_t(count), nullptr);
    }
    const uint16_t low = uint16_t(uint32_t(count) & 0xFFFFu);
    if (m_RendererData.subMeshCount > low)
        m_RendererData.subMeshCount = low;
    BoundsChanged();
}

Material* Renderer::GetInstantiatedMaterial(int32_t index)
{
    if (index < 0 || index >= GetMaterialCount())
        return nullptr;
    Material* shared = PPtr<Material>(m_Materials[(size_t)index]).ResolveChecked();
    // The slot takes the id of the renderer's own instance, so the shared material stays untouched
    // by later edits. When the call hands back the same material, the slot is left alone.
    Material* instance = Material::GetInstantiatedMaterial(shared, GetInstanceID());
    if (instance != nullptr && instance != shared)
        m_Materials[(size_t)index] = instance->GetInstanceID();
    return instance;
}

// Copies on write. A missing sheet is created, one with a single reference is handed out as it is,
// and a shared one is copied and its reference released, so other holders keep the values they
// saw. The pointer should be fetched again for each round of changes, since the sheet may have
// become shared since.
ShaderPropertySheet* Renderer::GetCustomPropertiesForWrite()
{
    if (m_CustomProperties == nullptr)
    {
        void* memory = AllocateWithLabel(sizeof(ShaderPropertySheet), kMemShader, alignof(ShaderPropertySheet));
        m_CustomProperties = new (memory) ShaderPropertySheet(kMemShader);
    }
    else if (m_CustomProperties->GetRefCount() != 1)
    {
        void* memory = AllocateWithLabel(sizeof(ShaderPropertySheet), kMemShader, alignof(ShaderPropertySheet));
        ShaderPropertySheet* copy = new (memory) ShaderPropertySheet(kMemShader, *m_CustomProperties);
        m_CustomProperties->Release();
        m_CustomProperties = copy;
    }
    return m_CustomProperties;
}

void Renderer::ClearCustomProperties()
{
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
    m_CustomProperties = nullptr;
}

void Renderer::SetPerMaterialProperties(int32_t index, ShaderPropertySheet* sheet)
{
    if (index < 0 || size_t(index) >= m_Materials.size())
        return;
    // The array is sized on the first use, so renderers without sheets per material do not carry
    // one.
    if (m_PerMaterialSheets.size() != m_Materials.size())
        m_PerMaterialSheets.resize_initialized(m_Materials.size(), nullptr);
    // The new reference is taken before the old one is released. In the other order, setting the
    // same sheet again could destroy it if this slot held the last reference.
    if (sheet != nullptr)
        sheet->AddRef();
    if (m_PerMaterialSheets[index] != nullptr)
        m_PerMaterialSheets[index]->Release();
    m_PerMaterialSheets[index] = sheet;
}

void Renderer::ReleasePerMaterialSheets()
{
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
    m_CustomProperties = nullptr;
    // Iterates by reference, so the entries themselves become null and a second call releases
    // nothing. The array keeps its length.
    for (ShaderPropertySheet*& sheet : m_PerMaterialSheets)
    {
        if (sheet != nullptr)
            sheet->Release();
        sheet = nullptr;
    }
}

void Renderer::FillPerMaterialProperties(RenderNodeScratch& scratch, RenderNode& node) const
{
    const int32_t count = GetMaterialCount();
    ShaderPropertySheet* onStack[249];
    dynamic_array<ShaderPropertySheet*> onHeap(kMemTempAlloc);
    ShaderPropertySheet** sheets = onStack;
    // Up to 249 materials fit in the array on the stack, and 250 or more use temporary memory.
    // That memory can start uninitialised because the loop below writes every entry.
    if (count > 249)
    {
        onHeap.resize_uninitialized(size_t(count));
        sheets = onHeap.data();
    }
    for (int32_t i = 0; i < count; ++i)
    {
        ShaderPropertySheet* own = size_t(i) < m_PerMaterialSheets.size() ? m_PerMaterialSheets[i] : nullptr;
        // A slot without a sheet of its own falls back to the properties of the whole renderer,
        // which may be null too.
        sheets[i] = own != nullptr ? own : m_CustomProperties;
    }
    FillRenderNodeMaterials(sheets, count, scratch, node);
}

uint32_t Renderer::AddAsRenderNode(RenderNode* nodes, const RenderNodeArgs& args)
{
    return FillRenderNode(nodes, args, true);
}

uint32_t Renderer::FillRenderNode(RenderNode* nodes, const RenderNodeArgs& args, bool onMainThread)
{
    RenderNode& node = nodes[args.index];
    uint32_t groupIndex = 0;
    uint8_t mask = 0;
    if (m_LODGroup != nullptr)
        GetRendererLODInfo(*m_LODGroup, *this, groupIndex, mask);
    FillRenderNodeCommon(*this, node, args.lodFade);
    static RenderNodeScratch s_NoScratch;
    RenderNodeScratch& scratch = args.scratch != nullptr ? *args.scratch : s_NoScratch;
    // With sheets per material there is one entry for each slot, otherwise a single entry stands
    // for the whole renderer.
    if (!m_PerMaterialSheets.empty())
        FillPerMaterialProperties(scratch, node);
    else
    {
        ShaderPropertySheet* own = m_CustomProperties;
        FillRenderNodeMaterials(&own, 1, scratch, node);
    }
    node.lodMask = mask;
    node.instanceID = GetInstanceID();
    // A stored anchor may name an object of another type: it is only a
    // transform once checked.
    Object* anchorObject = m_ProbeAnchor.GetInstanceID() != 0 ? FindObjectInRegistry(m_ProbeAnchor.GetInstanceID()) : nullptr;
    Transform* anchor = anchorObject != nullptr && anchorObject->Is<Transform>() ? static_cast<Transform*>(anchorObject) : nullptr;
    FillRenderNodeProbeData(anchor, m_CachedTetrahedron, GetRendererProbeProxyVolumeId(args.probeContext, *this), args.probeContext, node);
    FillRenderNodeMaterialList(*this, scratch, node, onMainThread);
    // These fields are cleared outright, so whatever the array slot held before cannot be taken
    // for this node's data or callbacks.
    node.perTypeData = nullptr;
    node.drawCallback = nullptr;
    node.drawWithPreviousPositionsCallback = nullptr;
    node.drawRunCallback = nullptr;
    node.cleanupCallback = nullptr;
    return args.index;
}

// ---------------------------------------------------------------------------
// Static batching

void Renderer::ResetStaticBatchInfo()
{
    m_RendererData.firstSubMesh = 0;
    // A count of 0 is what marks the renderer as not batched. GetStaticBatchTransform then ignores
    // m_StaticBatchRoot, so that field can stay as it is.
    m_RendererData.subMeshCount = 0;
    BoundsChanged();
}

Transform* Renderer::GetStaticBatchTransform()
{
    // Outside a batch the renderer's own transform applies. Inside one it is the batch root, or
    // the shared identity transform if the root is unset, gone or not a transform, because the
    // object's own transform must not be used for batched geometry.
    if (m_RendererData.subMeshCount == 0)
        return TransformOfGameObject(m_GameObject);
    Object* root = m_StaticBatchRoot.GetInstanceID() != 0 ? FindObjectInRegistry(m_StaticBatchRoot.GetInstanceID()) : nullptr;
    if (root != nullptr && root->Is<Transform>())
        return static_cast<Transform*>(root);
    return GetInternalIdentityTransform();
}

Matrix4x4f Renderer::GetStaticBatchWorldMatrix()
{
    Transform* transform = GetStaticBatchTransform();
    return transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f();
}

uint32_t Renderer::GetParentHierarchyCount(InstanceID gameObject)
{
    // Uses find and not the index operator, which would add an entry of 0 for every game object
    // asked about.
    auto found = ParentHierarchyCounts().find(gameObject);
    return found != ParentHierarchyCounts().end() ? found->second : 0;
}

// ---------------------------------------------------------------------------
// Module

Transform* GetInternalIdentityTransform()
{
    // Pairs with the release store in CreateInternalIdentityTransform: a thread that sees the id
    // also sees the finished transform. Looking the id up each time gives null once the object has
    // been destroyed.
    const InstanceID id = s_IdentityTransformID.load(std::memory_order_acquire);
    Object* object = id != 0 ? FindObjectInRegistry(id) : nullptr;
    return object != nullptr && object->Is<Transform>() ? static_cast<Transform*>(object) : nullptr;
}

void CreateInternalIdentityTransform()
{
    // Repeated calls do nothing while the transform lives. If it has been destroyed, a new one is
    // made.
    if (GetInternalIdentityTransform() != nullptr)
        return;
    GameObject* go = CreateObjectOfType<GameObject>(kMemBaseObject);
    go->Reset();
    go->AwakeAfterLoad(kDefaultAwakeFromLoad);
    go->SetName("InternalIdentityTransform");
    Transform* transform = CreateObjectOfType<Transform>(kMemBaseObject);
    transform->Reset();
    go->AddComponentInternal(transform);
    transform->AwakeAfterLoad(kDefaultAwakeFromLoad);
    go->SetHideFlags(125);
    // Stored last, because from here on other threads can find the transform.
    s_IdentityTransformID.store(transform->GetInstanceID(), std::memory_order_release);
}

void DestroyInternalIdentityTransform()
{
    // The player's clean-up of every object has deleted it by now; a program
    // that stops the engine without that clean-up gets it destroyed here.
    Transform* transform = GetInternalIdentityTransform();
    // The id is cleared before the object goes, so a lookup made during the destruction finds
    // nothing.
    s_IdentityTransformID.store(0);
    if (transform != nullptr && transform->GetGameObjectPtr() != nullptr)
        DestroyObjectHighLevel(transform->GetGameObjectPtr(), true);
}

void InitializeRendererModule()
{
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    // The handle guards against registering the system twice. Game objects whose renderers entered
    // before this point are not watched, since their interest was asked for while the handle was
    // -1.
    if (dispatch != nullptr && s_ParentHierarchySystem == -1)
        s_ParentHierarchySystem =
            dispatch->RegisterSystem("Renderer::kSystemParentHierarchy", kHierarchyParentChanged, &OnParentHierarchyChanged);
    GetGlobalCallbacks().Get<kGlobalCallbackRootChangedScene>().Register(&OnRootChangedScene);
    RegisterRendererAnimationBindings();
}

void CleanupRendererModule()
{
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    if (dispatch != nullptr && s_ParentHierarchySystem != -1)
        dispatch->UnregisterSystem(s_ParentHierarchySystem);
    // Back to -1, so that renderers leaving later do not use the old handle and a new
    // initialisation can register again.
    s_ParentHierarchySystem = -1;
    GetGlobalCallbacks().Get<kGlobalCallbackRootChangedScene>().Unregister(&OnRootChangedScene);
    UnregisterRendererAnimationBindings();
    // Counts left from this run would make the first renderer of a game object look like a second
    // one, and its interest would not be turned on.
    ParentHierarchyCounts().clear();
}

void RegisterRendererType()
{
    // RendererStaticInitialize is handed over with the type record, and it is what connects layer
    // changes to OnLayersChanged.
    RegisterTypeWithModule(Renderer::s_TypeRecord, "Core", nullptr, &RendererStaticInitialize);
}
