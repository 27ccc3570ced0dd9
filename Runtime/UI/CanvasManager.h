#pragma once
// The one registry of UI canvases: the drawn-alone canvases in drawing
// order, the renderers with pending changes per canvas, and the canvas work
// of every frame (rect transforms, camera placement, rebuilds, emission to
// the cameras and the overlay drawing after each display's cameras).
#include <cstdint>
#include <map>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/DynamicArray.h"

class Camera;

namespace UI
{
class Canvas;
class CanvasRenderer;

// The calls the canvas manager makes into batch emission, drawing, the
// managed will-render event and the display manager. Tests replace them.
struct CanvasManagerHooks
{
    // Emits the canvas's batches for the camera; counter is raised before
    // each emitted batch.
    void (*emitCanvasBatches)(Canvas& canvas, Camera* camera, uint16_t& counter, bool force) = nullptr;
    void (*drawCanvasImmediate)(Canvas& canvas) = nullptr;
    // The managed SendWillRenderCanvases.
    void (*sendWillRenderCanvases)() = nullptr;
    int32_t (*displayCount)() = nullptr;
    // The rendering size of a display other than the main one.
    Vector2f (*displaySize)(int32_t display) = nullptr;
};
void SetCanvasManagerHooks(const CanvasManagerHooks& hooks);
const CanvasManagerHooks& GetCanvasManagerHooks();

// The camera lists whose cameras get canvas geometry.
enum CanvasCameraLists : uint32_t
{
    kCanvasCamerasOnScreen = 1u << 0,
    kCanvasCamerasOffScreen = 1u << 1,
    kCanvasCamerasAll = kCanvasCamerasOnScreen | kCanvasCamerasOffScreen,
};

class CanvasManager
{
public:
    // Per canvas, the renderers in the order they were marked; a slot that
    // went empty holds null. Each renderer keeps its slot, so marking it
    // again is one look at the list rather than a search.
    typedef std::map<Canvas*, dynamic_array<CanvasRenderer*>> CanvasDirtyRendererSets;

    CanvasManager();
    virtual CanvasManager* GetSelf() { return this; }
    virtual ~CanvasManager();

    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    int32_t GetRenderOrder(const Canvas* canvas) const;
    void SortCanvases();
    static bool CompareCanvases(const Canvas* a, const Canvas* b);
    bool IsListed(const Canvas* canvas) const;
    const dynamic_array<Canvas*>& GetCanvases() const { return m_Canvases; }

    void AddDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer);
    void RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer);
    void RemoveDirtySet(Canvas* canvas);
    void SyncDirtyRenderers(Canvas* canvas);
    const CanvasDirtyRendererSets& GetDirtyRendererSets() const { return m_DirtySets; }

    void UpdateCanvasRectTransforms();
    void PlaceCameraCanvases();
    void UpdateCanvases();
    // lists: CanvasCameraLists bits, the off-screen cameras first.
    void EmitGeometry(uint32_t lists);
    void EmitCanvasesForCamera(Camera& camera);
    void DrawOverlays(int32_t display);

private:
    void BeginOverlayPass(int32_t display);

    dynamic_array<Canvas*> m_Canvases;
    CanvasDirtyRendererSets m_DirtySets;
};

CanvasManager& GetCanvasManager();
CanvasManager* GetCanvasManagerPtr();
// False when the camera callback list refused the registration (the error
// is logged all the same).
bool InitializeCanvasManager();
void CleanupCanvasManager();
Vector2f GetTargetDisplaySize(int32_t display);

// Whether this run lays out no canvas (nobody looks at it or taps it).
bool AreCanvasLayoutsSkipped();

// The frame hooks the manager installs.
void UpdateCanvasRectTransformsHook();
void UpdateCanvasesHook();
void EmitCanvasGeometryHook();
void DrawOverlaysHook(int32_t display);
void EmitCanvasesForCameraCallback(Camera& camera);
// An on-demand camera render: the canvas update, except for preview cameras.
void OnDemandCameraRenderHook(Camera& camera);
}

// Set while the UI module is initialised.
extern bool UIModuleActive;
