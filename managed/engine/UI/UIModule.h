/*
 * Gives scripts typed handles on canvases, their groups and their renderers. Canvas, CanvasGroup
 * and CanvasRenderer are components that sit on objects, while RectTransformUtility and
 * UISystemProfilerApi offer static functions only. Geometry travels from a list of whole UIVertex
 * entries, through the split functions, into one list per attribute, and from there to a renderer
 * as streams or as a mesh. The five managed classes name themselves to the runtime with MRT_CLASS
 * and describe their members in a static Bind, and RegisterUIModuleClasses takes the assembly they
 * belong to.
 */
#pragma once

// The managed face of the UI module ("VezozEngine.UIModule.dll"): canvases
// with the will-render event the engine raises before canvases are rebuilt,
// canvas groups, canvas renderers with their vertex-stream operations, the
// screen-to-rectangle geometry of RectTransformUtility and the UI profiler
// markers.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/Mesh.h"
#include "managed/engine/Graphics/Texture.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/TextRendering/TextRendering.h"

namespace VezozEngine
{
    // Explicit numbers on a fixed 32-bit base, so adding a name in the middle cannot shift the
    // value of another.
    enum class RenderMode : int32_t
    {
        ScreenSpaceOverlay = 0,
        ScreenSpaceCamera = 1,
        WorldSpace = 2,
    };

    // One bit per channel, so a single value can ask for several: TexCoord1, Normal and Tangent
    // together make 1 + 8 + 16 = 25. A scoped enum has no built-in | operator, so combining needs
    // casts to int32_t or an operator written for this type. A further channel would need a bit of
    // its own, the next free one being 32.
    enum class AdditionalCanvasShaderChannels : int32_t
    {
        None = 0,
        TexCoord1 = 1,
        TexCoord2 = 2,
        TexCoord3 = 4,
        Normal = 8,
        Tangent = 16,
    };

    // Mixes per-canvas state with class-wide services: the will-render event, the forced update
    // and the default materials are static and name no canvas.
    class Canvas final : public Behaviour
    {
        MRT_CLASS(Canvas, Behaviour)
    public:
        using WillRenderCanvases = mrt::Action<>;

        // The event belongs to the class and its handlers take no arguments, so a subscriber hears
        // about the update as a whole and has to work out for itself which canvases concern it. It
        // also outlives any single canvas, so a subscriber going away must hand its handler to
        // remove_willRenderCanvases.
        static void add_willRenderCanvases(const mrt::Ref<WillRenderCanvases>& handler);
        static void remove_willRenderCanvases(const mrt::Ref<WillRenderCanvases>& handler);
        // Called by the engine at the start of every canvas update.
        static void SendWillRenderCanvases();
        static void ForceUpdateCanvases();

        // Render mode, root flag, pixel-perfect flag, render order and target display can only be
        // read through this class; scale factor, reference pixels, sorting values and shader
        // channels have setters too.
        RenderMode get_renderMode();
        bool get_isRootCanvas();
        float get_scaleFactor();
        void set_scaleFactor(float value);
        float get_referencePixelsPerUnit();
        void set_referencePixelsPerUnit(float value);
        bool get_pixelPerfect();
        int32_t get_renderOrder();
        bool get_overrideSorting();
        void set_overrideSorting(bool value);
        int32_t get_sortingOrder();
        void set_sortingOrder(int32_t value);
        int32_t get_targetDisplay();
        int32_t get_sortingLayerID();
        void set_sortingLayerID(int32_t value);
        AdditionalCanvasShaderChannels get_additionalShaderChannels();
        void set_additionalShaderChannels(AdditionalCanvasShaderChannels value);
        mrt::Ref<Canvas> get_rootCanvas();
        mrt::Ref<Camera> get_worldCamera();
        static mrt::Ref<Material> GetDefaultCanvasMaterial();
        static mrt::Ref<Material> GetETC1SupportedCanvasMaterial();

        static void Bind(mrt::ClassBuilder<Canvas>& c);
    };

    // Decides whether a screen point seen through a camera may hit the
    // graphics below the component.
    class ICanvasRaycastFilter
    {
    public:
        // Virtual, so that deleting an implementation through a pointer to this interface runs the
        // destructor of the real class.
        virtual ~ICanvasRaycastFilter() = default;
        virtual bool IsRaycastLocationValid(Vector2 sp, const mrt::Ref<Camera>& eventCamera) = 0;
    };

    // Being a raycast filter as well as a Behaviour lets code that holds only an
    // ICanvasRaycastFilter question a group without knowing its type.
    class CanvasGroup final : public Behaviour, public ICanvasRaycastFilter
    {
        // Only the managed base is named here. ICanvasRaycastFilter is a plain C++ interface with
        // no MRT_CLASS of its own.
        MRT_CLASS(CanvasGroup, Behaviour)
    public:
        float get_alpha();
        void set_alpha(float value);
        bool get_interactable();
        void set_interactable(bool value);
        bool get_blocksRaycasts();
        void set_blocksRaycasts(bool value);
        bool get_ignoreParentGroups();
        // Position and camera do not matter: the blocks-raycasts flag answers.
        bool AcceptsRaycastAt(Vector2 screenPoint, mrt::Ref<Camera> eventCamera);
        // Forwards so that the rule lives in one place and both entry points give the same answer.
        // The interface passes the camera by const reference and AcceptsRaycastAt takes it by
        // value, so the reference is copied on the way.
        bool IsRaycastLocationValid(Vector2 sp, const mrt::Ref<Camera>& eventCamera) override { return AcceptsRaycastAt(sp, eventCamera); }

        static void Bind(mrt::ClassBuilder<CanvasGroup>& c);
    };

    // Holds what one element draws: materials by slot, textures, a colour, an optional clip
    // rectangle and geometry. Geometry has three ways in, namely a finished mesh, an array of quad
    // vertices or separate attribute lists.
    class CanvasRenderer final : public Component
    {
        MRT_CLASS(CanvasRenderer, Component)
    public:
        void set_hasPopInstruction(bool value);
        int32_t get_materialCount();
        // Slots count from 0, so index 0 needs a count of at least 1. That is why the overload
        // taking a texture raises the count itself.
        void set_materialCount(int32_t value);
        // Pop materials are counted apart from the ordinary ones and have their own setter,
        // SetPopMaterial.
        void set_popMaterialCount(int32_t value);
        int32_t get_absoluteDepth();
        bool get_hasMoved();
        bool get_cull();
        void set_cull(bool value);

        void SetColor(Color color);
        Color GetColor();
        void EnableRectClipping(Rect rect);
        void DisableRectClipping();
        void SetMaterial(mrt::Ref<Material> material, int32_t index);
        // Slot 0 takes the material (the count raised to 1), the texture is set.
        void SetMaterial(mrt::Ref<Material> material, mrt::Ref<Texture> texture);
        mrt::Ref<Material> GetMaterial(int32_t index);
        // Reads the slot that the material-and-texture overload of SetMaterial fills.
        mrt::Ref<Material> GetMaterial() { return GetMaterial(0); }
        void SetPopMaterial(mrt::Ref<Material> material, int32_t index);
        void SetTexture(mrt::Ref<Texture> texture);
        void SetAlphaTexture(mrt::Ref<Texture> texture);
        void SetMesh(mrt::Ref<Mesh> mesh);
        void Clear();
        // A mesh of the first count vertices, read in whole quads.
        void SetVerticesFromArray(mrt::Ref<mrt::Array<UIVertex>> vertices, int32_t count);
        // The renderer takes the eight attribute lists and the triangle list
        // in its own vertex layout and mesh is left holding the same geometry,
        // as filling mesh from the lists and setting it would; false, with
        // nothing changed, unless the lists hold one count from 1 to 64999
        // and the triangles only indices below it.
        bool TakeStreams(const mrt::Ref<mrt::List<Vector3>>& positions, const mrt::Ref<mrt::List<Color32>>& colors,
                         const mrt::Ref<mrt::List<Vector2>>& uv0S, const mrt::Ref<mrt::List<Vector2>>& uv1S,
                         const mrt::Ref<mrt::List<Vector2>>& uv2S, const mrt::Ref<mrt::List<Vector2>>& uv3S,
                         const mrt::Ref<mrt::List<Vector3>>& normals, const mrt::Ref<mrt::List<Vector4>>& tangents,
                         const mrt::Ref<mrt::List<int32_t>>& indices, const mrt::Ref<Mesh>& mesh);

        // Entry i of each attribute list belongs to vertex i. The attribute lists and the indices
        // come in the same order as in TakeStreams, so the results can be passed on position by
        // position.
        static void SplitUIVertexStreams(mrt::Ref<mrt::List<UIVertex>> verts, mrt::Ref<mrt::List<Vector3>> positions,
                                         mrt::Ref<mrt::List<Color32>> colors, mrt::Ref<mrt::List<Vector2>> uv0S,
                                         mrt::Ref<mrt::List<Vector2>> uv1S, mrt::Ref<mrt::List<Vector2>> uv2S,
                                         mrt::Ref<mrt::List<Vector2>> uv3S, mrt::Ref<mrt::List<Vector3>> normals,
                                         mrt::Ref<mrt::List<Vector4>> tangents, mrt::Ref<mrt::List<int32_t>> indices);
        // Leaves the triangle list out, for callers that keep or build their triangles separately.
        static void SplitUIVertexStreamsWithoutIndices(mrt::Ref<mrt::List<UIVertex>> verts, mrt::Ref<mrt::List<Vector3>> positions,
                                                       mrt::Ref<mrt::List<Color32>> colors, mrt::Ref<mrt::List<Vector2>> uv0S,
                                                       mrt::Ref<mrt::List<Vector2>> uv1S, mrt::Ref<mrt::List<Vector2>> uv2S,
                                                       mrt::Ref<mrt::List<Vector2>> uv3S, mrt::Ref<mrt::List<Vector3>> normals,
                                                       mrt::Ref<mrt::List<Vector4>> tangents);
        // The opposite direction: here verts is the result and the other lists are the source. The
        // parameter types match SplitUIVertexStreams exactly, so calling one in place of the other
        // still compiles and only the name tells them apart.
        static void CreateUIVertexStream(mrt::Ref<mrt::List<UIVertex>> verts, mrt::Ref<mrt::List<Vector3>> positions,
                                         mrt::Ref<mrt::List<Color32>> colors, mrt::Ref<mrt::List<Vector2>> uv0S,
                                         mrt::Ref<mrt::List<Vector2>> uv1S, mrt::Ref<mrt::List<Vector2>> uv2S,
                                         mrt::Ref<mrt::List<Vector2>> uv3S, mrt::Ref<mrt::List<Vector3>> normals,
                                         mrt::Ref<mrt::List<Vector4>> tangents, mrt::Ref<mrt::List<int32_t>> indices);

        static void Bind(mrt::ClassBuilder<CanvasRenderer>& c);
    };

    class RectTransformUtility final : public mrt::Object
    {
        MRT_CLASS(RectTransformUtility, mrt::Object)
    public:
        static Vector2 PixelAdjustPoint(Vector2 point, mrt::Ref<Transform> elementTransform, mrt::Ref<Canvas> canvas);
        static Rect PixelAdjustRect(mrt::Ref<RectTransform> rectTransform, mrt::Ref<Canvas> canvas);
        static bool RectangleContainsScreenPoint(mrt::Ref<RectTransform> rect, Vector2 screenPoint, mrt::Ref<Camera> cam);
        // The return value tells whether there is a point, and the point itself leaves through the
        // pointer, so callers test the result before using it.
        static bool ScreenPointToWorldPointOnRect(mrt::Ref<RectTransform> rect, Vector2 screenPoint, mrt::Ref<Camera> cam,
                                                       Vector3* worldPoint);
        // Follows the same pattern, but the answer lies in the rectangle's own plane and so needs
        // two coordinates instead of three.
        static bool ScreenPointToLocalPointInRectangle(mrt::Ref<RectTransform> rect, Vector2 screenPoint, mrt::Ref<Camera> cam,
                                                       Vector2* localPoint);
        // A screen position has no depth, so it maps to a whole ray. WorldToScreenPoint goes the
        // other way and gives up the depth, returning two coordinates.
        static Ray ScreenPointToRay(mrt::Ref<Camera> cam, Vector2 screenPos);
        static Vector2 WorldToScreenPoint(mrt::Ref<Camera> cam, Vector3 worldPoint);
        static void MirrorLayoutOnAxis(mrt::Ref<RectTransform> rect, int32_t axis, bool keepPositioning, bool recursive);
        static void SwapLayoutAxes(mrt::Ref<RectTransform> rect, bool keepPositioning, bool recursive);
        // (3, 7) becomes (7, 3), and a second call restores the input.
        static Vector2 Transposed(Vector2 input) { return Vector2(input.y, input.x); }

        static void Bind(mrt::ClassBuilder<RectTransformUtility>& c);
    };

    class UISystemProfilerApi final : public mrt::Object
    {
        MRT_CLASS(UISystemProfilerApi, mrt::Object)
    public:
        enum class SampleType : int32_t
        {
            Layout = 0,
            Render = 1,
        };
        // Hands back no token, so the type is all that ties a later EndSample to this call; both
        // must be given the same one.
        static void BeginSample(SampleType type);
        static void EndSample(SampleType type);
        static void AddMarker(mrt::Ref<mrt::String> name, mrt::Ref<Object> obj);

        static void Bind(mrt::ClassBuilder<UISystemProfilerApi>& c);
    };

    // The assembly comes in by reference, so it has to exist before this call.
    void RegisterUIModuleClasses(mrt::Assembly& uiModule);
}
