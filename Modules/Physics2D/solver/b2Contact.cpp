/*
 * Builds, updates and destroys the contacts between pairs of fixtures, choosing the class for each
 * pair from a table indexed by the two shape types. Create orders the fixtures so that each class
 * can cast its shapes without a check, and the Evaluate methods at the end rest on that order.
 * Update and UpdateDeferred both go through Refresh, which recomputes the manifold or, for
 * sensors, a plain overlap test, and then sets the touching state. Update wakes bodies and calls
 * the listener at once, while UpdateDeferred records the same events as flags on the contact.
 */
#include "Modules/Physics2D/solver/b2Contact.h"

#include "Modules/Physics2D/solver/b2Body.h"
#include "Modules/Physics2D/solver/b2ContactClasses.h"
#include "Modules/Physics2D/solver/b2Distance.h"
#include "Modules/Physics2D/solver/b2Memory.h"
#include "Modules/Physics2D/solver/b2World.h"

#include <cmath>
#include <mutex>
#include <new>

namespace b2
{
namespace
{
// Indexed by the shape types of A and B. FillRegisters writes the entries, and Create takes a null
// createFcn to mean that the pair makes no contact.
b2ContactRegister s_registers[b2Shape::e_typeCount][b2Shape::e_typeCount];
std::once_flag s_registersFilled;

// The two child indices are dropped and zero is passed on, so the contacts made here always refer
// to child 0.
template <class T>
b2Contact* CreateContact(b2Fixture* fixtureA, int32_t, b2Fixture* fixtureB, int32_t, b2BlockAllocator* allocator)
{
    void* memory = allocator->Allocate(static_cast<int32_t>(sizeof(T)));
    return new (memory) T(fixtureA, 0, fixtureB, 0);
}

// T must be the class that CreateContact built, because sizeof(T) has to give the allocator the
// same size that was asked for.
template <class T>
void DestroyContact(b2Contact* contact, b2BlockAllocator* allocator)
{
    static_cast<T*>(contact)->~T();
    allocator->Free(contact, static_cast<int32_t>(sizeof(T)));
}

template <class T>
void AddType(b2Shape::Type typeA, b2Shape::Type typeB)
{
    s_registers[typeA][typeB] = b2ContactRegister{&CreateContact<T>, &DestroyContact<T>, true};
    // Mirrors the entry so that a lookup works in either order, with primary false to tell Create
    // to swap. Without the test, a same-type pair would overwrite its own primary entry.
    if (typeA != typeB)
        s_registers[typeB][typeA] = b2ContactRegister{&CreateContact<T>, &DestroyContact<T>, false};
}

void FillRegisters()
{
    // The first type of each pair must be the shape that the class's Evaluate reads from fixture
    // A. Edge against edge is not added, so Create returns null for it.
    AddType<b2CircleContact>(b2Shape::e_circle, b2Shape::e_circle);
    AddType<b2PolygonAndCircleContact>(b2Shape::e_polygon, b2Shape::e_circle);
    AddType<b2PolygonContact>(b2Shape::e_polygon, b2Shape::e_polygon);
    AddType<b2EdgeAndCircleContact>(b2Shape::e_edge, b2Shape::e_circle);
    AddType<b2EdgeAndPolygonContact>(b2Shape::e_edge, b2Shape::e_polygon);
    AddType<b2CapsuleContact>(b2Shape::e_capsule, b2Shape::e_capsule);
    AddType<b2CapsuleAndCircleContact>(b2Shape::e_capsule, b2Shape::e_circle);
    AddType<b2PolygonAndCapsuleContact>(b2Shape::e_polygon, b2Shape::e_capsule);
    AddType<b2EdgeAndCapsuleContact>(b2Shape::e_edge, b2Shape::e_capsule);
    // No fixture carries a chain, so the chain rows stay empty.
}

// A two-vertex polygon standing in for a segment with a radius.
b2PolygonShape SegmentPolygon(const b2Vec2& a, const b2Vec2& b, float radius)
{
    b2PolygonShape polygon;
    polygon.SetAsSegment(a, b);
    // Set after SetAsSegment, so the caller's radius stands whatever that call leaves in the
    // field.
    polygon.m_radius = radius;
    return polygon;
}

// The cast is unchecked. It holds because Create puts the fixtures in the order in which the class
// was registered.
template <class T>
const T* ShapeOf(const b2Fixture* fixture)
{
    return static_cast<const T*>(fixture->GetShape());
}

void WakeBoth(b2Contact* contact)
{
    contact->GetFixtureA()->GetBody()->SetAwake();
    contact->GetFixtureB()->GetBody()->SetAwake();
}
}

// Geometric mean: 0.25 and 1 give 0.5, and a zero on either side makes the contact frictionless.
// The product must not be negative.
float b2MixFriction(float friction1, float friction2) { return std::sqrt(friction1 * friction2); }
// The larger value wins, so one bouncy fixture is enough: 0 and 0.8 give 0.8.
float b2MixRestitution(float restitution1, float restitution2)
{
    return restitution1 > restitution2 ? restitution1 : restitution2;
}

const b2ContactRegister& b2Contact::GetRegister(int32_t typeA, int32_t typeB)
{
    // The table is filled on the first lookup, and call_once makes other threads wait until it is
    // complete. The type indices are not range checked.
    std::call_once(s_registersFilled, &FillRegisters);
    return s_registers[typeA][typeB];
}

b2Contact* b2Contact::Create(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB, int32_t indexB,
                             b2BlockAllocator* allocator)
{
    const b2ContactRegister& entry = GetRegister(fixtureA->GetType(), fixtureB->GetType());
    if (entry.createFcn == nullptr)
        return nullptr;
    if (entry.primary)
        return entry.createFcn(fixtureA, indexA, fixtureB, indexB, allocator);
    // The pair came in reverse order. A circle and a polygon, for example, become a contact whose
    // fixture A is the polygon, so callers can't assume that their own A and B are kept.
    return entry.createFcn(fixtureB, indexB, fixtureA, indexA, allocator);
}

void b2Contact::Destroy(b2Contact* contact, b2BlockAllocator* allocator)
{
    b2Fixture* fixtureA = contact->m_fixtureA;
    b2Fixture* fixtureB = contact->m_fixtureB;
    // Bodies that were resting on each other must wake when the contact goes. This has to come
    // before destroyFcn, which frees the contact.
    if (contact->m_manifold.pointCount > 0 && !fixtureA->IsSensor() && !fixtureB->IsSensor())
        WakeBoth(contact);
    GetRegister(fixtureA->GetType(), fixtureB->GetType()).destroyFcn(contact, allocator);
}

// Friction and restitution are mixed once here, and Refresh does not mix them again. The radii are
// read again by each Reevaluate.
b2Contact::b2Contact(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB, int32_t indexB)
    : m_fixtureA(fixtureA), m_fixtureB(fixtureB), m_indexA(indexA), m_indexB(indexB),
      m_radiusA(fixtureA->GetShape()->m_radius), m_radiusB(fixtureB->GetShape()->m_radius),
      m_friction(b2MixFriction(fixtureA->GetFriction(), fixtureB->GetFriction())),
      m_restitution(b2MixRestitution(fixtureA->GetRestitution(), fixtureB->GetRestitution()))
{
}

void b2Contact::GetWorldManifold(b2WorldManifold* worldManifold) const
{
    worldManifold->Initialize(&m_manifold, m_fixtureA->GetBody()->GetTransform(), m_radiusA,
                              m_fixtureB->GetBody()->GetTransform(), m_radiusB);
}

// Recomputes the manifold and carries impulses over from points with the same key. With old keys 5
// and 9 and new keys 9 and 12, the first new point takes the impulses of old key 9 and the second
// starts at zero. The old manifold must be a separate copy, since Evaluate writes over m_manifold.
bool b2Contact::Reevaluate(const b2Manifold& old)
{
    m_radiusA = m_fixtureA->GetShape()->m_radius;
    m_radiusB = m_fixtureB->GetShape()->m_radius;
    Evaluate(&m_manifold, m_fixtureA->GetBody()->GetTransform(), m_fixtureB->GetBody()->GetTransform());
    for (int32_t i = 0; i < m_manifold.pointCount; ++i)
    {
        b2ManifoldPoint* point = m_manifold.points + i;
        point->normalImpulse = 0.0f;
        point->tangentImpulse = 0.0f;
        for (int32_t j = 0; j < old.pointCount; ++j)
        {
            if (old.points[j].id.key == point->id.key)
            {
                point->normalImpulse = old.points[j].normalImpulse;
                point->tangentImpulse = old.points[j].tangentImpulse;
                break;
            }
        }
    }
    return m_manifold.pointCount > 0;
}

b2Contact::Evaluation b2Contact::Refresh(const b2Manifold& old)
{
    Evaluation e;
    // Read before SetTouching below replaces it, because callers compare the two states to find a
    // begin or an end.
    e.wasTouching = IsTouching();
    // A contact that was disabled is enabled again on every refresh, unless e_heldDisabledFlag is
    // set.
    if ((m_flags & e_heldDisabledFlag) == 0)
        m_flags |= e_enabledFlag;
    e.sensor = m_fixtureA->IsSensor() || m_fixtureB->IsSensor();
    if (e.sensor)
    {
        e.touching = b2TestOverlap(m_fixtureA->GetShape(), m_indexA, m_fixtureB->GetShape(), m_indexB,
                                   m_fixtureA->GetBody()->GetTransform(), m_fixtureB->GetBody()->GetTransform());
        // A sensor keeps no points even while it overlaps, so its touching state has to come from
        // the flag and not from pointCount.
        m_manifold.pointCount = 0;
    }
    else
    {
        e.touching = Reevaluate(old);
    }
    SetTouching(e.touching);
    return e;
}

void b2Contact::Update(b2ContactListener* listener)
{
    // Copied before Refresh changes the member; PreSolve also receives this copy.
    const b2Manifold oldManifold = m_manifold;
    const Evaluation e = Refresh(oldManifold);
    // Waking comes before the listener test, so it happens with or without a listener.
    if (!e.sensor && e.touching != e.wasTouching)
        WakeBoth(this);
    if (listener == nullptr)
        return;
    if (!e.wasTouching && e.touching)
        listener->BeginContact(this);
    if (e.wasTouching && !e.touching)
        listener->EndContact(this);
    // Sent on every update while a solid pair touches, and after BeginContact on the first one.
    if (!e.sensor && e.touching)
        listener->PreSolve(this, &oldManifold);
}

// Does the work of Update without touching the bodies or calling a listener. A solid pair that
// starts to touch gets the wake, begin and pre-solve flags; when it parts, wake and end. A sensor
// pair gets only begin or end. Bits are only set here, so any left from an earlier update would
// remain.
void b2Contact::UpdateDeferred(bool hasListener)
{
    // The old manifold and radii are kept in members because Refresh overwrites the current ones
    // and they must outlast this call.
    m_previousManifold = m_manifold;
    m_previousRadiusA = m_radiusA;
    m_previousRadiusB = m_radiusB;
    const Evaluation e = Refresh(m_previousManifold);
    if (!e.sensor && e.touching != e.wasTouching)
        m_flags |= e_deferredWakeFlag;
    if (!hasListener)
        return;
    if (e.touching)
    {
        if (!e.wasTouching)
            m_flags |= e_deferredBeginFlag;
        if (!e.sensor)
            m_flags |= e_deferredPreSolveFlag;
    }
    else if (e.wasTouching)
    {
        m_flags |= e_deferredEndFlag;
    }
}

// Evaluate of each class.

void b2CircleContact::Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB)
{
    b2CollideCircles(manifold, ShapeOf<b2CircleShape>(GetFixtureA()), xfA, ShapeOf<b2CircleShape>(GetFixtureB()),
                     xfB);
}

void b2PolygonAndCircleContact::Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB)
{
    b2CollidePolygonAndCircle(manifold, ShapeOf<b2PolygonShape>(GetFixtureA()), xfA,
                              ShapeOf<b2CircleShape>(GetFixtureB()), xfB);
}

void b2PolygonContact::Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB)
{
    const b2PolygonShape* a = ShapeOf<b2PolygonShape>(GetFixtureA());
    const b2PolygonShape* b = ShapeOf<b2PolygonShape>(GetFixtureB());
    const float offset = GetFixtureA()->GetBody()->GetWorld()->GetSettings().contactOffsetMeters;
    // The thin routine needs both radii within the contact offset. With an offset of 0.01, radii
    // of 0.01 and 0.05 take the rounded one.
    if (a->m_radius <= offset && b->m_radius <= offset)
        b2CollidePolygons(manifold, a, xfA, b, xfB);
    else
        b2CollideRoundedPolygons(manifold, a, xfA, b, xfB);
}

void b2EdgeAndCircleContact::Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB)
{
    b2CollideEdgeAndCircle(manifold, ShapeOf<b2EdgeShape>(GetFixtureA()), xfA, ShapeOf<b2CircleShape>(GetFixtureB()),
                           xfB);
}

void b2EdgeAndPolygonContact::Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB)
{
    b2CollideEdgeAndPolygon(manifold, ShapeOf<b2EdgeShape>(GetFixtureA()), xfA,
                            ShapeOf<b2PolygonShape>(GetFixtureB()), xfB);
}

void b2CapsuleContact::Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB)
{
    const b2CapsuleShape* a = ShapeOf<b2CapsuleShape>(GetFixtureA());
    const b2CapsuleShape* b = ShapeOf<b2CapsuleShape>(GetFixtureB());
    // Both polygons are temporaries on the stack, valid only for this call. The manifold stores
    // its points by value, so nothing in it refers to them.
    const b2PolygonShape polygonA = SegmentPolygon(a->m_vertex1, a->m_vertex2, a->m_radius);
    const b2PolygonShape polygonB = SegmentPolygon(b->m_vertex1, b->m_vertex2, b->m_radius);
    b2CollideRoundedPolygons(manifold, &polygonA, xfA, &polygonB, xfB);
}

void b2CapsuleAndCircleContact::Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB)
{
    const b2CapsuleShape* a = ShapeOf<b2CapsuleShape>(GetFixtureA());
    // Against a circle, a capsule is the same as an edge with a radius, so the edge routine serves
    // and no polygon is needed.
    b2EdgeShape edge;
    edge.Set(a->m_vertex1, a->m_vertex2);
    edge.m_radius = a->m_radius;
    b2CollideEdgeAndCircle(manifold, &edge, xfA, ShapeOf<b2CircleShape>(GetFixtureB()), xfB);
}

void b2PolygonAndCapsuleContact::Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB)
{
    const b2CapsuleShape* b = ShapeOf<b2CapsuleShape>(GetFixtureB());
    const b2PolygonShape polygonB = SegmentPolygon(b->m_vertex1, b->m_vertex2, b->m_radius);
    // There is no radius test as in b2PolygonContact: the capsule becomes a two-vertex polygon,
    // which the rounded routine accepts at any radius.
    b2CollideRoundedPolygons(manifold, ShapeOf<b2PolygonShape>(GetFixtureA()), xfA, &polygonB, xfB);
}

void b2EdgeAndCapsuleContact::Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB)
{
    const b2EdgeShape* a = ShapeOf<b2EdgeShape>(GetFixtureA());
    const b2CapsuleShape* b = ShapeOf<b2CapsuleShape>(GetFixtureB());
    // Only the edge's two end vertices and its radius are passed on; nothing else the edge shape
    // may hold affects the result.
    const b2PolygonShape polygonA = SegmentPolygon(a->m_vertex1, a->m_vertex2, a->m_radius);
    const b2PolygonShape polygonB = SegmentPolygon(b->m_vertex1, b->m_vertex2, b->m_radius);
    b2CollideRoundedPolygons(manifold, &polygonA, xfA, &polygonB, xfB);
}
}
