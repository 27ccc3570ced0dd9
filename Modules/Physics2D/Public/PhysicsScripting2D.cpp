/*
 * Connects the managed 2D physics calls to the native queries and polygon edits, and builds the
 * managed argument of collision messages. Injected struct arguments arrive as untyped addresses
 * and are copied into native values before use, while results are copied back as raw bytes, so
 * native and managed layouts must agree. Collision messages either allocate a new object and
 * contact array or refill a pair held by two static strong handles. Those handles must be released
 * before the managed classes behind them go away.
 */
#include "Modules/Physics2D/Public/PhysicsScripting2D.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Modules/Physics2D/Physics2DSettings.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsQuery2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DScriptingClasses.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/IcallMarshalling.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingUtility.h"

// RegisterPhysics2DScriptingBindings defines the same list again, so the bindings and their
// registration go by one list.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Physics2DModule.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

namespace
{
    const char kPhysics2DAssembly[] = "VezozEngine.Physics2DModule.dll";
    constexpr int32_t kHitSize = static_cast<int32_t>(sizeof(RaycastHit2D));

    // The address points at a managed scene struct whose first four bytes are the handle. Without
    // a physics manager the result is null, and callers pass that on to the query unchanged.
    PhysicsSceneData2D* SceneOf(const void* handle)
    {
        int32_t value = 0;
        std::memcpy(&value, handle, sizeof(value));
        PhysicsManager2D* manager = GetPhysicsManager2D();
        return manager != nullptr ? manager->GetPhysicsScene(PhysicsSceneHandle2D(value)) : nullptr;
    }

    // Copies bytes instead of casting the pointer, so the address needs no particular alignment or
    // type. T must have the same layout as the managed struct.
    template<class T>
    T Read(const void* address)
    {
        T value;
        std::memcpy(&value, address, sizeof(T));
        return value;
    }

    // The managed array lent to the query as its hit buffer: at most its
    // length is written, nearest first; the number written is returned.
    template<class Query>
    int32_t IntoBorrowedHits(mrt::ArrayBase* results, Query query)
    {
        IcallArrayMarshaller borrowed(results, kPhysics2DAssembly, "VezozEngine", "RaycastHit2D", kHitSize);
        const size_t capacity = borrowed.GetElementCount();
        std::vector<RaycastHit2D> hits;
        // An empty array skips the query altogether and gives 0.
        const int found = capacity > 0 ? query(static_cast<int>(capacity), hits) : 0;
        // The query may report more than fits: 6 found with room for 4 copies and returns 4. The
        // hit list must hold at least that many entries.
        const size_t count = std::min(static_cast<size_t>(found), capacity);
        if (count > 0)
            std::memcpy(borrowed.GetNativeArray().data(), hits.data(), count * sizeof(RaycastHit2D));
        borrowed.Finish();
        return static_cast<int32_t>(count);
    }

    // The managed points as a native list; empty for a null or empty array.
    std::vector<Vector2f> PointsOf(mrt::ArrayBase* points)
    {
        // The result is a copy, so later native edits do not depend on the managed array or its
        // lifetime.
        std::vector<Vector2f> out;
        const int32_t length = points != nullptr ? ScriptingArrayLength(points) : 0;
        if (length > 0)
        {
            out.resize(static_cast<size_t>(length));
            std::memcpy(out.data(), ScriptingArrayElementPtr(points, 0, sizeof(Vector2f)), out.size() * sizeof(Vector2f));
        }
        return out;
    }

    PolygonCollider2D& Polygon(mrt::Object* self) { return *ScriptingBindingSelf<PolygonCollider2D>(self); }
}

// PhysicsScene2D --------------------------------------------------------------

void PhysicsScene2DBindings::Raycast_Internal_Injected(const void* scene, const void* origin, const void* direction, float distance,
                                                       const void* filter, void* hit)
{
    // Stays default-constructed when nothing is hit, and is written out in both cases, so the
    // caller's struct never keeps old contents. The limit of 1 asks the query for a single hit.
    RaycastHit2D closest;
    std::vector<RaycastHit2D> hits;
    if (Physics2DQueries::Raycast(SceneOf(scene), Read<Vector2f>(origin), Read<Vector2f>(direction), distance, Read<ContactFilter2D>(filter), 1,
                                  hits) > 0)
        closest = hits.front();
    std::memcpy(hit, &closest, sizeof(closest));
}

int32_t PhysicsScene2DBindings::RaycastNonAlloc_Internal_Injected(const void* scene, const void* origin, const void* direction, float distance,
                                                                  const void* filter, mrt::ArrayBase* results)
{
    return IntoBorrowedHits(results, [&](int capacity, std::vector<RaycastHit2D>& hits) {
        return Physics2DQueries::Raycast(SceneOf(scene), Read<Vector2f>(origin), Read<Vector2f>(direction), distance, Read<ContactFilter2D>(filter),
                                         capacity, hits);
    });
}

int32_t PhysicsScene2DBindings::GetRayIntersectionNonAlloc_Internal_Injected(const void* scene, const void* origin, const void* direction,
                                                                             float distance, int32_t layerMask, mrt::ArrayBase* results)
{
    return IntoBorrowedHits(results, [&](int capacity, std::vector<RaycastHit2D>& hits) {
        // This query takes no limit, unlike Raycast, so its count is cut here: 7 hits for an array
        // of 5 give 5.
        const int found = Physics2DQueries::GetRayIntersection(SceneOf(scene), Read<Vector3f>(origin), Read<Vector3f>(direction), distance,
                                                               layerMask, hits);
        return std::min(found, capacity);
    });
}

// Physics2D ---------------------------------------------------------------------

void Physics2DBindings::get_defaultPhysicsScene_Injected(void* scene)
{
    PhysicsManager2D* manager = GetPhysicsManager2D();
    // Without a manager the handle is 0, the first one a manager gives out, and not the invalid
    // -1.
    const int32_t handle = manager != nullptr ? manager->GetDefaultPhysicsSceneHandle() : 0;
    std::memcpy(scene, &handle, sizeof(handle));
}

bool Physics2DBindings::get_queriesHitTriggers()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings != nullptr && settings->m_QueriesHitTriggers;
}

mrt::Ref<mrt::ArrayBase> Physics2DBindings::GetRayIntersectionAll_Internal_Injected(const void* scene, const void* origin, const void* direction,
                                                                                     float distance, int32_t layerMask)
{
    std::vector<RaycastHit2D> hits;
    // No caller's array bounds this variant: a new managed array is made with exactly as many
    // elements as hits were found.
    const int found = Physics2DQueries::GetRayIntersection(SceneOf(scene), Read<Vector3f>(origin), Read<Vector3f>(direction), distance, layerMask,
                                                           hits);
    ScriptingArrayPtr array = MarshalNewStructArray(kPhysics2DAssembly, "VezozEngine", "RaycastHit2D", hits.data(), found, kHitSize);
    return mrt::Ref<mrt::ArrayBase>(array.Get());
}

// Collider2D --------------------------------------------------------------------

bool Collider2DBindings::OverlapPoint_Injected(mrt::Object* self, const void* point)
{
    const Collider2D& collider = *ScriptingBindingSelf<Collider2D>(self);
    return Physics2DQueries::ColliderOverlapPoint(collider, Read<Vector2f>(point));
}

// PolygonCollider2D -------------------------------------------------------------

void PolygonCollider2DBindings::set_points(mrt::Object* self, mrt::ArrayBase* points)
{
    PolygonCollider2D& polygon = Polygon(self);
    // Null and zero-length arrays both come back as an empty list, and both leave the polygon's
    // outline as it was.
    const std::vector<Vector2f> native = PointsOf(points);
    if (!native.empty())
        polygon.SetPoints(native.data(), native.size());
}

void PolygonCollider2DBindings::set_pathCount(mrt::Object* self, int32_t count)
{
    PolygonCollider2D& polygon = Polygon(self);
    // The native resize takes the count as a size.
    if (count < 0)
        RaiseSystemException("ArgumentOutOfRangeException", "Path count %d cannot be negative.", count);
    // Relies on the raise above leaving this function: -1 converted to size_t would be the largest
    // possible count.
    polygon.SetPathCount(static_cast<size_t>(count));
}

void PolygonCollider2DBindings::SetPath_Internal(mrt::Object* self, int32_t index, mrt::ArrayBase* points)
{
    PolygonCollider2D& polygon = Polygon(self);
    const std::vector<Vector2f> native = PointsOf(points);
    if (!native.empty())
        polygon.SetPath(index, native.data(), native.size());
}

// Collision messages --------------------------------------------------------------

namespace
{
    // The managed ContactPoint2D's layout.
    struct ContactPointRecord2D
    {
        Vector2f point;
        Vector2f normal;
        Vector2f relativeVelocity;
        float separation;
        float normalImpulse;
        float tangentImpulse;
        // Instance ids, not references; 0 stands for no object. Index 0 is the receiving side and
        // index 1 the other one.
        int32_t colliders[2];
        int32_t rigidbodies[2];
        int32_t enabled;
    };
    // Three vectors, three floats, two id pairs and the flag: 24 + 12 + 16 + 4 = 56 bytes. The
    // array is filled by one raw copy, so a field added or moved here must change in the managed
    // struct too.
    static_assert(sizeof(ContactPointRecord2D) == 56, "the managed struct's layout");

    // The managed Collision2D's fields from its first one on, in order.
    struct CollisionRecord2D
    {
        // The whole record is copied in one block over the managed object from m_Collider on, 32
        // bytes in all, so the order and size of these fields are fixed by the managed class.
        int32_t colliders[2];
        int32_t rigidbodies[2];
        Vector2f relativeVelocity;
        int32_t enabled;
        int32_t contactCount;
    };

    constexpr int32_t kInitialReusedContacts = 128;
    // Strong handles keep the reused object and array alive between messages, when nothing else
    // may refer to them.
    ScriptingGCHandle s_ReusedCollision;
    ScriptingGCHandle s_ReusedContacts;

    int32_t IdOf(const Object* object) { return object != nullptr ? object->GetInstanceID() : 0; }
    // The link type is not itself an Object, so this casts across to the component behind it. A
    // null link, or one that is no Object, gives id 0.
    int32_t IdOf(const Rigidbody2DLink* body) { return IdOf(dynamic_cast<const Object*>(body)); }
    Vector2f ToVector(const b2::b2Vec2& v, float sign) { return Vector2f(v.x * sign, v.y * sign); }

    template<class T>
    T& FieldOf(ScriptingObjectPtr object, const char* name)
    {
        // Looked up by name on the object's own class. The field must exist there and be stored as
        // T, since the address is reinterpreted directly.
        ScriptingFieldPtr field = ScriptingClassGetFieldByName(object->GetClass(), name);
        return *static_cast<T*>(field->AddressIn(object.Get()));
    }

    // The reused array when it holds the contacts, else a new one that
    // takes its place.
    ScriptingArrayPtr ReusedContacts(ScriptingClassPtr elementClass, int32_t count)
    {
        ScriptingArrayPtr cached(static_cast<mrt::ArrayBase*>(s_ReusedContacts.Resolve().Get()));
        if (cached && ScriptingArrayLength(cached.Get()) >= count)
            return cached;
        // The first array has room for at least 128 contacts, and a later one is exactly as long
        // as needed. With 3 contacts the first message allocates 128; one with 200 then replaces
        // it by an array of 200, which smaller messages keep using. The array is therefore often
        // longer than the contact count, and elements past that count are left over from earlier
        // messages.
        const int32_t length = cached ? count : std::max(count, kInitialReusedContacts);
        ScriptingArrayPtr fresh = ScriptingArrayNew(elementClass, sizeof(ContactPointRecord2D), length);
        // The handle must let go of the old array before it takes the new one.
        s_ReusedContacts.Release();
        s_ReusedContacts.AcquireStrong(fresh.Get());
        return fresh;
    }
}

ScriptingObjectPtr CreateCollision2D(const ContactPair2D& pair)
{
    const Physics2DScriptingClasses& classes = GetPhysics2DScriptingClasses();
    if (classes.collision2D == nullptr || classes.contactPoint2D == nullptr)
        return nullptr;
    // Seen from the second collider the ids change places and the
    // directions turn round.
    const int self = pair.receiving == pair.colliders[1] ? 1 : 0;
    // When the second collider receives the message, self is 1, other is 0 and sign is -1, so a
    // stored normal of (0, 1) is reported as (0, -1).
    const int other = 1 - self;
    const float sign = self == 1 ? -1.0f : 1.0f;

    CollisionRecord2D record{};
    record.colliders[0] = IdOf(pair.colliders[self]);
    record.colliders[1] = IdOf(pair.colliders[other]);
    record.rigidbodies[0] = IdOf(pair.rigidbodies[self]);
    record.rigidbodies[1] = IdOf(pair.rigidbodies[other]);
    record.enabled = pair.enabled ? 1 : 0;
    // The pair's overall velocity is that of the first point of its first entry. A pair without
    // points keeps the zero set by the record's initialisation.
    if (pair.entryCount > 0 && pair.entries[0].pointCount > 0)
        record.relativeVelocity = ToVector(pair.entries[0].relativeVelocities[0], sign);

    std::vector<ContactPointRecord2D> points;
    for (int e = 0; e < pair.entryCount; ++e)
    {
        const ContactEntry2D& entry = pair.entries[e];
        for (int p = 0; p < entry.pointCount; ++p)
        {
            ContactPointRecord2D point{};
            // A position is the same from either side, so only the normal and the relative
            // velocity take the sign.
            point.point = ToVector(entry.points[p], 1.0f);
            point.normal = ToVector(entry.normal, sign);
            point.relativeVelocity = ToVector(entry.relativeVelocities[p], sign);
            point.separation = entry.separations[p];
            point.normalImpulse = entry.normalImpulses[p];
            point.tangentImpulse = entry.tangentImpulses[p];
            point.colliders[0] = record.colliders[0];
            point.colliders[1] = record.colliders[1];
            point.rigidbodies[0] = record.rigidbodies[0];
            point.rigidbodies[1] = record.rigidbodies[1];
            point.enabled = record.enabled;
            points.push_back(point);
        }
    }
    // Counts points, not entries: two entries with two points each give 4.
    record.contactCount = static_cast<int32_t>(points.size());

    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    const bool reuse = settings != nullptr && settings->m_ReuseCollisionCallbacks;
    ScriptingArrayPtr contacts;
    ScriptingObjectPtr collision;
    if (reuse)
    {
        // The returned array and object are overwritten by the next message in this mode, so their
        // contents hold only until then. The other branch allocates both anew for each message.
        contacts = ReusedContacts(classes.contactPoint2D, record.contactCount);
        collision = s_ReusedCollision.Resolve();
        if (!collision)
        {
            collision = ScriptingObjectNew(classes.collision2D);
            s_ReusedCollision.AcquireStrong(collision.Get());
        }
    }
    else
    {
        contacts = ScriptingArrayNew(classes.contactPoint2D, sizeof(ContactPointRecord2D), record.contactCount);
        collision = ScriptingObjectNew(classes.collision2D);
    }
    if (!contacts || !collision)
        return nullptr;
    // An exit or other pair without points may have a zero-length array, which has no element 0 to
    // take the address of.
    if (!points.empty())
        std::memcpy(ScriptingArrayElementPtr(contacts.Get(), 0, sizeof(ContactPointRecord2D)), points.data(),
                    points.size() * sizeof(ContactPointRecord2D));
    std::memcpy(&FieldOf<int32_t>(collision, "m_Collider"), &record, sizeof(record));
    // Exactly one of the two fields holds the contacts: m_ReusedContacts for the shared array,
    // m_LegacyContacts for a fresh one. The other is set to null.
    FieldOf<mrt::Ref<mrt::Object>>(collision, reuse ? "m_ReusedContacts" : "m_LegacyContacts") = mrt::Ref<mrt::Object>(contacts.Get());
    FieldOf<mrt::Ref<mrt::Object>>(collision, reuse ? "m_LegacyContacts" : "m_ReusedContacts") = nullptr;
    return collision;
}

void ReleasePhysics2DScriptingCaches()
{
    // After this both handles resolve to nothing, and the next message that reuses objects creates
    // them again.
    s_ReusedCollision.Release();
    s_ReusedContacts.Release();
}

void RegisterPhysics2DScriptingBindings()
{
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Physics2DModule.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
}
