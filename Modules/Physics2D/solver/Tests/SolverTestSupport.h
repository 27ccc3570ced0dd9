#pragma once

#include "Runtime/Logging/LogSystem.h"

#if defined(VZ_ASSERTIONS_OFF)
// The count a test expects from one misuse. With assertions compiled out nothing is logged, but
// the refused result can still be checked.
inline constexpr int kAssertionsLogged = 0;
#else
inline constexpr int kAssertionsLogged = 1;
#endif

// Counts the assertions logged while it lives.
struct AssertCapture
{
    int count = 0;
    AssertCapture() { RegisterLogCallback(&Capture, this); }
    ~AssertCapture() { UnregisterLogCallback(&Capture, this); }
    // The callback is registered with this object's address. A copy would never be registered, yet
    // its destructor would try to unregister it.
    AssertCapture(const AssertCapture&) = delete;
    AssertCapture& operator=(const AssertCapture&) = delete;

    // Static so it can serve as a plain callback; the object comes back through self. The mode is
    // a set of bits, so entries carrying other bits as well are counted too.
    static void Capture(void* self, const LogEntry& entry, LogType, bool)
    {
        if (entry.mode & kLogModeAssert)
            ++static_cast<AssertCapture*>(self)->count;
    }
};

#include "Modules/Physics2D/solver/b2World.h"
#include "Runtime/Jobs/JobQueue.h"

#include <new>
#include <vector>

namespace b2
{
// Places a body's pose and sweep as a solve would.
struct b2BodyTestAccess
{
    // The old centre and angle are saved as the sweep's start before anything is overwritten. The
    // new centre is computed from the transform, so m_xf has to be set first.
    static void MoveTo(b2Body* body, const b2Vec2& position, float angle)
    {
        body->m_sweep.c0 = body->m_sweep.c;
        body->m_sweep.a0 = body->m_sweep.a;
        body->m_xf.Set(position, angle);
        body->m_sweep.c = b2Mul(body->m_xf, body->m_sweep.localCenter);
        body->m_sweep.a = angle;
    }
    static void MarkSolved(b2Body* body) { body->m_flags |= b2Body::e_islandFlag; }
    // Changes only the awake bit and the sleep timer, leaving velocities as they are. The cast
    // brings the inverted mask, widened to int by ~, back to 16 bits.
    static void PutToSleep(b2Body* body)
    {
        body->m_flags &= static_cast<uint16_t>(~b2Body::e_awakeFlag);
        body->m_sleepTime = 0.0f;
    }
};
}

// The component side of a body, as the rigid-body component answers it.
struct TestOwner : b2::b2BodyOwner
{
    float mass = 1.0f;
    bool autoMass = false;
    bool customInertia = false;
    float inertia = 0.0f;
    bool customCenter = false;
    b2::b2Vec2 center;
    int constraintCalls = 0;
    b2::b2Body* body = nullptr;
    int detachCalls = 0;

    float GetBodyMass() const override { return mass; }
    // Writes the same field GetBodyMass reads, so a computed mass is what the body sees on its
    // next query.
    void SetAutoMass(float m) override { mass = m; }
    bool UsesAutoMass() const override { return autoMass; }
    bool HasCustomInertia() const override { return customInertia; }
    float GetCustomInertia() const override { return inertia; }
    bool HasCustomCenterOfMass() const override { return customCenter; }
    b2::b2Vec2 GetCustomCenterOfMass() const override { return center; }
    void ApplyConstraints(b2::b2Body*) override { ++constraintCalls; }
    void DetachBody(b2::b2Body* b) override
    {
        // Forgets the body only if it is the one held, but counts every call, so a test can notice
        // a detach of some other body.
        if (b == body)
            body = nullptr;
        ++detachCalls;
    }
};

// A contact of the pair's class, linked into the world as the pair search
// would but waking nobody; touching set as given.
struct TestContact
{
    static b2::b2Contact* Make(b2::b2World& world, b2::b2Fixture* a, b2::b2Fixture* b, bool touching)
    {
        b2::b2Contact* contact = b2::b2Contact::Create(a, 0, b, 0, &world.GetBlockAllocator());
        contact->SetTouching(touching);
        // Linked last, so the contact enters the world's list with its touching state already set.
        world.GetContactManager().Link(contact);
        return contact;
    }
};

struct CountingListener : b2::b2ContactListener
{
    int endContacts = 0;
    void EndContact(b2::b2Contact*) override { ++endContacts; }
};

// A job system while it lives, unless one runs already.
struct b2TestJobSystem
{
    // Evaluated before the constructor body, so it records whether a queue existed beforehand.
    // Only the instance that created the job system destroys it.
    bool owns = GetJobQueue() == nullptr;
    b2TestJobSystem()
    {
        if (owns)
            CreateJobSystem();
    }
    ~b2TestJobSystem()
    {
        if (owns)
            DestroyJobSystem();
    }
    // A copy would carry the same owns flag and destroy the job system a second time.
    b2TestJobSystem(const b2TestJobSystem&) = delete;
    b2TestJobSystem& operator=(const b2TestJobSystem&) = delete;
};

// Scenes the solver tests and benchmarks share.
namespace b2
{
inline b2PolygonShape b2TestBox(float halfWidth, float halfHeight)
{
    // Counter-clockwise corners around the origin, so a body's position is the centre of its box.
    const b2Vec2 points[] = {{-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight},
                             {-halfWidth, halfHeight}};
    b2PolygonShape box;
    box.Set(points, 4);
    return box;
}

inline b2Body* b2AddTestBody(b2World& world, b2BodyType type, const b2Vec2& position, const b2Shape& shape,
                             float friction = 0.6f)
{
    b2BodyDef def;
    def.type = type;
    def.position = position;
    b2Body* body = world.CreateBody(&def);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    // Density 1 makes the mass equal the area: 1 for a unit box.
    fixture.density = 1.0f;
    fixture.friction = friction;
    body->CreateFixture(&fixture);
    return body;
}

// A static ground whose top is at y = 0.
inline b2Body* b2AddTestGround(b2World& world, float halfWidth = 40.0f)
{
    return b2AddTestBody(world, b2_staticBody, b2Vec2(0.0f, -0.5f), b2TestBox(halfWidth, 0.5f));
}

// Unit boxes in rows on the ground: rows at the bottom, one at the top.
inline std::vector<b2Body*> b2AddTestPyramid(b2World& world, int rows)
{
    std::vector<b2Body*> boxes;
    const b2PolygonShape box = b2TestBox(0.5f, 0.5f);
    for (int row = 0; row < rows; ++row)
    {
        const int count = rows - row;
        for (int i = 0; i < count; ++i)
        {
            // Centres the row on x = 0: ten boxes run from -4.5 to 4.5, and the single top box
            // sits at 0. Bodies are added from the bottom row up.
            const float x = (static_cast<float>(i) - 0.5f * static_cast<float>(count - 1)) * 1.0f;
            const float y = 0.5f + static_cast<float>(row) * 1.0f;
            boxes.push_back(b2AddTestBody(world, b2_dynamicBody, b2Vec2(x, y), box));
        }
    }
    return boxes;
}
}
