// The continuous step: after the discrete solve, the earliest time of
// impact among the contacts of bullets moves the two bodies back to that
// moment, a small island around them is solved for the rest of the step, and
// the search repeats until no impact earlier than the step's end remains.

#include <algorithm>
#include <cmath>

#include "Modules/Physics2D/solver/b2Body.h"
#include "Modules/Physics2D/solver/b2Contact.h"
#include "Modules/Physics2D/solver/b2ContactSolver.h"
#include "Modules/Physics2D/solver/b2Distance.h"
#include "Modules/Physics2D/solver/b2Island.h"
#include "Modules/Physics2D/solver/b2Task.h"
#include "Modules/Physics2D/solver/b2World.h"

namespace b2
{
namespace
{
    constexpr int32_t kMaxImpactsPerContact = 8;
    constexpr int32_t kToiIslandBodies = 64;
    constexpr int32_t kToiIslandContacts = 32;
    constexpr int32_t kToiPositionIterations = 20;
    // Later impacts count as the end of the step.
    constexpr float kEndOfStep = 1.0f - 10.0f * b2_epsilon;

    bool IsBulletBody(const b2Body* body) { return (body->GetFlags() & b2Body::e_bulletFlag) != 0; }
    bool IsActive(const b2Body* body) { return body->IsAwake() && body->GetType() != b2_staticBody; }
}

void b2Body::Advance(float alpha)
{
    m_sweep.Advance(alpha);
    m_sweep.c = m_sweep.c0;
    m_sweep.a = m_sweep.a0;
    SynchronizeTransform();
}

// The search rule of one contact over the two sweeps given (the bodies' own,
// or copies in the job form). Writes the contact's fraction and flag; false
// when the contact is not a candidate. *advanced tells whether one sweep's
// start had to move to the other's.
bool b2World::SearchContactTOI(b2Contact* c, b2Sweep& sweepA, b2Sweep& sweepB, float* fraction, bool* advanced)
{
    *advanced = false;
    if ((c->m_flags & b2Contact::e_enabledFlag) == 0 || c->m_toiCount > kMaxImpactsPerContact)
        return false;
    if ((c->m_flags & b2Contact::e_toiFlag) != 0)
    {
        *fraction = c->m_toi;
        return true;
    }
    const b2Fixture* fA = c->GetFixtureA();
    const b2Fixture* fB = c->GetFixtureB();
    if (fA->IsSensor() || fB->IsSensor())
        return false;
    const b2Body* bA = fA->GetBody();
    const b2Body* bB = fB->GetBody();
    if (!IsActive(bA) && !IsActive(bB))
        return false;
    if (!IsBulletBody(bA) && !IsBulletBody(bB))
        return false;

    float alpha0 = sweepA.alpha0;
    if (sweepA.alpha0 < sweepB.alpha0)
    {
        alpha0 = sweepB.alpha0;
        sweepA.Advance(alpha0);
        *advanced = true;
    }
    else if (sweepB.alpha0 < sweepA.alpha0)
    {
        alpha0 = sweepA.alpha0;
        sweepB.Advance(alpha0);
        *advanced = true;
    }

    b2TOIInput input;
    input.proxyA.Set(fA->GetShape(), c->GetChildIndexA());
    input.proxyB.Set(fB->GetShape(), c->GetChildIndexB());
    input.proxyA.m_radius = c->GetRadiusA();
    input.proxyB.m_radius = c->GetRadiusB();
    input.sweepA = sweepA;
    input.sweepB = sweepB;
    input.tMax = 1.0f;
    b2TOIOutput output;
    b2TimeOfImpact(&output, input);
    // A search that did not converge leaves the contact for this step.
    const float alpha = output.state == b2TOIOutput::e_touching ? std::min(alpha0 + (1.0f - alpha0) * output.t, 1.0f) : 1.0f;
    c->m_toi = alpha;
    c->m_flags |= b2Contact::e_toiFlag;
    *fraction = alpha;
    return true;
}

b2Contact* b2World::FindMinimumContactSerial(float* minAlpha)
{
    b2Contact* minContact = nullptr;
    *minAlpha = 1.0f;
    for (b2Contact* c : m_contactManager.m_continuousContacts)
    {
        float alpha = 1.0f;
        bool advanced = false;
        b2Body* bA = c->GetFixtureA()->GetBody();
        b2Body* bB = c->GetFixtureB()->GetBody();
        if (!SearchContactTOI(c, bA->m_sweep, bB->m_sweep, &alpha, &advanced))
            continue;
        if (alpha < *minAlpha)
        {
            minContact = c;
            *minAlpha = alpha;
        }
    }
    return minContact;
}

namespace
{
    // The search over block ranges of the continuous array. Each job works on
    // copies of the bodies' sweeps and writes only its own contacts' fractions
    // and flags and its own slots; the calling thread then applies the moves
    // of the sweeps' starts in array order, and searches again on the bodies
    // themselves any contact whose outcome an earlier move could change.
    class b2FindMinimumContactTask final : public b2RangedTask
    {
    public:
        b2FindMinimumContactTask(b2World* world, b2Contact* const* contacts, int32_t count, float* fractions, uint8_t* states)
            : b2RangedTask(world, world->GetSettings().jobOptions.findNearestContactsPerJob, true), m_contacts(contacts),
              m_count(count), m_fractions(fractions), m_states(states)
        {
        }
        int32_t GetItemCount() const override { return m_count; }

        enum : uint8_t
        {
            kSkipped = 0,
            kFound = 1,
            kNeedsAdvance = 2,
        };

    private:
        void RunRange(int32_t, int32_t start, int32_t count) override
        {
            for (int32_t i = start; i < start + count; ++i)
            {
                b2Contact* c = m_contacts[i];
                b2Sweep sweepA = c->GetFixtureA()->GetBody()->GetSweep();
                b2Sweep sweepB = c->GetFixtureB()->GetBody()->GetSweep();
                bool advanced = false;
                m_states[i] = b2World::SearchContactTOI(c, sweepA, sweepB, &m_fractions[i], &advanced)
                                  ? static_cast<uint8_t>(advanced ? kNeedsAdvance : kFound)
                                  : static_cast<uint8_t>(kSkipped);
            }
        }
        b2Contact* const* m_contacts;
        int32_t m_count;
        float* m_fractions;
        uint8_t* m_states;
    };

    // The last move of a time-of-impact island, by ranges of its bodies: each
    // body is integrated and written on its own.
    class b2SolveContinuousIslandIntegrationPositionsTask final : public b2RangedTask
    {
    public:
        b2SolveContinuousIslandIntegrationPositionsTask(b2World* world, b2Island& island, float h)
            : b2RangedTask(world, world->GetSettings().jobOptions.islandSolverBodiesPerJob, true), m_island(island), m_h(h)
        {
        }
        int32_t GetItemCount() const override { return m_island.m_bodyCount; }

    private:
        void RunRange(int32_t, int32_t start, int32_t count) override { m_island.IntegrateTOIPositions(m_h, start, count); }
        b2Island& m_island;
        float m_h;
    };
}

b2Contact* b2World::FindMinimumContactJob(float* minAlpha)
{
    dynamic_array<b2Contact*>& contacts = m_contactManager.m_continuousContacts;
    const int32_t count = static_cast<int32_t>(contacts.size());
    dynamic_array<float> fractions(kMemTempJobAlloc);
    dynamic_array<uint8_t> states(kMemTempJobAlloc);
    fractions.resize_initialized(static_cast<size_t>(count), 1.0f);
    states.resize_initialized(static_cast<size_t>(count), 0);
    b2FindMinimumContactTask task(this, contacts.data(), count, fractions.data(), states.data());
    task.Run();

    // Bodies whose sweep start this walk moved carry a mark: their later
    // contacts are searched again as the serial walk would see them.
    dynamic_array<b2Body*> marked(kMemTempJobAlloc);
    auto movedBody = [](const b2Body* body) { return (body->m_flags & b2Body::e_toiMovedFlag) != 0; };
    auto markMoved = [&](b2Body* body) {
        if (!movedBody(body))
        {
            body->m_flags |= b2Body::e_toiMovedFlag;
            marked.push_back(body);
        }
    };

    b2Contact* minContact = nullptr;
    *minAlpha = 1.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        b2Contact* c = contacts[i];
        b2Body* bA = c->GetFixtureA()->GetBody();
        b2Body* bB = c->GetFixtureB()->GetBody();
        float alpha = fractions[i];
        if (states[i] == b2FindMinimumContactTask::kNeedsAdvance || movedBody(bA) || movedBody(bB))
        {
            // The job's answer came from copies that an earlier move may
            // have left behind: search again on the bodies.
            c->m_flags &= ~b2Contact::e_toiFlag;
            bool advanced = false;
            if (!SearchContactTOI(c, bA->m_sweep, bB->m_sweep, &alpha, &advanced))
                continue;
            if (advanced)
            {
                markMoved(bA);
                markMoved(bB);
            }
        }
        else if (states[i] == b2FindMinimumContactTask::kSkipped)
            continue;
        if (alpha < *minAlpha)
        {
            minContact = c;
            *minAlpha = alpha;
        }
    }
    for (b2Body* body : marked)
        body->m_flags &= static_cast<uint16_t>(~b2Body::e_toiMovedFlag);
    return minContact;
}

void b2World::SolveTOI(const b2TimeStep& step, bool jobForm)
{
    b2Island island(kToiIslandBodies, kToiIslandContacts, 0, &m_stackAllocator, m_contactManager.m_contactListener, this);
    m_toiIslandCount = 0;

    ResetContinuousFlags(jobForm);

    for (;;)
    {
        float minAlpha = 1.0f;
        b2Contact* minContact = jobForm ? FindMinimumContactJob(&minAlpha) : FindMinimumContactSerial(&minAlpha);
        if (minContact == nullptr || minAlpha > kEndOfStep)
            break;

        b2Body* bA = minContact->GetFixtureA()->GetBody();
        b2Body* bB = minContact->GetFixtureB()->GetBody();
        const b2Sweep backupA = bA->m_sweep;
        const b2Sweep backupB = bB->m_sweep;
        bA->Advance(minAlpha);
        bB->Advance(minAlpha);

        minContact->Update(m_contactManager.m_contactListener);
        minContact->m_flags &= ~b2Contact::e_toiFlag;
        ++minContact->m_toiCount;

        if (!minContact->IsEnabled() || !minContact->IsTouching())
        {
            // It missed after all (or a listener turned it off).
            minContact->SetEnabled(false);
            bA->m_sweep = backupA;
            bB->m_sweep = backupB;
            bA->SynchronizeTransform();
            bB->SynchronizeTransform();
            continue;
        }

        bA->SetAwake();
        bB->SetAwake();
        island.Clear();
        island.Add(bA);
        island.Add(bB);
        island.Add(minContact);
        bA->m_flags |= b2Body::e_islandFlag;
        bB->m_flags |= b2Body::e_islandFlag;
        minContact->m_flags |= b2Contact::e_islandFlag;

        // The touching neighbours of the two dynamic bodies join, moved to
        // the same moment.
        b2Body* bodies[2] = {bA, bB};
        for (b2Body* body : bodies)
        {
            if (body->m_type != b2_dynamicBody)
                continue;
            for (b2ContactEdge* edge = body->m_contactList; edge; edge = edge->next)
            {
                if (island.m_bodyCount == island.m_bodyCapacity || island.m_contactCount == island.m_contactCapacity)
                    break;
                b2Contact* contact = edge->contact;
                if (contact->m_flags & b2Contact::e_islandFlag)
                    continue;
                b2Body* other = edge->other;
                if (other->m_type == b2_dynamicBody && !IsBulletBody(body) && !IsBulletBody(other))
                    continue;
                if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor())
                    continue;
                const b2Sweep backup = other->m_sweep;
                if ((other->m_flags & b2Body::e_islandFlag) == 0)
                    other->Advance(minAlpha);
                contact->Update(m_contactManager.m_contactListener);
                if (!contact->IsEnabled() || !contact->IsTouching())
                {
                    other->m_sweep = backup;
                    other->SynchronizeTransform();
                    continue;
                }
                contact->m_flags |= b2Contact::e_islandFlag;
                island.Add(contact);
                if (other->m_flags & b2Body::e_islandFlag)
                    continue;
                other->m_flags |= b2Body::e_islandFlag;
                if (other->m_type != b2_staticBody)
                {
                    other->m_flags |= b2Body::e_awakeFlag;
                    other->m_sleepTime = 0.0f;
                }
                island.Add(other);
            }
        }

        b2TimeStep subStep;
        subStep.dt = (1.0f - minAlpha) * step.dt;
        subStep.inv_dt = 1.0f / subStep.dt;
        subStep.dtRatio = 1.0f;
        subStep.positionIterations = kToiPositionIterations;
        subStep.velocityIterations = step.velocityIterations;
        subStep.warmStarting = false;
        island.PrepareIndices();
        island.SolveTOI(subStep, 0, 1, jobForm);
        ++m_toiIslandCount;

        // The island's bodies moved: their proxies follow and their
        // contacts' fractions are stale.
        SynchronizeContinuousFixtures(island.m_bodies, island.m_bodyCount, jobForm);
        // New pairs at the new positions join the search.
        if (jobForm)
            m_contactManager.FindNewContactsJob();
        else
            m_contactManager.FindNewContacts();
    }
}

void b2Island::SolveTOI(const b2TimeStep& subStep, int32_t toiIndexA, int32_t toiIndexB, bool jobForm)
{
    for (int32_t i = 0; i < m_bodyCount; ++i)
    {
        const b2Body* b = m_bodies[i];
        m_positions[i] = b2Position{b->m_sweep.c, b->m_sweep.a};
        m_velocities[i] = b2Velocity{b->m_linearVelocity, b->m_angularVelocity};
    }

    b2ContactSolverDef def;
    def.step = subStep;
    def.contacts = m_contacts;
    def.count = m_contactCount;
    def.positions = m_positions;
    def.velocities = m_velocities;
    def.allocator = m_allocator;
    def.settings = &m_world->GetSettings();
    b2ContactSolver contactSolver(&def);

    for (int32_t i = 0; i < subStep.positionIterations; ++i)
        if (contactSolver.SolveTOIPositionConstraints(toiIndexA, toiIndexB))
            break;

    // The impact pair's sweeps start where the solve left them.
    m_bodies[toiIndexA]->m_sweep.c0 = m_positions[toiIndexA].c;
    m_bodies[toiIndexA]->m_sweep.a0 = m_positions[toiIndexA].a;
    m_bodies[toiIndexB]->m_sweep.c0 = m_positions[toiIndexB].c;
    m_bodies[toiIndexB]->m_sweep.a0 = m_positions[toiIndexB].a;

    // No warm start: the sub-step's impulses begin at zero and are not
    // carried back into the manifolds.
    contactSolver.InitializeVelocityConstraints();
    for (int32_t i = 0; i < subStep.velocityIterations; ++i)
        contactSolver.SolveVelocityConstraints();

    if (jobForm && m_bodyCount > m_world->GetSettings().jobOptions.islandSolverBodiesPerJob)
    {
        b2SolveContinuousIslandIntegrationPositionsTask task(m_world, *this, subStep.dt);
        task.Run();
    }
    else
        IntegrateTOIPositions(subStep.dt, 0, m_bodyCount);
    Report(contactSolver.m_velocityConstraints);
}

void b2Island::IntegrateTOIPositions(float h, int32_t start, int32_t count)
{
    for (int32_t i = start; i < start + count; ++i)
    {
        IntegratePosition(h, &m_positions[i], &m_velocities[i], m_world->GetSettings());
        b2Body* body = m_bodies[i];
        body->m_sweep.c = m_positions[i].c;
        body->m_sweep.a = m_positions[i].a;
        body->m_linearVelocity = m_velocities[i].v;
        body->m_angularVelocity = m_velocities[i].w;
        body->SynchronizeTransform();
    }
}
}
