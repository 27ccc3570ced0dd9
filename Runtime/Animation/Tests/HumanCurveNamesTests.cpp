/*
 * Checks the table of 200 human curve names, the hash lookup into it and the table of bone masses.
 * The names are global state built at engine start, and the rebuild test empties them, so it has
 * to build them again before it ends or later lookups would find nothing. Expected hashes are
 * computed here from the text, not read from the table under test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animation/HumanCurveNames.h"
#include "Runtime/Animation/humanoid/HumanData.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"
#include "Runtime/Utilities/CRC32.h"
#include "testing/EngineTestEnvironment.h"

namespace
{
void NoAdditions(EngineStartOptions&) {}
const EngineTestSetup s_Setup(&NoAdditions);

// The length comes from strlen, so the terminating zero is not hashed; including it would change
// every result.
uint32_t Crc(const char* text)
{
    return Crc32End(Crc32UpdateBytes(Crc32Begin(), text, std::strlen(text)));
}
} // namespace

TEST(HumanCurveNames, BuiltAtStartAndFoundByHash)
{
    // Stops the test on a wrong size, since the cases below index the names up to 199.
    ASSERT_EQ(GetHumanCurveNames().size(), 200u) << "the animation module builds the names at start";
    // The well-known check value of CRC-32: a wrong hash function fails here and not only as
    // puzzling lookups below.
    EXPECT_EQ(Crc("123456789"), 0xCBF43926u);

    // Several cases are neighbours across a change of name group (13 and 14, 41 and 42, 96 and
    // 97), so a group that is one entry too long or short shifts an expected index. A name outside
    // the table must give -1.
    struct Case { const char* name; int32_t index; };
    const Case cases[] = {
        {"MotionT.x", 0},
        {"RootQ.w", 13},
        {"LeftFootT.x", 14},
        {"RightHandQ.w", 41},
        {"Spine Front-Back", 42},
        {"Right Hand In-Out", 96},
        {"LeftHand.Thumb.1 Stretched", 97},
        {"LeftHand.Little.3 Stretched", 116},
        {"RightHand.Thumb.Spread", 118},
        {"SpineTDOF.x", 137},
        {"RightHandTDOF.z", 199},
        {"m_LocalPosition", -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FindHumanCurveIndex(Crc(c.name)), c.index) << c.name;
        if (c.index >= 0)
        {
            EXPECT_EQ(GetHumanCurveNames()[c.index], c.name);
        }
    }
    EXPECT_EQ(FindHumanCurveIndex(0), -1);
}

TEST(HumanCurveNames, TableIsSortedAndCoversEveryChannel)
{
    const HumanCurveHash* table = GetHumanCurveHashTable();
    bool seen[200] = {};
    // Strictly rising hashes are distinct, and 200 entries that mark all 200 flags use each index
    // exactly once.
    for (int i = 0; i < 200; ++i)
    {
        if (i > 0)
        {
            EXPECT_LT(table[i - 1].hash, table[i].hash) << "hashes distinct and ascending";
        }
        // These two must be asserts: the index is used to write into seen on the next step.
        ASSERT_GE(table[i].index, 0);
        ASSERT_LT(table[i].index, 200);
        seen[table[i].index] = true;
        EXPECT_EQ(table[i].hash, Crc(GetHumanCurveNames()[table[i].index].c_str()));
    }
    for (bool s : seen)
        EXPECT_TRUE(s);
}

TEST(HumanCurveNames, RebuildAfterFree)
{
    FreeHumanCurveNames();
    EXPECT_TRUE(GetHumanCurveNames().empty());
    EXPECT_EQ(FindHumanCurveIndex(Crc("RootQ.w")), -1);
    BuildHumanCurveNames();
    EXPECT_EQ(FindHumanCurveIndex(Crc("RootQ.w")), 13);
    EXPECT_EQ(GetTDoFBone(0), human::kSpine);
}

TEST(HumanCurveNames, BoneSubtreeMassBuiltAtStart)
{
    const float* mass = BoneSubtreeMass();
    ASSERT_NE(mass, nullptr);
    struct Case { int32_t bone; float mass; };
    const Case cases[] = {{human::kHips, 82.5f}, {human::kSpine, 40.5f}, {human::kUpperChest, 26},
                          {human::kHead, 4}, {human::kLeftUpperLeg, 15}, {human::kJaw, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(mass[c.bone], c.mass, 1e-4f) << GetHumanBoneName(c.bone);
}
