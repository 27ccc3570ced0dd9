/*
 * Connects the managed physics classes with the native ones: it looks up the managed classes,
 * turns collision records into managed Collision objects and implements calls that scripts make
 * into physics. GetPhysicsScriptingClasses builds the class table on first use, and running the
 * fill function again replaces it whole. ConvertCollisionToManaged either makes new objects or,
 * with reuse switched on, refills one Collision and one contact array held by handles in the scene
 * registry. The bindings read raw addresses into native values, call the component or PhysicsQuery
 * and copy answers back as bytes, so native and managed layouts have to agree.
 */
#include "Runtime/Dynamics/PhysicsScriptingClasses.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SimulationReports.h"
#include "Runtime/Scripting/IcallMarshalling.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"

// RegisterPhysicsScriptingBindings names the same list again at the end; the two have to stay the
// same, so that what is registered is what was declared here.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/PhysicsModule.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

namespace
{
    const char kPhysicsTableAssembly[] = "VezozEngine.PhysicsModule.dll";
    const char kPhysicsTableNamespace[] = "VezozEngine";
    // Owned here and replaced on every fill, so a reference from GetPhysicsScriptingClasses must
    // not be kept across a refill or a release.
    PhysicsScriptingClasses* s_PhysicsClasses = nullptr;

    ScriptingClassPtr Reported(const char* name)
    {
        return FindScriptingClassOrReport(kPhysicsTableAssembly, kPhysicsTableNamespace, name);
    }
    // Gives null without a report when the class is missing, so users of such an entry have to
    // test it, as ConvertCollisionToManaged does with contactPoint.
    ScriptingClassPtr Optional(const char* name) { return FindScriptingClass(kPhysicsTableAssembly, kPhysicsTableNamespace, name); }

    void LookUpPhysicsClasses(PhysicsScriptingClasses& table)
    {
        table.boxCollider = Reported("BoxCollider");
        table.capsuleCollider = Reported("CapsuleCollider");
        table.collider = Reported("Collider");
        table.collision = Reported("Collision");
        table.contactPoint = Optional("ContactPoint");
        table.controllerColliderHit = Reported("ControllerColliderHit");
        table.meshCollider = Reported("MeshCollider");
        table.raycastHit = Optional("RaycastHit");
        table.sphereCollider = Reported("SphereCollider");
    }

    // The contact layout of the managed ContactPoint (36 bytes).
    struct ContactPointRecord
    {
        Vector3f point;
        Vector3f normal;
        int32_t thisCollider;
        int32_t otherCollider;
        float separation;
    };
    // The records are copied into the managed array as one block, so field order and size must
    // match: two vectors of 12 bytes and three 4-byte values make 36.
    static_assert(sizeof(ContactPointRecord) == 36, "the managed layout");

    constexpr int32_t kInitialReusedContacts = 64;

    // Finds the field by name on the object's own class and returns a reference into the object
    // itself, so assigning to it writes the managed field. T has to be the field's real type,
    // because the address is cast and nothing is converted.
    template<class T>
    T& CollisionField(ScriptingObjectPtr object, const char* name)
    {
        ScriptingFieldPtr field = ScriptingClassGetFieldByName(object->GetClass(), name);
        return *static_cast<T*>(field->AddressIn(object.Get()));
    }

    // The kept array when it holds the contacts, else a new one in its place.
    ScriptingArrayPtr KeptContacts(ScriptingClassPtr elementClass, int32_t count)
    {
        PhysicsSceneRegistry& registry = GetPhysicsSceneRegistry();
        ScriptingArrayPtr kept(static_cast<mrt::ArrayBase*>(registry.cachedContactsHandle.Resolve().Get()));
        // A longer array is handed out as it is, so its length says nothing about the number of
        // contacts; m_ContactCount does.
        if (kept && ScriptingArrayLength(kept.Get()) >= count)
            return kept;
        // The first array has at least 64 slots, and a later one exactly the count that did not
        // fit: 10 contacts make an array of 64, 70 contacts then replace it with one of 70, and 20
        // after that use the 70 again.
        const int32_t length = kept ? count : std::max(count, kInitialReusedContacts);
        ScriptingArrayPtr fresh = ScriptingArrayNew(elementClass, sizeof(ContactPointRecord), length);
        registry.cachedContactsHandle.Release();
        // The strong handle keeps the array alive between collisions; the plain pointer beside it
        // does not, so both are set and cleared together.
        registry.cachedContactsHandle.AcquireStrong(fresh.Get());
        registry.cachedContacts = fresh.Get();
        return fresh;
    }

    // Copying the bytes means the address need not be aligned for T. T has to be a type that can
    // be copied that way.
    template<class T>
    T Read(const void* address)
    {
        T value;
        std::memcpy(&value, address, sizeof(T));
        return value;
    }

    // Also used as the element size of managed RaycastHit arrays, which are filled straight from
    // native records.
    constexpr int32_t kRaycastHitSize = static_cast<int32_t>(sizeof(RaycastHit));

    // A managed scene is read as its 4-byte handle, the same form get_defaultPhysicsScene_Injected
    // writes.
    PhysicsSceneHandle ReadSceneHandle(const void* scene) { return Read<int32_t>(scene); }
    // The managed ray: origin then direction.
    Ray ReadRay(const void* ray)
    {
        const Vector3f* parts = static_cast<const Vector3f*>(ray);
        // The direction starts one Vector3f, 12 bytes, after the origin.
        return Ray(Read<Vector3f>(parts), Read<Vector3f>(parts + 1));
    }
}

void FillPhysicsScriptingClasses()
{
    PhysicsScriptingClasses* previous = s_PhysicsClasses;
    auto* table = static_cast<PhysicsScriptingClasses*>(AllocateWithLabel(sizeof(PhysicsScriptingClasses), kMemScriptManager, 8));
    // The table is raw zeroed memory and is freed without a destructor, so its members have to
    // stay plain pointers. Zeroing also leaves each class null when the assembly is not loaded.
    std::memset(static_cast<void*>(table), 0, sizeof(PhysicsScriptingClasses));
    s_PhysicsClasses = table;
    if (ScriptingAssemblyIsLoaded(kPhysicsTableAssembly))
        LookUpPhysicsClasses(*table);
    // The old table is freed only after the new one is in place, so s_PhysicsClasses never points
    // at freed memory.
    if (previous != nullptr)
        FreeWithLabel(previous, kMemScriptManager);
}

void ReleasePhysicsScriptingClasses()
{
    // The cached collision and contact array are instances of the classes in the table, so they
    // are dropped along with it.
    ReleasePhysicsScriptingCaches();
    if (s_PhysicsClasses != nullptr)
        FreeWithLabel(s_PhysicsClasses, kMemScriptManager);
    s_PhysicsClasses = nullptr;
}

PhysicsScriptingClasses& GetPhysicsScriptingClasses()
{
    if (s_PhysicsClasses == nullptr)
    {
        // The first call fills the table directly and then registers the fill and release
        // functions as a pair, which leaves later refills to the scripting system.
        FillPhysicsScriptingClasses();
        RegisterScriptingClassesInitCleanup(&FillPhysicsScriptingClasses, &ReleasePhysicsScriptingClasses);
    }
    return *s_PhysicsClasses;
}

// Clears the plain pointers together with the handles that keep the objects alive. The next
// collision converted with reuse on finds empty handles and makes new objects.
void ReleasePhysicsScriptingCaches()
{
    PhysicsSceneRegistry& registry = GetPhysicsSceneRegistry();
    registry.cachedCollision = nullptr;
    registry.cachedCollisionHandle.Release();
    registry.cachedContacts = nullptr;
    registry.cachedContactsHandle.Release();
}

// Returns null when the Collision or ContactPoint class was not found or an object could not be
// made. With reuse on, the result is the same object each time and the next conversion overwrites
// it, so its contents hold only until then.
ScriptingObjectPtr ConvertCollisionToManaged(const CollisionRecord& record)
{
    const PhysicsScriptingClasses& classes = GetPhysicsScriptingClasses();
    if (classes.collision == nullptr || classes.contactPoint == nullptr)
        return nullptr;
    CollisionView view;
    // The view gives the contacts and the other body and collider as the receiver sees them;
    // everything below reads the view, not the record.
    ReadCollisionForReceiver(record, view);
    std::vector<ContactPointRecord> points;
    points.reserve(view.contacts.size());
    for (const ContactPointView& contact : view.contacts)
        points.push_back(ContactPointRecord{contact.point, contact.normal, contact.thisColliderID, contact.otherColliderID,
                                            contact.separation});
    const int32_t count = static_cast<int32_t>(points.size());

    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool reuse = manager != nullptr && manager->GetReuseCollisionCallbacks();
    PhysicsSceneRegistry& registry = GetPhysicsSceneRegistry();
    ScriptingArrayPtr contacts;
    ScriptingObjectPtr collision;
    if (reuse)
    {
        contacts = KeptContacts(classes.contactPoint, count);
        collision = registry.cachedCollisionHandle.Resolve();
        // Made once and then refilled: each field written below is set on every call, so nothing
        // of the previous collision remains in them.
        if (!collision)
        {
            collision = ScriptingObjectNew(classes.collision);
            registry.cachedCollisionHandle.AcquireStrong(collision.Get());
            registry.cachedCollision = collision.Get();
        }
    }
    else
    {
        contacts = ScriptingArrayNew(classes.contactPoint, sizeof(ContactPointRecord), count);
        collision = ScriptingObjectNew(classes.collision);
    }
    if (!contacts || !collision)
        return nullptr;
    // With no contacts and no reuse the array has length 0, so there is no element 0 to take the
    // address of. In a reused array, slots past the count keep old contacts.
    if (!points.empty())
        std::memcpy(ScriptingArrayElementPtr(contacts.Get(), 0, sizeof(ContactPointRecord)), points.data(),
                    points.size() * sizeof(ContactPointRecord));
    CollisionField<Vector3f>(collision, "m_Impulse") = view.impulse;
    CollisionField<Vector3f>(collision, "m_RelativeVelocity") = view.relativeVelocity;
    CollisionField<mrt::Ref<mrt::Object>>(collision, "m_Rigidbody") =
        mrt::Ref<mrt::Object>(view.otherBody != nullptr ? ScriptingWrapperForObject(view.otherBody).Get() : nullptr);
    CollisionField<mrt::Ref<mrt::Object>>(collision, "m_Collider") =
        mrt::Ref<mrt::Object>(view.otherCollider != nullptr ? ScriptingWrapperForObject(view.otherCollider).Get() : nullptr);
    // Tells how many slots are valid: 3 contacts in a kept array of 64 give 3.
    CollisionField<int32_t>(collision, "m_ContactCount") = count;
    // Just one of the two fields holds the array, chosen by the reuse setting, and the other is
    // set to null.
    CollisionField<mrt::Ref<mrt::Object>>(collision, reuse ? "m_ReusedContacts" : "m_LegacyContacts") = mrt::Ref<mrt::Object>(contacts.Get());
    CollisionField<mrt::Ref<mrt::Object>>(collision, reuse ? "m_LegacyContacts" : "m_ReusedContacts") = nullptr;
    return collision;
}

// Collider ----------------------------------------------------------------------

void ColliderBindings::set_enabled(mrt::Object* self, bool value)
{
    ScriptingBindingSelf<Collider>(self)->SetEnabled(value);
}

// A collider without a body gives null, and no wrapper is asked for.
mrt::Object* ColliderBindings::get_attachedRigidbody(mrt::Object* self)
{
    Rigidbody* body = ScriptingBindingSelf<Collider>(self)->GetAttachedRigidbody();
    return body != nullptr ? ScriptingWrapperForObject(body).Get() : nullptr;
}

void ColliderBindings::ClosestPoint_Injected(mrt::Object* self, const void* position, void* result)
{
    const Vector3f closest = ScriptingBindingSelf<Collider>(self)->ClosestPoint(Read<Vector3f>(position));
    std::memcpy(result, &closest, sizeof(closest));
}

// MeshCollider ------------------------------------------------------------------

bool MeshColliderBindings::get_convex(mrt::Object* self)
{
    return ScriptingBindingSelf<MeshCollider>(self)->GetConvex();
}

// PhysicsScene ------------------------------------------------------------------

bool PhysicsSceneBindings::Internal_RaycastTest_Injected(const void* scene, const void* ray, float maxDistance, int32_t layerMask,
                                                         int32_t triggerInteraction)
{
    // The managed side passes the distance before the mask and the trigger setting, PhysicsQuery
    // takes it last. Float and int32_t convert to each other silently, so a wrong order here would
    // still compile.
    return PhysicsQuery::RaycastTest(ReadSceneHandle(scene), ReadRay(ray), layerMask, triggerInteraction, maxDistance);
}

bool PhysicsSceneBindings::Internal_Raycast_Injected(const void* scene, const void* ray, float maxDistance, void* hit, int32_t layerMask,
                                                     int32_t triggerInteraction)
{
    // The hit goes into a local first, so the caller's memory is written only when something was
    // struck.
    RaycastHit found;
    if (!PhysicsQuery::Raycast(ReadSceneHandle(scene), ReadRay(ray), found, layerMask, triggerInteraction, maxDistance))
        return false;
    std::memcpy(hit, &found, sizeof(found));
    return true;
}

int32_t PhysicsSceneBindings::Internal_RaycastNonAlloc_Injected(const void* scene, const void* ray, mrt::ArrayBase* results,
                                                                float maxDistance, int32_t layerMask, int32_t triggerInteraction)
{
    // A null or empty array ends here with 0 and no query is run.
    const int32_t length = results != nullptr ? ScriptingArrayLength(results) : 0;
    if (length <= 0)
        return 0;
    dynamic_array<RaycastHit> hits(kMemTempAlloc);
    hits.resize_initialized(static_cast<size_t>(length));
    const int32_t count = PhysicsQuery::RaycastNonAlloc(ReadSceneHandle(scene), ReadRay(ray), hits.data(), length, layerMask,
                                                        triggerInteraction, maxDistance);
    // Only the hits found are copied: 3 hits in an array of 8 replace the first 3 elements and
    // leave the other 5 as they were.
    if (count > 0)
        std::memcpy(ScriptingArrayElementPtr(results, 0, kRaycastHitSize), hits.data(), static_cast<size_t>(count) * sizeof(RaycastHit));
    return count;
}

// Physics -----------------------------------------------------------------------

void PhysicsBindings::get_defaultPhysicsScene_Injected(void* scene)
{
    const int32_t handle = GetPhysicsSceneRegistry().defaultScene;
    std::memcpy(scene, &handle, sizeof(handle));
}

mrt::Ref<mrt::ArrayBase> PhysicsBindings::Internal_RaycastAll_Injected(const void* scene, const void* ray, float maxDistance,
                                                                     int32_t layerMask, int32_t triggerInteraction)
{
    // The number of hits is not known beforehand, so they gather in a growing temporary array and
    // the managed one is made afterwards in its final size.
    dynamic_array<RaycastHit> hits(kMemTempAlloc);
    PhysicsQuery::RaycastAll(ReadSceneHandle(scene), ReadRay(ray), layerMask, triggerInteraction, maxDistance, hits);
    ScriptingArrayPtr array = MarshalNewStructArray(kPhysicsTableAssembly, kPhysicsTableNamespace, "RaycastHit", hits.data(),
                                                    static_cast<int32_t>(hits.size()), kRaycastHitSize);
    return mrt::Ref<mrt::ArrayBase>(array.Get());
}

// BoxCollider -------------------------------------------------------------------

void BoxColliderBindings::set_center_Injected(mrt::Object* self, const void* center)
{
    // The injected setters from here on receive the address of the managed struct, and Read copies
    // the value out before the component sees it.
    ScriptingBindingSelf<BoxCollider>(self)->SetCenter(Read<Vector3f>(center));
}

void BoxColliderBindings::set_size_Injected(mrt::Object* self, const void* size)
{
    ScriptingBindingSelf<BoxCollider>(self)->SetSize(Read<Vector3f>(size));
}

// Rigidbody ---------------------------------------------------------------------

void RigidbodyBindings::MovePosition_Injected(mrt::Object* self, const void* position)
{
    ScriptingBindingSelf<Rigidbody>(self)->MovePosition(Read<Vector3f>(position));
}

void RigidbodyBindings::MoveRotation_Injected(mrt::Object* self, const void* rotation)
{
    ScriptingBindingSelf<Rigidbody>(self)->MoveRotation(Read<Quaternionf>(rotation));
}

// Expands the list from the top of the file a second time, now through the registration include.
void RegisterPhysicsScriptingBindings()
{
#define MRT_ICALL_LIST "managed/engine/InternalCalls/PhysicsModule.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
}
