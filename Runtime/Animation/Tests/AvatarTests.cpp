/*
 * Takes avatar constants through the Avatar object and its serialisation: set, write to bytes,
 * read back, compare. BuiltAvatar supplies a valid humanoid or generic constant, WriteAvatar and
 * ReadAvatar move it through memory, and ExpectSameConstant compares the ends. The refusal tests
 * start from the same valid data, damage one field or cut the bytes, and expect no constant and
 * the corrupt-data message once. Errors reach the tests through one shared vector that a log
 * callback fills, so an AvatarErrorCapture has to be alive before the call whose errors are
 * counted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/humanoid/Tests/AvatarFixture.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

// Named, not anonymous: the test program may be built as one unit.
namespace avatar_asset_tests
{
// Shared by the callback and the tests. Constructing a capture empties it, so a second capture
// inside the life of a first would discard what the first had collected.
std::vector<std::string> s_AvatarErrors;
// Keeps errors alone; warnings and plain messages pass by and do not disturb the counts.
void CaptureAvatarErrors(void*, const LogEntry& entry, LogType type, bool)
{
    if (type == kLogTypeError)
        s_AvatarErrors.push_back(entry.message);
}
struct AvatarErrorCapture
{
    AvatarErrorCapture()
    {
        s_AvatarErrors.clear();
        RegisterLogCallback(&CaptureAvatarErrors, nullptr);
    }
    // Has to name the same function and user pointer as the registration, since both are given to
    // identify the callback.
    ~AvatarErrorCapture() { UnregisterLogCallback(&CaptureAvatarErrors, nullptr); }
};

struct AvatarOwner
{
    // Owned by this struct and destroyed with it. A copy of the struct would hold the same pointer
    // and destroy the object twice, so owners are made in place and not passed around.
    Avatar* avatar = CreateObjectOfType<Avatar>(kMemAnimation);
    ~AvatarOwner() { DestroySingleObject(avatar); }
    Avatar* operator->() const { return avatar; }
};

// A humanoid avatar (the fixture's human, its skeleton as the avatar's) or
// a generic chain of five nodes with a root-motion bone.
struct BuiltAvatar
{
    // Backs the skeletons, poses and constant built below, so constant is usable only while this
    // BuiltAvatar lives. Nothing is freed piece by piece.
    rivorid::memory::ChainedAllocator allocator{4096, kMemAnimation};
    AvatarConstant* constant = nullptr;
    std::vector<uint32_t> names;

    explicit BuiltAvatar(bool human)
    {
        if (human)
        {
            Human* h = avatarfixture::BuildHuman(allocator);
            // A value other than 1, so that a scale lost on the way differs from the 1.0 that an
            // avatar without a human reports.
            h->scale = 1.25f;
            // The human's own skeleton and reference pose double as the avatar's. With no root
            // skeleton and bone -1, the human variant has no root-motion map.
            constant = CreateAvatarConstant(h->skeleton.Get(), h->referencePose.Get(), h->referencePose.Get(), h,
                                            nullptr, -1, xform(), allocator);
        }
        else
        {
            Skeleton* chain = avatarfixture::BuildGenericSkeleton(allocator, 5);
            SkeletonPose* pose = new (allocator.Allocate(sizeof(SkeletonPose), 8)) SkeletonPose();
            xform* xforms = avatarfixture::NewArray<xform>(allocator, 5);
            pose->xforms.Assign(xforms, 5);
            // The chain is both the avatar and the root-motion skeleton, and 4 is the last of its
            // nodes 0 to 4.
            constant = CreateAvatarConstant(chain, pose, pose, nullptr, chain, 4, xform(), allocator);
        }
        // One name hash per skeleton node, as a constant with fewer hashes than nodes is refused.
        // The values 5000, 5001 and so on differ per node, so a shifted array shows in the
        // comparison.
        const uint32_t count = constant->m_AvatarSkeleton->nodes.size();
        uint32_t* hashes = avatarfixture::NewArray<uint32_t>(allocator, count);
        for (uint32_t i = 0; i < count; ++i)
            hashes[i] = 5000 + i;
        constant->m_SkeletonNameIDArray.Assign(hashes, count);
    }
};

std::map<uint32_t, core::string> Names() { return {{1000, core::string("Root")}, {1001, core::string("Root/Hips")}}; }

dynamic_array<uint8_t> WriteAvatar(Avatar& avatar)
{
    dynamic_array<uint8_t> data;
    MemoryCacheWriter sink(data);
    BinaryWriteVisitor writer;
    writer.GetCachedWriter().Begin(&sink);
    writer.Transfer(avatar, "Base");
    writer.GetCachedWriter().End();
    return data;
}

// Reads the bytes into an existing avatar through one of two visitors and returns whether the
// visitor finished without error. The caller chooses the path with typeTree; both expect the same
// stored bytes.
bool ReadAvatar(const dynamic_array<uint8_t>& data, Avatar& into, bool typeTree)
{
    MemoryCacheReader source(const_cast<dynamic_array<uint8_t>&>(data));
    if (!typeTree)
    {
        BinaryReadVisitor reader;
        reader.Begin(&source, 0, data.size());
        reader.Transfer(into, "Base");
        // Taken before End, while the reader still stands at the position it reached. Running past
        // the data counts as failure even if no error was flagged.
        const bool ok = !reader.HasError() && !reader.ReadPastEnd();
        reader.End();
        return ok;
    }
    TypeTree tree;
    // The tree is generated from the target object itself, so it describes the current layout and
    // the read exercises the tree-driven path rather than a conversion from another layout.
    GenerateTypeTree(into, tree);
    TypeTreeReadVisitor reader;
    reader.Begin(&source, tree.Root(), 0, data.size());
    reader.TransferRoot(into, "Avatar");
    const bool ok = !reader.HasError();
    reader.End();
    return ok;
}

// Compares by content, since the two constants live in different memory. Both must have a
// skeleton, a skeleton pose and a name hash per node. Floats are compared exactly, because storing
// and loading must not change a bit.
void ExpectSameConstant(const AvatarConstant& a, const AvatarConstant& b)
{
    // An assertion here leaves only this helper, not the calling test, but it does stop the loop
    // below from indexing past the shorter array.
    ASSERT_EQ(a.m_AvatarSkeleton->nodes.size(), b.m_AvatarSkeleton->nodes.size());
    for (uint32_t i = 0; i < a.m_AvatarSkeleton->nodes.size(); ++i)
    {
        EXPECT_EQ(a.m_AvatarSkeleton->nodes[i].parentIndex, b.m_AvatarSkeleton->nodes[i].parentIndex);
        EXPECT_EQ(a.m_AvatarSkeleton->nodeIds[i], b.m_AvatarSkeleton->nodeIds[i]);
        EXPECT_EQ(a.m_AvatarSkeletonPose->xforms[i].t.y, b.m_AvatarSkeletonPose->xforms[i].t.y);
        EXPECT_EQ(a.m_SkeletonNameIDArray[i], b.m_SkeletonNameIDArray[i]);
    }
    EXPECT_EQ(std::vector<int32_t>(a.m_HumanSkeletonIndexArray.begin(), a.m_HumanSkeletonIndexArray.end()),
              std::vector<int32_t>(b.m_HumanSkeletonIndexArray.begin(), b.m_HumanSkeletonIndexArray.end()));
    EXPECT_EQ(std::vector<int32_t>(a.m_RootMotionSkeletonIndexArray.begin(), a.m_RootMotionSkeletonIndexArray.end()),
              std::vector<int32_t>(b.m_RootMotionSkeletonIndexArray.begin(), b.m_RootMotionSkeletonIndexArray.end()));
    EXPECT_EQ(a.m_RootMotionBoneIndex, b.m_RootMotionBoneIndex);
    EXPECT_EQ(a.m_Human.IsNull(), b.m_Human.IsNull());
    EXPECT_EQ(a.m_RootMotionSkeleton.IsNull(), b.m_RootMotionSkeleton.IsNull());
    // Entered when both have a human; a human on one side alone has already failed the IsNull
    // comparison above. The left hand is read without a check, so a human passed here must have
    // one.
    if (!a.m_Human.IsNull() && !b.m_Human.IsNull())
    {
        EXPECT_EQ(a.m_Human->scale, b.m_Human->scale);
        for (int32_t bone = 0; bone < human::kBoneCount; ++bone)
            EXPECT_EQ(a.m_Human->boneNodes[bone], b.m_Human->boneNodes[bone]) << bone;
        EXPECT_EQ(a.m_Human->leftHand->boneNodes[4], b.m_Human->leftHand->boneNodes[4]);
    }
}

TEST(Avatar, HumanoidAndGenericConstantsSurviveBothReaders)
{
    // Four runs: both kinds of avatar, each through both readers.
    for (bool human : {true, false})
        for (bool typeTree : {false, true})
        {
            SCOPED_TRACE(std::string(human ? "humanoid" : "generic") + (typeTree ? ", type tree" : ", binary"));
            BuiltAvatar built(human);
            AvatarOwner source;
            ASSERT_TRUE(source->SetAvatarConstant(*built.constant, Names()));
            ASSERT_NE(source->GetAvatarConstant(), nullptr);
            EXPECT_EQ(source->IsHuman(), human);
            EXPECT_EQ(source->GetHumanScale(), human ? 1.25f : 1.0f);
            // Compared before any writing, so a fault in taking over the constant is told apart
            // from one in the serialisation.
            ExpectSameConstant(*built.constant, *source->GetAvatarConstant());

            const dynamic_array<uint8_t> data = WriteAvatar(*source.avatar);
            AvatarOwner copy;
            // Opened after the source was set and written, so the list holds nothing but errors
            // from the read below.
            AvatarErrorCapture capture;
            ASSERT_TRUE(ReadAvatar(data, *copy.avatar, typeTree));
            EXPECT_TRUE(s_AvatarErrors.empty());
            ASSERT_TRUE(copy->IsValid());
            EXPECT_EQ(copy->IsHuman(), human);
            ExpectSameConstant(*built.constant, *copy->GetAvatarConstant());
            EXPECT_EQ(copy->GetStringForID(1001), "Root/Hips");
            EXPECT_EQ(copy->GetStringForID(7), "");
            // Written again, the copy gives the same bytes.
            const dynamic_array<uint8_t> again = WriteAvatar(*copy.avatar);
            // The size is compared first because std::equal walks the length of the first range
            // and would run past a shorter second one.
            EXPECT_TRUE(again.size() == data.size() && std::equal(again.begin(), again.end(), data.begin()));

            // The fuzz target's seeds: VZ_WRITE_AVATAR_SEEDS=<dir> writes them
            // (fuzz/corpus/AvatarRead is made this way).
            if (const char* dir = std::getenv("VZ_WRITE_AVATAR_SEEDS"); dir != nullptr && !typeTree)
            {
                // The bytes do not depend on the reader, so writing in the binary run alone yields
                // one pair of files per kind.
                const std::string name = std::string(dir) + (human ? "/avatar_humanoid" : "/avatar_generic");
                FILE* file = std::fopen(name.c_str(), "wb");
                ASSERT_NE(file, nullptr);
                std::fwrite(data.data(), 1, data.size(), file);
                std::fclose(file);
                // The second seed holds the first half of the same bytes, an input that ends in
                // the middle of the data.
                FILE* cut = std::fopen((name + "_truncated").c_str(), "wb");
                ASSERT_NE(cut, nullptr);
                std::fwrite(data.data(), 1, data.size() / 2, cut);
                std::fclose(cut);
            }
        }
}

// Reading changes the state: the source has no constant and is not valid, while the copy gets a
// constant with null members and counts as valid. IsValid alone therefore does not promise a
// skeleton, and code using it must check for null.
TEST(Avatar, AnAvatarWithoutDataWritesAndReadsAnEmptyConstant)
{
    AvatarOwner empty;
    EXPECT_FALSE(empty->IsValid());
    const dynamic_array<uint8_t> data = WriteAvatar(*empty.avatar);
    AvatarOwner copy;
    ASSERT_TRUE(ReadAvatar(data, *copy.avatar, false));
    ASSERT_TRUE(copy->IsValid());
    EXPECT_TRUE(copy->GetAvatarConstant()->m_AvatarSkeleton.IsNull()) << "an empty skeleton is none";
    EXPECT_TRUE(copy->GetAvatarConstant()->m_Human.IsNull());
    EXPECT_FALSE(copy->IsHuman());
}

TEST(Avatar, DamagedConstantsAreRefusedWithOneError)
{
    // Each entry spoils one thing in an otherwise valid constant, so a refusal can be traced to
    // one check. The generic chain has nodes 0 to 4, which makes 5 the first index out of range
    // for the bone and the map; node 2 with parent 3 breaks the rule that parents come before
    // children.
    const struct
    {
        const char* what;
        bool human;
        std::function<void(AvatarConstant&)> damage;
    } cases[] = {
        {"a parent after its child", false, [](AvatarConstant& a) { const_cast<SkeletonNode&>(a.m_AvatarSkeleton->nodes[2]).parentIndex = 3; }},
        {"axes past the array", true, [](AvatarConstant& a) { const_cast<SkeletonNode&>(a.m_AvatarSkeleton->nodes[1]).axesIndex = 500; }},
        {"a root-motion bone past the skeleton", false, [](AvatarConstant& a) { a.m_RootMotionBoneIndex = 5; }},
        {"a human bone past its skeleton", true, [](AvatarConstant& a) { a.m_Human->boneNodes[human::kHead] = 900; }},
        {"a finger past the skeleton", true, [](AvatarConstant& a) { a.m_Human->rightHand->boneNodes[3] = -7; }},
        {"a map entry past the avatar skeleton", true, [](AvatarConstant& a) { const_cast<int32_t&>(a.m_HumanSkeletonIndexArray[2]) = 4000; }},
        {"a root-motion map past the skeleton", false, [](AvatarConstant& a) { const_cast<int32_t&>(a.m_RootMotionSkeletonIndexArray[1]) = 5; }},
        {"a pose shorter than the skeleton", false, [](AvatarConstant& a) { a.m_AvatarSkeletonPose->xforms.Assign(a.m_AvatarSkeletonPose->xforms.data(), 3); }},
        {"fewer name hashes than nodes", true, [](AvatarConstant& a) { a.m_SkeletonNameIDArray.Assign(a.m_SkeletonNameIDArray.data(), 2); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Built anew for each case, as the damage is written into the constant and would otherwise
        // carry over to the next.
        BuiltAvatar built(c.human);
        c.damage(*built.constant);
        AvatarOwner avatar;
        AvatarErrorCapture capture;
        EXPECT_FALSE(avatar->SetAvatarConstant(*built.constant, Names()));
        EXPECT_TRUE(avatar->IsAvatarDataCorrupt());
        EXPECT_EQ(avatar->GetAvatarConstant(), nullptr);
        EXPECT_FALSE(avatar->IsHuman());
        // Compares the whole list, so a second error or another text fails as well as silence.
        EXPECT_EQ(s_AvatarErrors, std::vector<std::string>{kCorruptAvatarDataMessage});
    }
}

TEST(Avatar, CutStoredBytesAreRefused)
{
    BuiltAvatar built(true);
    AvatarOwner source;
    ASSERT_TRUE(source->SetAvatarConstant(*built.constant, Names()));
    const dynamic_array<uint8_t> data = WriteAvatar(*source.avatar);
    // From a cut inside the first few values to one that lacks just the last five bytes, so
    // failure must be noticed early and late in the read.
    for (size_t cut : {size_t(8), data.size() / 3, data.size() / 2, data.size() - 5})
    {
        SCOPED_TRACE(cut);
        dynamic_array<uint8_t> part;
        part.assign(data.begin(), data.begin() + cut);
        AvatarOwner copy;
        AvatarErrorCapture capture;
        EXPECT_FALSE(ReadAvatar(part, *copy.avatar, false));
        // The read must not leave a partly filled constant behind: after a failure the avatar has
        // none.
        EXPECT_EQ(copy->GetAvatarConstant(), nullptr);
        // The stream reports its own failure first.
        EXPECT_EQ(std::count(s_AvatarErrors.begin(), s_AvatarErrors.end(), std::string(kCorruptAvatarDataMessage)), 1);
    }
}
} // namespace avatar_asset_tests
