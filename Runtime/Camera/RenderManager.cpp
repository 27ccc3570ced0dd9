/*
 * Keeps cameras as instance ids in two lists ordered by depth, one for cameras drawing to the
 * screen and one for those drawing to a texture, and walks them to cull and render. Adding or
 * removing a camera edits these lists at once outside a walk; while m_InsideRender is set the
 * request goes to a pending list instead. Both the built-in walk and the script pipeline path end
 * by clearing that flag and then applying the pending requests. The file-level s_RenderManager
 * pointer is the one manager, so Create has to run before GetRenderManager is used.
 */
#include "Runtime/Camera/RenderManager.h"

#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/LightProbeProxyVolumeManager.h"
#include "Runtime/Graphics/FlareManager.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderPipeline.h"

#include "Runtime/Graphics/TextureStreamingManager.h"

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderSetup.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/IntermediateRenderer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    RenderManager* s_RenderManager = nullptr;

    // A bit mask, not an index: wanted textures of 5 (binary 101) contain it, 3 (binary 011) do
    // not.
    constexpr uint32_t kDepthTextureMotionVectors = 4;

    // Callers test the result for null, which is how a camera that is gone drops out of a walk.
    Camera* Resolve(InstanceID id) { return PPtr<Camera>(id).ResolveChecked(); }

    // The pointer test comes before GetGameObject, which hands out a reference and so needs an
    // object to exist.
    bool IsEnabled(const Camera& camera)
    {
        return camera.GetEnabled() && camera.GetGameObjectPtr() != nullptr &&
               camera.GetGameObject().IsActiveInHierarchy();
    }

    void RemoveID(RenderManager::CameraList& list, InstanceID id) { list.remove(id); }

    // Inserts before the first camera of strictly greater depth, so cameras of equal depth keep
    // the order they were added in: depth 1 added to 0, 1, 3 lands just before the 3. Ids that no
    // longer resolve are stepped over. The depth is read only here, so a later change moves the
    // camera only when it is added again.
    void InsertByDepth(RenderManager::CameraList& list, Camera& camera)
    {
        auto it = list.begin();
        for (; it != list.end(); ++it)
        {
            Camera* other = Resolve(*it);
            if (other != nullptr && other->GetDepth() > camera.GetDepth())
                break;
        }
        list.insert(it, camera.GetInstanceID());
    }

    // On false the outputs are left untouched. The casts drop the fraction, so 1919.9 becomes
    // 1919.
    bool CurrentCameraTargetSize(int32_t& width, int32_t& height)
    {
        Camera* camera = s_RenderManager != nullptr ? s_RenderManager->GetCurrentCamera() : nullptr;
        if (camera == nullptr)
            return false;
        const Rectf size = camera->GetCameraTargetSize(false, true);
        width = int32_t(size.width);
        height = int32_t(size.height);
        return true;
    }

    // Unlike the target size, this answers only while the current camera's render is in progress.
    bool RenderingCameraRect(RectInt& rect)
    {
        Camera* camera = s_RenderManager != nullptr ? s_RenderManager->GetCurrentCamera() : nullptr;
        if (camera == nullptr || !camera->IsRenderInProgress())
            return false;
        const Rectf r = camera->GetPixelRectRounded(true);
        rect = RectInt(int32_t(r.x), int32_t(r.y), int32_t(r.width), int32_t(r.height));
        return true;
    }

    RenderObjectInvoker s_RenderObjectInvoker = nullptr;
}

void RenderManager::Create()
{
    if (s_RenderManager == nullptr)
        s_RenderManager = new RenderManager();
    InitializeHaloManager();
    InitializeFlareManager();
    InitializeLightProbeProxyVolumeManager();
}

void RenderManager::Destroy()
{
    if (s_RenderManager == nullptr)
        return;
    // Behaviours outlive the manager; unlink their nodes first.
    while (ListNode<MonoBehaviour>* node = s_RenderManager->m_RenderObjectBehaviours.first())
        node->RemoveFromList();
    delete s_RenderManager;
    // The pointer is cleared before the three cleanups, so GetRenderManagerPtr already gives null
    // while they run.
    s_RenderManager = nullptr;
    CleanupHaloManager();
    CleanupFlareManager();
    CleanupLightProbeProxyVolumeManager();
}

// Dereferences without a test and is valid only between Create and Destroy; code that may run
// outside that span takes the pointer form below and checks it.
RenderManager& GetRenderManager() { return *s_RenderManager; }
RenderManager* GetRenderManagerPtr() { return s_RenderManager; }

Camera* RenderManager::GetCurrentCamera() const { return Resolve(m_CurrentCamera); }

// The stack state is borrowed. Whoever sets it must reset it before the state dies, as
// RenderStacks does with its local one.
void RenderManager::SetCurrentCameraAndStack(Camera* camera, CameraStackRenderingState* stack)
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
    m_CurrentCameraStack = stack;
}

void RenderManager::AddCamera(Camera& camera)
{
    const InstanceID id = camera.GetInstanceID();
    if (m_InsideRender)
    {
        // The latest request wins: adding a camera cancels its queued removal, and RemoveCameraID
        // cancels a queued addition, so an id never waits in both pending lists.
        RemoveID(m_PendingRemovals, id);
        m_PendingAdditions.push_back(id);
        return;
    }
    // Taking the id out of both lists first keeps it listed once, and lets a repeated add re-sort
    // a camera whose depth or target has changed.
    RemoveID(m_PendingAdditions, id);
    RemoveID(m_PendingRemovals, id);
    RemoveID(m_OnScreen, id);
    RemoveID(m_OffScreen, id);
    // The list is chosen by whether the target texture resolves, so an id whose texture is gone
    // counts as on-screen.
    const bool hasTarget = PPtrResolve(camera.GetTargetTextureID()) != nullptr;
    InsertByDepth(hasTarget ? m_OffScreen : m_OnScreen, camera);
}

void RenderManager::RemoveCamera(Camera& camera) { RemoveCameraID(camera.GetInstanceID()); }

void RenderManager::RemoveCameraID(InstanceID id)
{
    RemoveID(m_PendingAdditions, id);
    RemoveID(m_PendingRemovals, id);
    if (m_InsideRender)
        m_PendingRemovals.push_back(id);
    else
    {
        RemoveID(m_OnScreen, id);
        RemoveID(m_OffScreen, id);
    }
    // Falls back to the front of the on-screen list, the lowest depth at insertion, or to 0 for
    // none. During a walk the current camera is left alone; the queued removal reaches this line
    // once the walk has ended.
    if (m_CurrentCamera == id && !m_InsideRender)
        m_CurrentCamera = m_OnScreen.empty() ? 0 : m_OnScreen.front();
}

// Must run with m_InsideRender already false. Otherwise the calls below would only queue the
// requests again and the clears would then lose them. The loops run over copies because
// RemoveCameraID and AddCamera edit the pending lists themselves.
void RenderManager::ApplyPendingChanges()
{
    // By id: a camera destroyed during the walk leaves the lists as well.
    const CameraList removals = m_PendingRemovals;
    for (InstanceID id : removals)
        RemoveCameraID(id);
    m_PendingRemovals.clear();
    const CameraList additions = m_PendingAdditions;
    for (InstanceID id : additions)
        if (Camera* camera = Resolve(id))
            AddCamera(*camera);
    m_PendingAdditions.clear();
}

// Renders one list, stack by stack. The display walk passes the callback on; the texture walk
// drops it and does not look at displayIndex. A display other than 0 still goes through the loop,
// skips its cameras and applies the pending changes.
void RenderManager::RenderStacks(const CameraList& cameras, int32_t displayIndex, RenderManagerCameraCallback callback,
                                 bool displayWalk)
{
    m_InsideRender = true;
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    for (InstanceID id : cameras)
        ids.push_back(id);
    std::vector<CameraStack> stacks;
    BuildCameraStacks(ids, stacks);

    for (size_t s = 0; s < stacks.size(); ++s)
    {
        const CameraStack& stack = stacks[s];
        if (!ShouldRenderCameraStack(stack))
            continue;
        CameraStackRenderingState state;
        // Only the first stack built is flagged as such, even if ShouldRenderCameraStack skips it.
        state.InitFromStack(stack, s == 0);
        m_CurrentCameraStack = &state;
        for (InstanceID id : stack.cameras)
        {
            Camera* camera = Resolve(id);
            if (camera == nullptr)
                continue;
            if (displayWalk)
            {
                // Only display 0 renders cameras; m_TargetDisplay is not read.
                if (displayIndex != 0 || !IsEnabled(*camera))
                    continue;
            }
            else if (!IsEnabled(*camera))
                continue;
            state.SetCurrentCamera(camera);
            m_CurrentCamera = id;
            {
                SceneCullResults results;
                // The enabled test is repeated before and after culling, so a camera switched off
                // by either step is not rendered.
                if (IsEnabled(*camera))
                    camera->Cull(results);
                if (IsEnabled(*camera))
                {
                    camera->TrackVelocity();
                    // The walk's first camera opens the frame.
                    BeginDeviceFrameIfNeeded();
                    camera->Render(results, nullptr, kRenderFlagSetupTarget,
                                   m_Perform != nullptr ? m_Perform : &GetDefaultPerformRenderFunction(),
                                   displayWalk ? callback : nullptr);
                }
            }
            // Runs after the inner scope has ended, so the cull results are destroyed before the
            // camera's intermediate renderers are cleared. It also runs when the camera was
            // switched off part way.
            GetPerCameraIntermediateRenderers().ClearCamera(id, 0);
        }
        // The textures are held until the stack's last camera is done. The member pointer is then
        // cleared because state is a local that dies at the end of this pass.
        state.ReleaseTextures();
        m_CurrentCameraStack = nullptr;
    }
    m_InsideRender = false;
    ApplyPendingChanges();
}

void RenderManager::RenderDisplayCameras(int32_t displayIndex, RenderManagerCameraCallback callback)
{
    // The proxy volumes are brought up to date before any camera renders.
    if (displayIndex == 0)
        if (LightProbeProxyVolumeManager* volumes = GetLightProbeProxyVolumeManager())
            volumes->Update();
    // With a render pipeline asset the script pipeline renders display 0's cameras.
    if (IsScriptableRenderPipelineActive())
    {
        // This return also skips the pipeline call, so one frame over several displays runs the
        // pipeline for display 0 alone.
        if (displayIndex != 0)
            return;
        // Filtered before the call because the pipeline receives plain pointers. The callback is
        // not used on this path, and an empty list still invokes the pipeline.
        std::vector<Camera*> cameras;
        for (InstanceID id : m_OnScreen)
            if (Camera* camera = Resolve(id); camera != nullptr && IsEnabled(*camera))
                cameras.push_back(camera);
        m_InsideRender = true;
        {
            // The context is destroyed inside the flagged span, so camera changes made while it
            // goes away are queued too.
            ScriptableRenderContext context;
            InvokeRenderPipeline(context, cameras.data(), (int32_t)cameras.size(), nullptr, nullptr);
        }
        m_InsideRender = false;
        ApplyPendingChanges();
        return;
    }
    RenderStacks(m_OnScreen, displayIndex, callback, true);
}

void RenderManager::RenderTextureCameras() { RenderStacks(m_OffScreen, 0, nullptr, false); }

// Stops at capacity, so a short buffer loses the tail: with 3 on-screen and 2 off-screen cameras,
// a capacity of 4 drops the last off-screen one. GetAllCamerasCount gives the size that fits them.
int32_t RenderManager::GetAllCameras(Camera** out, int32_t capacity) const
{
    int32_t written = 0;
    for (const CameraList* list : {&m_OnScreen, &m_OffScreen})
        for (InstanceID id : *list)
        {
            if (written >= capacity)
                return written;
            out[written++] = Resolve(id);
        }
    return written;
}

// Projectors are told apart by address and only borrowed; adding one twice keeps one entry. A
// description must be removed before it is destroyed, since node preparation reads through these
// pointers.
void RenderManager::AddProjector(const ProjectorDescription& projector)
{
    if (std::find(m_Projectors.begin(), m_Projectors.end(), &projector) == m_Projectors.end())
        m_Projectors.push_back(&projector);
}

void RenderManager::RemoveProjector(const ProjectorDescription& projector)
{
    m_Projectors.erase(std::remove(m_Projectors.begin(), m_Projectors.end(), &projector), m_Projectors.end());
}

// Looks at the camera's own enabled flag only, not at whether its game object is active, and stops
// at the first match.
bool RenderManager::AnyCameraNeedsMotionVectors() const
{
    for (const CameraList* list : {&m_OnScreen, &m_OffScreen})
        for (InstanceID id : *list)
        {
            Camera* camera = Resolve(id);
            if (camera != nullptr && camera->GetEnabled() &&
                (camera->GetWantedDepthTextures() & kDepthTextureMotionVectors) != 0)
                return true;
        }
    return false;
}

void RenderManager::UpdatePreviousViewProjectionMatrices()
{
    for (const CameraList* list : {&m_OnScreen, &m_OffScreen})
        for (InstanceID id : *list)
            if (Camera* camera = Resolve(id))
                camera->StorePreviousViewProjection();
}

void RenderManager::ResetImplicitAspects()
{
    for (InstanceID id : m_OnScreen)
    {
        Camera* camera = Resolve(id);
        if (camera != nullptr && camera->IsAspectImplicit())
            camera->RestoreImplicitAspect();
    }
}

// Clears by id without resolving, so entries belonging to a destroyed camera that is still listed
// are cleared as well.
void RenderManager::ClearIntermediateRenderers()
{
    for (const CameraList* list : {&m_OnScreen, &m_OffScreen})
        for (InstanceID id : *list)
            GetPerCameraIntermediateRenderers().ClearCamera(id, 0);
}

void RenderManager::InvokeOnRenderObject()
{
    // Nodes go back to the manager's list one at a time before their call,
    // so a behaviour removing itself or others never breaks the walk and
    // one added during the calls waits for the next pass.
    List<MonoBehaviour> pending;
    // A node sits in one list at a time, so push_back takes it out of the first list. That is what
    // makes both loops end.
    while (ListNode<MonoBehaviour>* node = m_RenderObjectBehaviours.first())
        pending.push_back(*node);
    while (ListNode<MonoBehaviour>* node = pending.first())
    {
        m_RenderObjectBehaviours.push_back(*node);
        // Without an invoker the nodes still travel back to the manager's list; just the calls are
        // left out.
        if (s_RenderObjectInvoker != nullptr)
            s_RenderObjectInvoker(*node->owner);
    }
}

void SetRenderObjectInvoker(RenderObjectInvoker invoker) { s_RenderObjectInvoker = invoker; }

RenderTextureCameraQueries GetRenderManagerTextureQueries()
{
    RenderTextureCameraQueries queries;
    queries.currentCameraTargetSize = &CurrentCameraTargetSize;
    queries.renderingCameraRect = &RenderingCameraRect;
    return queries;
}

// Appends to out without clearing it. Ids are looked up in the registry and checked to be cameras,
// and a camera without a transform keeps the point's default position.
void GatherStreamingViewPoints(std::vector<StreamingViewPoint>& out)
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return;
    for (const RenderManager::CameraList* list : {&manager->GetOnScreenCameras(), &manager->GetOffScreenCameras()})
        for (InstanceID id : *list)
        {
            Object* object = FindObjectInRegistry(id);
            if (object == nullptr || !object->Is<Camera>())
                continue;
            Camera& camera = *static_cast<Camera*>(object);
            StreamingViewPoint point;
            if (Transform* transform = camera.GetGameObjectPtr() != nullptr ? camera.GetGameObjectPtr()->QueryComponent<Transform>() : nullptr)
                point.position = transform->GetPosition();
            point.fieldOfView = camera.GetFieldOfView();
            point.pixelHeight = (int32_t)camera.GetPixelRectRounded(true).height;
            out.push_back(point);
        }
}
