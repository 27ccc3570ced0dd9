/*
 * Checks the particle system's settings modules: their defaults, what a reset restores, how they
 * pass through serialisation and how older stored versions are converted. Many tests fill a whole
 * system, write it to a byte vector, look at what the write left in the source object, then read
 * the bytes into a new object and compare. ReadBack adds a second route that matches fields by
 * name under a type tree instead of by their position in the stream. The conversion tests fill an
 * old layout with an old version number and read it as the current type. Order matters in the
 * clamping tests: a write stores the value held at that moment and clamps the source afterwards.
 */
#include "Runtime/ParticleSystem/ParticleSystemModules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/ParticleSystem/Tests/OldValueLayouts.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

// This file's own names: its test program compiles as one unit.
namespace ParticleSystemModulesTestsFile
{

// The pointers lead into m, so the list must not outlive it. Tests rely on the positions: 0 to 2
// are the three modules that start enabled, and 17 is the trail. That differs from the written
// order, where the trail comes after the lights at position 20.
std::vector<ParticleSystemModule*> AllInStorageOrder(ParticleSystemModules& m)
{
    // A new module belongs here too, and the counts of 22 in two tests change with it.
    return {&m.initial, &m.shape, &m.emission, &m.size, &m.rotation, &m.color, &m.uv, &m.velocity,
            &m.inheritVelocity, &m.force, &m.externalForces, &m.clampVelocity, &m.noise, &m.sizeBySpeed,
            &m.rotationBySpeed, &m.colorBySpeed, &m.collision, &m.trail, &m.trigger, &m.sub, &m.lights, &m.customData};
}

// Reads a written system back by stream (its bytes) or by name (under its
// own type tree).
bool ReadBack(WholeSystemObject& written, const dynamic_array<uint8_t>& data, bool typeTree, WholeSystemObject& read)
{
    // The by-name route takes the object itself and ignores data, while the stream route uses data
    // alone. When a test has already called WriteObjectToVector, the by-name route therefore
    // starts from values that are already clamped, whereas the stream still carries the values
    // from before the clamp.
    return typeTree ? ReadAsStored(written, read, "ParticleSystem") : ReadObjectFromVector(read, data);
}

// Plugged into an object's check pointer to make a read decide for the procedural update. Without
// it the tests expect the procedural flag to stay false.
bool AlwaysProcedural(const ParticleSystemReadOnlyState&, const ParticleSystemModules&) { return true; }

// Compares two states, that of a fresh block and that of a block disturbed and then reset. The
// same expectations must hold for both, so constructor and Reset cannot drift apart unnoticed for
// the values checked here.
TEST(ParticleSystemModules, ANewBlockHoldsEveryModuleAsItsResetLeavesIt)
{
    ParticleSystemModules m;
    const std::vector<ParticleSystemModule*> all = AllInStorageOrder(m);
    // Fatal, because the loops below take their meaning from the positions in this list.
    ASSERT_EQ(22u, all.size());
    for (size_t i = 0; i < all.size(); ++i)
        // The start settings, the shape and the emission are on.
        EXPECT_EQ(i < 3, all[i]->enabled) << i;
    // These values are one sample of the start settings and the whole of the inherit velocity
    // module apart from its enabled flag.
    EXPECT_EQ(5.0f, m.initial.startLifetime.GetScalar());
    EXPECT_EQ(0, m.inheritVelocity.m_Mode);
    EXPECT_EQ(MinMaxCurveMode::Constant, m.inheritVelocity.m_Curve.GetMode());
    EXPECT_EQ(0.0f, m.inheritVelocity.m_Curve.GetScalar());

    // Flipping each flag, rather than setting them all to one value, leaves every module wrong
    // before the reset. A module that Reset forgot would then fail whether it starts on or off.
    for (ParticleSystemModule* module : all)
        module->enabled = !module->enabled;
    m.inheritVelocity.m_Curve.Reset(MinMaxCurveMode::Constant, 4.0f);
    m.Reset();
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(i < 3, all[i]->enabled) << i;
    EXPECT_EQ(0.0f, m.inheritVelocity.m_Curve.GetScalar());
}

// Walks the direct children of the type tree's root, which come in the order the fields are
// written. Data read by position depends on this order, so moving a module in the transfer code
// breaks streams that are already stored.
TEST(ParticleSystemModules, StoredOrderPutsTheTrailsAfterTheLights)
{
    WholeSystemObject o;
    TypeTree tree;
    BuildTypeTreeForValue(o, "ParticleSystem", tree);
    std::vector<std::string> modules;
    for (TypeTreeIterator child = tree.Root().FirstChild(); child; child = child.NextSibling())
        if (std::strstr(child.Name(), "Module") != nullptr)
        {
            // Each module is stored under a field name equal to its type name.
            EXPECT_STREQ(child.Name(), child.Type());
            // The enabled flag is the first field of each module; the test of the stored mode
            // further down counts its byte offset from this.
            EXPECT_STREQ("enabled", child.FirstChild().Name());
            modules.push_back(child.Name());
        }
    // Fatal, since the fixed positions up to 21 are indexed below.
    ASSERT_EQ(22u, modules.size());
    EXPECT_EQ("InitialModule", modules.front());
    // In the list of AllInStorageOrder the trail stands before the trigger, the sub emitters and
    // the lights. Here the sub module is at 18, the lights at 19 and the trail at 20.
    EXPECT_EQ("SubModule", modules[18]);
    EXPECT_EQ("LightsModule", modules[19]);
    EXPECT_EQ("TrailModule", modules[20]);
    EXPECT_EQ("CustomDataModule", modules[21]);
    // The version written for the whole system. The culling mode test depends on 6 being the first
    // version whose stored culling mode is taken as it is.
    EXPECT_EQ(6, tree.Root().GetNode().m_Version);
}

// Runs the same settings through both routes. A stream read finds a module by position alone, so a
// swapped pair would show up as exchanged enabled flags.
TEST(ParticleSystemModules, WriteThenReadKeepsEveryModule)
{
    for (const bool typeTree : {false, true})
    {
        // Built anew for each route, so the second pass does not start from an object that the
        // first one has already written.
        WholeSystemObject written;
        const std::vector<ParticleSystemModule*> all = AllInStorageOrder(written.modules);
        // A pattern that tells neighbours and the moved trails apart.
        for (size_t i = 0; i < all.size(); ++i)
            all[i]->enabled = (i % 3 == 1) || i == 17;
        // Enables positions 1, 4, 7, 10, 13, 16 and 19 through the remainder, and 17 by name.
        // Around the trail that gives on, on, off, on, off for 16 to 20, so reading the trail at
        // its list position instead of after the lights would shift flags that differ.
        written.modules.inheritVelocity.m_Mode = 1;
        // A negative number within the curve's limits, so it must come back unchanged and not be
        // cut to 0.
        written.modules.inheritVelocity.m_Curve.Reset(MinMaxCurveMode::Constant, -2.5f);
        written.state.cullingMode = 2;
        written.modules.initial.startSpeed.Reset(MinMaxCurveMode::Constant, 7.0f);

        WholeSystemObject read;
        dynamic_array<uint8_t> data(kMemTempAlloc);
        WriteObjectToVector(written, data);
        ASSERT_TRUE(ReadBack(written, data, typeTree, read));
        // Both lists come from the same function, so index i names the same module in each.
        const std::vector<ParticleSystemModule*> back = AllInStorageOrder(read.modules);
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(all[i]->enabled, back[i]->enabled) << i << " " << typeTree;
        EXPECT_EQ(1, read.modules.inheritVelocity.m_Mode);
        EXPECT_EQ(-2.5f, read.modules.inheritVelocity.m_Curve.GetScalar());
        EXPECT_EQ(7.0f, read.modules.initial.startSpeed.GetScalar());
        // The current version keeps its culling mode.
        EXPECT_EQ(2, read.state.cullingMode);
        // A restart is expected when a read turns the culling mode to 3; here it becomes 2.
        EXPECT_FALSE(read.restart);
        // A read raises this flag even though the transform flag below stays down.
        EXPECT_TRUE(read.runtime.settingsChanged);
        // Simulation space and scaling were left at their starting values on both sides, so
        // nothing about the transform has changed.
        EXPECT_FALSE(read.runtime.transformRefreshPending);
    }
}

// Writes a default system, reads it into a disturbed one and writes that again. Equal bytes show
// that the read restored each stored value without the test having to list the fields. The second
// pass does the same with the bytes of each number reversed.
TEST(ParticleSystemModules, ADefaultSystemRoundTripsByteForByteInBothByteOrders)
{
    for (const std::uint32_t flags : {0u, std::uint32_t(kStoredByteOrderSwapped)})
    {
        WholeSystemObject first;
        dynamic_array<uint8_t> data(kMemTempAlloc);
        // The same flags must go to the write and to the read. The stream is not asked here which
        // byte order it has.
        WriteObjectToVector(first, data, flags);
        WholeSystemObject second;
        // Read over other values, so that the read must restore every one.
        second.state.lengthInSec = 9.0f;
        // The disturbed values differ from the defaults, so a field skipped by the read would
        // reach the second write and change its bytes.
        for (ParticleSystemModule* module : AllInStorageOrder(second.modules))
            module->enabled = !module->enabled;
        ASSERT_TRUE(ReadObjectFromVector(second, data, flags)) << flags;
        dynamic_array<uint8_t> again(kMemTempAlloc);
        WriteObjectToVector(second, again, flags);
        // Fatal, because the memcmp below reads data.size() bytes from both buffers and would run
        // past a shorter second one.
        ASSERT_EQ(data.size(), again.size());
        EXPECT_EQ(0, std::memcmp(data.data(), again.data(), data.size())) << flags;
    }
}

// A read compares the simulation space and scaling mode it finds with those the object held
// before, and asks for a transform refresh when either differs. The second part covers the other
// flag, which follows the check function.
TEST(ParticleSystemModules, ReadFlagsFollowChangedSpaceAndScaling)
{
    struct Case
    {
        std::int32_t space, scaling;
        bool refresh;
    };
    // Space 0 with scaling 1 is what a new object holds, so that pair needs no refresh. Each of
    // the other two cases changes one of the values, which shows that either is enough by itself.
    for (const Case c : {Case{0, 1, false}, Case{1, 1, true}, Case{0, 0, true}})
    {
        WholeSystemObject written;
        written.state.moveWithTransform = c.space;
        written.state.scalingMode = c.scaling;
        WholeSystemObject read;
        ASSERT_TRUE(ReadAsStored(written, read, "ParticleSystem"));
        EXPECT_EQ(c.refresh, read.runtime.transformRefreshPending) << c.space << " " << c.scaling;
        EXPECT_FALSE(read.runtime.proceduralUpdate);
    }
    WholeSystemObject written, read;
    // The hook must be in place before the read, because the flag is worked out while reading.
    read.check = &AlwaysProcedural;
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(written, data);
    ASSERT_TRUE(ReadObjectFromVector(read, data));
    EXPECT_TRUE(read.runtime.proceduralUpdate);
}

// A version-1 system kept one plain number in its start settings where there is now a module of
// its own. A number above 0 enables the module and becomes its constant curve: 0.5 gives an
// enabled module with scalar 0.5. Both 0 and -1 leave the module off with scalar 0.
TEST(ParticleSystemModules, VersionOneStartInheritVelocityMovesIntoItsModule)
{
    for (const float legacy : {0.5f, 0.0f, -1.0f})
    {
        OldWholeSystemObject old;
        // Two versions are stored, the system's and that of the start settings inside it. Both are
        // set to 1 here; the last part of the test changes only the first.
        old.settings.version = 1;
        old.initial.version = 1;
        old.initial.inheritVelocity = legacy;
        WholeSystemObject read;
        ASSERT_TRUE(ReadAsStored(old, read, "ParticleSystem"));
        EXPECT_EQ(legacy > 0.0f, read.modules.inheritVelocity.enabled) << legacy;
        EXPECT_EQ(MinMaxCurveMode::Constant, read.modules.inheritVelocity.m_Curve.GetMode());
        // For -1 the expected scalar is 0, not -1, so a negative value must not leak into a module
        // that is switched off.
        EXPECT_EQ(legacy > 0.0f ? legacy : 0.0f, read.modules.inheritVelocity.m_Curve.GetScalar()) << legacy;
    }
    // A version-2 system with the same start settings has no such value.
    OldWholeSystemObject old;
    // The system's version decides whether the number is moved. The start settings still say
    // version 1 and still hold 0.5, yet the module stays off.
    old.settings.version = 2;
    old.initial.version = 1;
    old.initial.inheritVelocity = 0.5f;
    WholeSystemObject read;
    ASSERT_TRUE(ReadAsStored(old, read, "ParticleSystem"));
    EXPECT_FALSE(read.modules.inheritVelocity.enabled);
}

// Before version 6 the stored culling mode does not decide the result: a system that can update
// procedurally gets 1 and one that cannot gets 3. From version 6 on the stored mode is kept,
// whatever the check function answers.
TEST(ParticleSystemModules, CullingModeBeforeVersionSixFollowsTheProceduralUpdate)
{
    struct Case
    {
        // The fields stand in the order used by the rows below: the system's version, the stored
        // culling mode, the check's answer, the mode after the read, and whether the read asks for
        // a restart.
        int version;
        std::int32_t stored;
        bool procedural;
        std::int32_t expected;
        bool restart;
    };
    // The first row stores 2 and reads 1 because the check says yes. The next two store 0 and 3
    // and both read 3. The version-6 rows keep 2 and 3, the last one even though the check says
    // yes.
    const Case cases[] = {
        {5, 2, true, 1, false}, {5, 0, false, 3, true}, {5, 3, false, 3, true}, {6, 2, false, 2, false}, {6, 3, true, 3, true},
    };
    for (const Case& c : cases)
    {
        OldWholeSystemObject old;
        old.settings.version = c.version;
        old.settings.cullingMode = c.stored;
        WholeSystemObject read;
        // Set before the read, since the conversion asks for the answer during it. A null check
        // counts as not procedural.
        read.check = c.procedural ? &AlwaysProcedural : nullptr;
        ASSERT_TRUE(ReadAsStored(old, read, "ParticleSystem"));
        EXPECT_EQ(c.expected, read.state.cullingMode) << c.version << " " << c.stored;
        // The system was at 0 before the read: turning to 3 restarts it.
        EXPECT_EQ(c.restart, read.restart) << c.version << " " << c.stored;
    }
}

// Covers the modules driven by curves over lifetime and speed in three steps: starting values,
// values after a write, and values after a read by each route. The second step looks at the
// written object, because writing changes it.
TEST(ParticleSystemModules, ModuleSettingsStartAtTheirDefaultsAndSurviveAWrite)
{
    WholeSystemObject written;
    ParticleSystemModules& m = written.modules;
    EXPECT_EQ(MinMaxCurveMode::Curve, m.size.x.GetMode());
    EXPECT_EQ(0.7853982f, m.rotation.z.GetScalar());
    EXPECT_EQ(0.7853982f, m.rotationBySpeed.z.GetScalar());
    // The gradient's mode compares as a 16-bit number, hence the cast; the curve modes above
    // compare as their enum.
    EXPECT_EQ(std::uint16_t(MinMaxGradientMode::OneGradient), m.color.gradient.GetMode());
    EXPECT_EQ(1.0f, m.colorBySpeed.range.y);
    EXPECT_EQ(1.0f, m.velocity.speedModifier.GetScalar());
    EXPECT_EQ(0.0f, m.velocity.orbitalY.GetScalar());
    EXPECT_EQ(0.0f, m.force.z.GetScalar());
    EXPECT_EQ(1812433254u, m.force.random.words[8]);
    EXPECT_EQ(1.0f, m.clampVelocity.magnitude.GetScalar());
    EXPECT_TRUE(m.clampVelocity.multiplyDragByParticleSize);

    // The settings from here on differ from what a new object holds, so a read that missed one
    // would show the default instead. Some are out of range on purpose to reach the clamps.
    m.size.y.Reset(MinMaxCurveMode::Constant, 2.0f);
    m.size.separateAxes = true;
    m.rotation.x.Reset(MinMaxCurveMode::Constant, 3.0f);
    m.color.gradient.Reset(MinMaxGradientMode::RandomColor);
    m.sizeBySpeed.range = Vector2f(2.0f, 4.0f);
    m.rotationBySpeed.separateAxes = true;
    // The lower end -1 becomes 0 when written, while the upper end 5 is within range and must come
    // back as it is.
    m.rotationBySpeed.range = Vector2f(-1.0f, 5.0f);
    m.colorBySpeed.range = Vector2f(0.5f, 6.0f);
    m.velocity.radial.Reset(MinMaxCurveMode::Constant, 4.0f);
    m.velocity.inWorldSpace = true;
    m.force.randomizePerFrame = true;
    m.force.y.Reset(MinMaxCurveMode::Constant, -9.0f);
    m.clampVelocity.separateAxis = true;
    m.clampVelocity.multiplyDragByParticleVelocity = false;
    m.clampVelocity.dampen = 1.5f;
    // A curve of two constants has a second scalar for its minimum. The checks after the write
    // expect 0 for both, so clamping the maximum alone would not be enough.
    m.clampVelocity.x.Reset(MinMaxCurveMode::TwoConstants, -2.0f);
    // Above the curve's limit: 200000 comes down to 100000.
    m.clampVelocity.drag.Reset(MinMaxCurveMode::Constant, 200000.0f);

    // The write goes through the same clamping steps as a read, so it changes the object it
    // writes. That is why the written object is not const and why m is checked again below.
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(written, data);
    // The writer leaves the clamped values.
    EXPECT_EQ(1.0f, m.clampVelocity.dampen);
    EXPECT_EQ(0.0f, m.clampVelocity.x.GetScalar());
    EXPECT_EQ(0.0f, m.clampVelocity.x.GetMinScalar());
    EXPECT_EQ(100000.0f, m.clampVelocity.drag.GetScalar());
    EXPECT_EQ(0.0f, m.rotationBySpeed.range.x);

    // The stream still holds the dampen of 1.5, so the read by bytes must clamp it to 1 itself.
    // The read by name starts from the object, which the write above has already brought to 1.
    for (const bool typeTree : {false, true})
    {
        WholeSystemObject read;
        ASSERT_TRUE(ReadBack(written, data, typeTree, read));
        const ParticleSystemModules& r = read.modules;
        EXPECT_EQ(2.0f, r.size.y.GetScalar()) << typeTree;
        EXPECT_TRUE(r.size.separateAxes);
        EXPECT_EQ(3.0f, r.rotation.x.GetScalar());
        EXPECT_EQ(std::uint16_t(MinMaxGradientMode::RandomColor), r.color.gradient.GetMode());
        EXPECT_EQ(4.0f, r.sizeBySpeed.range.y);
        EXPECT_TRUE(r.rotationBySpeed.separateAxes);
        EXPECT_EQ(5.0f, r.rotationBySpeed.range.y);
        EXPECT_EQ(0.5f, r.colorBySpeed.range.x);
        EXPECT_EQ(4.0f, r.velocity.radial.GetScalar());
        EXPECT_TRUE(r.velocity.inWorldSpace);
        EXPECT_TRUE(r.force.randomizePerFrame);
        EXPECT_EQ(-9.0f, r.force.y.GetScalar());
        EXPECT_TRUE(r.clampVelocity.separateAxis);
        EXPECT_FALSE(r.clampVelocity.inWorldSpace);
        EXPECT_FALSE(r.clampVelocity.multiplyDragByParticleVelocity);
        EXPECT_EQ(1.0f, r.clampVelocity.dampen);
        EXPECT_EQ(100000.0f, r.clampVelocity.drag.GetScalar());
    }
}

// Sets numbers beyond their limits, lists and object references in four modules, then checks the
// clamped source and both reads. The end of the loop adds what a reset keeps and what it drops.
TEST(ParticleSystemModules, SheetCustomDataLightsAndTriggerSettingsClampAndSurviveAWrite)
{
    WholeSystemObject written;
    ParticleSystemModules& m = written.modules;
    // Fatal, because the list is resized and indexed further down.
    ASSERT_EQ(1u, m.uv.sprites.size());
    EXPECT_EQ(-1, m.uv.uvChannelMask);
    EXPECT_EQ(0.9999f, m.uv.frameOverTime.GetScalar());
    EXPECT_EQ(4, m.customData.vectorComponentCount[1]);
    EXPECT_EQ(20, m.lights.maxLights);
    EXPECT_EQ(1, m.trigger.inside);

    // Out-of-range settings and where the write leaves them: the mode goes from 5 to 1, fps from 0
    // to 0.0001, tilesX from 0 to 1, cycles from 0.5 to 1 and the lower speed limit from -1 to 0.
    // The value 3 for tilesY is in range and stays.
    m.uv.mode = 5;
    m.uv.fps = 0.0f;
    m.uv.tilesX = 0;
    m.uv.tilesY = 3;
    m.uv.cycles = 0.5f;
    m.uv.speedRange = Vector2f(-1.0f, 2.0f);
    m.uv.flipV = 0.25f;
    // The list starts with one sprite, so it must grow before element 1 is assigned.
    m.uv.sprites.resize_initialized(2);
    // Made from an instance ID with no object behind it in this test. Comparing the IDs afterwards
    // is enough to show that the reference survived.
    m.uv.sprites[1].sprite = PPtr<Object>(InstanceID(5));
    // Mode 3 becomes 2 and a component count of 0 becomes 1; they belong to different streams, 1
    // and 0, so the two clamps do not mix.
    m.customData.mode[1] = 3;
    m.customData.vectorComponentCount[0] = 0;
    m.customData.vector[1][2].Reset(MinMaxCurveMode::Constant, 6.0f);
    m.customData.color[1].Reset(MinMaxGradientMode::TwoColors);
    // The ratio is cut from 2 to 1, and a light count of -1 rises to 0.
    m.lights.ratio = 2.0f;
    m.lights.maxLights = -1;
    m.lights.useParticleColor = false;
    m.lights.intensityCurve.Reset(MinMaxCurveMode::Constant, 3.0f);
    // An action of 5 is cut to 2, while exit is set to 2, the highest allowed value, and must pass
    // unchanged.
    m.trigger.inside = 5;
    m.trigger.exit = 2;
    m.trigger.radiusScale = 0.0f;
    m.trigger.collisionShapes[4] = PPtr<Vezoz::Component>(InstanceID(9));

    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(written, data);
    EXPECT_EQ(1, m.uv.mode);
    EXPECT_EQ(0.0001f, m.uv.fps);
    EXPECT_EQ(1, m.uv.tilesX);
    EXPECT_EQ(1.0f, m.uv.cycles);
    EXPECT_EQ(0.0f, m.uv.speedRange.x);
    EXPECT_EQ(2, m.customData.mode[1]);
    EXPECT_EQ(1, m.customData.vectorComponentCount[0]);
    EXPECT_EQ(1.0f, m.lights.ratio);
    EXPECT_EQ(0, m.lights.maxLights);
    EXPECT_EQ(2, m.trigger.inside);
    EXPECT_EQ(0.0001f, m.trigger.radiusScale);

    for (const bool typeTree : {false, true})
    {
        WholeSystemObject read;
        ASSERT_TRUE(ReadBack(written, data, typeTree, read));
        // Not const, because the reset below changes it.
        ParticleSystemModules& r = read.modules;
        EXPECT_EQ(3, r.uv.tilesY) << typeTree;
        EXPECT_EQ(0.25f, r.uv.flipV);
        ASSERT_EQ(2u, r.uv.sprites.size());
        EXPECT_EQ(InstanceID(5), r.uv.sprites[1].sprite.GetInstanceID());
        EXPECT_EQ(6.0f, r.customData.vector[1][2].GetScalar());
        EXPECT_EQ(std::uint16_t(MinMaxGradientMode::TwoColors), r.customData.color[1].GetMode());
        EXPECT_FALSE(r.lights.useParticleColor);
        EXPECT_EQ(3.0f, r.lights.intensityCurve.GetScalar());
        EXPECT_EQ(2, r.trigger.exit);
        EXPECT_EQ(InstanceID(9), r.trigger.collisionShapes[4].GetInstanceID());
        // The system's reset keeps the references.
        r.Reset();
        EXPECT_EQ(InstanceID(9), r.trigger.collisionShapes[4].GetInstanceID());
        EXPECT_EQ(1, r.trigger.inside);
        // The sprite list does not share the protection of the collision shapes: it goes back from
        // two entries to one.
        EXPECT_EQ(1u, r.uv.sprites.size());
    }
}

// Clamps of the noise and trail settings, plus the trail's request to clear its points. That
// request is raised by a change of mode, so the test needs both a case that changes the mode and
// one that does not.
TEST(ParticleSystemModules, NoiseAndTrailSettingsClampAndSurviveAWrite)
{
    WholeSystemObject written;
    ParticleSystemModules& m = written.modules;
    // The remap curves run from -1 to 1.
    EXPECT_EQ(MinMaxCurveMode::Curve, m.noise.remapY.GetMode());
    // Evaluate takes the place on the curve first; the second argument is 0 in each call here. The
    // two ends show that this is a real curve and not a constant.
    EXPECT_EQ(-1.0f, m.noise.remapY.Evaluate(0.0f, 0.0f));
    EXPECT_EQ(1.0f, m.noise.remapY.Evaluate(1.0f, 0.0f));
    EXPECT_EQ(2, m.noise.quality);
    EXPECT_TRUE(m.trail.dieWithParticles);

    // Frequency 0 becomes 0.0001, an octave count of 0 becomes 1 and an octave scale of 9 becomes
    // 4.
    m.noise.frequency = 0.0f;
    m.noise.octaves = 0;
    m.noise.octaveScale = 9.0f;
    // Strength may be negative, so the limit applies on both sides: -300000 stops at -100000 and
    // not at 0.
    m.noise.strengthZ.Reset(MinMaxCurveMode::Constant, -300000.0f);
    m.noise.remapEnabled = true;
    m.noise.sizeAmount.Reset(MinMaxCurveMode::Constant, 0.25f);
    // Mode 4 is cut to 1, which is still a change from the mode the trail started with.
    m.trail.mode = 4;
    m.trail.ribbonCount = 0;
    m.trail.minVertexDistance = -1.0f;
    // Unlike the noise strength, a trail width cannot go below 0, so -2 becomes 0.
    m.trail.widthOverTrail.Reset(MinMaxCurveMode::Constant, -2.0f);
    m.trail.attachRibbonsToTransform = true;
    m.trail.colorOverTrail.Reset(MinMaxGradientMode::TwoColors);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(written, data);
    EXPECT_EQ(0.0001f, m.noise.frequency);
    EXPECT_EQ(1, m.noise.octaves);
    EXPECT_EQ(4.0f, m.noise.octaveScale);
    EXPECT_EQ(-100000.0f, m.noise.strengthZ.GetScalar());
    EXPECT_EQ(1, m.trail.mode);
    EXPECT_EQ(1, m.trail.ribbonCount);
    EXPECT_EQ(0.0f, m.trail.minVertexDistance);
    EXPECT_EQ(0.0f, m.trail.widthOverTrail.GetScalar());
    // The clamped mode asks for the points to be cleared.
    EXPECT_TRUE(m.trail.clearRequested);

    for (const bool typeTree : {false, true})
    {
        WholeSystemObject read;
        ASSERT_TRUE(ReadBack(written, data, typeTree, read));
        const ParticleSystemModules& r = read.modules;
        EXPECT_TRUE(r.noise.remapEnabled) << typeTree;
        EXPECT_EQ(0.25f, r.noise.sizeAmount.GetScalar());
        EXPECT_EQ(1.0f, r.noise.remapZ.Evaluate(1.0f, 0.0f));
        EXPECT_TRUE(r.trail.attachRibbonsToTransform);
        EXPECT_EQ(std::uint16_t(MinMaxGradientMode::TwoColors), r.trail.colorOverTrail.GetMode());
        // The new object starts with the default mode and reads mode 1, so the read raises the
        // request in the same way as the write did.
        EXPECT_TRUE(r.trail.clearRequested);
    }
    // An unchanged mode and space leave the points.
    TrailModule trail;
    WriteObjectToVector(trail, data);
    // Both trails are at their defaults, so the read finds the mode and space it already has and
    // the request stays down.
    TrailModule same;
    ASSERT_TRUE(ReadObjectFromVector(same, data));
    EXPECT_FALSE(same.clearRequested);
}

// Only the bursts below burstCount are stored. With a count of 2, bursts 0 and 1 go into the
// stream, the writer clears the rest of its own array, and a reader keeps whatever it held at
// those places.
TEST(ParticleSystemModules, BurstsInUseAreStoredAndTheWriterClampsAfterWriting)
{
    WholeSystemObject written;
    ParticleSystemEmissionData& e = written.modules.emission.data;
    EXPECT_TRUE(written.modules.emission.enabled);
    EXPECT_EQ(10.0f, e.rateOverTime.GetScalar());
    EXPECT_EQ(30.0f, e.bursts[7].countCurve.GetScalar());
    EXPECT_EQ(0.01f, e.bursts[0].repeatInterval);
    // Bursts 0 and 1 are now in use. Burst 5 is given a time below although it lies past the
    // count, to show that the writer clears it.
    e.burstCount = 2;
    e.bursts[0].time = 1.5f;
    e.bursts[1].cycleCount = -3;
    e.bursts[1].probability = 0.25f;
    e.bursts[1].countCurve.Reset(MinMaxCurveMode::TwoConstants, 12.0f);
    e.bursts[5].time = 4.0f;
    e.rateOverDistance.Reset(MinMaxCurveMode::Constant, -1.0f);

    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(written, data);
    EXPECT_EQ(0, e.bursts[1].cycleCount);
    EXPECT_EQ(0.0f, e.rateOverDistance.GetScalar());
    // Out of use: cleared by the writer.
    EXPECT_EQ(0.0f, e.bursts[5].time);
    EXPECT_EQ(0.0f, e.bursts[5].probability);
    EXPECT_EQ(1.0f, e.bursts[5].countCurve.GetScalar());
    // The stored cycle count is the one held before the write.
    const std::int32_t minusThree = -3;
    // Searches for the bytes of -3 in steps of four, as the number is stored on a four-byte
    // boundary. The condition i + 4 <= size keeps the last comparison inside the buffer. After the
    // write the source already holds 0, so finding -3 shows that the value was stored before it
    // was clamped.
    bool storedAsHeld = false;
    for (size_t i = 0; i + 4 <= data.size() && !storedAsHeld; i += 4)
        storedAsHeld = std::memcmp(data.data() + i, &minusThree, 4) == 0;
    EXPECT_TRUE(storedAsHeld);

    for (const bool typeTree : {false, true})
    {
        WholeSystemObject read;
        ASSERT_TRUE(ReadBack(written, data, typeTree, read));
        const ParticleSystemEmissionData& r = read.modules.emission.data;
        EXPECT_EQ(2, r.burstCount) << typeTree;
        EXPECT_EQ(1.5f, r.bursts[0].time);
        // The stream carries -3, and the read by bytes clamps it to 0.
        EXPECT_EQ(0, r.bursts[1].cycleCount);
        EXPECT_EQ(0.25f, r.bursts[1].probability);
        EXPECT_EQ(12.0f, r.bursts[1].countCurve.GetScalar());
        // A burst out of use reads as it was.
        EXPECT_EQ(30.0f, r.bursts[2].countCurve.GetScalar());
    }
}

// The particle value fuzz target's seeds of a whole system whose burst count
// names more bursts than it stores: VZ_WRITE_PARTICLE_BURST_SEEDS=<dir>
// writes them (fuzz/corpus/ParticleValueRead/system-burst-count-past-its-bursts-*).
TEST(ParticleSystemModules, BurstCountPastItsBurstsFuzzSeeds)
{
    // Without the variable the test is skipped, so a normal run writes no files.
    const char* dir = std::getenv("VZ_WRITE_PARTICLE_BURST_SEEDS");
    if (dir == nullptr)
        GTEST_SKIP() << "seeds are written only on request";
    // The count's place: where a system of two bursts and one of three first differ.
    dynamic_array<uint8_t> two(kMemTempAlloc), three(kMemTempAlloc);
    // Two systems that differ in the burst count alone. The pairs hold pointers so that the loop
    // fills the two vectors themselves and not copies.
    for (auto& [count, data] : {std::pair<int, dynamic_array<uint8_t>*>{2, &two}, std::pair<int, dynamic_array<uint8_t>*>{3, &three}})
    {
        WholeSystemObject written;
        written.modules.emission.data.burstCount = count;
        WriteObjectToVector(written, *data);
    }
    // Both sizes are checked before the bytes are compared, so the search stops at the end of the
    // shorter stream if the two never differ.
    size_t at = 0;
    while (at < two.size() && at < three.size() && two[at] == three[at])
        ++at;
    ASSERT_LT(at, two.size());
    // Confirms that the byte found is the count: it must hold the 2 of the first system. If some
    // other field came to differ first, the test would stop here before changing it.
    ASSERT_EQ(two[at], 2);
    // The stream now claims seven bursts while it carries the data of two.
    two[at] = 7;
    for (const bool typeTree : {false, true})
    {
        const std::string path = std::string(dir) + "/system-burst-count-past-its-bursts-" + (typeTree ? "typetree" : "binary");
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        // One leading byte differs between the two files. The system's bytes after it are the same
        // in both.
        std::fputc(typeTree ? 0x42 : 0x40, f);
        std::fwrite(two.data(), 1, two.size(), f);
        std::fclose(f);
    }
}

// Collision settings through clamp, write, read and reset. The plane references are set up by the
// user and not by a default, so a reset leaves them while it puts the plain settings back.
TEST(CollisionModule, SettingsClampKeepThePlanesOnResetAndSurviveAWrite)
{
    WholeSystemObject written;
    CollisionModule& c = written.modules.collision;
    EXPECT_EQ(0xFFFFFFFFu, c.collidesWith.m_Bits);
    EXPECT_EQ(256, c.maxCollisionShapes);
    EXPECT_EQ(1.0f, c.m_Bounce.GetScalar());
    c.type = 1;
    // After the write a quality of 7 is 2, a shape count of -4 is 0, a radius scale of 0 is 0.0001
    // and a bounce of 3 is 2.
    c.quality = 7;
    c.maxCollisionShapes = -4;
    c.radiusScale = 0.0f;
    c.m_Bounce.Reset(MinMaxCurveMode::Constant, 3.0f);
    // A mask with some bits off, unlike the starting value with all 32 bits on, so a read that
    // skipped the mask would show.
    c.collidesWith.m_Bits = 0x0000F0F0u;
    c.interiorCollisions = true;
    c.planes[3] = PPtr<Transform>(InstanceID(21));
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(written, data);
    EXPECT_EQ(2, c.quality);
    EXPECT_EQ(0, c.maxCollisionShapes);
    EXPECT_EQ(0.0001f, c.radiusScale);
    EXPECT_EQ(2.0f, c.m_Bounce.GetScalar());
    for (const bool typeTree : {false, true})
    {
        WholeSystemObject read;
        ASSERT_TRUE(ReadBack(written, data, typeTree, read));
        CollisionModule& r = read.modules.collision;
        EXPECT_EQ(1, r.type) << typeTree;
        EXPECT_EQ(0x0000F0F0u, r.collidesWith.m_Bits);
        EXPECT_TRUE(r.interiorCollisions);
        EXPECT_EQ(InstanceID(21), r.planes[3].GetInstanceID());
        r.Reset();
        EXPECT_EQ(InstanceID(21), r.planes[3].GetInstanceID());
        // Shows that the reset did run: the type goes back from 1 to 0 while the plane stays.
        EXPECT_EQ(0, r.type);
    }
}

// Older emission modules stored bursts as separate counts and times and, up to version 2, one rate
// with a kind. Each part reads one such version into the current module and checks where the
// values went.
TEST(EmissionModule, AReadByNameConvertsOlderVersions)
{
    // Version 3: counts and times of the first four bursts.
    OldEmissionModule old;
    EmissionModule read;
    ASSERT_TRUE(ReadAsStored(old, read, "EmissionModule"));
    const ParticleSystemEmissionData& d = read.data;
    EXPECT_EQ(1, d.burstCount);
    // Burst 0 becomes a constant of 5, while burst 1 has a range and becomes two constants, 6 to
    // 16. Burst 1 is converted although burstCount is 1, so the count does not limit the
    // conversion.
    EXPECT_EQ(MinMaxCurveMode::Constant, d.bursts[0].countCurve.GetMode());
    EXPECT_EQ(5.0f, d.bursts[0].countCurve.GetScalar());
    EXPECT_EQ(MinMaxCurveMode::TwoConstants, d.bursts[1].countCurve.GetMode());
    EXPECT_EQ(6.0f, d.bursts[1].countCurve.GetMinScalar());
    EXPECT_EQ(16.0f, d.bursts[1].countCurve.GetScalar());
    EXPECT_EQ(1.0f, d.bursts[0].time);
    EXPECT_EQ(0.0f, d.bursts[1].time);
    EXPECT_EQ(10.0f, d.rateOverTime.GetScalar());

    // Version 2: the rate by its kind; by distance drops the bursts.
    for (const std::int32_t kind : {0, 1})
    {
        OldEmissionModule older;
        // The same old layout is used for each version; the number set here decides which of its
        // fields the conversion uses.
        older.version = 2;
        older.kind = kind;
        older.rate.Reset(MinMaxCurveMode::Constant, 3.0f);
        EmissionModule r;
        ASSERT_TRUE(ReadAsStored(older, r, "EmissionModule"));
        // With kind 0 the rate of 3 goes to rateOverTime and the burst stays. With kind 1 it goes
        // to rateOverDistance, and both the other rate and the burst count become 0.
        EXPECT_EQ(kind != 0 ? 0.0f : 3.0f, r.data.rateOverTime.GetScalar()) << kind;
        EXPECT_EQ(kind != 0 ? 3.0f : 0.0f, r.data.rateOverDistance.GetScalar()) << kind;
        EXPECT_EQ(kind != 0 ? 0 : 1, r.data.burstCount) << kind;
    }

    // Version 1: the first counts as constants, whatever the highest.
    OldEmissionModule oldest;
    oldest.version = 1;
    EmissionModule r;
    ASSERT_TRUE(ReadAsStored(oldest, r, "EmissionModule"));
    // The same burst was the range 6 to 16 when read from version 3. From version 1 it is the
    // constant 6.
    EXPECT_EQ(MinMaxCurveMode::Constant, r.data.bursts[1].countCurve.GetMode());
    EXPECT_EQ(6.0f, r.data.bursts[1].countCurve.GetScalar());
}

// A burst carries its own version, apart from that of the module around it. Here an old burst
// inside a current module has its count range 4 to 9 turned into a curve of two constants.
TEST(EmissionModule, ABurstOfVersionOneKeepsItsCountRange)
{
    // Inside a module of the current version, whose numbered bursts are not read.
    OldEmissionModule holder;
    holder.version = 4;
    EmissionModule read;
    ASSERT_TRUE(ReadAsStored(holder, read, "EmissionModule"));
    EXPECT_EQ(MinMaxCurveMode::TwoConstants, read.data.bursts[0].countCurve.GetMode());
    EXPECT_EQ(4.0f, read.data.bursts[0].countCurve.GetMinScalar());
    EXPECT_EQ(9.0f, read.data.bursts[0].countCurve.GetScalar());
    EXPECT_EQ(0.5f, read.data.bursts[0].time);
    // Burst 1 keeps the 30 it started with, so no old numbered count has been moved into it.
    EXPECT_EQ(30.0f, read.data.bursts[1].countCurve.GetScalar());
}

// The stored collision module of versions 1 and 2: the three factors plain
// numbers up to version 1.
TEST(CollisionModule, AReadByNameConvertsOlderVersions)
{
    // Each row gives the old module's version, type and collision mode, then the dampen, bounce
    // and radius scale expected after the read.
    struct Case
    {
        int version;
        std::int32_t type, collisionMode;
        float dampen, bounce, radiusScale;
    };
    // Version 1: the factors into the curves' scalars (clamped); up to
    // version 2 a 3D world collision's radius becomes 0.01.
    const Case cases[] = {{1, 0, 0, 0.5f, 2.0f, 1.0f}, {2, 1, 0, 0.0f, 1.0f, 0.01f}, {2, 1, 1, 0.0f, 1.0f, 1.0f}, {3, 1, 0, 0.0f, 1.0f, 1.0f}};
    // Version 1 with type 0 keeps radius scale 1. Version 2 with type 1 gets 0.01 in collision
    // mode 0 but keeps 1 in mode 1. Version 3 keeps 1 with the same type and mode that changed in
    // version 2.
    for (const Case& c : cases)
    {
        OldCollisionModule old;
        old.version = c.version;
        old.type = c.type;
        old.collisionMode = c.collisionMode;
        CollisionModule read;
        // The mode is set to something other than a plain constant before the read. The conversion
        // of version 1 must replace the scalar, here 0 by 0.5, and leave this mode alone.
        read.m_Dampen.Reset(MinMaxCurveMode::TwoConstants, 0.0f);
        ASSERT_TRUE(ReadAsStored(old, read, "CollisionModule")) << c.version;
        EXPECT_EQ(c.dampen, read.m_Dampen.GetScalar()) << c.version;
        EXPECT_EQ(MinMaxCurveMode::TwoConstants, read.m_Dampen.GetMode());
        EXPECT_EQ(c.bounce, read.m_Bounce.GetScalar()) << c.version;
        EXPECT_EQ(c.radiusScale, read.radiusScale) << c.version << " " << c.type << " " << c.collisionMode;
    }
}

// Uses modules by themselves instead of a whole system, so the streams hold nothing but the module
// under test.
TEST(ParticleSystemModules, ClampingPassesOfTheSpeedModules)
{
    // The stored dampen is the value held before the write.
    ClampVelocityModule clamp;
    clamp.dampen = -0.5f;
    clamp.magnitude.Reset(MinMaxCurveMode::Constant, -3.0f);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(clamp, data);
    ClampVelocityModule back;
    // A value of 8 that the read must replace. The result 0 comes from the stored magnitude after
    // clamping.
    back.magnitude.Reset(MinMaxCurveMode::Constant, 8.0f);
    ASSERT_TRUE(ReadObjectFromVector(back, data));
    EXPECT_EQ(0.0f, back.dampen);
    EXPECT_EQ(0.0f, back.magnitude.GetScalar());
    // The system's reset leaves the four limits.
    back.x.Reset(MinMaxCurveMode::Constant, 6.0f);
    back.dampen = 0.5f;
    back.Reset();
    EXPECT_EQ(6.0f, back.x.GetScalar());
    // The reset did happen: dampen goes from 0.5 to 0 while the limit x stays at 6.
    EXPECT_EQ(0.0f, back.dampen);

    SizeBySpeedModule size;
    // Both ends are below 0, so both must rise to 0; a clamp of the lower end alone would leave
    // the range at 0 to -1.
    size.range = Vector2f(-2.0f, -1.0f);
    WriteObjectToVector(size, data);
    EXPECT_EQ(0.0f, size.range.x);
    EXPECT_EQ(0.0f, size.range.y);
}

// Three fields written through the clamping steps.
struct ClampedFields
{
    // Each starting value is outside its range, so a default object already exercises the three
    // clamps: -3 becomes 0, -1 becomes 0.0001 and 1.5 becomes 1.
    std::int32_t cycleCount = -3;
    float minimum = -1.0f;
    float unit = 1.5f;
    static const char* GetTypeString() { return "ClampedFields"; }
    template<class T>
    void Transfer(T& transfer)
    {
        // The order of these calls fixes the stored layout of four bytes each, at offsets 0, 4 and
        // 8, which the test below reads directly.
        TransferIntClampNonNegative(cycleCount, transfer, "cycleCount");
        TransferFloatClampMin(minimum, transfer, "minimum");
        TransferFloatClampUnit(unit, transfer, "unit");
    }
};

// Pins down the rule the module tests build on: a clamping step first passes the held value to the
// stream and then clamps the member. Stored data can therefore be out of range, and a read has to
// clamp as well.
TEST(ParticleSystemModules, ClampingStepsWriteTheHeldValueAndKeepTheClampedOne)
{
    ClampedFields held;
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(held, data);
    EXPECT_EQ(0, held.cycleCount);
    EXPECT_EQ(0.0001f, held.minimum);
    EXPECT_EQ(1.0f, held.unit);
    // Three fields of four bytes with no padding; fatal, since the copies below read up to byte
    // 12.
    ASSERT_EQ(12u, data.size());
    std::int32_t storedCount;
    float storedMinimum, storedUnit;
    std::memcpy(&storedCount, data.data(), 4);
    std::memcpy(&storedMinimum, data.data() + 4, 4);
    std::memcpy(&storedUnit, data.data() + 8, 4);
    EXPECT_EQ(-3, storedCount);
    EXPECT_EQ(-1.0f, storedMinimum);
    EXPECT_EQ(1.5f, storedUnit);

    ClampedFields read;
    // Below the range, while the stream holds 1.5. The result 1 comes from the stored value; if
    // the read had clamped the old member instead, it would be 0.
    read.unit = -0.5f;
    ASSERT_TRUE(ReadObjectFromVector(read, data));
    EXPECT_EQ(0, read.cycleCount);
    EXPECT_EQ(0.0001f, read.minimum);
    EXPECT_EQ(1.0f, read.unit);
}

// Uses the raw bytes to show that the write stores the held mode and clamps the member afterwards,
// and that a read of that stream clamps again.
TEST(InheritVelocityModule, EveryPassClampsModeAndCurve)
{
    InheritVelocityModule m;
    m.m_Mode = 5;
    m.m_Curve.Reset(MinMaxCurveMode::TwoConstants, 200000.0f);
    // The minimum scalar is set apart from the maximum, so the lower limit is tested too: -300000
    // becomes -100000.
    m.m_Curve.SetMinScalar(-300000.0f);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(m, data);
    EXPECT_EQ(1, m.m_Mode);
    EXPECT_EQ(100000.0f, m.m_Curve.GetScalar());
    EXPECT_EQ(-100000.0f, m.m_Curve.GetMinScalar());
    std::int32_t storedMode;
    // The mode starts at byte 4: the enabled flag comes first and is padded to four bytes.
    std::memcpy(&storedMode, data.data() + 4, 4);
    EXPECT_EQ(5, storedMode);
    InheritVelocityModule back;
    ASSERT_TRUE(ReadObjectFromVector(back, data));
    EXPECT_EQ(1, back.m_Mode);
    EXPECT_EQ(100000.0f, back.m_Curve.GetScalar());
}

// The old name of the simulation speed.
struct SpeedNamedSystem
{
    // Differs from the simulation speed a new system has, so the check cannot pass on a default.
    float speed = 3.0f;
    // Has to match the current type's name, since the tree is read as a ParticleSystem.
    static const char* GetTypeString() { return "ParticleSystem"; }
    template<class T>
    void Transfer(T& transfer)
    {
        // The current version, so the conversions for older systems stay out of it and the field's
        // old name is the one difference being tested.
        transfer.SetVersion(6);
        transfer.Transfer(speed, "speed");
    }
};

// The stored tree has the single field speed. A read by name must accept it for simulationSpeed; a
// read by position could not see the old name at all.
TEST(ParticleSystemModules, StoredSpeedReadsAsSimulationSpeed)
{
    SpeedNamedSystem old;
    WholeSystemObject read;
    ASSERT_TRUE(ReadAsStored(old, read, "ParticleSystem"));
    EXPECT_EQ(3.0f, read.state.simulationSpeed);
}

} // namespace ParticleSystemModulesTestsFile
