/*
 * Checks the fixture that the other humanoid tests build on. One test serialises a built human,
 * copies the bytes elsewhere and reads bones, pose and hands through the copy; the other builds
 * avatars with optional bones left out and checks how the remaining nodes are linked. Each test's
 * allocator owns what the builders return, so it has to outlive the pointers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/humanoid/Tests/AvatarFixture.h"
#include "Runtime/serialize/BlobSizeVisitor.h"
#include "Runtime/serialize/BlobWriteVisitor.h"

TEST(AvatarFixture, HumanBlobMovesWithMemcpyAndMeasuresAsWritten)
{
    rivorid::memory::ChainedAllocator chain(4096, kMemAnimation);
    Human* h = avatarfixture::BuildHuman(chain);
    dynamic_array<uint8_t> blob;
    BlobWriteVisitor writer(blob);
    writer.Write(*h);
    EXPECT_TRUE(writer.SizesAgree());
    EXPECT_EQ(BlobSizeVisitor::Measure(*h), sizeof(Human));

    // A vector of float4 gives storage aligned for Human, which a byte vector would not promise;
    // the + 1 rounds the size up to cover a partial last element.
    std::vector<float4> moved(blob.size() / 16 + 1);
    std::memcpy(moved.data(), blob.data(), blob.size());
    const Human* copy = reinterpret_cast<const Human*>(moved.data());
    // 56 is the avatar root plus 25 body bones plus 30 finger bones.
    ASSERT_EQ(copy->skeleton->nodes.size(), 56u);
    EXPECT_EQ(copy->skeleton->nodes[copy->boneNodes[human::kNeck]].parentIndex, copy->boneNodes[human::kUpperChest]);
    // Ids are 100 + bone, so bone 24, the jaw, has id 124.
    EXPECT_EQ(copy->skeleton->nodeIds[copy->boneNodes[human::kJaw]], 124u);
    EXPECT_EQ(copy->referencePose->xforms[copy->boneNodes[human::kHips]].t.y, 1.0f);
    EXPECT_EQ(copy->rightHand->boneNodes[14], h->rightHand->boneNodes[14]);
    EXPECT_EQ(copy->skeleton->axes[3].kind, h->skeleton->axes[3].kind);
    EXPECT_FLOAT_EQ(copy->boneMass[human::kChest], 12.0f);
}

TEST(AvatarFixture, VariantsWithoutOptionalBones)
{
    rivorid::memory::ChainedAllocator chain(4096, kMemAnimation);
    avatarfixture::Options options;
    options.noChest = options.noUpperChest = options.noNeck = options.noShoulders = true;
    const Human* h = avatarfixture::BuildHuman(chain, options);
    for (int32_t bone : {human::kChest, human::kUpperChest, human::kNeck, human::kLeftShoulder, human::kRightShoulder})
        EXPECT_EQ(HumanBoneNode(*h, bone), -1);
    const Skeleton& s = *h->skeleton;
    // With neck, upper chest and chest all absent, the builder's walk up the parents ends at the
    // spine.
    EXPECT_EQ(s.nodes[h->boneNodes[human::kHead]].parentIndex, h->boneNodes[human::kSpine]);
    EXPECT_EQ(s.nodes[h->boneNodes[human::kLeftUpperArm]].parentIndex, h->boneNodes[human::kSpine]);
    // Parents come before children, so one forward pass over the nodes can build global
    // transforms. Node 0 has no parent and is left out.
    for (uint32_t i = 1; i < s.nodes.size(); ++i)
        EXPECT_LT(s.nodes[i].parentIndex, (int32_t)i);

    const Skeleton* generic = avatarfixture::BuildGenericSkeleton(chain, 5);
    EXPECT_EQ(generic->nodes[4].parentIndex, 3);
    EXPECT_EQ(generic->nodeIds[4], 1004u);
}
