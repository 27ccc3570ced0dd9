/*
 * Turns the many overloads of the 2D queries into a few internal calls and publishes the module's
 * classes and records to the managed runtime. A static query fills in its missing arguments,
 * fetches the default scene's handle and runs on that scene; the single-hit forms that take a
 * layer mask first wrap it in a contact filter whose ranges have been put in order. Filters and
 * hits cross to the engine by address, so their layouts have to match its own. Nothing is cached
 * between calls: the scene and the trigger setting are asked for anew.
 */
#include "managed/engine/Physics2D/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "managed/engine/Math/BoxedValue.h"
#include "managed/engine/Object.h"
#include "managed/engine/SharedInternals/VezozString.h"

// Each define names the list that the include right below it expands into call slots, so the pairs
// must stay together and in this order.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Physics2D.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/PhysicsScene2D.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        // The negated maximum, about -3.4e38; numeric_limits<float>::min() would be the smallest
        // positive normal value, not the lowest float.
        constexpr float kLowestFloat = -std::numeric_limits<float>::max();
        constexpr float kHighestFloat = std::numeric_limits<float>::max();
        // A short name for the scene's members below, which are outside Physics2D and do not see
        // its constant.
        constexpr float kInfinity = Physics2D::kInfinity;

        // True for either infinity as well as NaN, so the sign of an infinite bound plays no part
        // in what replaces it.
        bool Unbounded(float value) { return std::isinf(value) || std::isnan(value); }
    }

    // RaycastHit2D -------------------------------------------------------------

    mrt::Ref<Collider2D> RaycastHit2D::get_collider() const { return mrt::As<Collider2D>(Object::FindObjectFromInstanceID(m_Collider)); }

    // A hit keeps its collider as an instance id, so get_collider looks the object up on each call
    // and narrows it to Collider2D; a miss holds id 0 and yields null. The fields are bound as
    // private and read through the getters; the centroid and the fraction have no getter bound
    // here.
    void RaycastHit2D::Bind(mrt::ClassBuilder<RaycastHit2D>& c)
    {
        c.Field("m_Centroid", &RaycastHit2D::m_Centroid).Private();
        c.Field("m_Point", &RaycastHit2D::m_Point).Private();
        c.Field("m_Normal", &RaycastHit2D::m_Normal).Private();
        c.Field("m_Distance", &RaycastHit2D::m_Distance).Private();
        c.Field("m_Fraction", &RaycastHit2D::m_Fraction).Private();
        c.Field("m_Collider", &RaycastHit2D::m_Collider).Private();
        c.Method("get_point", &RaycastHit2D::get_point);
        c.Method("get_normal", &RaycastHit2D::get_normal);
        c.Method("get_distance", &RaycastHit2D::get_distance);
        c.Method("get_collider", &RaycastHit2D::get_collider);
    }

    // ContactFilter2D ----------------------------------------------------------

    void ContactFilter2D::CheckConsistency()
    {
        // The replacement comes before the order test below, because NaN compares false with
        // everything and would slip past the swap. A minimum of +infinity also becomes the lowest
        // float, so (infinity, 5) ends as about -3.4e38 .. 5.
        if (Unbounded(minDepth))
            minDepth = kLowestFloat;
        if (Unbounded(maxDepth))
            maxDepth = kHighestFloat;
        // Reversed bounds are exchanged, not refused: (5, 1) becomes 1 .. 5.
        if (maxDepth < minDepth)
            std::swap(minDepth, maxDepth);
        // NaN is tested first because std::clamp would hand it back unchanged. Each end has its
        // own default, 0 for the minimum and the upper limit for the maximum, so an undefined pair
        // opens to the whole range, while -10 .. 400 is cut to 0 .. 359.9999.
        minNormalAngle = std::isnan(minNormalAngle) ? 0.0f : std::clamp(minNormalAngle, 0.0f, kNormalAngleUpperLimit);
        maxNormalAngle = std::isnan(maxNormalAngle) ? kNormalAngleUpperLimit : std::clamp(maxNormalAngle, 0.0f, kNormalAngleUpperLimit);
        // Swapping after the clamp keeps both ends in bounds: (400, -10) is first 359.9999 and 0,
        // then 0 .. 359.9999.
        if (maxNormalAngle < minNormalAngle)
            std::swap(minNormalAngle, maxNormalAngle);
    }

    // Sets the mask and its switch together; a mask written straight to the field leaves
    // useLayerMask as it was.
    void ContactFilter2D::SetLayerMask(int32_t mask)
    {
        layerMask = mask;
        useLayerMask = true;
    }

    // Both bounds are stored before the check, since CheckConsistency treats them as a pair. On a
    // new filter, SetDepth(5, 6) checked halfway would swap 5 with the old 0 and end as 0 .. 6.
    void ContactFilter2D::SetDepth(float minimum, float maximum)
    {
        minDepth = minimum;
        maxDepth = maximum;
        useDepth = true;
        CheckConsistency();
    }

    // Builds the filter for the overloads that take a mask and depths. The depth test is switched
    // on even when the caller sets no limits: infinite ones become the widest finite range, about
    // -3.4e38 .. 3.4e38. The normal angle switches stay off.
    ContactFilter2D ContactFilter2D::CreateLegacyFilter(int32_t mask, float minimum, float maximum)
    {
        ContactFilter2D filter;
        // Copied at this moment: a filter built earlier keeps its flag when the setting changes.
        filter.useTriggers = Physics2D::get_queriesHitTriggers();
        filter.SetLayerMask(mask);
        filter.useDepth = true;
        filter.minDepth = minimum;
        filter.maxDepth = maximum;
        // Needed because the depths above were written directly and not through SetDepth.
        filter.CheckConsistency();
        return filter;
    }

    // The fields are bound without Private, so a caller can set them one by one and leave a pair
    // out of order; CheckConsistency is bound too, for use after such writes.
    void ContactFilter2D::Bind(mrt::ClassBuilder<ContactFilter2D>& c)
    {
        c.Field("useTriggers", &ContactFilter2D::useTriggers);
        c.Field("useLayerMask", &ContactFilter2D::useLayerMask);
        c.Field("useDepth", &ContactFilter2D::useDepth);
        c.Field("useOutsideDepth", &ContactFilter2D::useOutsideDepth);
        c.Field("useNormalAngle", &ContactFilter2D::useNormalAngle);
        c.Field("useOutsideNormalAngle", &ContactFilter2D::useOutsideNormalAngle);
        c.Field("layerMask", &ContactFilter2D::layerMask);
        c.Field("minDepth", &ContactFilter2D::minDepth);
        c.Field("maxDepth", &ContactFilter2D::maxDepth);
        c.Field("minNormalAngle", &ContactFilter2D::minNormalAngle);
        c.Field("maxNormalAngle", &ContactFilter2D::maxNormalAngle);
        c.Method("CheckConsistency", &ContactFilter2D::CheckConsistency);
        c.Method("SetLayerMask", &ContactFilter2D::SetLayerMask, {"layerMask"});
        c.Method("SetDepth", &ContactFilter2D::SetDepth, {"minDepth", "maxDepth"});
        c.Method("CreateLegacyFilter", &ContactFilter2D::CreateLegacyFilter, {"layerMask", "minDepth", "maxDepth"});
    }

    // PhysicsScene2D -----------------------------------------------------------

    mrt::Ref<mrt::String> PhysicsScene2D::ToString() const { return VezozString::Format(u"({0})", {m_Handle}); }

    // If AsBoxed finds no scene in the object it returns null and the answer is false. Otherwise
    // only the handle counts, which is also what GetHashCode returns, so equal scenes hash alike.
    bool PhysicsScene2D::Equals(const mrt::Ref<mrt::Object>& other) const
    {
        const PhysicsScene2D* scene = AsBoxed<PhysicsScene2D>(other);
        return scene != nullptr && scene->m_Handle == m_Handle;
    }

    // Accepts any depth: the infinite limits turn into the float range inside CreateLegacyFilter.
    // Triggers follow the settings' switch, unlike in the filter form below, where the caller's
    // own flag is passed on.
    RaycastHit2D PhysicsScene2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask) const
    {
        return Raycast(origin, direction, distance, ContactFilter2D::CreateLegacyFilter(layerMask, -kInfinity, kInfinity));
    }

    // The filter is taken by value, so the address given to the engine is that of this call's copy
    // and holds only until the call returns. Its ranges are not put in order here: a filter filled
    // in by hand goes to the engine as it is.
    RaycastHit2D PhysicsScene2D::Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter) const
    {
        RaycastHit2D hit;
        icall::PhysicsScene2D::Raycast_Internal_Injected(this, &origin, &direction, distance, &contactFilter, &hit);
        return hit;
    }

    // The array's length is the limit: with room for two and five boxes on the ray the result is
    // 2, and a null or empty array gives 0. Only the returned number of entries, from index 0,
    // belongs to this cast.
    int32_t PhysicsScene2D::Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter,
                                    const mrt::Ref<mrt::Array<RaycastHit2D>>& results) const
    {
        return icall::PhysicsScene2D::RaycastNonAlloc_Internal_Injected(this, &origin, &direction, distance, &contactFilter, results.Get());
    }

    // No contact filter is built on this path. The mask goes to the engine as it is, and ahead of
    // the array, though it is the last parameter here.
    int32_t PhysicsScene2D::GetRayIntersection(Ray ray, float distance, const mrt::Ref<mrt::Array<RaycastHit2D>>& results, int32_t layerMask) const
    {
        // Stored in locals because the internal call takes the addresses of both vectors.
        Vector3 origin = ray.get_origin();
        Vector3 direction = ray.get_direction();
        return icall::PhysicsScene2D::GetRayIntersectionNonAlloc_Internal_Injected(this, &origin, &direction, distance, layerMask, results.Get());
    }

    // Equals and Raycast are overloaded, so each static_cast picks one member function by its full
    // signature, and the name list gives one name per parameter. A new overload is not published
    // until it gets a line of its own here.
    void PhysicsScene2D::Bind(mrt::ClassBuilder<PhysicsScene2D>& c)
    {
        using Hits = const mrt::Ref<mrt::Array<RaycastHit2D>>&;
        c.Field("m_Handle", &PhysicsScene2D::m_Handle).Private();
        c.Method("ToString", &PhysicsScene2D::ToString);
        c.Method("GetHashCode", &PhysicsScene2D::GetHashCode);
        c.Method("Equals", static_cast<bool (PhysicsScene2D::*)(const mrt::Ref<mrt::Object>&) const>(&PhysicsScene2D::Equals), {"other"});
        c.Method("Equals", static_cast<bool (PhysicsScene2D::*)(const PhysicsScene2D&) const>(&PhysicsScene2D::Equals), {"other"});
        c.Method("Raycast", static_cast<RaycastHit2D (PhysicsScene2D::*)(Vector2, Vector2, float, int32_t) const>(&PhysicsScene2D::Raycast),
                 {"origin", "direction", "distance", "layerMask"});
        c.Method("Raycast", static_cast<RaycastHit2D (PhysicsScene2D::*)(Vector2, Vector2, float, ContactFilter2D) const>(&PhysicsScene2D::Raycast),
                 {"origin", "direction", "distance", "contactFilter"});
        c.Method("Raycast", static_cast<int32_t (PhysicsScene2D::*)(Vector2, Vector2, float, ContactFilter2D, Hits) const>(&PhysicsScene2D::Raycast),
                 {"origin", "direction", "distance", "contactFilter", "results"});
        c.Method("GetRayIntersection", &PhysicsScene2D::GetRayIntersection, {"ray", "distance", "results", "layerMask"});
    }

    // Physics2D ----------------------------------------------------------------

    bool Physics2D::get_queriesHitTriggers() { return icall::Physics2D::get_queriesHitTriggers(); }

    // A scene is a bare four-byte handle, which the engine writes into the local. It is fetched
    // for every query, so no old handle is kept here.
    PhysicsScene2D Physics2D::get_defaultPhysicsScene()
    {
        PhysicsScene2D scene;
        icall::Physics2D::get_defaultPhysicsScene_Injected(&scene);
        return scene;
    }

    // An infinite distance leaves the ray's length open: a box whose near face is 7 away is still
    // hit, at distance 7.
    RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction) { return Raycast(origin, direction, kInfinity); }

    // The mask -5 is ~4, every bit set but bit 2. An object moved to layer 2 therefore drops out
    // of this overload and is found again only with an explicit mask that has the bit, such as -1.
    RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance)
    {
        return get_defaultPhysicsScene().Raycast(origin, direction, distance, kDefaultRaycastLayers2D);
    }

    // From here on the chain runs through the six-argument form, which builds the filter itself.
    // The outcome equals the scene's own mask form, since both use infinite depths.
    RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask)
    {
        return Raycast(origin, direction, distance, layerMask, -kInfinity, kInfinity);
    }

    // A single depth is the minimum and the upper side stays open: minDepth 2 gives the range 2 ..
    // 3.4e38.
    RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth)
    {
        return Raycast(origin, direction, distance, layerMask, minDepth, kInfinity);
    }

    // The end of the chain for the depth overloads. The filter puts reversed limits in order, so 5
    // and 1 select the same colliders as 1 and 5.
    RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth, float maxDepth)
    {
        const PhysicsScene2D scene = get_defaultPhysicsScene();
        return scene.Raycast(origin, direction, distance, ContactFilter2D::CreateLegacyFilter(layerMask, minDepth, maxDepth));
    }

    // The third argument's type decides between the families: a float selects the single-hit casts
    // above, a ContactFilter2D these two, which fill an array and return a count.
    int32_t Physics2D::Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter, const mrt::Ref<mrt::Array<RaycastHit2D>>& results)
    {
        return Raycast(origin, direction, contactFilter, results, kInfinity);
    }

    // The array stands before the distance here but last in the scene's method, so the two change
    // places on the way.
    int32_t Physics2D::Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter, const mrt::Ref<mrt::Array<RaycastHit2D>>& results,
                               float distance)
    {
        return get_defaultPhysicsScene().Raycast(origin, direction, distance, contactFilter, results);
    }

    mrt::Ref<mrt::Array<RaycastHit2D>> Physics2D::GetRayIntersectionAll(Ray ray) { return GetRayIntersectionAll(ray, kInfinity); }

    mrt::Ref<mrt::Array<RaycastHit2D>> Physics2D::GetRayIntersectionAll(Ray ray, float distance)
    {
        return GetRayIntersectionAll(ray, distance, kDefaultRaycastLayers2D);
    }

    // The engine makes the array, so its length is the number of hits; a ray that meets nothing
    // gives length 0, not null. Unlike the other queries this one has no counterpart on
    // PhysicsScene2D and makes the internal call itself, which needs a named scene to take the
    // address of.
    mrt::Ref<mrt::Array<RaycastHit2D>> Physics2D::GetRayIntersectionAll(Ray ray, float distance, int32_t layerMask)
    {
        const PhysicsScene2D scene = get_defaultPhysicsScene();
        Vector3 origin = ray.get_origin();
        Vector3 direction = ray.get_direction();
        return mrt::As<mrt::Array<RaycastHit2D>>(icall::Physics2D::GetRayIntersectionAll_Internal_Injected(&scene, &origin, &direction, distance, layerMask));
    }

    int32_t Physics2D::GetRayIntersectionNonAlloc(Ray ray, const mrt::Ref<mrt::Array<RaycastHit2D>>& results)
    {
        return GetRayIntersectionNonAlloc(ray, results, kInfinity);
    }

    int32_t Physics2D::GetRayIntersectionNonAlloc(Ray ray, const mrt::Ref<mrt::Array<RaycastHit2D>>& results, float distance)
    {
        return GetRayIntersectionNonAlloc(ray, results, distance, kDefaultRaycastLayers2D);
    }

    // The caller's array bounds the result: one slot keeps just the nearest of several hits, and a
    // null array returns 0.
    int32_t Physics2D::GetRayIntersectionNonAlloc(Ray ray, const mrt::Ref<mrt::Array<RaycastHit2D>>& results, float distance, int32_t layerMask)
    {
        return get_defaultPhysicsScene().GetRayIntersection(ray, distance, results, layerMask);
    }

    // The queries are static members, so the casts name plain function pointers, not member
    // pointers as in the scene's Bind. The shorter forms are separate functions and not default
    // arguments, which is why each one is bound by itself.
    void Physics2D::Bind(mrt::ClassBuilder<Physics2D>& c)
    {
        using Hits = const mrt::Ref<mrt::Array<RaycastHit2D>>&;
        using HitArray = mrt::Ref<mrt::Array<RaycastHit2D>>;
        c.Method("get_queriesHitTriggers", &Physics2D::get_queriesHitTriggers);
        c.Method("get_defaultPhysicsScene", &Physics2D::get_defaultPhysicsScene);
        c.Method("Raycast", static_cast<RaycastHit2D (*)(Vector2, Vector2)>(&Physics2D::Raycast), {"origin", "direction"});
        c.Method("Raycast", static_cast<RaycastHit2D (*)(Vector2, Vector2, float)>(&Physics2D::Raycast), {"origin", "direction", "distance"});
        c.Method("Raycast", static_cast<RaycastHit2D (*)(Vector2, Vector2, float, int32_t)>(&Physics2D::Raycast),
                 {"origin", "direction", "distance", "layerMask"});
        c.Method("Raycast", static_cast<RaycastHit2D (*)(Vector2, Vector2, float, int32_t, float)>(&Physics2D::Raycast),
                 {"origin", "direction", "distance", "layerMask", "minDepth"});
        c.Method("Raycast", static_cast<RaycastHit2D (*)(Vector2, Vector2, float, int32_t, float, float)>(&Physics2D::Raycast),
                 {"origin", "direction", "distance", "layerMask", "minDepth", "maxDepth"});
        c.Method("Raycast", static_cast<int32_t (*)(Vector2, Vector2, ContactFilter2D, Hits)>(&Physics2D::Raycast),
                 {"origin", "direction", "contactFilter", "results"});
        c.Method("Raycast", static_cast<int32_t (*)(Vector2, Vector2, ContactFilter2D, Hits, float)>(&Physics2D::Raycast),
                 {"origin", "direction", "contactFilter", "results", "distance"});
        c.Method("GetRayIntersectionAll", static_cast<HitArray (*)(Ray)>(&Physics2D::GetRayIntersectionAll), {"ray"});
        c.Method("GetRayIntersectionAll", static_cast<HitArray (*)(Ray, float)>(&Physics2D::GetRayIntersectionAll), {"ray", "distance"});
        c.Method("GetRayIntersectionAll", static_cast<HitArray (*)(Ray, float, int32_t)>(&Physics2D::GetRayIntersectionAll),
                 {"ray", "distance", "layerMask"});
        c.Method("GetRayIntersectionNonAlloc", static_cast<int32_t (*)(Ray, Hits)>(&Physics2D::GetRayIntersectionNonAlloc), {"ray", "results"});
        c.Method("GetRayIntersectionNonAlloc", static_cast<int32_t (*)(Ray, Hits, float)>(&Physics2D::GetRayIntersectionNonAlloc),
                 {"ray", "results", "distance"});
        c.Method("GetRayIntersectionNonAlloc", static_cast<int32_t (*)(Ray, Hits, float, int32_t)>(&Physics2D::GetRayIntersectionNonAlloc),
                 {"ray", "results", "distance", "layerMask"});
    }

    // Contact records ----------------------------------------------------------

    void ContactPoint2D::Bind(mrt::ClassBuilder<ContactPoint2D>& c)
    {
        // The strings are the names a lookup sees, separate from the C++ members they point to;
        // renaming a member leaves them as they are. Colliders and bodies are held as instance
        // ids, not references, which keeps the record flat.
        c.Field("m_Point", &ContactPoint2D::m_Point).Private();
        c.Field("m_Normal", &ContactPoint2D::m_Normal).Private();
        c.Field("m_RelativeVelocity", &ContactPoint2D::m_RelativeVelocity).Private();
        c.Field("m_Separation", &ContactPoint2D::m_Separation).Private();
        c.Field("m_NormalImpulse", &ContactPoint2D::m_NormalImpulse).Private();
        c.Field("m_TangentImpulse", &ContactPoint2D::m_TangentImpulse).Private();
        c.Field("m_Collider", &ContactPoint2D::m_Collider).Private();
        c.Field("m_OtherCollider", &ContactPoint2D::m_OtherCollider).Private();
        c.Field("m_Rigidbody", &ContactPoint2D::m_Rigidbody).Private();
        c.Field("m_OtherRigidbody", &ContactPoint2D::m_OtherRigidbody).Private();
        c.Field("m_Enabled", &ContactPoint2D::m_Enabled).Private();
    }

    // Both contact arrays are bound. A reader takes the one that is set and stops at
    // m_ContactCount, because the reused array can be longer than the contacts in it: 128 slots
    // for two points, for example.
    void Collision2D::Bind(mrt::ClassBuilder<Collision2D>& c)
    {
        c.Field("m_Collider", &Collision2D::m_Collider).Private();
        c.Field("m_OtherCollider", &Collision2D::m_OtherCollider).Private();
        c.Field("m_Rigidbody", &Collision2D::m_Rigidbody).Private();
        c.Field("m_OtherRigidbody", &Collision2D::m_OtherRigidbody).Private();
        c.Field("m_RelativeVelocity", &Collision2D::m_RelativeVelocity).Private();
        c.Field("m_Enabled", &Collision2D::m_Enabled).Private();
        c.Field("m_ContactCount", &Collision2D::m_ContactCount).Private();
        c.Field("m_ReusedContacts", &Collision2D::m_ReusedContacts).Private();
        c.Field("m_LegacyContacts", &Collision2D::m_LegacyContacts).Private();
    }

    // The bound names drop the members' prefix, so a lookup asks for useMultithreading. The counts
    // are not bound but still take their place in the struct: two flags padded to 4 bytes and 15 x
    // 4 = 60 make the 64.
    void PhysicsJobOptions2D::Bind(mrt::ClassBuilder<PhysicsJobOptions2D>& c)
    {
        c.Field("useMultithreading", &PhysicsJobOptions2D::m_UseMultithreading).Private();
        c.Field("useConsistencySorting", &PhysicsJobOptions2D::m_UseConsistencySorting).Private();
    }

    // The engine finds these classes by module, namespace and name, as in VezozEngine.Collision2D.
    // A required class that is not registered under its exact name is logged as a type it is
    // unable to find, so the strings must not change with the C++ names.
    void RegisterPhysics2DModuleClasses(mrt::Assembly& physics2DModule)
    {
        physics2DModule.Register<Collider2D>("VezozEngine", "Collider2D");
        physics2DModule.Register<CircleCollider2D>("VezozEngine", "CircleCollider2D");
        physics2DModule.Register<PolygonCollider2D>("VezozEngine", "PolygonCollider2D");
        physics2DModule.Register<Collision2D>("VezozEngine", "Collision2D");
        physics2DModule.Register<ContactFilter2D>("VezozEngine", "ContactFilter2D");
        physics2DModule.Register<ContactPoint2D>("VezozEngine", "ContactPoint2D");
        physics2DModule.Register<Physics2D>("VezozEngine", "Physics2D");
        physics2DModule.Register<PhysicsJobOptions2D>("VezozEngine", "PhysicsJobOptions2D");
        physics2DModule.Register<PhysicsScene2D>("VezozEngine", "PhysicsScene2D");
        physics2DModule.Register<RaycastHit2D>("VezozEngine", "RaycastHit2D");
        physics2DModule.Register<Rigidbody2D>("VezozEngine", "Rigidbody2D");
        // Arrays the engine makes of these records are the typed arrays
        // managed code reads.
        mrt::TypeOf<mrt::Array<RaycastHit2D>>::Get();
        mrt::TypeOf<mrt::Array<ContactPoint2D>>::Get();
    }
}
