/*
 * Keeps the ordered list of canvases and, for each canvas, the renderers waiting to be
 * synchronised, and takes both through the frame. Root rects are driven first, then camera
 * canvases are placed and all canvases updated; after that, world and camera canvases are emitted
 * to cameras, while overlay canvases are drawn directly for each display. List order decides the
 * order of update, emission and drawing. Emission, drawing and the will-render message go through
 * a replaceable hook table, whose null entries skip their step. The free hook functions at the end
 * connect the single manager instance to the player loop and to camera rendering.
 */
#include "Runtime/UI/CanvasManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBatchDrawing.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIScriptingClasses.h"

bool UIModuleActive = false;

namespace UI
{
namespace
{
    CanvasManager* s_Manager = nullptr;

    CanvasManagerHooks MakeDefaultHooks()
    {
        CanvasManagerHooks hooks;
        hooks.emitCanvasBatches = &EmitCanvasBatches;
        hooks.drawCanvasImmediate = &DrawCanvasImmediate;
        hooks.sendWillRenderCanvases = &SendWillRenderCanvases;
        return hooks;
    }
    CanvasManagerHooks s_Hooks = MakeDefaultHooks();

    constexpr uint32_t kClearStencil = 4;
    constexpr float kZTestAlways = 8.0f;
    constexpr float kZTestLessEqual = 4.0f;

    // The property id is looked up on the first call that finds the global shader state and is
    // kept in a static; while it is still -1, later calls try again.
    void SetGUIZTestMode(float value)
    {
        GlobalShaderState* globals = GlobalShaderState::Get();
        if (globals == nullptr)
            return;
        static int32_t s_Name = -1;
        if (s_Name == -1)
            FastPropertyName::Init(s_Name, "vezoz_GUIZTestMode");
        if (s_Name != -1)
            globals->properties.SetFloat(s_Name, 0, value);
    }

    int32_t DisplayCount() { return s_Hooks.displayCount != nullptr ? s_Hooks.displayCount() : 1; }

    // The type is checked before the cast because an id may resolve to nothing or to an object
    // that is not a camera.
    Camera* ResolveCamera(InstanceID id)
    {
        Object* object = PPtrResolve(id);
        return object != nullptr && object->Is<Camera>() ? static_cast<Camera*>(object) : nullptr;
    }

    // The counter goes by reference, so the hook can advance it and the next canvas or camera of
    // the same pass carries on from there.
    void Emit(Canvas& canvas, Camera* camera, uint16_t& counter, bool force)
    {
        if (s_Hooks.emitCanvasBatches != nullptr)
            s_Hooks.emitCanvasBatches(canvas, camera, counter, force);
    }
}

// Replaces the whole table, so a caller that wants to change one entry should start from a copy of
// GetCanvasManagerHooks.
void SetCanvasManagerHooks(const CanvasManagerHooks& hooks) { s_Hooks = hooks; }
const CanvasManagerHooks& GetCanvasManagerHooks() { return s_Hooks; }

CanvasManager::CanvasManager() : m_Canvases(kMemRenderer) {}

CanvasManager::~CanvasManager() = default;

// ---------------------------------------------------------------------------
// The list

bool CanvasManager::IsListed(const Canvas* canvas) const
{
    return std::find(m_Canvases.begin(), m_Canvases.end(), canvas) != m_Canvases.end();
}

void CanvasManager::AddCanvas(Canvas* canvas)
{
    if (canvas == nullptr || IsListed(canvas))
        return;
    // An overlay canvas goes in front of the first canvas with a higher sorting order, hence
    // behind its equals: adding order 5 to 0, 5, 10 puts it at index 2. Canvases of other modes
    // are appended, and SortCanvases sets the full order.
    if (canvas->GetRenderMode() == kRenderModeOverlay)
    {
        const int32_t order = canvas->GetSortingOrder();
        for (size_t i = 0; i < m_Canvases.size(); ++i)
        {
            if (m_Canvases[i]->GetSortingOrder() > order)
            {
                m_Canvases.insert(m_Canvases.begin() + i, canvas);
                return;
            }
        }
    }
    m_Canvases.push_back(canvas);
}

void CanvasManager::RemoveCanvas(Canvas* canvas)
{
    auto it = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    if (it != m_Canvases.end())
        m_Canvases.erase(it);
    // Done even if the canvas was not listed, because the dirty sets are keyed by canvas pointer
    // and must not keep an entry for one that has left.
    RemoveDirtySet(canvas);
}

int32_t CanvasManager::GetRenderOrder(const Canvas* canvas) const
{
    // A canvas that is not listed gets the list's size, one past the last valid position.
    auto it = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    return static_cast<int32_t>(it - m_Canvases.begin());
}

// Mode decides first, in ascending value. Camera canvases then go from far to near, so a plane
// distance of 100 precedes 10, and overlays go from low to high sorting order. The instance id
// settles what is left; without it std::sort, which is not stable, could swap equal canvases from
// one sort to the next.
bool CanvasManager::CompareCanvases(const Canvas* a, const Canvas* b)
{
    const int32_t modeA = a->GetRenderMode();
    const int32_t modeB = b->GetRenderMode();
    if (modeA != modeB)
        return modeA < modeB;
    if (modeA == kRenderModeCamera && a->GetRootCanvas().GetPlaneDistance() != b->GetRootCanvas().GetPlaneDistance())
        return a->GetRootCanvas().GetPlaneDistance() > b->GetRootCanvas().GetPlaneDistance();
    if (modeA == kRenderModeOverlay && a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    return a->GetInstanceID() < b->GetInstanceID();
}

void CanvasManager::SortCanvases() { std::sort(m_Canvases.begin(), m_Canvases.end(), &CompareCanvases); }

// ---------------------------------------------------------------------------
// Dirty renderers

namespace
{
    // A renderer remembers only a slot number, which may be left over from a cleared list or from
    // another canvas. Comparing the pointer stored there proves membership without a search.
    bool HoldsAt(const dynamic_array<CanvasRenderer*>& renderers, uint32_t slot, const CanvasRenderer* renderer)
    {
        return slot < renderers.size() && renderers[slot] == renderer;
    }
}

void CanvasManager::AddDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    if (canvas == nullptr || canvas->GetGameObjectPtr() == nullptr || !canvas->GetGameObject().IsActiveInHierarchy())
        return;
    auto it = m_DirtySets.find(canvas);
    if (it == m_DirtySets.end())
        it = m_DirtySets.emplace(canvas, dynamic_array<CanvasRenderer*>(kMemRenderer)).first;
    dynamic_array<CanvasRenderer*>& renderers = it->second;
    if (HoldsAt(renderers, renderer->GetDirtySlot(), renderer))
        return;
    // The slot is the index the push below fills: with three entries the renderer gets slot 3.
    // Once a synchronisation has emptied the list, slot 3 no longer matches and the renderer can
    // be added again.
    renderer->SetDirtySlot(uint32_t(renderers.size()));
    renderers.push_back(renderer);
}

void CanvasManager::RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    if (canvas == nullptr)
        return;
    auto it = m_DirtySets.find(canvas);
    // The entry is nulled rather than erased, since erasing would shift later renderers away from
    // their remembered slots. SyncDirtyRenderers skips the nulls.
    if (it != m_DirtySets.end() && HoldsAt(it->second, renderer->GetDirtySlot(), renderer))
        it->second[renderer->GetDirtySlot()] = nullptr;
}

void CanvasManager::RemoveDirtySet(Canvas* canvas)
{
    if (canvas != nullptr)
        m_DirtySets.erase(canvas);
}

void CanvasManager::SyncDirtyRenderers(Canvas* canvas)
{
    auto it = m_DirtySets.find(canvas);
    if (it == m_DirtySets.end())
        return;
    // A synchronisation may not add to the list it walks.
    dynamic_array<CanvasRenderer*> renderers(kMemTempAlloc);
    renderers.assign(it->second.begin(), it->second.end());
    // Cleared before the loop, so a renderer that is marked dirty again while synchronising lands
    // in the emptied list and waits for the next call; clearing afterwards would lose it.
    it->second.clear();
    for (CanvasRenderer* renderer : renderers)
        if (renderer != nullptr)
            renderer->SyncRendererChanges();
}

// ---------------------------------------------------------------------------
// Frame work

void CanvasManager::UpdateCanvasRectTransforms()
{
    for (size_t i = 0; i < m_Canvases.size(); ++i)
        m_Canvases[i]->DriveRectTransform(false);
}

void CanvasManager::PlaceCameraCanvases()
{
    for (size_t i = 0; i < m_Canvases.size(); ++i)
        if (m_Canvases[i]->GetRenderMode() == kRenderModeCamera)
            m_Canvases[i]->PlaceInFrontOfCamera();
}

void CanvasManager::UpdateCanvases()
{
    // Sent before the first canvas is updated, so what the receivers change is already in place
    // for this same pass.
    if (s_Hooks.sendWillRenderCanvases != nullptr)
        s_Hooks.sendWillRenderCanvases();
    for (size_t i = 0; i < m_Canvases.size(); ++i)
        m_Canvases[i]->UpdateCanvas(false);
}

// World canvases go to every camera in the chosen lists, camera canvases only to the camera of
// their root canvas. Overlay canvases are passed over, as DrawOverlays handles them. The counter
// starts at 0 on each call and runs on across canvases and cameras.
void CanvasManager::EmitGeometry(uint32_t lists)
{
    RenderManager* renders = GetRenderManagerPtr();
    if (renders == nullptr)
        return;
    uint16_t counter = 0;
    for (size_t i = 0; i < m_Canvases.size(); ++i)
    {
        Canvas& canvas = *m_Canvases[i];
        const int32_t mode = canvas.GetRenderMode();
        if (mode == kRenderModeOverlay)
            continue;
        Camera* own = mode == kRenderModeCamera ? canvas.GetRootCanvas().GetCamera() : nullptr;
        for (uint32_t bit : {uint32_t(kCanvasCamerasOffScreen), uint32_t(kCanvasCamerasOnScreen)})
        {
            if ((lists & bit) == 0)
                continue;
            const RenderManager::CameraList& cameras =
                bit == kCanvasCamerasOffScreen ? renders->GetOffScreenCameras() : renders->GetOnScreenCameras();
            for (InstanceID id : cameras)
            {
                Camera* camera = ResolveCamera(id);
                // A camera canvas without a camera has a null own, and the null test on camera
                // keeps the two from matching, so it is not emitted.
                if (camera != nullptr && (mode == kRenderModeWorld || camera == own))
                    Emit(canvas, camera, counter, false);
            }
        }
    }
}

// Applies the same mode rules as EmitGeometry to a single camera, but passes force as true and
// uses a counter of its own.
void CanvasManager::EmitCanvasesForCamera(Camera& camera)
{
    uint16_t counter = 0;
    for (size_t i = 0; i < m_Canvases.size(); ++i)
    {
        Canvas& canvas = *m_Canvases[i];
        const int32_t mode = canvas.GetRenderMode();
        if (mode == kRenderModeWorld || (mode == kRenderModeCamera && canvas.GetRootCanvas().GetCamera() == &camera))
            Emit(canvas, &camera, counter, true);
    }
}

void CanvasManager::BeginOverlayPass(int32_t display)
{
    const Vector2f size = GetTargetDisplaySize(display);
    if (GfxDevice* device = GetGfxDevicePtr())
    {
        // Only the stencil flag is passed, as the overlays are drawn on top of the image already
        // in the target.
        device->Clear(kClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        const int32_t left = static_cast<int32_t>(std::floor(0.0f + 0.5f));
        const int32_t bottom = static_cast<int32_t>(std::floor(0.0f + 0.5f));
        // Adding 0.5 before the cast rounds to the nearest pixel: 1080.6 gives 1081, and 1920.0
        // stays 1920.
        const int32_t width = static_cast<int32_t>(size.x + 0.5f) - left;
        const int32_t height = static_cast<int32_t>(size.y + 0.5f) - bottom;
        device->SetViewport(RectInt(left, bottom, width, height));
        const float w = static_cast<float>(width);
        const float h = static_cast<float>(height);
        // For 1920 x 1080 this is about (1920, 1080, 1.00052, 1.00093); shaders can subtract 1
        // from z and w to get the size of a pixel.
        SetBuiltinVector(*device, "_ScreenParams", Vector4f(w, h, 1.0f + 1.0f / w, 1.0f + 1.0f / h));
    }
    // Keeps scene depth from hiding overlays. The setting is global and stays until DrawOverlays
    // puts less-equal back.
    SetGUIZTestMode(kZTestAlways);
}

void CanvasManager::DrawOverlays(int32_t display)
{
    bool begun = false;
    for (size_t i = 0; i < m_Canvases.size(); ++i)
    {
        Canvas& canvas = *m_Canvases[i];
        if (canvas.GetRootCanvas().GetTargetDisplay() != display || canvas.GetRenderMode() != kRenderModeOverlay)
            continue;
        // The pass is set up at the first matching canvas, so a display without overlays has
        // neither its stencil cleared nor its viewport changed.
        if (!begun)
        {
            BeginOverlayPass(display);
            begun = true;
        }
        if (s_Hooks.drawCanvasImmediate != nullptr)
            s_Hooks.drawCanvasImmediate(canvas);
    }
    SetGUIZTestMode(kZTestLessEqual);
}

// ---------------------------------------------------------------------------
// The instance and its hooks

Vector2f GetTargetDisplaySize(int32_t display)
{
    // Display 0, a negative index or one past the count gets the main screen's size. With two
    // displays, only display 1 asks the hook.
    if (display > 0 && display < DisplayCount() && s_Hooks.displaySize != nullptr)
        return s_Hooks.displaySize(display);
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight()));
}

// Valid only between InitializeCanvasManager and CleanupCanvasManager; code that may run outside
// that span should test GetCanvasManagerPtr instead.
CanvasManager& GetCanvasManager() { return *s_Manager; }
CanvasManager* GetCanvasManagerPtr() { return s_Manager; }

bool AreCanvasLayoutsSkipped() { return ArePlayerCanvasUpdatesSkipped(); }

void UpdateCanvasRectTransformsHook()
{
    // A run nobody looks at lays out no canvas, the root rects included.
    if (s_Manager != nullptr && !ArePlayerCanvasUpdatesSkipped())
        s_Manager->UpdateCanvasRectTransforms();
}

void UpdateCanvasesHook()
{
    if (s_Manager == nullptr)
        return;
    // Placement comes first so that UpdateCanvas works with this frame's position in front of the
    // camera.
    s_Manager->PlaceCameraCanvases();
    s_Manager->UpdateCanvases();
}

void EmitCanvasGeometryHook()
{
    if (s_Manager == nullptr)
        return;
    // Two calls finish every off-screen camera before any on-screen one and restart the counter
    // between them. One call with both bits would alternate between the lists for each canvas and
    // share a single counter.
    s_Manager->EmitGeometry(kCanvasCamerasOffScreen);
    s_Manager->EmitGeometry(kCanvasCamerasOnScreen);
}

void DrawOverlaysHook(int32_t display)
{
    if (s_Manager != nullptr)
        s_Manager->DrawOverlays(display);
}

void EmitCanvasesForCameraCallback(Camera& camera)
{
    if (s_Manager != nullptr)
        s_Manager->EmitCanvasesForCamera(camera);
}

// The camera is ignored: a render on demand places and updates all canvases, not just those it
// shows.
void OnDemandCameraRenderHook(Camera&) { UpdateCanvasesHook(); }

bool InitializeCanvasManager()
{
    if (s_Manager == nullptr)
        s_Manager = new CanvasManager();
    SetPlayerLoopSystemCallback("EarlyUpdate/UpdateCanvasRectTransform", &UpdateCanvasRectTransformsHook);
    SetPlayerLoopSystemCallback("PostLateUpdate/UpdateCanvasRectTransform", &UpdateCanvasRectTransformsHook);
    CallbackArray<Camera&>& callbacks = GetCameraBeforeRenderCallbacks();
    // Read before registering, because the registration itself may fill the last place. The result
    // tells the caller whether the camera callback found room; the manager and the loop callbacks
    // are set up either way.
    const bool room = callbacks.GetCount() < CallbackArrayBase::kMaxCallback;
    RegisterCallbackInList(callbacks, reinterpret_cast<CallbackArrayBase::GenericFunction>(&EmitCanvasesForCameraCallback),
                           nullptr, nullptr);
    return room;
}

void CleanupCanvasManager()
{
    // The callbacks are removed before the manager is deleted, and the pointer is then nulled, so
    // hooks called later find no manager and return.
    GetCameraBeforeRenderCallbacks().Unregister(&EmitCanvasesForCameraCallback);
    SetPlayerLoopSystemCallback("PostLateUpdate/UpdateCanvasRectTransform", nullptr);
    SetPlayerLoopSystemCallback("EarlyUpdate/UpdateCanvasRectTransform", nullptr);
    delete s_Manager;
    s_Manager = nullptr;
}
}
