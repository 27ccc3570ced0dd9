/*
 * Connects the managed canvas, canvas group and canvas renderer to the engine's internal calls,
 * and computes here what needs no engine call of its own: the will-render event, meshes built from
 * quads, the meeting of screen rays with a rect's plane, and the mirroring of layouts. Most
 * methods only pass the receiver and raw pointers on and turn what comes back into typed
 * references. The will-render handler list is the only state kept here, and a mutex guards it
 * because threads may change it while it is being sent. The Bind functions publish methods by
 * name, and the registration at the end adds the classes to their assembly.
 */
#include "managed/engine/UI/UIModule.h"
#include "managed/engine/UI/CanvasUpdates.h"

#include <mutex>

#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Math/Quaternion.h"

// Names the list that the slots header below expands into the icall functions used in this file,
// so it has to be defined before that include.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/UIModule.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        // Guards s_WillRenderCanvases. It is held only while the reference is read or replaced,
        // not while handlers run.
        std::mutex s_WillRenderMutex;
        // Null until a handler is added, which is why the sender tests it before invoking.
        mrt::Ref<Canvas::WillRenderCanvases> s_WillRenderCanvases;

        // Uses the engine object's own conversion to bool instead of a pointer test, so a wrapper
        // whose native object was destroyed counts as absent, just as a null reference does.
        bool Alive(const mrt::Ref<Object>& object) { return Object::op_Implicit(object); }
    }

    // Canvas --------------------------------------------------------------------

    void Canvas::add_willRenderCanvases(const mrt::Ref<WillRenderCanvases>& handler)
    {
        // Reading the old list, combining and storing have to be one step. If two threads combined
        // with the same old list, the later store would drop the other's handler.
        std::lock_guard<std::mutex> lock(s_WillRenderMutex);
        s_WillRenderCanvases = WillRenderCanvases::Combine(s_WillRenderCanvases, handler);
    }

    void Canvas::remove_willRenderCanvases(const mrt::Ref<WillRenderCanvases>& handler)
    {
        // Removal reads and replaces the list as well, so it needs the same lock as adding.
        std::lock_guard<std::mutex> lock(s_WillRenderMutex);
        s_WillRenderCanvases = WillRenderCanvases::Remove(s_WillRenderCanvases, handler);
    }

    void Canvas::SendWillRenderCanvases()
    {
        // The list is taken under the lock but invoked outside it. A handler may therefore add or
        // remove handlers without locking the mutex a second time on its own thread, which
        // std::mutex doesn't allow. The local reference keeps the list alive meanwhile. A handler
        // removed on another thread after the copy can still run once more.
        mrt::Ref<WillRenderCanvases> handlers;
        {
            std::lock_guard<std::mutex> lock(s_WillRenderMutex);
            handlers = s_WillRenderCanvases;
        }
        if (handlers)
            handlers->Invoke();
    }

    // Runs the handlers on the calling thread before it returns; with no handlers it does nothing.
    void Canvas::ForceUpdateCanvases() { SendWillRenderCanvases(); }

    // Asks the engine on every call and keeps no copy of the answer.
    bool CanvasUpdatesSkipped() { return icall::Canvas::AreUpdatesSkipped(); }

    // The engine returns a plain integer, which is cast without a range check, so RenderMode has
    // to keep the engine's numbering.
    RenderMode Canvas::get_renderMode() { return static_cast<RenderMode>(icall::Canvas::get_renderMode(this)); }
    bool Canvas::get_isRootCanvas() { return icall::Canvas::get_isRootCanvas(this); }
    float Canvas::get_scaleFactor() { return icall::Canvas::get_scaleFactor(this); }
    // The value goes on unchecked and the engine applies the limits: NaN leaves the old factor in
    // place, and 0 is stored as 0.0001. What is read back can thus differ from what was set.
    void Canvas::set_scaleFactor(float value) { icall::Canvas::set_scaleFactor(this, value); }
    float Canvas::get_referencePixelsPerUnit() { return icall::Canvas::get_referencePixelsPerUnit(this); }
    void Canvas::set_referencePixelsPerUnit(float value) { icall::Canvas::set_referencePixelsPerUnit(this, value); }
    bool Canvas::get_pixelPerfect() { return icall::Canvas::get_pixelPerfect(this); }
    int32_t Canvas::get_renderOrder() { return icall::Canvas::get_renderOrder(this); }
    bool Canvas::get_overrideSorting() { return icall::Canvas::get_overrideSorting(this); }
    void Canvas::set_overrideSorting(bool value) { icall::Canvas::set_overrideSorting(this, value); }
    int32_t Canvas::get_sortingOrder() { return icall::Canvas::get_sortingOrder(this); }
    // The parameter has 32 bits but the engine keeps a signed 16-bit order, so only values from
    // -32768 to 32767 read back unchanged.
    void Canvas::set_sortingOrder(int32_t value) { icall::Canvas::set_sortingOrder(this, value); }
    int32_t Canvas::get_targetDisplay() { return icall::Canvas::get_targetDisplay(this); }
    int32_t Canvas::get_sortingLayerID() { return icall::Canvas::get_sortingLayerID(this); }
    void Canvas::set_sortingLayerID(int32_t value) { icall::Canvas::set_sortingLayerID(this, value); }
    AdditionalCanvasShaderChannels Canvas::get_additionalShaderChannels()
    {
        return static_cast<AdditionalCanvasShaderChannels>(icall::Canvas::get_additionalShaderChannels(this));
    }
    void Canvas::set_additionalShaderChannels(AdditionalCanvasShaderChannels value)
    {
        icall::Canvas::set_additionalShaderChannels(this, static_cast<int32_t>(value));
    }
    // The internal call returns an untyped object, so mrt::As has to give it its class. For a root
    // canvas the result is the canvas itself.
    mrt::Ref<Canvas> Canvas::get_rootCanvas() { return mrt::As<Canvas>(icall::Canvas::get_rootCanvas(this)); }
    mrt::Ref<Camera> Canvas::get_worldCamera() { return mrt::As<Camera>(icall::Canvas::get_worldCamera(this)); }
    // Repeated calls return the same wrapper while its native material lives, so a change to it
    // shows for everyone who uses the default. Once the material was destroyed, the next call
    // returns a new one.
    mrt::Ref<Material> Canvas::GetDefaultCanvasMaterial() { return mrt::As<Material>(icall::Canvas::GetDefaultCanvasMaterial()); }
    mrt::Ref<Material> Canvas::GetETC1SupportedCanvasMaterial()
    {
        return mrt::As<Material>(icall::Canvas::GetETC1SupportedCanvasMaterial());
    }

    void Canvas::Bind(mrt::ClassBuilder<Canvas>& c)
    {
        c.Method("add_willRenderCanvases", &Canvas::add_willRenderCanvases);
        c.Method("remove_willRenderCanvases", &Canvas::remove_willRenderCanvases);
        // The engine looks this method up by its name when it fills its table of UI classes. If
        // the name isn't found, it logs an error and canvas updates go on without running the
        // handlers.
        c.Method("SendWillRenderCanvases", &Canvas::SendWillRenderCanvases);
        c.Method("ForceUpdateCanvases", &Canvas::ForceUpdateCanvases);
        c.Method("get_isRootCanvas", &Canvas::get_isRootCanvas);
        c.Method("get_scaleFactor", &Canvas::get_scaleFactor);
        c.Method("set_scaleFactor", &Canvas::set_scaleFactor);
        c.Method("get_sortingOrder", &Canvas::get_sortingOrder);
        c.Method("set_sortingOrder", &Canvas::set_sortingOrder);
        c.Method("get_rootCanvas", &Canvas::get_rootCanvas);
        c.Method("get_worldCamera", &Canvas::get_worldCamera);
        c.Method("GetDefaultCanvasMaterial", &Canvas::GetDefaultCanvasMaterial);
        c.Method("GetETC1SupportedCanvasMaterial", &Canvas::GetETC1SupportedCanvasMaterial);
    }

    // CanvasGroup ---------------------------------------------------------------

    float CanvasGroup::get_alpha() { return icall::CanvasGroup::get_alpha(this); }
    void CanvasGroup::set_alpha(float value) { icall::CanvasGroup::set_alpha(this, value); }
    bool CanvasGroup::get_interactable() { return icall::CanvasGroup::get_interactable(this); }
    void CanvasGroup::set_interactable(bool value) { icall::CanvasGroup::set_interactable(this, value); }
    bool CanvasGroup::get_blocksRaycasts() { return icall::CanvasGroup::get_blocksRaycasts(this); }
    void CanvasGroup::set_blocksRaycasts(bool value) { icall::CanvasGroup::set_blocksRaycasts(this, value); }
    bool CanvasGroup::get_ignoreParentGroups() { return icall::CanvasGroup::get_ignoreParentGroups(this); }
    // Neither the point nor the camera matters, and parent groups aren't consulted here: the
    // group's own flag is the whole answer.
    bool CanvasGroup::AcceptsRaycastAt(Vector2, mrt::Ref<Camera>) { return get_blocksRaycasts(); }

    void CanvasGroup::Bind(mrt::ClassBuilder<CanvasGroup>& c)
    {
        c.Method("get_alpha", &CanvasGroup::get_alpha);
        c.Method("set_alpha", &CanvasGroup::set_alpha);
        c.Method("get_blocksRaycasts", &CanvasGroup::get_blocksRaycasts);
        c.Method("AcceptsRaycastAt", &CanvasGroup::AcceptsRaycastAt);
        // Declares the interface to the runtime, so that a group can also be treated as an
        // ICanvasRaycastFilter and not only as its own class.
        c.Implements<ICanvasRaycastFilter>();
    }

    // CanvasRenderer ------------------------------------------------------------

    void CanvasRenderer::set_hasPopInstruction(bool value) { icall::CanvasRenderer::set_hasPopInstruction(this, value); }
    int32_t CanvasRenderer::get_materialCount() { return icall::CanvasRenderer::get_materialCount(this); }
    void CanvasRenderer::set_materialCount(int32_t value) { icall::CanvasRenderer::set_materialCount(this, value); }
    void CanvasRenderer::set_popMaterialCount(int32_t value) { icall::CanvasRenderer::set_popMaterialCount(this, value); }
    // Gives -1 for a renderer that is under no canvas, so callers can't take the result as an
    // index without a test.
    int32_t CanvasRenderer::get_absoluteDepth() { return icall::CanvasRenderer::get_absoluteDepth(this); }
    bool CanvasRenderer::get_hasMoved() { return icall::CanvasRenderer::get_hasMoved(this); }
    bool CanvasRenderer::get_cull() { return icall::CanvasRenderer::get_cull(this); }
    void CanvasRenderer::set_cull(bool value) { icall::CanvasRenderer::set_cull(this, value); }

    // The engine takes the colour by address. It points at this method's own parameter and is good
    // only for the length of the call.
    void CanvasRenderer::SetColor(Color color) { icall::CanvasRenderer::SetColor_Injected(this, &color); }
    Color CanvasRenderer::GetColor()
    {
        // The engine writes its result into this local through the pointer, which is then returned
        // by value.
        Color color;
        icall::CanvasRenderer::GetColor_Injected(this, &color);
        return color;
    }
    void CanvasRenderer::EnableRectClipping(Rect rect) { icall::CanvasRenderer::EnableRectClipping_Injected(this, &rect); }
    void CanvasRenderer::DisableRectClipping() { icall::CanvasRenderer::DisableRectClipping(this); }
    void CanvasRenderer::SetMaterial(mrt::Ref<Material> material, int32_t index)
    {
        // The index isn't checked here. The by-value reference keeps the material alive until the
        // call returns, as the engine is handed only a bare pointer.
        icall::CanvasRenderer::SetMaterial(this, material.Get(), index);
    }
    void CanvasRenderer::SetMaterial(mrt::Ref<Material> material, mrt::Ref<Texture> texture)
    {
        // Slot 0 has to exist before a material can go into it. The maximum turns a count of 0
        // into 1 and leaves 3 at 3, so slots that are already in use aren't cut off.
        set_materialCount(std::max(1, get_materialCount()));
        SetMaterial(material, 0);
        SetTexture(texture);
    }
    mrt::Ref<Material> CanvasRenderer::GetMaterial(int32_t index)
    {
        // An index past the slots gives a null reference and no exception, for example index 3
        // with three slots.
        return mrt::As<Material>(icall::CanvasRenderer::GetMaterial(this, index));
    }
    void CanvasRenderer::SetPopMaterial(mrt::Ref<Material> material, int32_t index)
    {
        icall::CanvasRenderer::SetPopMaterial(this, material.Get(), index);
    }
    void CanvasRenderer::SetTexture(mrt::Ref<Texture> texture) { icall::CanvasRenderer::SetTexture(this, texture.Get()); }
    void CanvasRenderer::SetAlphaTexture(mrt::Ref<Texture> texture) { icall::CanvasRenderer::SetAlphaTexture(this, texture.Get()); }
    void CanvasRenderer::SetMesh(mrt::Ref<Mesh> mesh) { icall::CanvasRenderer::SetMesh(this, mesh.Get()); }
    void CanvasRenderer::Clear() { icall::CanvasRenderer::Clear(this); }

    // Sorts the vertices into one list per attribute, builds a temporary mesh from them and hands
    // that to the renderer. The array is read in whole quads, so its length has to cover count
    // rounded up to a multiple of four: a count of 5 reads entries 0 to 7. With a count of zero or
    // less no vertex is read and the mesh stays empty.
    void CanvasRenderer::SetVerticesFromArray(mrt::Ref<mrt::Array<UIVertex>> vertices, int32_t count)
    {
        mrt::Ref<Mesh> mesh = Mesh::New();
        auto positions = mrt::New<mrt::List<Vector3>>();
        auto colors = mrt::New<mrt::List<Color32>>();
        mrt::Ref<mrt::List<Vector2>> uvs[4] = {mrt::New<mrt::List<Vector2>>(), mrt::New<mrt::List<Vector2>>(),
                                               mrt::New<mrt::List<Vector2>>(), mrt::New<mrt::List<Vector2>>()};
        auto normals = mrt::New<mrt::List<Vector3>>();
        auto tangents = mrt::New<mrt::List<Vector4>>();
        auto indices = mrt::New<mrt::List<int32_t>>();
        for (int32_t i = 0; i < count; i += 4)
        {
            for (int32_t k = 0; k < 4; ++k)
            {
                // The array's own bounds check raises past its end.
                const UIVertex& v = (*vertices)[i + k];
                // Every vertex adds one entry to each of the eight attribute lists, so they stay
                // equally long and one index means the same vertex in all of them.
                positions->Add(v.position);
                colors->Add(v.color);
                uvs[0]->Add(v.uv0);
                uvs[1]->Add(v.uv1);
                uvs[2]->Add(v.uv2);
                uvs[3]->Add(v.uv3);
                normals->Add(v.normal);
                tangents->Add(v.tangent);
            }
            // Two triangles share the diagonal from corner 0 to corner 2. Adding i moves them to
            // the current quad, so the second quad yields 4, 5, 6, 6, 7, 4.
            for (int32_t k : {0, 1, 2, 2, 3, 0})
                indices->Add(i + k);
        }
        // The positions go in first and the triangles last, so that the vertices exist by the time
        // indices refer to them.
        mesh->SetVertices(positions);
        mesh->SetColors(colors);
        mesh->SetNormals(normals);
        mesh->SetTangents(tangents);
        for (int32_t channel = 0; channel < 4; ++channel)
            mesh->SetUVs(channel, uvs[channel]);
        mesh->SetTriangles(indices, 0, true, 0);
        SetMesh(mesh);
        // The mesh serves only to carry the data into SetMesh. Without this line each call would
        // leave another mesh object behind.
        Object::DestroyImmediate(mesh);
    }

    bool CanvasRenderer::TakeStreams(const mrt::Ref<mrt::List<Vector3>>& positions, const mrt::Ref<mrt::List<Color32>>& colors,
                                     const mrt::Ref<mrt::List<Vector2>>& uv0S, const mrt::Ref<mrt::List<Vector2>>& uv1S,
                                     const mrt::Ref<mrt::List<Vector2>>& uv2S, const mrt::Ref<mrt::List<Vector2>>& uv3S,
                                     const mrt::Ref<mrt::List<Vector3>>& normals, const mrt::Ref<mrt::List<Vector4>>& tangents,
                                     const mrt::Ref<mrt::List<int32_t>>& indices, const mrt::Ref<Mesh>& mesh)
    {
        // The lists go over as bare pointers in a fixed order. The four uv lists share a type, as
        // do positions and normals, so a swapped pair would still compile and end up in the wrong
        // channel. The engine's bool is returned as it is.
        return icall::CanvasRenderer::TakeStreamsInternal(this, positions.Get(), colors.Get(), uv0S.Get(), uv1S.Get(), uv2S.Get(),
                                                          uv3S.Get(), normals.Get(), tangents.Get(), indices.Get(), mesh.Get());
    }

    // Fills the attribute lists and the index list in two engine calls. The indices number the
    // vertices one by one and form no triangles: four vertices give four indices. An empty vertex
    // list leaves all the lists empty.
    void CanvasRenderer::SplitUIVertexStreams(mrt::Ref<mrt::List<UIVertex>> verts, mrt::Ref<mrt::List<Vector3>> positions,
                                              mrt::Ref<mrt::List<Color32>> colors, mrt::Ref<mrt::List<Vector2>> uv0S,
                                              mrt::Ref<mrt::List<Vector2>> uv1S, mrt::Ref<mrt::List<Vector2>> uv2S,
                                              mrt::Ref<mrt::List<Vector2>> uv3S, mrt::Ref<mrt::List<Vector3>> normals,
                                              mrt::Ref<mrt::List<Vector4>> tangents, mrt::Ref<mrt::List<int32_t>> indices)
    {
        SplitUIVertexStreamsWithoutIndices(verts, positions, colors, uv0S, uv1S, uv2S, uv3S, normals, tangents);
        icall::CanvasRenderer::SplitIndicesStreamsInternal(verts.Get(), indices.Get());
    }

    void CanvasRenderer::SplitUIVertexStreamsWithoutIndices(mrt::Ref<mrt::List<UIVertex>> verts,
                                                            mrt::Ref<mrt::List<Vector3>> positions,
                                                            mrt::Ref<mrt::List<Color32>> colors, mrt::Ref<mrt::List<Vector2>> uv0S,
                                                            mrt::Ref<mrt::List<Vector2>> uv1S, mrt::Ref<mrt::List<Vector2>> uv2S,
                                                            mrt::Ref<mrt::List<Vector2>> uv3S, mrt::Ref<mrt::List<Vector3>> normals,
                                                            mrt::Ref<mrt::List<Vector4>> tangents)
    {
        // What the target lists held before is replaced and not added to, so callers can use the
        // same lists again without clearing them.
        icall::CanvasRenderer::SplitUIVertexStreamsInternal(verts.Get(), positions.Get(), colors.Get(), uv0S.Get(), uv1S.Get(),
                                                            uv2S.Get(), uv3S.Get(), normals.Get(), tangents.Get());
    }

    // The reverse of the split, led by the indices: each index yields one output vertex, so a
    // vertex that is named twice appears twice. Four source vertices with the indices 0, 1, 2, 2,
    // 3, 0 give six. An index past a source list raises ArgumentOutOfRangeException and leaves the
    // count of verts as it was. An output list with enough capacity keeps it.
    void CanvasRenderer::CreateUIVertexStream(mrt::Ref<mrt::List<UIVertex>> verts, mrt::Ref<mrt::List<Vector3>> positions,
                                              mrt::Ref<mrt::List<Color32>> colors, mrt::Ref<mrt::List<Vector2>> uv0S,
                                              mrt::Ref<mrt::List<Vector2>> uv1S, mrt::Ref<mrt::List<Vector2>> uv2S,
                                              mrt::Ref<mrt::List<Vector2>> uv3S, mrt::Ref<mrt::List<Vector3>> normals,
                                              mrt::Ref<mrt::List<Vector4>> tangents, mrt::Ref<mrt::List<int32_t>> indices)
    {
        icall::CanvasRenderer::CreateUIVertexStreamInternal(verts.Get(), positions.Get(), colors.Get(), uv0S.Get(), uv1S.Get(),
                                                            uv2S.Get(), uv3S.Get(), normals.Get(), tangents.Get(), indices.Get());
    }

    void CanvasRenderer::Bind(mrt::ClassBuilder<CanvasRenderer>& c)
    {
        c.Method("get_materialCount", &CanvasRenderer::get_materialCount);
        c.Method("set_materialCount", &CanvasRenderer::set_materialCount);
        c.Method("get_absoluteDepth", &CanvasRenderer::get_absoluteDepth);
        c.Method("SetColor", &CanvasRenderer::SetColor);
        c.Method("GetColor", &CanvasRenderer::GetColor);
        c.Method("Clear", &CanvasRenderer::Clear);
    }

    // RectTransformUtility ------------------------------------------------------

    Vector2 RectTransformUtility::PixelAdjustPoint(Vector2 point, mrt::Ref<Transform> elementTransform, mrt::Ref<Canvas> canvas)
    {
        // The point and the result both travel by address, so the engine reads the parameter and
        // writes into this local before the method returns.
        Vector2 out;
        icall::RectTransformUtility::PixelAdjustPoint_Injected(&point, elementTransform.Get(), canvas.Get(), &out);
        return out;
    }

    Rect RectTransformUtility::PixelAdjustRect(mrt::Ref<RectTransform> rectTransform, mrt::Ref<Canvas> canvas)
    {
        Rect out;
        icall::RectTransformUtility::PixelAdjustRect_Injected(rectTransform.Get(), canvas.Get(), &out);
        return out;
    }

    bool RectTransformUtility::RectangleContainsScreenPoint(mrt::Ref<RectTransform> rect, Vector2 screenPoint, mrt::Ref<Camera> cam)
    {
        // Without a camera the engine receives a null pointer. The case isn't decided here, unlike
        // in ScreenPointToRay, which builds its own ray for it.
        return icall::RectTransformUtility::PointInRectangle_Injected(&screenPoint, rect.Get(), cam.Get());
    }

    // With a live camera the camera makes the ray. A null or destroyed one leads to a fixed ray
    // that treats screen coordinates as world x and y, as for an overlay canvas.
    Ray RectTransformUtility::ScreenPointToRay(mrt::Ref<Camera> cam, Vector2 screenPos)
    {
        if (Alive(cam))
            return cam->ScreenPointToRay(Vector3(screenPos.x, screenPos.y, 0.0f), Camera::MonoOrStereoscopicEye::Mono);
        Ray ray;
        // The ray starts at z = -100 and runs straight along +z, so without a camera only what
        // lies beyond z = -100 can be hit.
        ray.m_Origin = Vector3(screenPos.x, screenPos.y, -100.0f);
        ray.m_Direction = Vector3(0.0f, 0.0f, 1.0f);
        return ray;
    }

    // Meets the screen ray with the endless plane the rect lies in, so a hit may be outside the
    // rect's edges. worldPoint is zeroed before anything can fail, and callers see zeros on a miss
    // and not an old value.
    bool RectTransformUtility::ScreenPointToWorldPointOnRect(mrt::Ref<RectTransform> rect, Vector2 screenPoint, mrt::Ref<Camera> cam,
                                                             Vector3* worldPoint)
    {
        *worldPoint = Vector3(0.0f, 0.0f, 0.0f);
        const Ray ray = ScreenPointToRay(cam, screenPoint);
        // A null rect raises here, unlike in the layout methods below, which ignore it. The test
        // is for null only.
        if (!rect)
            mrt::Throw<mrt::NullReferenceException>(mrt::Str("Object reference not set to an instance of an object"));
        // The rect faces along its local -z axis, so turning that axis by the rotation gives the
        // plane's normal.
        const Vector3 normal = (rect->get_rotation() * Vector3(0.0f, 0.0f, -1.0f)).get_normalized();
        // Puts the plane in the form Dot(normal, p) + distance = 0, which holds for the rect's
        // position and so for every point p of the plane.
        const float distance = -Vector3::Dot(normal, rect->get_position());
        const float d = Vector3::Dot(ray.m_Direction, normal);
        // Near zero the ray runs along the plane and the division below would give a huge or
        // undefined t, so this counts as a miss.
        if (Mathf::Approximately(d, 0.0f))
            return false;
        // For an unrotated rect at z = 0 and no camera, the normal is (0, 0, -1), d is -1,
        // distance is 0 and Dot(origin, normal) is 100, so t = (-100 - 0) / -1 = 100 and the hit
        // is at z = 0. A rect at z = -200 gives t = -100.
        const float t = (-Vector3::Dot(ray.m_Origin, normal) - distance) / d;
        // Written as a negation so that a NaN is turned away too. A ray that starts on the plane,
        // with t at 0, is also a miss.
        if (!(t > 0.0f))
            return false;
        *worldPoint = ray.m_Origin + ray.m_Direction * t;
        return true;
    }

    bool RectTransformUtility::ScreenPointToLocalPointInRectangle(mrt::Ref<RectTransform> rect, Vector2 screenPoint,
                                                                  mrt::Ref<Camera> cam, Vector2* localPoint)
    {
        *localPoint = Vector2(0.0f, 0.0f);
        Vector3 world;
        // On a miss localPoint keeps the zeros set above, the same rule as for the world point.
        if (!ScreenPointToWorldPointOnRect(rect, screenPoint, cam, &world))
            return false;
        // The hit lies in the rect's own plane, where local z is zero apart from rounding, so
        // dropping z loses nothing.
        const Vector3 local = rect->InverseTransformPoint(world);
        *localPoint = Vector2(local.x, local.y);
        return true;
    }

    Vector2 RectTransformUtility::WorldToScreenPoint(mrt::Ref<Camera> cam, Vector3 worldPoint)
    {
        // The counterpart of the ray used without a camera: world x and y are the screen
        // coordinates, so a point turned into a ray and back keeps its place.
        if (!Alive(cam))
            return Vector2(worldPoint.x, worldPoint.y);
        const Vector3 screen = cam->WorldToScreenPoint(worldPoint);
        return Vector2(screen.x, screen.y);
    }

    // Mirrors the pivot on one axis and, unless keepPositioning is set, the anchored position and
    // the anchors too. A null rect is ignored. Applying it twice with the same arguments restores
    // the layout, apart from rounding.
    void RectTransformUtility::MirrorLayoutOnAxis(mrt::Ref<RectTransform> rect, int32_t axis, bool keepPositioning, bool recursive)
    {
        if (!rect)
            return;
        // Children are mirrored before their parent and always in full: keepPositioning spares
        // only the rect that the caller named. A child without a RectTransform is passed over
        // together with everything below it.
        if (recursive)
            for (int32_t i = 0; i < rect->get_childCount(); ++i)
                if (mrt::Ref<RectTransform> child = mrt::As<RectTransform>(rect->GetChild(i)))
                    MirrorLayoutOnAxis(child, axis, false, true);
        Vector2 pivot = rect->get_pivot();
        // The index operator is what checks the axis. For an axis other than 0 or 1 it raises
        // before the first setter, so the layout isn't left half mirrored.
        pivot[axis] = 1.0f - pivot[axis];
        rect->set_pivot(pivot);
        if (keepPositioning)
            return;
        Vector2 position = rect->get_anchoredPosition();
        position[axis] = -position[axis];
        rect->set_anchoredPosition(position);
        Vector2 anchorMin = rect->get_anchorMin();
        Vector2 anchorMax = rect->get_anchorMax();
        // The old minimum is needed after anchorMin is overwritten. Anchors 0.1 and 0.3 become 0.7
        // and 0.9; without the copy the maximum would come out as 1 - 0.7 = 0.3, below the
        // minimum.
        const float oldMin = anchorMin[axis];
        anchorMin[axis] = 1.0f - anchorMax[axis];
        anchorMax[axis] = 1.0f - oldMin;
        rect->set_anchorMin(anchorMin);
        rect->set_anchorMax(anchorMax);
    }

    // Exchanges x and y in the layout values, so a second call with the same arguments undoes the
    // first. The pivot and the size are swapped in any case, while keepPositioning spares the
    // anchored position and the anchors.
    void RectTransformUtility::SwapLayoutAxes(mrt::Ref<RectTransform> rect, bool keepPositioning, bool recursive)
    {
        if (!rect)
            return;
        // As in the mirroring, keepPositioning isn't handed down. The children are placed relative
        // to a parent whose axes change, so their positions and anchors have to change with it.
        if (recursive)
            for (int32_t i = 0; i < rect->get_childCount(); ++i)
                if (mrt::Ref<RectTransform> child = mrt::As<RectTransform>(rect->GetChild(i)))
                    SwapLayoutAxes(child, false, true);
        rect->set_pivot(Transposed(rect->get_pivot()));
        rect->set_sizeDelta(Transposed(rect->get_sizeDelta()));
        if (keepPositioning)
            return;
        // A position of (-10, 20) becomes (20, -10): the values trade places and keep their signs.
        rect->set_anchoredPosition(Transposed(rect->get_anchoredPosition()));
        rect->set_anchorMin(Transposed(rect->get_anchorMin()));
        rect->set_anchorMax(Transposed(rect->get_anchorMax()));
    }

    void RectTransformUtility::Bind(mrt::ClassBuilder<RectTransformUtility>& c)
    {
        c.Method("RectangleContainsScreenPoint", &RectTransformUtility::RectangleContainsScreenPoint);
        c.Method("ScreenPointToRay", &RectTransformUtility::ScreenPointToRay);
        c.Method("WorldToScreenPoint", &RectTransformUtility::WorldToScreenPoint);
    }

    // UISystemProfilerApi -------------------------------------------------------

    void UISystemProfilerApi::BeginSample(SampleType type) { icall::UISystemProfilerApi::BeginSample(static_cast<int32_t>(type)); }
    // The sample type crosses as its plain number, so it should match the one given to BeginSample
    // for the same sample.
    void UISystemProfilerApi::EndSample(SampleType type) { icall::UISystemProfilerApi::EndSample(static_cast<int32_t>(type)); }
    void UISystemProfilerApi::AddMarker(mrt::Ref<mrt::String> name, mrt::Ref<Object> obj)
    {
        icall::UISystemProfilerApi::AddMarker(name.Get(), obj.Get());
    }

    void UISystemProfilerApi::Bind(mrt::ClassBuilder<UISystemProfilerApi>& c)
    {
        c.Method("BeginSample", &UISystemProfilerApi::BeginSample);
        c.Method("EndSample", &UISystemProfilerApi::EndSample);
        c.Method("AddMarker", &UISystemProfilerApi::AddMarker);
    }

    // The namespace and class name given here are what lookups in this assembly go by. The engine
    // finds VezozEngine.Canvas this way, so a renamed C++ class still has to be registered under
    // the old string.
    void RegisterUIModuleClasses(mrt::Assembly& uiModule)
    {
        uiModule.Register<Canvas>("VezozEngine", "Canvas");
        uiModule.Register<ICanvasRaycastFilter>("VezozEngine", "ICanvasRaycastFilter");
        uiModule.Register<CanvasGroup>("VezozEngine", "CanvasGroup");
        uiModule.Register<CanvasRenderer>("VezozEngine", "CanvasRenderer");
        uiModule.Register<RectTransformUtility>("VezozEngine", "RectTransformUtility");
        uiModule.Register<UISystemProfilerApi>("VezozEngine", "UISystemProfilerApi");
    }
}
