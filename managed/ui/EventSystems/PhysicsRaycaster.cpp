/*
 * Finds the scene objects under a pointer by casting a ray from a camera into the 3D or 2D physics
 * world and appending one result per hit. Both Raycast methods first call ComputeRayAndDistance,
 * which picks the camera, rejects pointers outside its display or view, and gives the ray and its
 * length. They then query physics through the function table of ReflectionMethodsCache; if the
 * needed function is null, they append nothing. A m_MaxRayIntersections of zero takes the array
 * the query returns, while other values have the query fill a buffer kept by the component.
 */
#include "managed/ui/EventSystems/PhysicsRaycaster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "managed/engine/Application/Display.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/ui/EventSystems/EventCamera.h"
#include "managed/ui/Utility/ReflectionMethodsCache.h"

namespace VezozEngine::UI
{
    namespace
    {
        // Gives null for id 0 and for a collider that no longer exists. The Raycast methods still
        // append such a hit, with a null game object.
        mrt::Ref<GameObject> GameObjectOfCollider(int32_t colliderID)
        {
            if (colliderID == 0)
                return nullptr;
            const mrt::Ref<Component> collider = mrt::As<Component>(Object::FindObjectFromInstanceID(colliderID));
            return Alive(collider) ? collider->get_gameObject() : nullptr;
        }

        // Ascending distance; NaN first, as the event system orders them.
        bool NearerHit(const RaycastHit& a, const RaycastHit& b)
        {
            // NaN needs its own case because a plain less-than is false both ways for it, which
            // would break the ordering that std::stable_sort requires. Distances 2, NaN, 1 become
            // NaN, 1, 2, and two NaNs count as equal.
            if (std::isnan(a.m_Distance))
                return !std::isnan(b.m_Distance);
            return a.m_Distance < b.m_Distance;
        }
    }

    // The object's own camera is cached and looked up again once it is dead. The main camera is
    // only a fallback and is not cached, so a Camera added to the object later takes over.
    mrt::Ref<Camera> PhysicsRaycaster::get_eventCamera()
    {
        if (!Alive(m_EventCamera))
            m_EventCamera = GetComponent<Camera>();
        return Alive(m_EventCamera) ? m_EventCamera : EventCamera::Main();
    }

    // The cast drops any fraction of the camera's depth. With no camera at all the result is
    // 16777215.
    int32_t PhysicsRaycaster::get_depth()
    {
        const mrt::Ref<Camera> camera = get_eventCamera();
        return Alive(camera) ? static_cast<int32_t>(EventCamera::Depth(camera)) : 0xFFFFFF;
    }

    // A layer must be both drawn by the camera and allowed by m_EventMask. Culling mask 0111 and
    // event mask 0110, in binary, leave 0110.
    int32_t PhysicsRaycaster::get_finalEventMask()
    {
        const mrt::Ref<Camera> camera = get_eventCamera();
        return Alive(camera) ? EventCamera::CullingMask(camera) & m_EventMask : kNoEventMaskSet;
    }

    // The outputs are reset first, so they hold defined values when the result is false for want
    // of a camera. False means this raycaster has nothing to report for the pointer.
    bool PhysicsRaycaster::ComputeRayAndDistance(const mrt::Ref<PointerEventData>& eventData, Ray& ray, int32_t& eventDisplayIndex,
                                                 float& distanceToClipPlane)
    {
        ray = Ray(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
        eventDisplayIndex = 0;
        distanceToClipPlane = 0.0f;
        const mrt::Ref<Camera> camera = get_eventCamera();
        if (!Alive(camera))
            return false;

        const Vector3 relative = Display::RelativeMouseAt(Vector3(eventData->position.x, eventData->position.y, 0.0f));
        Vector3 position(eventData->position.x, eventData->position.y, 0.0f);
        // A zero vector means there is no display-relative position: the raw position is used, and
        // the index stays 0 without being compared. Otherwise z carries the display index, so
        // (100, 50, 1) is dropped unless the camera targets display 1.
        if (relative != Vector3(0.0f, 0.0f, 0.0f))
        {
            eventDisplayIndex = static_cast<int32_t>(relative.z);
            if (eventDisplayIndex != EventCamera::TargetDisplay(camera))
                return false;
            position = relative;
        }
        if (!EventCamera::PixelRect(camera).Contains(position))
            return false;

        ray = EventCamera::ScreenPointToRay(camera, position);
        const float dz = ray.get_direction().z;
        // Stretches the ray so that it covers the clip range along z. With near 0.3, far 1000 and
        // a direction z of 0.5, the length is 999.7 / 0.5 = 1999.4. A direction z close to zero
        // would divide by almost nothing, so the length becomes infinite; fabs keeps it positive
        // for rays that point toward negative z.
        distanceToClipPlane = Mathf::Approximately(0.0f, dz)
                                  ? std::numeric_limits<float>::infinity()
                                  : std::fabs((EventCamera::FarClipPlane(camera) - EventCamera::NearClipPlane(camera)) / dz);
        return true;
    }

    void PhysicsRaycaster::Raycast(const mrt::Ref<PointerEventData>& eventData, std::vector<RaycastResult>& resultAppendList)
    {
        Ray ray;
        int32_t displayIndex = 0;
        float distance = 0.0f;
        if (!ComputeRayAndDistance(eventData, ray, displayIndex, distance))
            return;

        const ReflectionMethodsCache& physics = ReflectionMethodsCache::get_Singleton();
        int32_t hitCount = 0;
        // Zero sets no limit and takes a new array from the query. In the other branch the length
        // of the buffer caps the hits.
        if (m_MaxRayIntersections == 0)
        {
            if (physics.raycast3DAll == nullptr)
                return;
            m_Hits = physics.raycast3DAll->Invoke(ray, distance, get_finalEventMask());
            hitCount = m_Hits != nullptr ? m_Hits->Length() : 0;
        }
        else
        {
            if (physics.getRaycastNonAlloc == nullptr)
                return;
            m_Hits = HitBuffer(m_HitBuffer);
            hitCount = physics.getRaycastNonAlloc->Invoke(ray, m_Hits, distance, get_finalEventMask());
        }
        // A query never reports more hits than its array holds.
        hitCount = std::clamp(hitCount, 0, m_Hits != nullptr ? m_Hits->Length() : 0);
        // Only the first hitCount elements are sorted, since the rest of a reused buffer is not
        // part of this query. Hits at equal distance keep the order in which the query gave them.
        if (hitCount > 1)
            std::stable_sort(m_Hits->begin(), m_Hits->begin() + hitCount, &NearerHit);
        for (int32_t i = 0; i < hitCount; ++i)
        {
            const RaycastHit& hit = (*m_Hits)[i];
            RaycastResult result;
            result.m_GameObject = GameObjectOfCollider(hit.m_Collider);
            result.module = mrt::RefTo<BaseRaycaster>(this);
            result.distance = hit.m_Distance;
            result.worldPosition = hit.m_Point;
            result.worldNormal = hit.m_Normal;
            result.screenPosition = eventData->position;
            result.displayIndex = displayIndex;
            // Counts on from what is already in the list: if three results are there, the first
            // hit added here gets index 3.
            result.index = static_cast<float>(resultAppendList.size());
            resultAppendList.push_back(std::move(result));
        }
    }

    void PhysicsRaycaster::Bind(mrt::ClassBuilder<PhysicsRaycaster>& c)
    {
        c.Attr<AddComponentMenu>(mrt::Str("Event/Physics Raycaster"));
        // This Camera is the one that get_eventCamera looks for first.
        c.Attr<RequiredComponentsAttribute>(mrt::TypeOf<Camera>::Get()->GetTypeObject());
        c.Field("m_EventMask", &PhysicsRaycaster::m_EventMask).Protected().Attr<SerializeField>();
        c.Field("m_MaxRayIntersections", &PhysicsRaycaster::m_MaxRayIntersections).Protected().Attr<SerializeField>();
    }

    void Physics2DRaycaster::Bind(mrt::ClassBuilder<Physics2DRaycaster>& c)
    {
        c.Attr<AddComponentMenu>(mrt::Str("Event/Physics 2D Raycaster"));
        c.Attr<RequiredComponentsAttribute>(mrt::TypeOf<Camera>::Get()->GetTypeObject());
    }

    // Follows the same steps as the 3D version but keeps the hits in query order, works out the
    // distance itself and adds the renderer's sorting values.
    void Physics2DRaycaster::Raycast(const mrt::Ref<PointerEventData>& eventData, std::vector<RaycastResult>& resultAppendList)
    {
        Ray ray;
        int32_t displayIndex = 0;
        float distance = 0.0f;
        if (!ComputeRayAndDistance(eventData, ray, displayIndex, distance))
            return;

        const ReflectionMethodsCache& physics = ReflectionMethodsCache::get_Singleton();
        int32_t hitCount = 0;
        if (m_MaxRayIntersections == 0)
        {
            if (physics.getRayIntersectionAll == nullptr)
                return;
            m_Hits = physics.getRayIntersectionAll->Invoke(ray, distance, get_finalEventMask());
            hitCount = m_Hits != nullptr ? m_Hits->Length() : 0;
        }
        else
        {
            if (physics.getRayIntersectionAllNonAlloc == nullptr)
                return;
            m_Hits = HitBuffer(m_HitBuffer);
            hitCount = physics.getRayIntersectionAllNonAlloc->Invoke(ray, m_Hits, distance, get_finalEventMask());
        }
        hitCount = std::clamp(hitCount, 0, m_Hits != nullptr ? m_Hits->Length() : 0);
        if (hitCount == 0)
            return;
        // ComputeRayAndDistance has already found a live camera by this point, so it is used here
        // without another check.
        const Vector3 cameraPosition = get_eventCamera()->get_transform()->get_position();
        for (int32_t i = 0; i < hitCount; ++i)
        {
            const RaycastHit2D& hit = (*m_Hits)[i];
            RaycastResult result;
            result.m_GameObject = GameObjectOfCollider(hit.m_Collider);
            // Without a live renderer the sorting fields keep the defaults of RaycastResult.
            if (Alive(result.m_GameObject))
                if (const mrt::Ref<Renderer> renderer = result.m_GameObject->GetComponent<Renderer>(); Alive(renderer))
                {
                    result.sortingLayer = EventCamera::SortingLayerID(renderer);
                    result.sortingOrder = EventCamera::SortingOrder(renderer);
                }
            // 2D hits have no depth, so they are placed on the plane z = 0 and measured from the
            // camera. With the camera at (0, 0, -10), a hit at (3, 4) is sqrt(9 + 16 + 100), about
            // 11.18, away.
            const Vector3 point(hit.m_Point.x, hit.m_Point.y, 0.0f);
            result.module = mrt::RefTo<BaseRaycaster>(this);
            result.distance = Vector3::Distance(cameraPosition, point);
            result.worldPosition = point;
            result.worldNormal = Vector3(hit.m_Normal.x, hit.m_Normal.y, 0.0f);
            result.screenPosition = eventData->position;
            result.displayIndex = displayIndex;
            result.index = static_cast<float>(resultAppendList.size());
            resultAppendList.push_back(std::move(result));
        }
    }
}
