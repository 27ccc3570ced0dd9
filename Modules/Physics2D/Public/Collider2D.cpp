/*
 * Turns 2D collider components into solver fixtures and keeps those fixtures in step with the
 * transform, the rigid body and the collider's own settings. Registration picks the physics scene;
 * CreateShapes then finds the body to attach to, lets the derived class build its shapes in that
 * body's space and adds one fixture per shape. Setters that change the geometry go through
 * RecreateShapes, which tears the fixtures down and builds them again. The matrix and scale of the
 * last build are remembered, so a transform change leads to a rebuild only when the shapes would
 * come out different.
 */
#include "Modules/Physics2D/Public/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "Modules/Physics2D/ColliderShapes.h"
#include "Modules/Physics2D/Physics2DSettings.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/solver/b2Body.h"
#include "Modules/Physics2D/solver/b2World.h"
#include "Runtime/2D/Common/ColliderTiling.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(Collider2D, &Behaviour::s_TypeRecord, "Collider2D", "", 53, kRuntimeTypeAbstract, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(Collider2D)
RUNTIME_TYPE_RECORD(CircleCollider2D, &Collider2D::s_TypeRecord, "CircleCollider2D", "", 58, kRuntimeTypeConcrete, kRuntimeTypeSealed);
IMPLEMENT_OBJECT_SERIALIZE(CircleCollider2D)
RUNTIME_TYPE_RECORD(PolygonCollider2D, &Collider2D::s_TypeRecord, "PolygonCollider2D", "", 60, kRuntimeTypeConcrete, kRuntimeTypeSealed);
IMPLEMENT_OBJECT_SERIALIZE(PolygonCollider2D)

namespace
{
    constexpr float kMaxDensity = 1000000.0f;
    constexpr float kMinRadius = 0.0001f;
    constexpr float kMaxRadius = 1000000.0f;
    // Without a material class every fixture gets these.
    constexpr float kDefaultFriction = 0.4f;
    constexpr float kDefaultBounciness = 0.0f;

    Matrix4x4f Identity()
    {
        Matrix4x4f m;
        m.SetIdentity();
        return m;
    }

    // A counter-clockwise turn in radians for column vectors, the translation sitting in column 3:
    // a quarter turn takes (1, 0) to (0, 1).
    Matrix4x4f RotationZ(float angle)
    {
        Matrix4x4f m = Identity();
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        m.Get(0, 0) = c;
        m.Get(0, 1) = -s;
        m.Get(1, 0) = s;
        m.Get(1, 1) = c;
        return m;
    }

    bool IsFinite(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

    // The tolerance is absolute and applies to each element, translation included. The caller
    // compares with the matrix of the last build, not of the last call, so slow drift adds up
    // until it passes 0.00001 and causes a rebuild.
    bool NearlyEqual(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        for (int i = 0; i < 16; ++i)
            if (std::fabs(a.m_Data[i] - b.m_Data[i]) > 1e-5f)
                return false;
        return true;
    }

    // A rigid body that can carry a collider's fixtures now.
    bool Usable(const Rigidbody2DLink* body, const Rigidbody2DLink* exclude)
    {
        // The excluded body is passed over even when it is otherwise fit, so the search goes on to
        // the next ancestor or the ground body.
        if (body == nullptr || body == exclude || body->m_Body == nullptr || body->m_Transform == nullptr)
            return false;
        GameObject* go = body->m_Transform->GetGameObjectPtr();
        return go != nullptr && go->IsActiveInHierarchy();
    }

    // The cast holds because this callback is registered for PolygonCollider2D alone. The payload
    // may be null, which SetTilingProperty takes as draw mode 0.
    void OnTilingPropertyChange(void* receiver, int, MessageData& data)
    {
        static_cast<PolygonCollider2D*>(receiver)->SetTilingProperty(static_cast<const SpriteTilingProperty*>(data.value.pointerValue));
    }

    // A layer change alters what the collider may touch but not its geometry, so the fixtures stay
    // and are only filtered again.
    void OnLayersChanged(void* receiver, int, MessageData&) { static_cast<Collider2D*>(receiver)->RefreshContacts(); }

    void OnSetPolygon(void* receiver, int, MessageData& data)
    {
        if (const auto* path = static_cast<const Polygon2D::Path*>(data.value.pointerValue))
            static_cast<Collider2D*>(receiver)->SetPathFromMessage(*path);
    }
}

// ---------------------------------------------------------------------------
// Collider2D

Collider2D::Collider2D(MemLabelId label)
    : Behaviour(label), m_Density(1.0f), m_IsTrigger(false), m_UsedByEffector(false), m_UsedByComposite(false), m_Offset(0.0f, 0.0f),
      m_Fixtures(kMemPhysics2D), m_BodyRelative(Identity()), m_ScaleReference(1.0f, 1.0f, 1.0f)
{
}

Collider2D::~Collider2D()
{
    // The fixtures went with the deactivation before destruction; a world
    // that went first took them along.
    m_Fixtures.clear_dealloc();
}

bool Collider2D::IsActiveInHierarchy() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActiveInHierarchy();
}

void Collider2D::Reset()
{
    Super::Reset();
    m_Density = 1.0f;
    m_Material = PPtr<Object>();
    m_Offset = Vector2f(0.0f, 0.0f);
    m_IsTrigger = false;
    m_UsedByComposite = false;
}

void Collider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN has to be caught before the clamp: every comparison with NaN is false, so std::clamp
    // would hand it through unchanged.
    m_Density = std::isnan(m_Density) ? 0.0f : std::clamp(m_Density, 0.0f, kMaxDensity);
    if (!IsFinite(m_Offset))
        m_Offset = Vector2f(0.0f, 0.0f);
    if (!CanBeUsedByComposite())
        m_UsedByComposite = false;
}

void Collider2D::RegisterWithManagers()
{
    PhysicsManager2D* manager = GetPhysicsManager2D();
    GameObject* go = GetGameObjectPtr();
    if (manager == nullptr || go == nullptr)
        return;
    m_Scene = manager->GetGameObjectPhysicsScene(*go);
    // An object outside every engine scene names handle 0, the default
    // scene made at start; once that scene was replaced, the default is it.
    if (m_Scene == nullptr)
        m_Scene = manager->GetDefaultPhysicsScene();
    if (Transform* transform = go->QueryComponent<Transform>())
        manager->AddColliderTransform(*transform);
    // CreateShapes and both sync methods do nothing until this is set, so fixtures can't appear
    // before the collider has a scene and its transform is registered.
    m_Added = true;
}

void Collider2D::UnregisterFromManagers()
{
    if (!m_Added)
        return;
    // Cleared before the work, so that a second call returns at once and the transform is not
    // removed twice for one registration.
    m_Added = false;
    PhysicsManager2D* manager = GetPhysicsManager2D();
    GameObject* go = GetGameObjectPtr();
    if (manager == nullptr || go == nullptr)
        return;
    if (Transform* transform = go->QueryComponent<Transform>())
        manager->RemoveColliderTransform(*transform);
}

// A mode with any of its low four bits set takes the build path, where CreateShapes itself checks
// the enabled flag. Other modes treat the call as a change to a live collider: mode 16 gives 16 &
// 15 = 0 and so ends in RecreateShapes or, for a disabled collider, in DestroyShapes.
void Collider2D::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (!IsActiveInHierarchy())
        return;
    if ((mode & 15) != 0)
    {
        // CreateShapes appends to m_Fixtures without emptying it, so fixtures from an earlier
        // awake must go first or the collider would exist twice in the solver.
        if (!m_Fixtures.empty())
            DestroyShapes(ColliderShapeRemoval::kRebuild, true);
        CreateShapes(nullptr);
    }
    else if (GetEnabled())
        RecreateShapes(nullptr);
    else
        DestroyShapes(ColliderShapeRemoval::kDisable, true);
}

// The order differs by direction. Disabling removes the shapes while the collider still counts as
// enabled; enabling sets the flag first, because CreateShapes refuses to build for a disabled
// collider.
void Collider2D::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    if (!enabled)
    {
        DestroyShapes(ColliderShapeRemoval::kDisable, true);
        Super::SetEnabled(false);
        return;
    }
    Super::SetEnabled(true);
    if (IsActiveInHierarchy())
        CreateShapes(nullptr);
}

// The shapes go before m_Scene is forgotten, since DestroyShapes reaches the contact store through
// it. Operation 0 keeps the scene; after other operations nothing can be built until
// RegisterWithManagers sets a scene again.
void Collider2D::Deactivate(int operation)
{
    DestroyShapes(ColliderShapeRemoval::kDestroy, operation != 2);
    Super::Deactivate(operation);
    if (operation != 0)
        m_Scene = nullptr;
}

// The mode decides what becomes of the contact pairs. kRebuild marks and keeps them, for fixtures
// that come straight back; kDisable dispatches them now unless the settings turn that off; the
// remaining modes drop the records. Without fixtures the loop is skipped, but the pairs are still
// handled.
void Collider2D::DestroyShapes(ColliderShapeRemoval mode, bool sendCallbacks)
{
    PhysicsContacts2D* contacts = m_Scene != nullptr ? m_Scene->GetContacts() : nullptr;
    if (!m_Fixtures.empty())
    {
        // A rebuild keeps the pairs: the fixtures' end and begin events
        // within the step neither end nor begin them.
        if (mode == ColliderShapeRemoval::kRebuild && contacts != nullptr)
            contacts->MarkColliderContacts(this);
        // CreateShapes puts all fixtures of a collider on one body, so the first one names the
        // body for the whole list. The mass is computed once after the loop instead of once per
        // fixture.
        b2::b2Body* body = m_Fixtures[0]->GetBody();
        for (size_t i = m_Fixtures.size(); i-- > 0;)
            body->DestroyFixture(m_Fixtures[i], false);
        body->ResetMassData();
        m_Fixtures.clear();
    }
    m_BodyRelative = Identity();
    if (mode == ColliderShapeRemoval::kRebuild || contacts == nullptr)
        return;
    if (mode == ColliderShapeRemoval::kDisable)
    {
        // Without the setting the pairs end at the next step's report.
        const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
        if (settings == nullptr || settings->m_CallbacksOnDisable)
            contacts->DispatchContacts(this, sendCallbacks);
    }
    else
        contacts->RemoveColliderContacts(this);
}

// Finds the body that should carry the fixtures and the matrix from collider space to that body's
// space. The object's own rigid body comes first, then the nearest usable one above it, then the
// scene's ground body. Without a transform, manager or scene the placement comes back empty, which
// CreateShapes detects by its null body.
Collider2D::BodyPlacement Collider2D::ComputeBodyRelativeTransform(const Rigidbody2DLink* exclude) const
{
    BodyPlacement placement;
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    PhysicsManager2D* manager = GetPhysicsManager2D();
    if (transform == nullptr || manager == nullptr || m_Scene == nullptr)
        return placement;
    const Matrix4x4f localToWorld = transform->GetLocalToWorldMatrix();

    Rigidbody2DLink* own = manager->GetRigidbodyOf(transform);
    if (Usable(own, exclude))
    {
        // Only the tilt and the scale stay: the body carries the position and the z turn.
        Matrix4x4f l = localToWorld;
        l.Get(0, 3) = l.Get(1, 3) = l.Get(2, 3) = 0.0f;
        placement.body = own->m_Body;
        placement.rigidbody = own;
        // The body's z turn is taken out again, leaving what the solver can't represent. For an
        // object at (5, 2), turned 90 degrees about z and scaled by 2, the position is zeroed, the
        // two turns cancel and a plain scale by 2 remains.
        placement.localToBody = RotationZ(-GetZAngle(transform->GetRotation())) * l;
        return placement;
    }
    for (Transform* parent = transform->GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        Rigidbody2DLink* ancestor = manager->GetRigidbodyOf(parent);
        if (!Usable(ancestor, exclude))
            continue;
        // The pose holds only position and z turn, as the solver body does, so the ancestor's
        // scale stays in the result. With an unturned parent at (10, 0) scaled by 2 and a child at
        // local (1, 0), the child's world position is (12, 0) and localToBody becomes a scale by 2
        // with offset (2, 0).
        Matrix4x4f pose = RotationZ(GetZAngle(parent->GetRotation()));
        const Vector3f p = parent->GetPosition();
        pose.Get(0, 3) = p.x;
        pose.Get(1, 3) = p.y;
        pose.Get(2, 3) = p.z;
        Matrix4x4f inverse;
        InvertMatrix4x4Full(pose, inverse);
        placement.body = ancestor->m_Body;
        placement.rigidbody = ancestor;
        placement.localToBody = inverse * localToWorld;
        return placement;
    }
    // World space serves as body space here, which relies on the ground body staying unturned at
    // the origin. The rigidbody field is left unset, and callers read that as attached to no rigid
    // body.
    placement.body = m_Scene->GetGroundBody();
    placement.localToBody = localToWorld;
    return placement;
}

// With fixtures, the answer is the rigid body on this object or above it whose solver body carries
// them, so a collider on the ground body gets null. Without fixtures, search decides: true gives
// the nearest registered rigid body, even one that could not carry shapes now, and false gives
// null.
Rigidbody2DLink* Collider2D::GetAttachedRigidbody(bool search) const
{
    GameObject* go = GetGameObjectPtr();
    PhysicsManager2D* manager = GetPhysicsManager2D();
    if (go == nullptr || manager == nullptr)
        return nullptr;
    const b2::b2Body* body = m_Fixtures.empty() ? nullptr : m_Fixtures[0]->GetBody();
    for (Transform* t = go->QueryComponent<Transform>(); t != nullptr; t = t->GetParent())
    {
        Rigidbody2DLink* candidate = manager->GetRigidbodyOf(t);
        if (candidate == nullptr)
            continue;
        if (body != nullptr && candidate->m_Body == body)
            return candidate;
        if (search && body == nullptr)
            return candidate;
    }
    return nullptr;
}

// Returns true only when at least one fixture was made. The early exits leave the collider without
// changes, so setters may call this at any time, for example on a disabled or unregistered
// collider.
bool Collider2D::CreateShapes(const Rigidbody2DLink* exclude)
{
    if (!IsActiveInHierarchy() || !GetEnabled() || !m_Added || m_Scene == nullptr || m_Scene->GetWorld() == nullptr)
        return false;
    const BodyPlacement placement = ComputeBodyRelativeTransform(exclude);
    if (placement.body == nullptr)
        return false;
    ShapeList shapes;
    if (!BuildShapes(shapes, placement.localToBody) || shapes.empty())
        return false;

    float friction = kDefaultFriction;
    float bounciness = kDefaultBounciness;
    GetMaterialValues(friction, bounciness);
    // Density counts only where the body takes its mass from its colliders.
    float density = 1.0f;
    // The component's type counts: during a type switch the fixtures are
    // made before the solver body changes kind.
    if (placement.rigidbody != nullptr && placement.rigidbody->m_BodyType == kRigidbodyDynamic)
        if (const b2::b2BodyOwner* owner = placement.body->GetUserData(); owner != nullptr && owner->UsesAutoMass())
            density = m_Density;

    for (const std::unique_ptr<b2::b2Shape>& shape : shapes)
    {
        // The shape list dies with this function, which works because Box2D clones the shape into
        // the fixture. userData leads from a fixture back to its collider.
        b2::b2FixtureDef def;
        def.shape = shape.get();
        def.userData = this;
        def.friction = friction;
        def.restitution = bounciness;
        def.density = density;
        def.isSensor = m_IsTrigger;
        // A null result is not stored: DestroyShapes and others dereference the list's entries
        // without a check.
        if (b2::b2Fixture* fixture = placement.body->CreateFixture(&def, false))
            m_Fixtures.push_back(fixture);
    }
    placement.body->ResetMassData();
    // The matrix and the scale reference record what the shapes were built from.
    // SyncAfterTransformChange compares against them, so they must be written with every build.
    m_BodyRelative = placement.localToBody;
    m_ScaleReference = placement.rigidbody != nullptr && placement.rigidbody->m_Transform != nullptr
                           ? placement.rigidbody->m_Transform->GetLocalScale()
                           : Vector3f(1.0f, 1.0f, 1.0f);
    return !m_Fixtures.empty();
}

void Collider2D::RecreateShapes(const Rigidbody2DLink* exclude)
{
    // What the collider's body touches wakes: its contacts are about to change.
    if (!m_Fixtures.empty())
        for (b2::b2ContactEdge* edge = m_Fixtures[0]->GetBody()->GetContactList(); edge != nullptr; edge = edge->next)
            if ((edge->contact->GetFlags() & b2::b2Contact::e_heldDisabledFlag) == 0)
                edge->other->SetAwake();
    // A non-null exclude means the collider is leaving that body, so its pairs are dropped. A null
    // one means the same collider with new geometry, and its pairs live on through the swap.
    DestroyShapes(exclude != nullptr ? ColliderShapeRemoval::kReattach : ColliderShapeRemoval::kRebuild, true);
    // A rebuild kept the pairs in the hope of new fixtures. If none were made, for example because
    // the collider is disabled or its polygon has no paths, the pairs would stay with nothing
    // behind them, so they are removed here.
    if (!CreateShapes(exclude) && m_Scene != nullptr && m_Scene->GetContacts() != nullptr)
        m_Scene->GetContacts()->RemoveColliderContacts(this);
    // The ground body is static and has no use for waking. m_Scene can't be null here, since
    // CreateShapes makes fixtures only with a scene.
    if (!m_Fixtures.empty() && m_Fixtures[0]->GetBody() != m_Scene->GetGroundBody())
        m_Fixtures[0]->GetBody()->SetAwake();
}

void Collider2D::SetOffset(const Vector2f& offset)
{
    const Vector2f d = offset - m_Offset;
    // The limit is on the squared distance, so moves of up to 0.00001 units are dropped and the
    // old offset stays.
    if (d.x * d.x + d.y * d.y <= 1e-10f)
        return;
    m_Offset = offset;
    RecreateShapes(nullptr);
}

// Box2D skips contacts whose bodies are all asleep, so without the wake a resting body would keep
// its old contacts after the filter changed. One wake is enough, as the fixtures share a body.
void Collider2D::RefreshContacts()
{
    for (b2::b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
    if (!m_Fixtures.empty())
        m_Fixtures[0]->GetBody()->SetAwake();
}

void Collider2D::GetMaterialValues(float& friction, float& bounciness) const
{
    // The collider's, the rigid body's and the settings' default material
    // would come first; no material class exists, so none of them names one.
    friction = kDefaultFriction;
    bounciness = kDefaultBounciness;
}

// Plain movement of a rigid body costs no rebuild, because its position and z turn are not part of
// localToBody. A collider on the ground body has its world matrix there instead: moving it from x
// = 3 to x = 4 changes one element by 1 and rebuilds the shapes.
void Collider2D::SyncAfterTransformChange()
{
    if (!IsActiveAndEnabled() || !m_Added)
        return;
    const BodyPlacement placement = ComputeBodyRelativeTransform(nullptr);
    const Vector3f scale = placement.rigidbody != nullptr && placement.rigidbody->m_Transform != nullptr
                               ? placement.rigidbody->m_Transform->GetLocalScale()
                               : Vector3f(1.0f, 1.0f, 1.0f);
    const Vector3f d = scale - m_ScaleReference;
    if (d.x * d.x + d.y * d.y + d.z * d.z <= 1e-10f && NearlyEqual(placement.localToBody, m_BodyRelative))
        return;
    RecreateShapes(nullptr);
}

void Collider2D::SyncAfterParentChange()
{
    if (!IsActiveAndEnabled() || !m_Added)
        return;
    // Asks for the body that carries the fixtures now, not for the one that should; the placement
    // below gives the latter. When they differ, the old body is passed as the exclusion, so
    // RecreateShapes skips it and drops its pairs.
    Rigidbody2DLink* attached = GetAttachedRigidbody(false);
    const BodyPlacement now = ComputeBodyRelativeTransform(nullptr);
    if (now.rigidbody != attached)
        RecreateShapes(attached);
}

void Collider2D::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(GetTypeStatic(), kMsgOnLayersChanged, OnLayersChanged, nullptr);
    handler.RegisterMessageCallback(GetTypeStatic(), kMsgOnSetPolygon2D, OnSetPolygon, nullptr);
}

// ---------------------------------------------------------------------------
// CircleCollider2D

CircleCollider2D::CircleCollider2D(MemLabelId label) : Collider2D(label), m_Radius(0.5f) {}

void CircleCollider2D::Reset()
{
    Super::Reset();
    m_UsedByEffector = false;
    m_Radius = 0.5f;
}

void CircleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = std::isnan(m_Radius) ? kMinRadius : std::clamp(m_Radius, kMinRadius, kMaxRadius);
}

// Out-of-range input is pulled in rather than refused: -3 and NaN both become 0.0001. Unlike
// SetOffset, this rebuilds even when the value is unchanged.
void CircleCollider2D::SetRadius(float radius)
{
    m_Radius = std::isnan(radius) ? kMinRadius : std::clamp(radius, kMinRadius, kMaxRadius);
    RecreateShapes(nullptr);
}

void CircleCollider2D::ResetFromContext()
{
    GameObject* go = GetGameObjectPtr();
    AABB bounds;
    if (go == nullptr || !GetRendererLocalBounds(*go, bounds))
        return;
    // The larger half extent wins: bounds of 4 by 2 have extents (2, 1) and give radius 2, which
    // spans the long side but leaves the corners, about 2.24 away, outside. Only the fields change
    // here; no shapes are rebuilt.
    m_Radius = std::clamp(std::max(bounds.m_Extent.x, bounds.m_Extent.y), kMinRadius, kMaxRadius);
    m_Offset = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
}

bool CircleCollider2D::BuildShapes(ShapeList& shapes, const Matrix4x4f& localToBody)
{
    if (!IsActiveInHierarchy())
        return false;
    const Transform* transform = GetGameObject().QueryComponent<Transform>();
    // A b2CircleShape has a single radius and can't become an ellipse, so the world scale is
    // handed over next to the matrix.
    const Vector3f scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
    shapes.push_back(std::make_unique<b2::b2CircleShape>(Physics2D::BuildCircleShape(m_Offset, m_Radius, localToBody, scale)));
    return true;
}

// ---------------------------------------------------------------------------
// PolygonCollider2D

PolygonCollider2D::PolygonCollider2D(MemLabelId label) : Collider2D(label), m_Points(kMemPhysics2D) {}

PolygonCollider2D::~PolygonCollider2D() { m_Points.Clear(); }

void PolygonCollider2D::Reset()
{
    Super::Reset();
    ResetTiling();
    m_Points.Clear();
}

void PolygonCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Points.ReplaceNonFinitePoints();
}

// Tries the sprite's outline first. If there is no sprite, or it yields no path, a five-sided
// polygon sized to the renderer's bounds takes its place. Both ways end by reading the renderer's
// tiling, so that the stored property matches the new points.
void PolygonCollider2D::ResetFromContext()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    if (SpriteRenderer* renderer = go->QueryComponent<SpriteRenderer>())
    {
        Object* object = PPtr<Object>(renderer->GetSpriteID()).Resolve();
        if (object != nullptr && object->Is<Sprite>())
        {
            m_Points.GenerateFromSprite(*static_cast<Sprite*>(object), Vector2f(0.0f, 0.0f), 200, true, 0.25f);
            if (m_Points.GetPathCount() > 0)
            {
                UpdateTilingFromSpriteRenderer(go);
                return;
            }
        }
    }
    float radius = 1.0f;
    Vector2f centre(0.0f, 0.0f);
    AABB bounds;
    if (GetRendererLocalBounds(*go, bounds))
    {
        const float r = std::max(bounds.m_Extent.x, bounds.m_Extent.y);
        // Bounds without any extent would collapse the polygon to a point, so the radius falls
        // back to 1 as it does without bounds.
        radius = r > 0.0f ? r : 1.0f;
        centre = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
    }
    m_Points.GenerateRegularPolygon(5, Vector2f(radius, radius), centre);
    UpdateTilingFromSpriteRenderer(go);
}

void PolygonCollider2D::GetShapeOutline(Polygon2D& outline) const
{
    if (!IsTilingActive())
    {
        outline = m_Points;
        return;
    }
    Polygon2D tiled(kMemTempAlloc);
    JobFence fence;
    ScheduleColliderTilingJob(fence, m_SpriteTilingProperty, 3, m_Points.GetPaths(), tiled, 0.0025f);
    // The job reads m_Points and writes the local polygon, so it has to finish before the merge
    // reads the result and before this function returns.
    SyncFence(fence);
    Physics2D::MergeTiledOutline(tiled, outline);
}

bool PolygonCollider2D::BuildShapes(ShapeList& shapes, const Matrix4x4f& localToBody)
{
    if (!IsActiveInHierarchy())
        return false;
    // Only the first path is tested: with fewer than three points there it encloses no area, and
    // the collider gets no shapes whatever the other paths hold.
    if (m_Points.GetPathCount() == 0 || m_Points.GetPath(0).size() < 3)
        return false;
    Polygon2D outline(kMemTempAlloc);
    GetShapeOutline(outline);
    if (outline.GetPathCount() == 0)
        return false;
    std::vector<b2::b2PolygonShape> pieces;
    const float skin = GetPhysics2DSettingsPtr() != nullptr ? GetPhysics2DSettings().m_DefaultContactOffset : 0.01f;
    if (!Physics2D::BuildPolygonShapes(outline, m_Offset, localToBody, skin, pieces))
        return false;
    // Solver polygons are convex, so a concave outline or one with several paths arrives in
    // pieces. Each becomes a fixture of its own, which is why a collider keeps a list of them.
    for (const b2::b2PolygonShape& piece : pieces)
        shapes.push_back(std::make_unique<b2::b2PolygonShape>(piece));
    return true;
}

void ColliderTilingExtension::ResetTiling()
{
    m_AutoTiling = false;
    m_SpriteTilingProperty = SpriteTilingProperty{};
}

// Null switches the draw mode to 0 and leaves the other fields as they were. The property is
// stored even while auto tiling is off, so that SetAutoTiling can later build from the latest
// values.
void ColliderTilingExtension::SetTilingProperty(const SpriteTilingProperty* property)
{
    if (property != nullptr && *property == m_SpriteTilingProperty)
        return;
    if (property != nullptr)
        m_SpriteTilingProperty = *property;
    else
        m_SpriteTilingProperty.drawMode = 0;
    if (m_AutoTiling)
        RegenerateTiledShapes();
}

// Returns true only when a differing property was stored. It doesn't rebuild anything; that is
// left to the caller.
bool ColliderTilingExtension::UpdateTilingFromSpriteRenderer(GameObject* gameObject)
{
    SpriteRenderer* renderer = gameObject != nullptr ? gameObject->QueryComponent<SpriteRenderer>() : nullptr;
    SpriteTilingProperty property{};
    if (renderer == nullptr || !renderer->GetSpriteTilingProperty(property) || property == m_SpriteTilingProperty)
        return false;
    m_SpriteTilingProperty = property;
    return true;
}

void PolygonCollider2D::SetAutoTiling(bool on)
{
    if (on == m_AutoTiling)
        return;
    m_AutoTiling = on;
    RecreateShapes(nullptr);
}

void PolygonCollider2D::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kMsgOnSpriteTilingPropertyChange, OnTilingPropertyChange, nullptr);
}

// An empty list is refused and changes nothing. Otherwise non-finite points are replaced before
// the rebuild, so that they never reach the solver shapes.
bool PolygonCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    if (count == 0)
        return false;
    m_Points.SetPoints(points, count);
    m_Points.ReplaceNonFinitePoints();
    RecreateShapes(nullptr);
    return true;
}

// A count of 0 is accepted: BuildShapes then fails and RecreateShapes leaves the collider without
// fixtures and contact pairs.
void PolygonCollider2D::SetPathCount(size_t count)
{
    m_Points.SetPathCount(count);
    m_Points.ReplaceNonFinitePoints();
    RecreateShapes(nullptr);
}

// An empty path is ignored, so this can't be used to clear one.
void PolygonCollider2D::SetPath(int index, const Vector2f* points, size_t count)
{
    if (count == 0)
        return;
    m_Points.SetPath(index, points, count);
    m_Points.ReplaceNonFinitePoints();
    RecreateShapes(nullptr);
}

// The message replaces path 0 and leaves further paths alone; an empty one falls out at SetPath's
// count check.
void PolygonCollider2D::SetPathFromMessage(const Polygon2D::Path& path) { SetPath(0, path.data(), path.size()); }

// The abstract base gets no producer, but its initializer registers the callbacks for layer and
// polygon messages. The circle needs no initializer because it has no message of its own; the
// polygon adds the tiling message.
void RegisterCollider2DTypes()
{
    RegisterTypeWithModule(Collider2D::s_TypeRecord, "Physics2D", nullptr, &Collider2D::InitializeClass);
    RegisterTypeWithModule(CircleCollider2D::s_TypeRecord, "Physics2D", ProduceHelper<CircleCollider2D>);
    RegisterTypeWithModule(PolygonCollider2D::s_TypeRecord, "Physics2D", ProduceHelper<PolygonCollider2D>, &PolygonCollider2D::InitializeClass);
}
