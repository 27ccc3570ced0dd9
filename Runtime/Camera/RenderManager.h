#pragma once

// The registry of the active, enabled cameras in render order and the
// driver of each frame's camera work. Cameras are kept by instance id, so a
// camera destroyed while a walk runs resolves to none and is skipped; lists
// changed while a walk runs are changed once it ends. Main thread only.

#include <cstdint>
#include <list>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObjectListNode.h"

class Camera;
class CameraStackRenderingState;
class MonoBehaviour;
class PerformRenderFunction;

// Called for each camera of a display after its flares.
typedef void (*RenderManagerCameraCallback)(Camera& camera);

struct StreamingViewPoint;

struct ProjectorDescription;

class RenderManager
{
public:
    typedef std::list<InstanceID, stl_allocator<InstanceID, kMemCameraId>> CameraList;

    static void Create();
    static void Destroy();

    Camera* GetCurrentCamera() const;
    InstanceID GetCurrentCameraID() const { return m_CurrentCamera; }
    CameraStackRenderingState* GetCurrentCameraStack() const { return m_CurrentCameraStack; }
    void SetCurrentCameraAndStack(Camera* camera, CameraStackRenderingState* stack);

    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);

    void RenderTextureCameras();
    void RenderDisplayCameras(int32_t displayIndex, RenderManagerCameraCallback callback);

    int32_t GetAllCamerasCount() const { return int32_t(m_OnScreen.size() + m_OffScreen.size()); }
    // On-screen cameras in list order, then the off-screen ones; a destroyed
    // camera's slot holds null. Returns the number written.
    int32_t GetAllCameras(Camera** out, int32_t capacity) const;
    const CameraList& GetOnScreenCameras() const { return m_OnScreen; }
    const CameraList& GetOffScreenCameras() const { return m_OffScreen; }

    // Projectors add their nodes to every camera's queue while it is prepared.
    void AddProjector(const ProjectorDescription& projector);
    void RemoveProjector(const ProjectorDescription& projector);
    const std::vector<const ProjectorDescription*>& GetProjectors() const { return m_Projectors; }

    bool AnyCameraNeedsMotionVectors() const;
    void UpdatePreviousViewProjectionMatrices();
    void ResetImplicitAspects();
    void ClearIntermediateRenderers();

    // What the walks hand each culled camera to: the render loop
    // (GetDefaultPerformRenderFunction) unless a test put another here to
    // look at the walk's other steps; null puts the render loop back.
    void SetPerformRenderFunction(PerformRenderFunction* perform) { m_Perform = perform; }

    bool IsInsideRender() const { return m_InsideRender; }
    List<MonoBehaviour>& GetRenderObjectBehaviours() { return m_RenderObjectBehaviours; }
    void InvokeOnRenderObject();

private:
    RenderManager() = default;
    void ApplyPendingChanges();
    void RemoveCameraID(InstanceID id);
    void RenderStacks(const CameraList& cameras, int32_t displayIndex, RenderManagerCameraCallback callback,
                      bool displayWalk);

    InstanceID m_CurrentCamera = 0;
    CameraStackRenderingState* m_CurrentCameraStack = nullptr;
    CameraList m_OnScreen;
    CameraList m_OffScreen;
    CameraList m_PendingAdditions;
    CameraList m_PendingRemovals;
    std::vector<const ProjectorDescription*> m_Projectors;
    PerformRenderFunction* m_Perform = nullptr;
    bool m_InsideRender = false;
    List<MonoBehaviour> m_RenderObjectBehaviours;
};

RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();

// Sends "OnRenderObject" to one script component; the scripting layer sets
// it, since script components live above the cameras.
typedef void (*RenderObjectInvoker)(MonoBehaviour& behaviour);
void SetRenderObjectInvoker(RenderObjectInvoker invoker);

// The render manager's answers to the render textures (the current camera's
// target) and to render setup (the current camera and stack). The engine's
// start-up lends them.
struct RenderTextureCameraQueries;
RenderTextureCameraQueries GetRenderManagerTextureQueries();
// One streaming view point per camera of both lists: its position, vertical
// field of view and viewport pixel height, bias 0.
void GatherStreamingViewPoints(std::vector<StreamingViewPoint>& out);
