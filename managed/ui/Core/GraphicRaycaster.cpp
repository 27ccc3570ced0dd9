/*
 * Finds the graphics of one canvas that lie under a pointer and appends them to the caller's list
 * as raycast results. The public Raycast settles display and camera, drops pointers outside the
 * viewport and may ask physics for a blocking distance. It then has the second overload gather
 * candidates by descending depth, and filters those by facing and distance. The two overloads
 * communicate through a member list that is reused from cast to cast, while sorting goes through
 * one list shared by all instances.
 */
#include "managed/ui/Core/GraphicRaycaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "managed/engine/Application/Display.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/Utility/ReflectionMethodsCache.h"

namespace VezozEngine::UI
{
    namespace
    {
        // One sort list for all raycasters: main thread only, empty between calls.
        mrt::List<mrt::Ref<Graphic>>& SortedGraphics()
        {
            // Held through a pointer that is not deleted, so no destructor runs for the list at
            // program exit.
            static mrt::Ref<mrt::List<mrt::Ref<Graphic>>>* s_SortedGraphics =
                new mrt::Ref<mrt::List<mrt::Ref<Graphic>>>(mrt::New<mrt::List<mrt::Ref<Graphic>>>());
            return **s_SortedGraphics;
        }

        // The operands are swapped to sort downwards: depths 2, 7, 5 come out as 7, 5, 2. The
        // comparison has to stay strict, since std::sort requires that equal elements compare
        // false both ways.
        bool DeeperFirst(const mrt::Ref<Graphic>& g1, const mrt::Ref<Graphic>& g2) { return g2->get_depth() < g1->get_depth(); }

        const Vector3 kForward(0.0f, 0.0f, 1.0f);
    }

    GraphicRaycaster::GraphicRaycaster() : m_RaycastResults(mrt::New<mrt::List<mrt::Ref<Graphic>>>()) {}
    GraphicRaycaster::~GraphicRaycaster() = default;

    // Looks the canvas up again once the cached one is no longer alive. The result can still be
    // dead or null, so callers test it with Alive.
    mrt::Ref<Canvas> GraphicRaycaster::get_canvas()
    {
        if (Alive(m_Canvas))
            return m_Canvas;
        m_Canvas = GetComponent<Canvas>();
        return m_Canvas;
    }

    int32_t GraphicRaycaster::get_sortOrderPriority()
    {
        const mrt::Ref<Canvas> c = get_canvas();
        if (Alive(c) && c->get_renderMode() == RenderMode::ScreenSpaceOverlay)
            return c->get_sortingOrder();
        return BaseRaycaster::get_sortOrderPriority();
    }

    // Takes the render order from the root canvas, whereas get_sortOrderPriority reads the sorting
    // order of this canvas itself.
    int32_t GraphicRaycaster::get_renderOrderPriority()
    {
        const mrt::Ref<Canvas> c = get_canvas();
        if (Alive(c) && c->get_renderMode() == RenderMode::ScreenSpaceOverlay)
            return c->get_rootCanvas()->get_renderOrder();
        return BaseRaycaster::get_renderOrderPriority();
    }

    // Null means the cast runs without a camera: for an overlay canvas, or a camera-space canvas
    // with no live camera assigned. In the remaining mode a missing camera is replaced by the main
    // one.
    mrt::Ref<Camera> GraphicRaycaster::get_eventCamera()
    {
        const mrt::Ref<Canvas> c = get_canvas();
        if (!Alive(c))
            return nullptr;
        const RenderMode mode = c->get_renderMode();
        if (mode == RenderMode::ScreenSpaceOverlay)
            return nullptr;
        const mrt::Ref<Camera> worldCamera = c->get_worldCamera();
        if (mode == RenderMode::ScreenSpaceCamera && !Alive(worldCamera))
            return nullptr;
        return Alive(worldCamera) ? worldCamera : Camera::get_main();
    }

    // Only ever appends; each early return leaves resultAppendList as it was.
    void GraphicRaycaster::Raycast(const mrt::Ref<PointerEventData>& eventData, std::vector<RaycastResult>& resultAppendList)
    {
        const mrt::Ref<Canvas> c = get_canvas();
        if (!Alive(c))
            return;
        const GraphicRegistry::GraphicSet& canvasGraphics = GraphicRegistry::GetGraphicsForCanvas(c);
        if (canvasGraphics.Count() == 0)
            return;

        const mrt::Ref<Camera> currentEventCamera = get_eventCamera();
        const bool hasCamera = Alive(currentEventCamera);
        const bool overlay = c->get_renderMode() == RenderMode::ScreenSpaceOverlay;
        const int32_t displayIndex = !overlay && hasCamera ? currentEventCamera->get_targetDisplay() : c->get_targetDisplay();

        // The z component carries the display index, so a pointer on display 1 is ignored by a
        // canvas on display 0. A zero vector counts as no answer: the raw event position is used
        // and the display test is skipped.
        Vector3 eventPosition = Display::RelativeMouseAt(Vector3(eventData->position.x, eventData->position.y, 0.0f));
        if (eventPosition != Vector3(0.0f, 0.0f, 0.0f))
        {
            if (static_cast<int32_t>(eventPosition.z) != displayIndex)
                return;
        }
        else
            eventPosition = Vector3(eventData->position.x, eventData->position.y, 0.0f);

        Vector2 pos;
        // Without a camera the position is scaled by the display's size: (960, 270) on a 1920 by
        // 1080 display gives (0.5, 0.25). Display 0, or an index outside the array, uses the
        // screen size.
        if (!hasCamera)
        {
            float w = static_cast<float>(Screen::get_width());
            float h = static_cast<float>(Screen::get_height());
            const mrt::Ref<mrt::Array<mrt::Ref<Display>>> displays = Display::get_displays();
            if (displayIndex > 0 && displays && displayIndex < displays->Length())
            {
                w = static_cast<float>((*displays)[displayIndex]->get_systemWidth());
                h = static_cast<float>((*displays)[displayIndex]->get_systemHeight());
            }
            pos = Vector2(eventPosition.x / w, eventPosition.y / h);
        }
        else
        {
            const Vector3 viewport = currentEventCamera->ScreenToViewportPoint(eventPosition);
            pos = Vector2(viewport.x, viewport.y);
        }
        // The pointer must lie inside the camera's viewport (its edges count).
        if (pos.x < 0.0f || pos.x > 1.0f || pos.y < 0.0f || pos.y > 1.0f)
            return;

        // Starts at the largest float so that, with no physics hit, no finite distance is blocked.
        float hitDistance = std::numeric_limits<float>::max();
        Ray ray(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
        if (hasCamera)
            ray = currentEventCamera->ScreenPointToRay(eventPosition);

        if (!overlay && m_BlockingObjects != BlockingObjects::None)
        {
            float distanceToClipPlane = 100.0f;
            if (hasCamera)
            {
                const float projectionDirection = ray.get_direction().z;
                // Stretches the clip range along a slanted ray: near 1, far 101 and a direction z
                // of 0.5 give 200. A z close to zero yields infinity instead of a division by
                // zero.
                distanceToClipPlane =
                    Mathf::Approximately(0.0f, projectionDirection)
                        ? std::numeric_limits<float>::infinity()
                        : std::fabs((currentEventCamera->get_farClipPlane() - currentEventCamera->get_nearClipPlane()) / projectionDirection);
            }
            const ReflectionMethodsCache& physics = ReflectionMethodsCache::get_Singleton();
            if (m_BlockingObjects == BlockingObjects::ThreeD || m_BlockingObjects == BlockingObjects::All)
                if (physics.raycast3D != nullptr && physics.raycast3DAll != nullptr)
                {
                    const mrt::Ref<mrt::Array<RaycastHit>> hits = physics.raycast3DAll->Invoke(ray, distanceToClipPlane, m_BlockingMask);
                    if (hits && hits->Length() > 0)
                        hitDistance = (*hits)[0].m_Distance;
                }
            if (m_BlockingObjects == BlockingObjects::TwoD || m_BlockingObjects == BlockingObjects::All)
                if (physics.raycast2D != nullptr && physics.getRayIntersectionAll != nullptr)
                {
                    const mrt::Ref<mrt::Array<RaycastHit2D>> hits =
                        physics.getRayIntersectionAll->Invoke(ray, distanceToClipPlane, m_BlockingMask);
                    if (hits && hits->Length() > 0)
                        hitDistance = (*hits)[0].m_Distance;
                }
        }

        // Cleared before use, not after, so the list keeps its graphics referenced until a later
        // cast gets this far.
        m_RaycastResults->Clear();
        Raycast(c, currentEventCamera, Vector2(eventPosition.x, eventPosition.y), canvasGraphics, *m_RaycastResults);

        const Vector3 cameraForward = hasCamera ? currentEventCamera->get_transform()->get_rotation() * kForward : kForward;
        for (int32_t index = 0; index < m_RaycastResults->Count(); ++index)
        {
            const mrt::Ref<Graphic>& graphic = (*m_RaycastResults)[index];
            const mrt::Ref<GameObject> go = graphic->get_gameObject();
            const mrt::Ref<Transform> t = go->get_transform();
            // Keeps graphics whose forward axis points the same way as the camera's. One turned
            // 180 degrees about y gives a dot product of -1 and is skipped, as is one seen exactly
            // edge-on, which gives 0.
            if (m_IgnoreReversedGraphics && !(Vector3::Dot(cameraForward, t->get_rotation() * kForward) > 0.0f))
                continue;

            // Stays 0 without a camera, so such graphics are ordered by the other result fields,
            // not by distance.
            float distance = 0.0f;
            if (hasCamera && !overlay)
            {
                const Vector3 transForward = t->get_forward();
                // Distance along the ray to the plane through the graphic's position with its
                // forward axis as normal. With the plane 10 units ahead, a straight ray gives 10 /
                // 1 = 10 and one whose dot product is 0.5 gives 20. Reversing the graphic flips
                // both signs and leaves the result unchanged.
                distance = Vector3::Dot(transForward, t->get_position() - ray.get_origin()) / Vector3::Dot(transForward, ray.get_direction());
                // Behind the camera.
                if (distance < 0.0f)
                    continue;
            }
            // A tie counts as blocked: a physics hit at 4 hides graphics at 4 and 6 but not one at
            // 3.
            if (distance >= hitDistance)
                continue;

            RaycastResult castResult;
            castResult.m_GameObject = go;
            castResult.module = mrt::RefTo<BaseRaycaster>(this);
            castResult.distance = distance;
            castResult.screenPosition = Vector2(eventPosition.x, eventPosition.y);
            castResult.displayIndex = displayIndex;
            // Read before the push, so it equals the entry's own position in the list. If earlier
            // casts left three entries, numbering continues at 3.
            castResult.index = static_cast<float>(resultAppendList.size());
            castResult.depth = graphic->get_depth();
            castResult.sortingLayer = c->get_sortingLayerID();
            castResult.sortingOrder = c->get_sortingOrder();
            resultAppendList.push_back(std::move(castResult));
        }
    }

    // Appends the hits to results without clearing it, which is why the caller empties its list
    // first.
    void GraphicRaycaster::Raycast(const mrt::Ref<Canvas>&, const mrt::Ref<Camera>& eventCamera, Vector2 pointerPosition,
                                   const GraphicRegistry::GraphicSet& foundGraphics, mrt::List<mrt::Ref<Graphic>>& results)
    {
        mrt::List<mrt::Ref<Graphic>>& sorted = SortedGraphics();
        const bool hasCamera = Alive(eventCamera);
        const int32_t totalCount = foundGraphics.Count();
        for (int32_t i = 0; i < totalCount; ++i)
        {
            const mrt::Ref<Graphic> graphic = foundGraphics[i];
            // The cheap tests first; the graphic's own test last.
            if (graphic->get_depth() == -1 || !graphic->get_raycastTarget() || graphic->get_canvasRenderer()->get_cull())
                continue;
            if (!RectTransformUtility::RectangleContainsScreenPoint(graphic->get_rectTransform(), pointerPosition, eventCamera))
                continue;
            // Tests only the transform's position, not the whole rectangle; a graphic exactly on
            // the far plane is kept.
            if (hasCamera &&
                eventCamera->WorldToScreenPoint(graphic->get_rectTransform()->get_position()).z > eventCamera->get_farClipPlane())
                continue;
            if (graphic->Raycast(pointerPosition, eventCamera))
                sorted.Add(graphic);
        }
        // Unstable, as the list sort is: equal depths come in no set order.
        std::sort(sorted.begin(), sorted.end(), &DeeperFirst);
        for (int32_t i = 0; i < sorted.Count(); ++i)
            results.Add(sorted[i]);
        // The list is static, so anything left in it would turn up among the next canvas's hits.
        sorted.Clear();
    }

    void GraphicRaycaster::Bind(mrt::ClassBuilder<GraphicRaycaster>& c)
    {
        using Former = Serialization::FormerlySerializedAsAttribute;
        // get_canvas searches the raycaster's own object, hence the canvas is declared as a
        // required component beside it.
        c.Attr<RequiredComponentsAttribute>(mrt::TypeOf<Canvas>::Get()->GetTypeObject());
        // The former name lets data saved under the older field name still load into this field.
        c.Field("m_IgnoreReversedGraphics", &GraphicRaycaster::m_IgnoreReversedGraphics)
            .Private()
            .Attr<SerializeField>()
            .Attr<Former>(mrt::Str("ignoreReversedGraphics"));
        c.Field("m_BlockingObjects", &GraphicRaycaster::m_BlockingObjects)
            .Private()
            .Attr<SerializeField>()
            .Attr<Former>(mrt::Str("blockingObjects"));
        c.Field("m_BlockingMask", &GraphicRaycaster::m_BlockingMask).Protected().Attr<SerializeField>();
    }
}
