/*
 * Keeps one kit capsule controller in step with a game object's transform and settings. Create
 * builds the controller from the scaled settings, and the setters and ScaleChanged resize it in
 * place. Move is the centre: it runs the kit's sweep with the filters below, collects hits through
 * a static report shared by the controllers, sends them as messages, then stores flags and
 * velocity and writes the capsule's position back to the transform. Root motion enters through a
 * message callback and ends in Move. Create has to succeed before Move does anything, and Cleanup
 * ends that state.
 */
#include "Runtime/Dynamics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Runtime/2D/Common/Polygon2D.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsSceneData.h"
#include "Runtime/Dynamics/PhysicsScriptingClasses.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(CharacterController, &Collider::s_TypeRecord, "CharacterController", "", 143, kRuntimeTypeConcrete,
                    kRuntimeTypeSealed);
IMPLEMENT_OBJECT_SERIALIZE(CharacterController)

namespace
{
    // Floor for the radius and cylinder height handed to the kit, so a zero scale or a height
    // below the diameter still gives positive sizes.
    constexpr float kMinimumCapsule = 1e-5f;

    // Called before the controller is created, moved or released, so that no pending physics job
    // runs alongside the change. Without a physics manager there is nothing to complete.
    void ControllerCompleteJobs()
    {
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->CompletePendingJobs();
    }

    // A copy of one kit hit, kept by value so that it can be read after the kit's callback has
    // returned. The collider is a plain pointer and may be null.
    struct ControllerHitEntry
    {
        Collider* collider = nullptr;
        Vector3f point;
        Vector3f normal;
        Vector3f direction;
        float length = 0.0f;
    };

    // Records what a move hit; the move takes the entries over afterwards.
    class ControllerHitReport : public kit3d::UserControllerHitReport
    {
    public:
        void onShapeHit(const kit3d::ControllerShapeHit& hit) override
        {
            // The shape's user data is read back as its collider; Create stores the controller
            // component there for capsules.
            Record(hit, hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr);
        }
        void onControllerHit(const kit3d::ControllersHit& hit) override
        {
            Record(hit, hit.other != nullptr ? static_cast<Collider*>(hit.other->getUserData()) : nullptr);
        }

        std::vector<ControllerHitEntry> entries;

    private:
        // Hits are only stored here, because messages sent from inside the kit's move could let a
        // handler change or release the controller while it is still sweeping.
        void Record(const kit3d::ControllerHit& hit, Collider* collider)
        {
            auto* self = hit.controller != nullptr ? static_cast<CharacterController*>(hit.controller->getUserData()) : nullptr;
            GameObject* go = self != nullptr ? self->GetGameObjectPtr() : nullptr;
            // Hits that no handler would receive are dropped at once, so Move builds no managed
            // record for them.
            if (go == nullptr || !go->WillHandleMessage(kMsgOnControllerColliderHit))
                return;
            ControllerHitEntry entry;
            entry.collider = collider;
            entry.point = Vector3f(static_cast<float>(hit.worldPos[0]), static_cast<float>(hit.worldPos[1]),
                                   static_cast<float>(hit.worldPos[2]));
            entry.normal = Vector3f(hit.worldNormal.x, hit.worldNormal.y, hit.worldNormal.z);
            entry.direction = Vector3f(hit.dir.x, hit.dir.y, hit.dir.z);
            entry.length = hit.length;
            entries.push_back(entry);
        }
    };

    // The low byte of the first filter word holds the layer; a missing shape counts as layer 0.
    uint32_t ShapeLayer(const kit3d::Shape* shape) { return shape != nullptr ? (shape->getQueryFilterData().word0 & 0xFF) : 0; }

    // Two controllers collide when the layer matrix lets them and neither
    // ignores the other.
    class ControllerFilterCallback : public kit3d::ControllerFilterCallback
    {
    public:
        // True lets the two controllers collide. Pairs whose components, objects or shapes cannot
        // be found collide by default.
        bool filter(const kit3d::Controller& a, const kit3d::Controller& b) override
        {
            const PhysicsManager* manager = GetPhysicsManagerPtr();
            auto* first = static_cast<CharacterController*>(a.getUserData());
            auto* second = static_cast<CharacterController*>(b.getUserData());
            if (manager == nullptr || first == nullptr || second == nullptr || first->GetGameObjectPtr() == nullptr ||
                second->GetGameObjectPtr() == nullptr)
                return true;
            // The mask keeps the layer within 0 to 31, so the shift below stays inside a 32-bit
            // word.
            const uint32_t layerA = first->GetGameObjectPtr()->GetLayer() & 31;
            const uint32_t layerB = second->GetGameObjectPtr()->GetLayer() & 31;
            const dynamic_array<uint32_t>& matrix = manager->GetLayerCollisionMatrix();
            // Each matrix row is a bit mask of the layers it meets: for layers 8 and 3 this tests
            // bit 3 of row 8.
            if (layerA >= matrix.size() || (matrix[layerA] & (1u << layerB)) == 0)
                return false;
            const kit3d::Shape* shapeA = first->GetShape();
            const kit3d::Shape* shapeB = second->GetShape();
            if (shapeA == nullptr || shapeB == nullptr)
                return true;
            if (manager->GetIgnoreLayerCollision(static_cast<int>(ShapeLayer(shapeA)), static_cast<int>(ShapeLayer(shapeB))))
                return false;
            return !PhysicsManager::GetIgnoreCollision(shapeA->getQueryFilterData(), shapeB->getQueryFilterData());
        }
    };

    // Which shapes block the moving controller.
    class ControllerContactFilter : public kit3d::QueryFilterCallback
    {
    public:
        // Holds plain pointers, so both the shape and the transform must outlive the filter. Move
        // builds one on its stack for a single kit call.
        ControllerContactFilter(const kit3d::Shape* own, const Transform* transform) : m_Own(own), m_Transform(transform) {}
        kit3d::QueryHitType preFilter(const kit3d::FilterData& filterData, const kit3d::Shape* shape, const kit3d::RigidActor*,
                                      uint32_t&) override
        {
            // The capsule starts inside its own shape, so without this test it would block itself.
            if (shape == m_Own)
                return kit3d::QueryHitType::kNone;
            if (shape == nullptr)
                return kit3d::QueryHitType::kBlock;
            // The incoming filter data are the moving controller's own words, passed by Move;
            // these are the words of the shape it may run into.
            const kit3d::FilterData data = shape->getQueryFilterData();
            const PhysicsManager* manager = GetPhysicsManagerPtr();
            if (manager != nullptr &&
                (manager->GetIgnoreLayerCollision(static_cast<int>(filterData.word0 & 0xFF), static_cast<int>(data.word0 & 0xFF)) ||
                 PhysicsManager::GetIgnoreCollision(filterData, data)))
                return kit3d::QueryHitType::kNone;
            // Shapes on the controller's own object and below it never block it.
            if (const auto* collider = static_cast<const Collider*>(shape->userData); collider != nullptr && m_Transform != nullptr)
                if (GameObject* go = collider->GetGameObjectPtr())
                    for (const Transform* t = go->QueryComponent<Transform>(); t != nullptr; t = t->GetParent())
                        if (t == m_Transform)
                            return kit3d::QueryHitType::kNone;
            return kit3d::QueryHitType::kBlock;
        }
        // Move requests only the prefilter stage, so the decision is made in preFilter and this
        // one simply agrees.
        kit3d::QueryHitType postFilter(const kit3d::FilterData&, const kit3d::QueryHit&) override { return kit3d::QueryHitType::kBlock; }

    private:
        const kit3d::Shape* m_Own;
        const Transform* m_Transform;
    };

    // One report serves the controllers made by Create. Being static, it outlives them, which
    // matters because each descriptor hands its address to the kit.
    ControllerHitReport& HitReport()
    {
        static ControllerHitReport s_Report;
        return s_Report;
    }
    ControllerFilterCallback& ControllerFilter()
    {
        static ControllerFilterCallback s_Filter;
        return s_Filter;
    }

    // Trampoline from the message system to the member function. The receiver is registered for
    // this exact type, so the cast holds; a message without motion data is ignored.
    void OnControllerAnimatorMove(void* receiver, int, MessageData& data)
    {
        if (auto* motion = static_cast<RootMotionData*>(data.value.pointerValue))
            static_cast<CharacterController*>(receiver)->ApplyRootMotion(*motion);
    }

    // Writes straight into the managed object's memory, so T must match the field's storage
    // exactly, which is why callers pass managed references and a sized integer. An unknown field
    // name is skipped. The object itself must not be null.
    template<class T>
    void SetHitField(ScriptingObjectPtr object, const char* name, const T& value)
    {
        if (ScriptingFieldPtr field = ScriptingClassGetFieldByName(object->GetClass(), name))
            *static_cast<T*>(field->AddressIn(object.Get())) = value;
    }

    // The kit keeps controller positions in doubles; this narrows them to the engine's floats.
    Vector3f ToVector(const double p[3])
    {
        return Vector3f(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
    }
}

CharacterController::CharacterController(MemLabelId label) : Collider(label) {}

CharacterController::~CharacterController() {}

void CharacterController::AwakeAfterLoad(int mode)
{
    // An inactive object gets no controller here, so Move on it returns 0 until Create runs.
    if (GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActiveInHierarchy())
        Create(nullptr);
    Collider::AwakeAfterLoad(mode);
}

void CharacterController::Reset()
{
    Collider::Reset();
    m_MinMoveDistance = 0.001f;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

// Sizes the capsule from the renderer's local bounds, or uses radius 0.5 and height 2 when there
// is no renderer or its bounds are empty.
void CharacterController::ResetFromContext()
{
    ControllerCompleteJobs();
    GameObject* go = GetGameObjectPtr();
    AABB local;
    if (go != nullptr && go->QueryComponent<Renderer>() != nullptr && GetRendererLocalBounds(*go, local) &&
        (local.m_Extent.x != 0.0f || local.m_Extent.y != 0.0f || local.m_Extent.z != 0.0f))
    {
        // The far edge of the bounds is measured from the local origin. Bounds centred on it with
        // extents (0.5, 1, 0.5) give radius 0.5 and height 2.
        SetRadius(std::max(local.m_Center.x + local.m_Extent.x, local.m_Center.z + local.m_Extent.z));
        SetHeight((local.m_Center.y + local.m_Extent.y) * 2.0f);
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        ErrorStringWithInstanceID("A Character Controller cannot be a trigger.", GetInstanceID());
    // The flag stays false whatever was asked; a request for true is only logged.
    m_IsTrigger = false;
}

// Turns the total height in the settings into the kit's cylinder height, which leaves out the two
// end caps. Radius follows the larger horizontal scale, height the vertical one, and signs are
// dropped. The defaults, radius 0.3 and height 2, give a cylinder of 2 - 0.6 = 1.4; with x scale 2
// the radius is 0.6 and the cylinder 0.8.
void CharacterController::GetScaledRadiusAndHeight(float& radius, float& height) const
{
    Transform* transform = GetTransformPtr();
    const Vector3f s = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
    const float r = m_Radius * std::max(std::fabs(s.x), std::fabs(s.z));
    const float h = std::max(std::fabs(m_Height * s.y), kMinimumCapsule) - 2.0f * r;
    // When the caps use up the whole height, the capsule becomes almost a sphere of the given
    // radius, so it can end up taller than the height set.
    height = h < kMinimumCapsule ? kMinimumCapsule : h;
    radius = std::max(r, kMinimumCapsule);
}

Vector3f CharacterController::CapsuleCentre(const Transform& transform) const
{
    return transform.TransformPoint(m_Center);
}

// Create calls this after a failed build to explain the failure. It is not a pure check: a
// negative slope limit is set to zero in the component.
bool CharacterController::ReportInvalidSettings()
{
    bool clean = true;
    if (m_SlopeLimit > 90.0f)
    {
        ErrorStringWithInstanceID("Slope Limit must be smaller than 90 degrees.", GetInstanceID());
        clean = false;
    }
    if (m_SlopeLimit < 0.0f)
    {
        WarningStringWithInstanceID("Slope Limit should be positive or zero, clamping to zero.", GetInstanceID());
        m_SlopeLimit = 0.0f;
        clean = false;
    }
    if (m_SkinWidth <= 0.0f)
    {
        ErrorStringWithInstanceID("Skin Width must be positive.", GetInstanceID());
        clean = false;
    }
    if (m_StepOffset <= 0.0f)
    {
        ErrorStringWithInstanceID("Step Offset must be positive.", GetInstanceID());
        clean = false;
    }
    float radius = 0.0f, height = 0.0f;
    GetScaledRadiusAndHeight(radius, height);
    // The limit is the capsule's full scaled height, caps included: with the default sizes 1.4 + 2
    // * 0.3 = 2, so a step of 0.3 passes.
    if (m_StepOffset > height + 2.0f * radius)
    {
        char text[160];
        std::snprintf(text, sizeof(text), "Step Offset must be less or equal to %g + %g * 2", height, radius);
        ErrorStringWithInstanceID(static_cast<const char*>(text), GetInstanceID());
        clean = false;
    }
    return clean;
}

// Builds the controller anew from the current settings, so it may be called while one exists. On
// failure both the controller and shape pointers are null, and the other methods test for that.
void CharacterController::Create(Rigidbody*)
{
    ControllerCompleteJobs();
    GameObject* go = GetGameObjectPtr();
    Transform* transform = GetTransformPtr();
    kit3d::Physics* physics = GetKitPhysics();
    if (go == nullptr || transform == nullptr || physics == nullptr)
        return;
    // Remembered so that Cleanup drops the trigger pairs from the same scene the controller was
    // made in.
    m_Scene = PhysicsManager::GetPhysicsSceneOfGameObject(*go);
    kit3d::CapsuleControllerDesc desc;
    const Vector3f centre = CapsuleCentre(*transform);
    desc.position[0] = centre.x;
    desc.position[1] = centre.y;
    desc.position[2] = centre.z;
    // The kit takes the slope limit as a cosine: 45 degrees gives about 0.707. Limits between 90
    // and 180 degrees have a negative cosine, which is raised to 0.
    desc.slopeLimit = std::max(std::cos(m_SlopeLimit / 360.0f * 2.0f * 3.14159265f), 0.0f);
    desc.contactOffset = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.density = 10.0f;
    desc.scaleCoeff = 0.8f;
    desc.volumeGrowth = 1.5f;
    desc.reportCallback = &HitReport();
    desc.nonWalkableMode = 0;
    desc.material = physics->getMaterial(0);
    desc.registerDeletionListener = true;
    // The hit report and the controller filter cast this back to the component, so it must be the
    // component itself.
    desc.userData = this;
    GetScaledRadiusAndHeight(desc.radius, desc.height);
    desc.climbingMode = 1;
    if (m_Controller != nullptr)
    {
        m_Controller->release();
        m_Controller = nullptr;
    }
    // The shape belongs to the controller just released, so the old pointer must go even if no new
    // controller is made.
    m_Shape = nullptr;
    kit3d::ControllerManager* manager = m_Scene != nullptr ? m_Scene->GetControllerManager() : nullptr;
    if (manager != nullptr && desc.isValid())
        m_Controller = manager->createController(desc);
    if (m_Controller == nullptr)
    {
        // Settings that pass the checks leave the cause unknown, for instance when the scene has
        // no controller manager, hence the general message.
        if (ReportInvalidSettings())
            ErrorStringWithInstanceID("Uncaught error", GetInstanceID());
        return;
    }
    m_Shape = m_Controller->getActor()->getShape(0);
    // Lets queries and other controllers' hit reports find the collider from the shape.
    m_Shape->userData = this;
    // A new shape knows nothing of the object's layer or the collision switch, so both are put on
    // again after each build.
    ApplyLayer();
    SetCollisionsDisabledBit(!m_DetectCollisions);
}

// Pairs are dropped while the scene pointer and the shape are still there. Clearing the pointers
// afterwards makes a second call harmless and tells a running Move that its controller is gone.
void CharacterController::Cleanup()
{
    ControllerCompleteJobs();
    if (m_Scene != nullptr)
        m_Scene->DropTriggerPairsOfCollider(*this);
    if (m_Controller != nullptr)
        m_Controller->release();
    m_Controller = nullptr;
    m_Shape = nullptr;
    m_Scene = nullptr;
}

void CharacterController::SetDetectCollisions(bool detect)
{
    // Kept in a member as well, so that Create can apply the choice to a later shape.
    m_DetectCollisions = detect;
    SetCollisionsDisabledBit(!detect);
}

// Sets both sizes together because the cylinder height depends on the radius: at height 2, going
// from radius 0.3 to 0.5 shortens the cylinder from 1.4 to 1. Without a controller the stored
// settings simply wait for Create.
void CharacterController::ApplyCapsuleSize()
{
    if (m_Controller == nullptr)
        return;
    float radius = 0.0f, height = 0.0f;
    GetScaledRadiusAndHeight(radius, height);
    m_Controller->setRadius(radius);
    m_Controller->setHeight(height);
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    ApplyCapsuleSize();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ApplyCapsuleSize();
}

void CharacterController::ScaleChanged()
{
    ApplyCapsuleSize();
}

// Brings the capsule to a transform that was moved from elsewhere, treating it as a teleport
// without a sweep.
void CharacterController::PoseChanged(bool)
{
    Transform* transform = GetTransformPtr();
    if (m_Controller == nullptr || transform == nullptr)
        return;
    const Vector3f target = CapsuleCentre(*transform);
    double position[3];
    m_Controller->getPosition(position);
    // Differences up to 1e-5 on each axis are taken as rounding between floats and doubles.
    // Otherwise a pose that merely repeats the capsule's place would also wipe out the fall speed.
    if (std::fabs(target.x - position[0]) > 1e-5 || std::fabs(target.y - position[1]) > 1e-5 || std::fabs(target.z - position[2]) > 1e-5)
    {
        const double placed[3] = {target.x, target.y, target.z};
        m_Controller->setPosition(placed);
        m_FallSpeed = 0.0f;
    }
}

AABB CharacterController::GetWorldBounds()
{
    Transform* transform = GetTransformPtr();
    return transform != nullptr ? GetBoundsAtTransform(*transform) : Collider::GetWorldBounds();
}

// The box stays upright, since the transform's rotation affects only the centre. Half its height
// is one cap plus half the cylinder: 0.3 + 0.7 = 1 for the default capsule at unit scale.
AABB CharacterController::GetBoundsAtTransform(const Transform& transform)
{
    if (m_Shape == nullptr)
        return Collider::GetBoundsAtTransform(transform);
    float radius = 0.0f, height = 0.0f;
    GetScaledRadiusAndHeight(radius, height);
    return AABB(CapsuleCentre(transform), Vector3f(radius, radius + height * 0.5f, radius));
}

// Sweeps the capsule, reports the hits, then updates the component and transform. Handlers run in
// the middle and may move the transform or remove the controller, so state is read again after
// them.
uint32_t CharacterController::Move(const Vector3f& displacement)
{
    if (m_Controller == nullptr)
        return 0;
    ControllerCompleteJobs();
    // Runs before the start position is read, so a transform change that it brings in is not
    // counted as travel of this move.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AutoSyncTransforms();
    double start[3];
    m_Controller->getPosition(start);
    m_Controller->invalidateCache();

    // The filter structure below keeps pointers to these locals, so they must stay alive until the
    // kit's move returns.
    const kit3d::FilterData own = m_Shape != nullptr ? m_Shape->getQueryFilterData() : kit3d::FilterData();
    ControllerContactFilter contacts(m_Shape, GetTransformPtr());
    kit3d::ControllerFilters filters;
    filters.filterData = &own;
    filters.filterCallback = &contacts;
    filters.filterFlags = kit3d::kQueryStatic | kit3d::kQueryDynamic | kit3d::kQueryPrefilter;
    filters.cctFilterCallback = &ControllerFilter();

    const TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    // A stored time of zero means no earlier move, and the kit is then told that no time has
    // passed.
    const float elapsed = m_LastMoveTime > 0.0 ? static_cast<float>(now - m_LastMoveTime) : 0.0f;
    m_LastMoveTime = now;
    const uint32_t flags = m_Controller->move(kit3d::Vec3{displacement.x, displacement.y, displacement.z}, m_MinMoveDistance, elapsed, filters);

    Transform* transform = GetTransformPtr();
    // Noted before the messages go out, so that a transform moved by a handler can be recognised
    // afterwards.
    const Vector3f before = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    {
        // Handlers may not destroy objects at once while the hits go out.
        const uint32_t previous = SetDisallowedCallFlags(GetDisallowedCallFlags() | kDisallowImmediateDestroy);
        std::vector<ControllerHitEntry> entries;
        // Empties the shared report before any handler runs. A handler that calls Move, on this or
        // another controller, then fills a fresh list and cannot disturb the loop over this one.
        entries.swap(HitReport().entries);
        const PhysicsScriptingClasses& classes = GetPhysicsScriptingClasses();
        for (const ControllerHitEntry& entry : entries)
        {
            ScriptingObjectPtr record = classes.controllerColliderHit != nullptr ? ScriptingObjectNew(classes.controllerColliderHit)
                                                                                 : ScriptingObjectPtr();
            if (record)
            {
                SetHitField(record, "m_Controller", mrt::Ref<mrt::Object>(ScriptingWrapperForObject(this).Get()));
                SetHitField(record, "m_Collider",
                            mrt::Ref<mrt::Object>(entry.collider != nullptr ? ScriptingWrapperForObject(entry.collider).Get() : nullptr));
                SetHitField(record, "m_Point", entry.point);
                SetHitField(record, "m_Normal", entry.normal);
                SetHitField(record, "m_MoveDirection", entry.direction);
                SetHitField(record, "m_MoveLength", entry.length);
                SetHitField(record, "m_Push", int32_t(0));
            }
            // The message goes out even when no managed record could be made; the plain collider
            // pointer travels with it either way.
            MessageData data;
            data.type = &kMessageParameterMonoObject;
            data.value.pointerValue = entry.collider;
            data.managedObject = record.Get();
            if (GameObject* go = GetGameObjectPtr())
                go->SendMessageAny(kMsgOnControllerColliderHit, data);
            // A handler may have caused Cleanup. The call flags must be restored on this way out
            // too, and the rest is skipped because it would use the released controller.
            if (m_Controller == nullptr)
            {
                SetDisallowedCallFlags(previous);
                return flags;
            }
        }
        SetDisallowedCallFlags(previous);
    }
    // Stored after the messages, so a handler that asks for the collision flags does not yet see
    // those of this move.
    m_CollisionFlags = flags;
    // Landing ends the fall, so the speed does not keep building up while the capsule stands. An
    // upward speed is left alone.
    if ((flags & kit3d::kControllerCollisionDown) != 0 && m_FallSpeed < 0.0f)
        m_FallSpeed = 0.0f;
    double end[3];
    m_Controller->getPosition(end);
    Vector3f position = ToVector(end);
    if (transform != nullptr)
    {
        const Vector3f now = transform->GetPosition();
        if (!(now.x == before.x && now.y == before.y && now.z == before.z))
            position = now;
    }
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    // Velocity comes from the distance covered, not from the displacement asked for, so a blocked
    // move reads slower. Covering 0.1 in a frame of 0.02 seconds gives 0.1 * 50 = 5.
    m_Velocity = (position - ToVector(start)) * inverseDelta;
    // The capsule is placed by its centre, so the centre's world offset is taken off to get the
    // transform's position. With a centre of (0, 1, 0) at unit scale and no rotation, a capsule
    // ending at height 1 puts the transform at height 0.
    const Vector3f placed = transform != nullptr ? position - (transform->TransformPoint(m_Center) - transform->GetPosition()) : position;
    // Damaged settings may carry the capsule out of the finite world: the
    // transform keeps its place then.
    if (transform != nullptr && std::isfinite(placed.x) && std::isfinite(placed.y) && std::isfinite(placed.z))
        transform->SetPosition(placed);
    return flags;
}

// Horizontal motion comes from the animation, while vertical motion blends it with a fall kept by
// the component. A disabled component returns before didApply is set, so the sender can tell that
// nothing was applied.
void CharacterController::ApplyRootMotion(RootMotionData& motion)
{
    if (!GetEnabled())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const float g = manager != nullptr ? manager->m_Gravity.y : -9.81f;
    // At weight 1 the vertical motion is all fall, at 0 all animation; values outside that range
    // are clamped so the blend cannot overshoot.
    const float w = std::clamp(motion.gravityWeight, 0.0f, 1.0f);
    // Gravity is added before the move, and Move clears the speed again on ground contact. From
    // rest, 0.02 seconds at -9.81 gives a speed of -0.1962 and, at full weight, a step of about
    // -0.0039.
    m_FallSpeed += dt * g;
    const Vector3f displacement(motion.deltaPosition.x, dt * m_FallSpeed * w + motion.deltaPosition.y * (1.0f - w), motion.deltaPosition.z);
    Move(displacement);
    if (Transform* transform = GetTransformPtr())
        transform->SetRotation(motion.targetRotation);
    motion.didApply = true;
}

// Passed along at type registration; it connects the animator's move message to this type.
void CharacterController::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kMsgOnAnimatorMoveBuiltin, OnControllerAnimatorMove, nullptr);
}

void RegisterCharacterControllerType()
{
    RegisterTypeWithModule(CharacterController::s_TypeRecord, "Physics", ProduceHelper<CharacterController>,
                           &CharacterController::InitializeClass);
}
