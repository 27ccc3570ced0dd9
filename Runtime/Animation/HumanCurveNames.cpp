/*
 * Builds the humanoid channel names in channel order, and a table of their CRC-32 hashes that
 * leads from a curve's attribute hash back to its channel index. The names sit in one growable
 * array and the hash records in a fixed one, both shared by the functions here. A lookup can
 * succeed only between BuildHumanCurveNames and FreeHumanCurveNames, which the initialisation and
 * clean-up of the animation tables call.
 */
#include "Runtime/Animation/HumanCurveNames.h"

#include <algorithm>

#include "Runtime/Animation/AnimationCurveBinding.h"
#include "Runtime/Animation/humanoid/HumanData.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
dynamic_array<core::string>& HumanCurveNameArray()
{
    static dynamic_array<core::string> s_Names(kMemDynamicArray);
    return s_Names;
}

HumanCurveHash s_HumanCurveHashTable[human::kCurveCount];

const char* const kMotionRootCurveNames[14] = {
    "MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y", "MotionQ.z", "MotionQ.w",
    "RootT.x", "RootT.y", "RootT.z", "RootQ.x", "RootQ.y", "RootQ.z", "RootQ.w",
};
} // namespace

const dynamic_array<core::string>& GetHumanCurveNames()
{
    return HumanCurveNameArray();
}

const HumanCurveHash* GetHumanCurveHashTable()
{
    return s_HumanCurveHashTable;
}

void BuildHumanCurveNames()
{
    dynamic_array<core::string>& names = HumanCurveNameArray();
    names.clear();
    names.reserve(human::kCurveCount);
    for (const char* name : kMotionRootCurveNames)
        names.push_back(core::string(name));
    // Each goal adds seven names, T with three axes and then Q with four, like the groups in
    // kMotionRootCurveNames. The push order is the channel number, so moving a block renumbers
    // channels.
    for (int32_t goal = 0; goal < human::kGoalCount; ++goal)
    {
        const core::string bone(GetHumanBoneName(human::kGoalBones[goal][0]), kMemTempAlloc);
        const core::string t = bone + "T";
        const core::string q = bone + "Q";
        for (const char* axis : {".x", ".y", ".z"})
            names.push_back(t + axis);
        for (const char* axis : {".x", ".y", ".z", ".w"})
            names.push_back(q + axis);
    }
    for (int32_t muscle = 0; muscle < human::kMuscleCount; ++muscle)
        names.push_back(core::string(GetMuscleName(muscle)));
    for (const char* hand : {"LeftHand.", "RightHand."})
        for (const char* finger : human::kFingerNames)
            for (const char* muscle : human::kFingerMuscleNames)
                names.push_back(core::string(hand) + finger + "." + muscle);
    for (int32_t tdof = 0; tdof < human::kTDoFCount; ++tdof)
    {
        const core::string prefix = core::string(GetHumanBoneName(GetTDoFBone(tdof)), kMemTempAlloc) + "TDOF";
        for (const char* axis : {".x", ".y", ".z"})
            names.push_back(prefix + axis);
    }

    // Reads names[i] up to kCurveCount, so the blocks above must yield at least that many names.
    // The terminating zero is not hashed.
    for (int32_t i = 0; i < human::kCurveCount; ++i)
        s_HumanCurveHashTable[i] = HumanCurveHash{i, Crc32End(Crc32UpdateBytes(Crc32Begin(), names[i].c_str(), names[i].size()))};
    // Sorting moves the records, but each keeps its channel in index: MotionT.x still answers 0
    // wherever its hash lands.
    std::sort(s_HumanCurveHashTable, s_HumanCurveHashTable + human::kCurveCount,
              [](const HumanCurveHash& a, const HumanCurveHash& b) { return a.hash < b.hash; });
}

void FreeHumanCurveNames()
{
    // The swap hands the storage to the local, which frees it on return. The hash records stay
    // filled; the empty name array is what makes later lookups answer -1.
    dynamic_array<core::string> empty(kMemDynamicArray);
    HumanCurveNameArray().swap(empty);
}

int32_t FindHumanCurveIndex(uint32_t hash)
{
    // Before the build every record is {0, 0}; hash 0 is no name's.
    if (HumanCurveNameArray().empty())
        return -1;
    for (const HumanCurveHash& record : s_HumanCurveHashTable)
        if (record.hash == hash)
            return record.index;
    return -1;
}

void InitializeAnimationTables()
{
    BuildHumanCurveNames();
    BuildBoneSubtreeMass();
}

void CleanupAnimationTables()
{
    // The curve bindings' type trees go with the other tables.
    ClearBindingTypeTreeCache();
    FreeBoneSubtreeMass();
    FreeHumanCurveNames();
}
