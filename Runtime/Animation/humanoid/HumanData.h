#pragma once

// The humanoid vocabulary: 25 bones, 55 body muscles, 20 finger muscles per
// hand, 21 translation degrees of freedom, four goals; the pose records the
// animator blends and the read-only description records inside avatar
// constants. Layouts equal blob layouts.

#include <concepts>
#include <cstdint>
#include <cstring>

#include "Runtime/Animation/constants/ConstantMath.h"
#include "Runtime/serialize/BlobArray.h"

namespace human
{
enum Bone : int32_t
{
    kHips, kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kLeftFoot, kRightFoot, kSpine, kChest,
    kUpperChest, kNeck, kHead, kLeftShoulder, kRightShoulder, kLeftUpperArm, kRightUpperArm, kLeftLowerArm,
    kRightLowerArm, kLeftHand, kRightHand, kLeftToes, kRightToes, kLeftEye, kRightEye, kJaw,
    kLastBone
};

inline constexpr int32_t kBoneCount = 25;
inline constexpr int32_t kMuscleCount = 55;
inline constexpr int32_t kFingerCount = 5;
inline constexpr int32_t kPhalanxCount = 3;
inline constexpr int32_t kFingerMuscleCount = 4;
inline constexpr int32_t kHandMuscleCount = kFingerCount * kFingerMuscleCount;
inline constexpr int32_t kHandBoneCount = kFingerCount * kPhalanxCount;
// Body bones followed by the left and the right hand's finger bones.
inline constexpr int32_t kHierarchyBoneCount = kBoneCount + 2 * kHandBoneCount;
inline constexpr int32_t kTDoFCount = 21;
inline constexpr int32_t kGoalCount = 4;
inline constexpr int32_t kCurveCount = 200;
inline constexpr int32_t kNoMuscle = -1;

enum Goal : int32_t { kLeftFootGoal, kRightFootGoal, kLeftHandGoal, kRightHandGoal };
enum Axis : int32_t { kAxisX, kAxisY, kAxisZ };

// Parent of each body and finger bone, -1 for Hips.
extern const int32_t kBoneParent[kHierarchyBoneCount];
// Muscle driving each bone axis (x is the twist axis), kNoMuscle where none.
extern const int8_t kBoneAxisMuscle[kBoneCount][3];
// {goal bone, top, middle, end} of each goal.
extern const int32_t kGoalBones[kGoalCount][4];
extern const int32_t kTDoFBone[kTDoFCount];

extern const char* const kBoneNames[kBoneCount];
extern const char* const kMuscleNames[kMuscleCount];
extern const char* const kFingerNames[kFingerCount];
extern const char* const kPhalanxNames[kPhalanxCount];
extern const char* const kFingerMuscleNames[kFingerMuscleCount];

// Bones with a muscle on the axis, as bits over the bone index; derived from
// kBoneAxisMuscle, never typed in.
uint32_t AxisMuscleBits(Axis axis);

inline int32_t FingerBone(int32_t hand, int32_t finger, int32_t phalanx)
{
    return kBoneCount + hand * kHandBoneCount + finger * kPhalanxCount + phalanx;
}
} // namespace human

struct alignas(16) HumanGoal
{
    xform m_X;
    float m_WeightT = 0;
    float m_WeightR = 0;
    float3 m_HintT{0, 0, 0};
    float m_HintWeightT = 0;

    static const char* GetTypeString() { return "HumanGoal"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_X);
        TRANSFER(m_WeightT);
        TRANSFER(m_WeightR);
        TRANSFER(m_HintT);
        TRANSFER(m_HintWeightT);
    }
};

struct alignas(16) HandPose
{
    xform m_GrabX;
    staticvector<float, human::kHandMuscleCount> m_DoFArray{};
    float m_Override = 0;
    float m_CloseOpen = 0;
    float m_InOut = 0;
    float m_Grab = 0;

    static const char* GetTypeString() { return "HandPose"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_GrabX);
        TRANSFER(m_DoFArray);
        TRANSFER(m_Override);
        TRANSFER(m_CloseOpen);
        TRANSFER(m_InOut);
        TRANSFER(m_Grab);
    }
};

struct alignas(16) HumanPose
{
    xform m_RootX;
    float3 m_LookAtPosition{0, 0, 0};
    float4 m_LookAtWeight{0, 0, 0, 0};
    staticvector<HumanGoal, human::kGoalCount> m_GoalArray{};
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    staticvector<float, human::kMuscleCount> m_DoFArray{};
    staticvector<float3, human::kTDoFCount> m_TDoFArray{};

    static const char* GetTypeString() { return "HumanPose"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

namespace human
{
// Marks translation entries a reader did not reach; a stored value with these
// exact bits is taken for one, which only shortens the older form's array.
inline constexpr uint32_t kUnreadBits = 0x7fc0dead;
inline bool IsUnread(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits == kUnreadBits;
}
inline float Unread()
{
    float v;
    std::memcpy(&v, &kUnreadBits, 4);
    return v;
}

// Older poses held fewer translation entries in another order: entries past
// the stored ones clear, and the stored entries 4..7 move to the leg and
// shoulder slots of today's order.
void ConvertOldTDoF(HumanPose& pose, int32_t storedCount);
} // namespace human

template<class TransferFunction>
void HumanPose::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(m_RootX);
    TRANSFER(m_LookAtPosition);
    TRANSFER(m_LookAtWeight);
    TRANSFER(m_GoalArray);
    TRANSFER(m_LeftHandPose);
    TRANSFER(m_RightHandPose);
    TRANSFER(m_DoFArray);
    if constexpr (requires { { transfer.Transfer(m_TDoFArray, "m_TDoFArray") } -> std::convertible_to<bool>; })
    {
        if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        {
            const staticvector<float3, human::kTDoFCount> before = m_TDoFArray;
            for (float3& t : m_TDoFArray)
                t.x = human::Unread();
            if (!transfer.Transfer(m_TDoFArray, "m_TDoFArray"))
            {
                m_TDoFArray = before; // absent: nothing to convert
                return;
            }
            int32_t stored = 0;
            while (stored < human::kTDoFCount && !human::IsUnread(m_TDoFArray[stored].x))
                ++stored;
            for (int32_t i = stored; i < human::kTDoFCount; ++i)
                m_TDoFArray[i].x = before[i].x;
            if (stored < human::kTDoFCount)
                human::ConvertOldTDoF(*this, stored);
            return;
        }
    }
    TRANSFER(m_TDoFArray);
}

static_assert(sizeof(HumanGoal) == 96);
static_assert(sizeof(HandPose) == 144);
static_assert(sizeof(HumanPose) == 1312);

// Bit 0 the root, 1..55 the muscles, 56..59 the goals, 60 and 61 the left and
// right fingers, 62..82 the translation DoF.
struct HumanPoseMask
{
    enum : uint32_t
    {
        kRootBit = 0,
        kFirstMuscleBit = 1,
        kFirstGoalBit = 56,
        kLeftHandBit = 60,
        kRightHandBit = 61,
        kFirstTDoFBit = 62,
        kBitCount = 83
    };
    uint32_t m_Words[3] = {0, 0, 0};

    bool Test(uint32_t bit) const { return bit < 96 && (m_Words[bit / 32] >> (bit % 32) & 1u) != 0; }
    void Set(uint32_t bit, bool on = true)
    {
        if (bit >= 96)
            return;
        if (on)
            m_Words[bit / 32] |= 1u << (bit % 32);
        else
            m_Words[bit / 32] &= ~(1u << (bit % 32));
    }
    friend bool operator==(const HumanPoseMask&, const HumanPoseMask&) = default;

    static const char* GetTypeString() { return "HumanPoseMask"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Words[0], "word0");
        transfer.Transfer(m_Words[1], "word1");
        transfer.Transfer(m_Words[2], "word2");
    }
};

HumanPoseMask GetFullHumanPoseMask();
// Only the exact full mask takes the unmasked paths; a mask with bits above
// bit 82 set selects every part but is not full.
inline bool IsFullHumanPoseMask(const HumanPoseMask& mask) { return mask == GetFullHumanPoseMask(); }

struct SkeletonNode
{
    int32_t parentIndex = -1;
    int32_t axesIndex = -1;

    static const char* GetTypeString() { return "Node"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(parentIndex);
        TRANSFER(axesIndex);
    }
};

struct alignas(16) SkeletonAxes
{
    float4 preRotation{0, 0, 0, 1};
    float4 postRotation{0, 0, 0, 1};
    float4 sign{1, 1, 1, 1};
    float4 limitMin{0, 0, 0, 0};
    float4 limitMax{0, 0, 0, 0};
    float length = 0;
    int32_t kind = 0;

    static const char* GetTypeString() { return "Axes"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(preRotation);
        TRANSFER(postRotation);
        TRANSFER(sign);
        TRANSFER(limitMin);
        TRANSFER(limitMax);
        TRANSFER(length);
        TRANSFER(kind);
    }
};

// Node 0 is the root; a parent always has a smaller index than its child.
struct Skeleton
{
    BlobArray<SkeletonNode> nodes;
    BlobArray<uint32_t> nodeIds;
    BlobArray<SkeletonAxes> axes;

    static const char* GetTypeString() { return "Skeleton"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(nodes);
        TRANSFER(nodeIds);
        TRANSFER(axes);
    }
};

// One transform per skeleton node, local or global as its user says.
struct SkeletonPose
{
    BlobArray<xform> xforms;

    static const char* GetTypeString() { return "SkeletonPose"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(xforms); }
};

struct Hand
{
    staticvector<int32_t, human::kHandBoneCount> boneNodes;

    static const char* GetTypeString() { return "Hand"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(boneNodes); }
};

struct alignas(16) Human
{
    xform referenceRoot;
    OffsetPtr<Skeleton> skeleton;
    OffsetPtr<SkeletonPose> referencePose;
    OffsetPtr<Hand> leftHand;
    OffsetPtr<Hand> rightHand;
    // Skeleton node of each bone, -1 where the bone is absent.
    staticvector<int32_t, human::kBoneCount> boneNodes;
    staticvector<float, human::kBoneCount> boneMass;
    float scale = 1;
    float armTwist = 0;
    float forearmTwist = 0;
    float upperLegTwist = 0;
    float legTwist = 0;
    float armStretch = 0;
    float legStretch = 0;
    bool hasLeftHand = false;
    bool hasRightHand = false;
    bool hasTranslationDoF = false;

    static const char* GetTypeString() { return "Human"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(referenceRoot);
        TRANSFER(skeleton);
        TRANSFER(referencePose);
        TRANSFER(leftHand);
        TRANSFER(rightHand);
        TRANSFER(boneNodes);
        TRANSFER(boneMass);
        TRANSFER(scale);
        TRANSFER(armTwist);
        TRANSFER(forearmTwist);
        TRANSFER(upperLegTwist);
        TRANSFER(legTwist);
        TRANSFER(armStretch);
        TRANSFER(legStretch);
        TRANSFER(hasLeftHand);
        TRANSFER(hasRightHand);
        TRANSFER(hasTranslationDoF);
    }
};

const char* GetHumanBoneName(int32_t bone);
const char* GetMuscleName(int32_t muscle);
// Bone of translation DoF index for 0..20, -1 otherwise.
int32_t GetTDoFBone(int32_t index);
// Skeleton node of a human bone, -1 when the bone is absent or out of range.
int32_t HumanBoneNode(const Human& human, int32_t bone);
