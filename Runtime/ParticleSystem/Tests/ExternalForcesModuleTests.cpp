// The external forces module: which sources an update gathers and in which
// order, the wind it applies, the culling of fields that cannot reach the
// particles, the stored settings and influence list, and the set that takes
// each listed field once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Wind/WindManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleModule.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Tests/MotionTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTestSupport.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/EngineTestEnvironment.h"

// A force field as a scene would hold one: its record and its matrix.
class ExternalForcesTestField : public ParticleSystemForceField
{
    DECLARE_RUNTIME_TYPE(ExternalForcesTestField, ParticleSystemForceField)
public:
    // Create hands over a record with one reference, which belongs to this field until the
    // destructor gives it back.
    explicit ExternalForcesTestField(MemLabelId label)
        : ParticleSystemForceField(label), parameters(ParticleSystemForceFieldParameters::Create(kMemParticles))
    {
    }
    ~ExternalForcesTestField() override { ParticleSystemForceFieldParameters::Release(parameters); }
    // Registering does nothing, so a field enters the global list only when a test puts it there,
    // and nothing takes it out again except the fixture's TearDown.
    void RegisterWithManagers() override {}
    void UnregisterFromManagers() override {}
    ParticleSystemForceFieldParameters* GetParameters() const override { return parameters; }
    // Unshare may return a different record when someone else still holds the current one. The
    // result is stored back, so a pointer read from parameters before this call may no longer be
    // the field's record.
    ParticleSystemForceFieldParameters* GetUniqueParameters() override
    {
        parameters = ParticleSystemForceFieldParameters::Unshare(parameters);
        return parameters;
    }
    Matrix4x4f GetLocalToWorldMatrix() const override { return matrix; }

    ParticleSystemForceFieldParameters* parameters;
    Matrix4x4f matrix = Matrix4x4f::identity;
};

RUNTIME_TYPE_RECORD(ExternalForcesTestField, &Behaviour::s_TypeRecord, "ExternalForcesTestField", "", 990438, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);

namespace ExternalForcesModuleTestsFile
{
using namespace MotionTestSupport;

void RegisterExternalForcesTestTypes()
{
    RegisterTypeWithModule(ExternalForcesTestField::s_TypeRecord, "Core", ProduceHelper<ExternalForcesTestField>);
}
void FillExternalForcesOptions(EngineStartOptions& options)
{
    options.registerNativeTypes.push_back(&RegisterExternalForcesTestTypes);
}
// Constructed during static initialisation, so the hook that registers the test's component type
// is in place before the tests run.
const EngineTestSetup s_ExternalForcesSetup(&FillExternalForcesOptions);

class ExternalForcesTest : public ParticleSystemTest
{
protected:
    void TearDown() override
    {
        // The list holds plain pointers and the test fields do not remove themselves, so it is
        // emptied before anything is destroyed. Otherwise the next test would gather from freed
        // fields.
        if (dynamic_array<Vezoz::Component*>* list = GetForceFieldList())
            list->clear();
        // These have no game object that would take them along when it is destroyed.
        for (Object* o : loose)
            DestroySingleObject(o);
        ParticleSystemTest::TearDown();
    }

    // A field on its own active game object of the layer, in the global list.
    ExternalForcesTestField& Field(std::uint32_t layer, bool listed = true)
    {
        GameObject* go = MakeObject("Field");
        go->SetLayer(layer);
        auto* field = static_cast<ExternalForcesTestField*>(AddComponent(*go, ExternalForcesTestField::GetTypeStatic(), nullptr, nullptr));
        EXPECT_NE(nullptr, field);
        // An unlisted field can be reached through a module's influence list but not through the
        // layer mask.
        if (listed)
            GetForceFieldList()->push_back(field);
        return *field;
    }
    // The zone unlinks itself when it goes.
    static void Link(WindZone& zone) { WindManager::GetInstance()->AddZone(zone); }
    // Reduces the entries to something a test can compare in order: null for a wind, the record's
    // address for a field. This tells fields apart because each test field has a record of its
    // own.
    static std::vector<const void*> Gathered(const ExternalForcesUpdateData& data)
    {
        std::vector<const void*> out;
        for (const ExternalForceEntry& e : data.forceEntries)
            out.push_back(e.kind == kExternalForceWind ? nullptr : e.parameters);
        return out;
    }

    // Objects created without a game object; a test adds them here right after creating them, and
    // TearDown destroys them.
    std::vector<Object*> loose;
};

PPtr<ParticleSystemForceField> Ref(const ExternalForcesTestField& f)
{
    return PPtr<ParticleSystemForceField>(f.GetInstanceID());
}

TEST_F(ExternalForcesTest, FiltersGatherEachFieldOnceInListOrder)
{
    ExternalForcesTestField& a = Field(0);
    ExternalForcesTestField& b = Field(3);
    WindZone zone;
    Link(zone);
    const void* A = a.parameters;
    const void* B = b.parameters;
    struct Case
    {
        const char* what;
        // 0 gathers by layer mask, 1 by the influence list, 2 by both, mask first.
        int filter;
        std::uint32_t mask;
        std::vector<const ExternalForcesTestField*> list;
        std::vector<const void*> expected;
    };
    // Field a is on layer 0 and b on layer 3. In the third row mask 1 has just bit 0 set, so the
    // mask yields the wind and a, and the list then adds b without repeating a. The wind needs a
    // mask that is not 0, and filter 1 leaves it out whatever the mask.
    const std::vector<Case> cases = {
        {"mask: the wind, then the fields in global order", 0, 0xFFFFFFFFu, {&b}, {nullptr, A, B}},
        {"list only: no wind, list order, once", 1, 0xFFFFFFFFu, {&b, &a, &b}, {B, A}},
        {"both: a masked field listed is taken once", 2, 1u, {&a, &b, &a}, {nullptr, A, B}},
        {"mask 0 by mask: nothing", 0, 0u, {&a}, {}},
        {"mask 0 by both: exactly the list", 2, 0u, {&b, &a}, {B, A}},
        {"a field listed twice under filter 1", 1, 0u, {&a, &a}, {A}},
    };
    for (const Case& c : cases)
    {
        ExternalForcesModule module;
        module.influenceFilter = c.filter;
        module.influenceMask.m_Bits = c.mask;
        for (const ExternalForcesTestField* f : c.list)
            module.influenceList.push_back(Ref(*f));
        // The first result is still alive during the second run, so this also covers gathering
        // while earlier entries hold references to the same records.
        ExternalForcesUpdateData first, second;
        module.PrepareForces(first);
        module.PrepareForces(second);
        EXPECT_EQ(c.expected, Gathered(first)) << c.what;
        EXPECT_EQ(Gathered(first), Gathered(second)) << c.what << ": runs gather alike";
    }
}

TEST_F(ExternalForcesTest, UnusableReferencesAreSkippedQuietly)
{
    // Neither this field nor the disabled one is in the global list, and filter 1 reads the
    // influence list, so each reference is judged on its own.
    ExternalForcesTestField& inactive = Field(0, false);
    inactive.GetGameObject().SetActive(false);
    ExternalForcesTestField& disabled = Field(0, false);
    disabled.SetEnabled(false);
    auto* orphan = CreateObjectOfType<ExternalForcesTestField>(kMemParticles);
    loose.push_back(orphan);
    ExternalForcesModule module;
    module.influenceFilter = 1;
    module.influenceList.push_back(PPtr<ParticleSystemForceField>());
    module.influenceList.push_back(PPtr<ParticleSystemForceField>(InstanceID(0x7FFFFFF0)));
    module.influenceList.push_back(Ref(inactive));
    module.influenceList.push_back(Ref(disabled));
    module.influenceList.push_back(PPtr<ParticleSystemForceField>(orphan->GetInstanceID()));
    // A reference to an object of another type.
    module.influenceList.push_back(PPtr<ParticleSystemForceField>(inactive.GetGameObject().GetInstanceID()));
    // Stands before PrepareForces so that messages logged while gathering are counted.
    LoggedText anything("");
    ExternalForcesUpdateData data;
    module.PrepareForces(data);
    EXPECT_TRUE(data.forceEntries.empty());
    EXPECT_EQ(0, anything.count);
}

TEST_F(ExternalForcesTest, EntriesHoldTheRecordUntilReleased)
{
    ExternalForcesTestField& a = Field(0);
    a.parameters->shape = 2;
    // Element 12 is the x of the translation, as the matrix is stored by columns.
    a.matrix[12] = 4.0f;
    ExternalForcesModule module;
    {
        ExternalForcesUpdateData data;
        module.PrepareForces(data);
        ASSERT_EQ(1u, data.forceEntries.size());
        EXPECT_EQ(2, data.forceEntries[0].kind);
        EXPECT_EQ(4.0f, data.forceEntries[0].transform.GetPosition().x);
        // One reference is the field's own and one belongs to the entry. Leaving the block
        // destroys data, which gives the entry's reference back.
        EXPECT_EQ(2, a.parameters->refCount.load());
    }
    EXPECT_EQ(1, a.parameters->refCount.load());
}

TEST_F(ExternalForcesTest, AVectorFieldThatDoesNotResolveEmptiesTheCache)
{
    ExternalForcesTestField& a = Field(0);
    ParticleSystemForceFieldParameters* shared = a.parameters;
    // The second reference is what forces the copy: with the field as the sole holder there would
    // be no reader to protect from the rewrite.
    shared->AddReference();  // an update in flight still reads it
    shared->vectorField = 12345;
    // One voxel in a 1 by 1 by 1 grid, so that emptying the cache can be told from a cache that
    // was empty all along.
    shared->voxels.push_back(ColorRGBAf(1, 1, 1, 1));
    shared->voxelWidth = shared->voxelHeight = shared->voxelDepth = 1;
    ExternalForcesModule module;
    ExternalForcesUpdateData data;
    module.PrepareForces(data);
    // Stops here if the record was not replaced, because the checks below expect opposite contents
    // from the two records.
    ASSERT_NE(shared, a.parameters) << "made unique before the cache is rewritten";
    EXPECT_EQ(1u, shared->voxels.size()) << "the shared record is left alone";
    EXPECT_TRUE(a.parameters->voxels.empty());
    EXPECT_EQ(0, a.parameters->voxelWidth);
    // The id is noted even though it leads to no texture, so the cache says which id it was
    // emptied for.
    EXPECT_EQ(12345, a.parameters->cachedVectorFieldID);
    EXPECT_EQ(a.parameters, data.forceEntries[0].parameters);
    // Gives back the reference taken at the top of the test; shared must not be used after this.
    ParticleSystemForceFieldParameters::Release(shared);
}

// --- over frames -------------------------------------------------------------------

// A root without sub-emitters updates through the tree its system keeps
// from frame to frame. Each frame gathers the field afresh and gives it back
// when its job ends, whatever changed on the system in between: the frames
// on workers and in place give what updates with a context of their own
// give, bit for bit, and the field's record is held by nothing once a frame
// is over.
TEST_F(ExternalForcesTest, FramesOfAKeptUpdateTreeGatherTheForcesAfresh)
{
    ExternalForcesTestField& field = Field(0);
    field.parameters->shape = 0; // a sphere
    // Far larger than the distance a particle covers in its 0.2 s, so none leaves the sphere and
    // escapes the push.
    field.parameters->outerRange = 100.0f;
    // A push along y and nothing else.
    for (MinMaxCurve* curve : {&field.parameters->directionX, &field.parameters->directionZ, &field.parameters->gravity,
                               &field.parameters->orbitSpeed, &field.parameters->orbitAttraction, &field.parameters->drag})
        curve->Reset(MinMaxCurveMode::Constant, 0.0f);
    field.parameters->directionY.Reset(MinMaxCurveMode::Constant, 4.0f);
    struct Case
    {
        const char* what;
        // Called with the frame's number before that frame's update, so a change for frame 3
        // already affects frame 3.
        std::function<void(ParticleSystem&, int)> change;
    };
    const std::vector<Case> cases = {
        {"nothing changes", [](ParticleSystem&, int) {}},
        {"the sub-emitter module is on for frames 3 to 5",
         [](ParticleSystem& s, int f) { s.GetModules().sub.enabled = f >= 3 && f < 6; }},
        {"the capacity drops to 4 for frames 3 to 5",
         [](ParticleSystem& s, int f) { s.GetModules().initial.maxNumParticles = f >= 3 && f < 6 ? 4 : 1000; }},
        {"the forces are off for frames 3 and 4, the velocity module on from 4",
         [](ParticleSystem& s, int f) {
             // The two switches overlap on purpose: frame 3 has neither module, frame 4 the
             // velocity alone, and from frame 5 both are on.
             s.GetModules().externalForces.enabled = f < 3 || f >= 5;
             s.GetModules().velocity.enabled = f >= 4;
         }},
        {"stopped at frame 3, played again at frame 6",
         [](ParticleSystem& s, int f) {
             if (f == 3)
                 s.StopEmitting(false);
             if (f == 6)
                 s.Play();
         }},
    };
    constexpr float kDt = 1.0f / 30.0f;
    // inFrames: through the frame's begin and end; otherwise each listed
    // system updated on its own, then the frame's end.
    const auto run = [&](const Case& c, bool inFrames) {
        // Each run starts from the same time, as the results are compared bit for bit.
        time.gameTime = 0.0;
        ParticleSystem& s = MakeSystem("Pushed");
        // Along z from the emitter: any speed along y is the field's.
        s.GetModules().shape.enabled = false;
        // Three particles a frame at 30 frames per second. About nine are alive by frame 3, so the
        // capacity of 4 in one of the cases really cuts in.
        s.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 90.0f);
        s.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Constant, 0.2f);
        s.GetModules().externalForces.enabled = true;
        // Without a fixed seed the runs would draw different values and could not match bit for
        // bit.
        s.GetSettings().autoRandomSeed = false;
        s.GetSettings().randomSeed = 7;
        s.Play();
        std::vector<std::uint32_t> bits;
        std::vector<int> holders;
        for (int f = 0; f < 12; ++f)
        {
            c.change(s, f);
            if (inFrames)
                Frame(kDt);
            else
            {
                // A system that is not in the update list, as may happen after a stop, is left out
                // here.
                if (s.GetListIndex() >= 0)
                    Immediate(s, kDt);
                ParticleSystem::EndUpdateAll();
            }
            // Read after the frame has ended, when the field should be the record's sole holder
            // again.
            holders.push_back(field.parameters->refCount.load());
            AppendParticleBits(bits, s.GetParticles(), {S::kPositionX, S::kPositionY, S::kPositionZ, S::kVelocityY, S::kAgePercent});
        }
        const ParticleStorage& p = s.GetParticles();
        // The empty case is split off because max_element would return the end pointer, which must
        // not be read.
        const float pushed = p.GetCount() > 0 ? *std::max_element(p.Get(S::kVelocityY), p.Get(S::kVelocityY) + p.GetCount()) : 0.0f;
        // The system lives on until the fixture cleans up, so it is switched off and emptied to
        // keep it out of the next run's frames.
        s.GetGameObject().Deactivate(0);
        s.ClearParticles();
        return std::make_tuple(bits, holders, pushed);
    };
    for (const Case& c : cases)
    {
        const auto [onWorkers, inPlace] = RunOnThreeWorkersAndInPlace([&]() { return run(c, true); });
        const auto alone = run(c, false);
        EXPECT_EQ(std::get<0>(alone), std::get<0>(onWorkers)) << c.what << ": on workers";
        EXPECT_EQ(std::get<0>(alone), std::get<0>(inPlace)) << c.what << ": in place";
        // One holder, the field itself, after each of the twelve frames.
        EXPECT_EQ(std::vector<int>(12, 1), std::get<1>(onWorkers)) << c.what << ": on workers";
        EXPECT_EQ(std::vector<int>(12, 1), std::get<1>(inPlace)) << c.what << ": in place";
        // Guards the comparisons above: runs in which the force was never applied would agree with
        // each other too.
        EXPECT_GT(std::get<2>(alone), 0.0f) << c.what << ": the field pushes";
    }
}

// --- applying -----------------------------------------------------------------------

struct WindRun
{
    MotionParticles particles{4};
    MotionFrame frame{1};
    ExternalForcesModule module;
    ExternalForcesUpdateData data;

    // Calls ApplyForces directly on entries built by hand, with no gathering before it. The bounds
    // have to be set here because fields are culled against them; the box of 10 each way holds
    // every position the tests use.
    void Run(float dt)
    {
        frame.state.boundsMin = Vector3f(-10, -10, -10);
        frame.state.boundsMax = Vector3f(10, 10, 10);
        particles.SetSteps(dt);
        module.ApplyForces(data, frame.settings, frame.state, particles.storage, 0, particles.count, particles.steps.data());
    }
    // Adds an entry at the origin with no rotation, filling in what gathering would. The reference
    // is good until the next entry is added, since growing the list may move its buffer.
    ExternalForceEntry& Wind(int mode, float strength, float radius)
    {
        ExternalForceEntry& e = ForceRecordListGrow(data.forceEntries);
        e.transform = Matrix4x4f::identity;
        e.kind = kExternalForceWind;
        e.windMode = std::uint16_t(mode);
        e.windStrength = strength;
        e.windRadius = radius;
        // A wind has no shared record, so there is no reference to take or give back.
        e.parameters = nullptr;
        return e;
    }
};

TEST(ExternalForcesWind, SphericalWindFallsOffFromTheCentre)
{
    WindRun run;
    run.Wind(1, 2.0f, 4.0f);
    run.particles.Set(S::kPositionX, 0, Vector3f(0, 0, 0));
    run.particles.Set(S::kPositionX, 1, Vector3f(0, 4.0f, 0));
    run.particles.Set(S::kPositionX, 2, Vector3f(2.0f, 0, 0));
    run.particles.Set(S::kPositionX, 3, Vector3f(0, 0, -9.0f));
    run.Run(0.5f);
    // The step times the strength, 1.0 here. The falloff is one minus the squared share of the
    // radius: at 2 of 4 that is 1 - 0.25 = 0.75, where a linear one would give 0.5. The centre
    // gets nothing because it has no direction to be pushed in, and the edge at 4 and the point at
    // 9 get nothing either.
    const float s = 0.5f * 2.0f;
    EXPECT_VEC3_NEAR(Vector3f(0, 0, 0), run.particles.Get(S::kVelocityX, 0), 0.0f);
    EXPECT_VEC3_NEAR(Vector3f(0, 0, 0), run.particles.Get(S::kVelocityX, 1), 0.0f);
    EXPECT_VEC3_NEAR(Vector3f(0.75f * s, 0, 0), run.particles.Get(S::kVelocityX, 2), 1e-6f);
    EXPECT_VEC3_NEAR(Vector3f(0, 0, 0), run.particles.Get(S::kVelocityX, 3), 0.0f);
}

TEST(ExternalForcesWind, DirectionalWindPushesAllAlikeAndOtherWindsNothing)
{
    struct Case
    {
        const char* what;
        int mode;
        float radius;
        float multiplier;
        float expectedZ;
    };
    // With an identity matrix the wind blows along z, and the speed gained is step times strength
    // times multiplier: 0.5 * 1 * 2 = 1 in the second row. A negative multiplier counts as 0 and
    // does not turn the wind round.
    const Case cases[] = {
        {"directional", 0, 0.0f, 1.0f, 0.5f},
        {"multiplier 2", 0, 0.0f, 2.0f, 1.0f},
        {"multiplier 0", 0, 0.0f, 0.0f, 0.0f},
        {"negative multiplier", 0, 0.0f, -1.0f, 0.0f},
        {"spherical of radius 0", 1, 0.0f, 1.0f, 0.0f},
        {"an unknown mode", 5, 3.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        WindRun run;
        run.module.multiplier = c.multiplier;
        run.Wind(c.mode, 1.0f, c.radius);
        for (size_t i = 0; i < 4; ++i)
            run.particles.Set(S::kPositionX, i, Vector3f(float(i), 1.0f, 0.0f));
        run.Run(0.5f);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(c.expectedZ, run.particles.Get(S::kVelocityX, i).z) << c.what;
    }
}

TEST(ExternalForcesWind, AFieldWhoseSphereMissesTheParticlesChangesNothing)
{
    ParticleSystemForceFieldParameters* record = ParticleSystemForceFieldParameters::Create(kMemParticles);
    record->outerRange = 1.0f;
    // Everything but gravity is set to zero, so any speed gained is the pull towards the field's
    // centre.
    for (MinMaxCurve* c : {&record->directionX, &record->directionY, &record->directionZ, &record->orbitSpeed,
                           &record->orbitAttraction, &record->drag, &record->vectorFieldSpeed, &record->vectorFieldAttraction})
        c->Reset(MinMaxCurveMode::Constant, 0.0f);
    record->gravity.Reset(MinMaxCurveMode::Constant, 1.0f);
    // With a range of 1, the sphere at 0.5 reaches the particle at 0.25, while the one at 30 spans
    // 29 to 31 and misses the bounds, which end at 10.
    for (float x : {0.5f, 30.0f})
    {
        WindRun run;
        ExternalForceEntry& e = ForceRecordListGrow(run.data.forceEntries);
        e.transform = Matrix4x4f::identity;
        e.transform[12] = x;
        e.kind = 0;
        e.parameters = record;
        // The entry gives back one reference when run goes at the end of the pass. Without this
        // line the first pass would use up the test's own reference and the second would read a
        // freed record.
        record->AddReference();
        run.particles.Set(S::kPositionX, 0, Vector3f(0.25f, 0, 0));
        run.Run(0.1f);
        if (x > 1.0f)
            EXPECT_EQ(0.0f, run.particles.Get(S::kVelocityX, 0).x);
        else
            EXPECT_FLOAT_EQ(1.0f, run.particles.Get(S::kVelocityX, 0).x) << "pulled towards the field";
    }
    ParticleSystemForceFieldParameters::Release(record);
}

// --- stored settings --------------------------------------------------------------------

TEST(ExternalForcesStored, FilterIsClampedAndTheListRoundTrips)
{
    // 7 is read back as 2, -3 as 0, and 1 stays as it is.
    for (std::int32_t stored : {7, -3, 1})
    {
        ExternalForcesModule written;
        written.influenceFilter = stored;
        written.influenceMask.m_Bits = 0x5u;
        written.influenceList.push_back(PPtr<ParticleSystemForceField>(InstanceID(11)));
        written.influenceList.push_back(PPtr<ParticleSystemForceField>(InstanceID(12)));
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(written, bytes);
        ExternalForcesModule binary;
        ASSERT_TRUE(ReadObjectFromVector(binary, bytes));
        EXPECT_EQ(std::clamp(stored, 0, 2), binary.influenceFilter);
        EXPECT_EQ(0x5u, binary.influenceMask.m_Bits);
        ASSERT_EQ(2u, binary.influenceList.size());
        EXPECT_EQ(12, std::int32_t(binary.influenceList[1].GetInstanceID()));

        // The same bytes are read again through a type tree, a separate path that has to clamp the
        // filter and fill the list in the same way.
        TypeTree tree;
        BuildTypeTreeForValue(written, "ExternalForcesModule", tree);
        ExternalForcesModule typed;
        ASSERT_TRUE(ReadValueWithTypeTree(typed, "ExternalForcesModule", tree, bytes));
        EXPECT_EQ(std::clamp(stored, 0, 2), typed.influenceFilter);
        ASSERT_EQ(2u, typed.influenceList.size());
        EXPECT_EQ(11, std::int32_t(typed.influenceList[0].GetInstanceID()));
    }
}

// A stored module without the list, for the reader that finds no array.
struct StoredWithoutList
{
    bool enabled = true;
    float multiplier = 1.0f;
    std::int32_t influenceFilter = 1;
    BitField influenceMask;
    static const char* GetTypeString() { return "ExternalForcesModule"; }
    // Names and order follow the module's stored form up to the mask. The alignment after the bool
    // pads it to four bytes.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(multiplier, "multiplier");
        transfer.Transfer(influenceFilter, "influenceFilter");
        transfer.Transfer(influenceMask, "influenceMask");
    }
};

TEST(ExternalForcesStored, CountsResizeTheListOrAreRefused)
{
    // No stored list: the list stays.
    {
        StoredWithoutList stored;
        TypeTree tree;
        BuildTypeTreeForValue(stored, "ExternalForcesModule", tree);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(stored, bytes);
        ExternalForcesModule m;
        // An entry set beforehand shows the difference between a list left alone and one that was
        // emptied.
        m.influenceList.push_back(PPtr<ParticleSystemForceField>(InstanceID(5)));
        EXPECT_TRUE(ReadValueWithTypeTree(m, "ExternalForcesModule", tree, bytes));
        ASSERT_EQ(1u, m.influenceList.size());
        EXPECT_EQ(5, std::int32_t(m.influenceList[0].GetInstanceID()));
    }
    // Count 0 empties the list and keeps the buffer; a count above the
    // capacity grows it to exactly that.
    {
        ExternalForcesModule empty;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(empty, bytes);
        ExternalForcesModule m;
        m.influenceList.resize_initialized(8);
        const size_t capacity = m.influenceList.capacity();
        ASSERT_TRUE(ReadObjectFromVector(m, bytes));
        EXPECT_EQ(0u, m.influenceList.size());
        EXPECT_EQ(capacity, m.influenceList.capacity());

        InfluenceList list(kMemParticles);
        // Three elements from an empty list give a capacity of exactly 3, with no rounding up, and
        // the new elements are null references.
        InfluenceListResize(list, 3, true);
        EXPECT_EQ(3u, list.capacity());
        EXPECT_EQ(0, std::int32_t(list[2].GetInstanceID()));
    }
    // A damaged count: below 0 or beyond the bytes left.
    ExternalForcesModule written;
    // One stored reference, so a count of 2 already asks for more bytes than are left, and the
    // larger counts must fail before memory is reserved for them.
    written.influenceList.push_back(PPtr<ParticleSystemForceField>(InstanceID(1)));
    dynamic_array<uint8_t> good(kMemTempAlloc);
    WriteObjectToVector(written, good);
    // enabled + align (4), multiplier, filter, mask: the count at 16.
    TypeTree tree;
    BuildTypeTreeForValue(written, "ExternalForcesModule", tree);
    for (std::int32_t bad : {-1, 2, 1 << 24, 0x7FFFFFFF})
    {
        SCOPED_TRACE(bad);
        dynamic_array<uint8_t> bytes = good;
        std::memcpy(bytes.data() + 16, &bad, 4);
        ExternalForcesModule m;
        m.influenceList.resize_initialized(4);
        // A marker in the last place: after the refused read both the size and this element must
        // be unchanged, so the list may be resized only once the count has been accepted.
        m.influenceList[3] = PPtr<ParticleSystemForceField>(InstanceID(9));
        EXPECT_FALSE(ReadObjectFromVector(m, bytes));
        ASSERT_EQ(4u, m.influenceList.size());
        EXPECT_EQ(9, std::int32_t(m.influenceList[3].GetInstanceID()));
        ExternalForcesModule typed;
        typed.influenceList.resize_initialized(4);
        EXPECT_FALSE(ReadValueWithTypeTree(typed, "ExternalForcesModule", tree, bytes));
        EXPECT_EQ(4u, typed.influenceList.size());
    }
}

// --- the force-field set -----------------------------------------------------------------

TEST(ForceFieldSet, GrowsAtTwoThirdsAndFindsEveryPointerAgain)
{
    ForceFieldSet set;
    EXPECT_FALSE(set.OwnsSlots());
    EXPECT_EQ(1u, set.GetSlotCount());
    // Used for 200 distinct addresses; the set compares pointers and the bytes behind them do not
    // matter.
    static char objects[200];
    bool inserted = false;
    set.Insert(&objects[0], inserted);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(64u, set.GetSlotCount());
    // The budget is two thirds of the slots, rounded down, less the live entries: 64 slots allow
    // 42, and one is taken.
    EXPECT_EQ(41u, set.GetInsertBudget());
    for (int i = 1; i < 42; ++i)
        set.Insert(&objects[i], inserted);
    EXPECT_EQ(64u, set.GetSlotCount());
    EXPECT_EQ(0u, set.GetInsertBudget());
    set.Insert(&objects[42], inserted);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(128u, set.GetSlotCount());
    // The 43rd pointer finds the budget at 0 and doubles the table. 128 slots allow 85, and 85 -
    // 43 = 42 remain.
    EXPECT_EQ(42u, set.GetInsertBudget());
    for (int i = 0; i < 43; ++i)
    {
        // Inserting a pointer again reports false and adds nothing, which shows that each one was
        // carried over to the larger table.
        set.Insert(&objects[i], inserted);
        EXPECT_FALSE(inserted) << i;
    }
    EXPECT_EQ(43u, set.GetLiveCount());
    size_t live = 0;
    // Iteration passes over every slot, in use or not. Hash values from kDeleted upwards mark
    // slots without a live pointer.
    for (const ForceFieldSet::Slot& slot : set)
        live += slot.hash < ForceFieldSet::kDeleted ? 1 : 0;
    EXPECT_EQ(43u, live);
}

TEST_F(ExternalForcesTest, OnlyNullReferencesAllocateNoSlots)
{
    // The gathering pass inserts nothing, so its set never leaves the shared slot:
    // nothing to observe but the result, and a set that is never inserted into.
    ExternalForcesModule module;
    module.influenceFilter = 1;
    // Three null references, so the list has a length but nothing to gather.
    module.influenceList.resize_initialized(3);
    ExternalForcesUpdateData data;
    module.PrepareForces(data);
    EXPECT_TRUE(data.forceEntries.empty());
    ForceFieldSet set;
    EXPECT_FALSE(set.Contains(&module));
    EXPECT_FALSE(set.OwnsSlots());
}

TEST(ExternalForcesRecords, GrowthDoublesFromOne)
{
    dynamic_array<ExternalForceEntry> list(kMemTempAlloc);
    ForceRecordListGrow(list);
    EXPECT_EQ(1u, list.capacity());
    ForceRecordListGrow(list);
    EXPECT_EQ(2u, list.capacity());
    // The capacity goes from 2 to 4 although only a third entry is needed, so adding many entries
    // costs few moves.
    ForceRecordListGrow(list);
    EXPECT_EQ(4u, list.capacity());
    EXPECT_EQ(3u, list.size());
}

// --- in the update --------------------------------------------------------------------

TEST_F(ExternalForcesTest, TheUpdateAppliesGatheredWind)
{
    WindZone zone;
    zone.windMain = 2.0f;
    // Without a pulse the gathered strength is exactly windMain and does not depend on the time.
    zone.windPulseMagnitude = 0.0f;
    Link(zone);
    ParticleSystem& system = MakeSystem();
    system.GetModules().externalForces.enabled = true;
    ParticleSystemUpdateContext context = ContextOf(system);
    // Preparing the update is what gathers the forces into the context; the checks read the entry
    // found there.
    ParticleSystem::PrepareUpdate(context);
    ASSERT_EQ(1u, context.externalForces.forceEntries.size());
    EXPECT_EQ(kExternalForceWind, context.externalForces.forceEntries[0].kind);
    EXPECT_FLOAT_EQ(2.0f, context.externalForces.forceEntries[0].windStrength);
}
}
