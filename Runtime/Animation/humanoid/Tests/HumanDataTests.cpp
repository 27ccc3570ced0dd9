/*
 * Pins the defaults, serialised form and lookup tables of the human data. Fresh poses and masks
 * are checked in memory and a written pose is read back as an image, while the bone, axis and
 * muscle tables are checked against one another. Other humanoid code relies on these rules, such
 * as parents having lower indices than their children and -1 standing for an absent bone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animation/humanoid/HumanData.h"
#include "Runtime/serialize/BlobWriteVisitor.h"

TEST(HumanData, FreshPoseIsIdentityAndZero)
{
    HumanPose pose;
    EXPECT_EQ(pose.m_RootX.q.w, 1.0f);
    EXPECT_EQ(pose.m_RootX.s.w, 1.0f);
    for (const HumanGoal& goal : pose.m_GoalArray)
    {
        EXPECT_EQ(goal.m_X.q.w, 1.0f);
        EXPECT_EQ(goal.m_WeightT, 0.0f);
        EXPECT_EQ(goal.m_HintWeightT, 0.0f);
    }
    EXPECT_EQ(pose.m_LeftHandPose.m_GrabX.s.x, 1.0f);
    for (float m : pose.m_RightHandPose.m_DoFArray)
        EXPECT_EQ(m, 0.0f);
    for (float m : pose.m_DoFArray)
        EXPECT_EQ(m, 0.0f);
    for (const float3& t : pose.m_TDoFArray)
        EXPECT_EQ(t.x + t.y + t.z + t.w, 0.0f);
}

TEST(HumanData, PoseBlobIsItsMemoryImage)
{
    HumanPose pose;
    // The last muscle and the last translation, so an array written too short would show.
    pose.m_DoFArray[54] = 0.5f;
    pose.m_TDoFArray[20] = float3(1, 2, 3, 0);
    dynamic_array<uint8_t> blob;
    BlobWriteVisitor writer(blob);
    writer.Write(pose);
    EXPECT_TRUE(writer.SizesAgree());
    // The sizes have to match before the bytes may be read as a HumanPose.
    ASSERT_EQ(blob.size(), sizeof(HumanPose));
    // The image differs from memory only in the unserialized fourth float of float3.
    const HumanPose* image = reinterpret_cast<const HumanPose*>(blob.data());
    EXPECT_EQ(image->m_DoFArray[54], 0.5f);
    EXPECT_EQ(image->m_TDoFArray[20].z, 3.0f);
    EXPECT_EQ(image->m_GoalArray[3].m_X.q.w, 1.0f);
    EXPECT_EQ(image->m_RightHandPose.m_GrabX.s.z, 1.0f);
    // Memory holds 1 here, but the fourth float is not written and stays 0 in the image.
    EXPECT_EQ(image->m_RootX.s.w, 0.0f);
}

TEST(HumanData, AxisBitSetsFollowTheBoneAxisTable)
{
    struct Case { human::Axis axis; uint32_t bits; };
    // x is the twist axis.
    const Case cases[] = {{human::kAxisX, 0x0003cf9eu}, {human::kAxisY, 0x01ccffe6u}, {human::kAxisZ, 0x01fffffeu}};
    for (const Case& c : cases)
    {
        uint32_t derived = 0;
        for (int32_t bone = 0; bone < human::kBoneCount; ++bone)
            if (human::kBoneAxisMuscle[bone][c.axis] >= 0)
                derived |= 1u << bone;
        EXPECT_EQ(human::AxisMuscleBits(c.axis), derived);
        EXPECT_EQ(derived, c.bits) << "axis " << c.axis;
    }
    // Every muscle drives exactly one bone axis.
    int uses[human::kMuscleCount] = {};
    for (const auto& axes : human::kBoneAxisMuscle)
        for (int8_t muscle : axes)
            if (muscle >= 0)
                ++uses[muscle];
    for (int m = 0; m < human::kMuscleCount; ++m)
        EXPECT_EQ(uses[m], 1) << GetMuscleName(m);
}

TEST(HumanData, HierarchyAndLookups)
{
    // A table order with parents first lets BuildHuman number nodes in bone order and still place
    // parents before children.
    for (int32_t bone = 1; bone < human::kHierarchyBoneCount; ++bone)
        EXPECT_LT(human::kBoneParent[bone], bone);
    EXPECT_EQ(human::kBoneParent[human::kNeck], human::kUpperChest);
    EXPECT_EQ(human::kBoneParent[human::FingerBone(0, 0, 0)], human::kLeftHand);
    EXPECT_EQ(human::kBoneParent[human::FingerBone(1, 4, 2)], human::FingerBone(1, 4, 1));
    EXPECT_STREQ(GetHumanBoneName(24), "Jaw");
    EXPECT_STREQ(GetMuscleName(54), "Right Hand In-Out");

    struct Case { int32_t index, bone; };
    // Valid indices are 0 to 20. The negative cases need a lower bound check of their own.
    const Case tdof[] = {{0, human::kSpine}, {20, human::kRightHand}, {21, -1}, {-1, -1}, {INT32_MIN, -1}};
    for (const Case& c : tdof)
        EXPECT_EQ(GetTDoFBone(c.index), c.bone) << c.index;
}

TEST(HumanData, HumanWithoutOptionalBones)
{
    Human h;
    for (int32_t bone = 0; bone < human::kBoneCount; ++bone)
        h.boneNodes[bone] = bone;
    const int32_t absent[] = {human::kChest, human::kUpperChest, human::kNeck, human::kLeftShoulder, human::kRightShoulder};
    for (int32_t bone : absent)
        h.boneNodes[bone] = -1;
    for (int32_t bone : absent)
        EXPECT_EQ(HumanBoneNode(h, bone), -1);
    EXPECT_EQ(HumanBoneNode(h, human::kHead), human::kHead);
    // 25 is one past the last body bone; finger nodes are kept in the Hand records instead.
    EXPECT_EQ(HumanBoneNode(h, 25), -1);
}

TEST(HumanData, OnlyTheExactFullMaskIsFull)
{
    HumanPoseMask mask = GetFullHumanPoseMask();
    EXPECT_TRUE(IsFullHumanPoseMask(mask));
    for (uint32_t bit = 0; bit < HumanPoseMask::kBitCount; ++bit)
        EXPECT_TRUE(mask.Test(bit)) << bit;
    // The first bit past the range reads as clear even in the full mask.
    EXPECT_FALSE(mask.Test(HumanPoseMask::kBitCount));
    mask.Set(90);
    EXPECT_FALSE(IsFullHumanPoseMask(mask)) << "bits above 82 select nothing more but leave the fast path";
    HumanPoseMask partial = GetFullHumanPoseMask();
    partial.Set(HumanPoseMask::kLeftHandBit, false);
    EXPECT_FALSE(IsFullHumanPoseMask(partial));
}
