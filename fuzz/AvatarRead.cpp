// Arbitrary bytes as an avatar's stored data, read into a fresh avatar by
// the stream's order and by the avatar's type tree. An avatar whose read
// failed is marked corrupt and hands out no constant; one that reads clean
// is walked as the animator walks it (parents, maps between the human and
// the avatar skeleton, bones, fingers, the root-motion chain), its default
// pose made global, and laid out as a blob.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BlobWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
// Being volatile, this sink forces the compiler to keep the reads whose results go into it.
// Without it the walks below could be optimised away, and an index outside its array would go
// unnoticed.
volatile uint64_t s_AvatarSink = 0;

void TouchAvatarValue(uint64_t value) { s_AvatarSink = s_AvatarSink + value; }

// Visits each node with what it points to, then turns the pose into global space when there is
// one. Passing a null pose limits the walk to the nodes.
void WalkSkeleton(const Skeleton& skeleton, const SkeletonPose* pose)
{
    for (uint32_t i = 0; i < skeleton.nodes.size(); ++i)
    {
        int32_t parent = skeleton.nodes[i].parentIndex;
        // Parents must be stored before their children, so node 2 may name 0, 1 or a negative
        // index, but 2 or more aborts. The cast keeps the comparison signed; unsigned, a parent of
        // -1 would become huge and abort on each root.
        if (parent >= (int32_t)i)
            std::abort();
        // A negative index means the node has no axes. Any other is used unchecked, so a bad one
        // shows up as a read outside the axes array.
        if (skeleton.nodes[i].axesIndex >= 0)
            TouchAvatarValue((uint64_t)skeleton.axes[skeleton.nodes[i].axesIndex].kind);
        TouchAvatarValue((uint64_t)FindNodeByID(skeleton, skeleton.nodeIds[i]));
    }
    if (pose == nullptr)
        return;
    rivorid::memory::HeapAllocator allocator(kMemAnimation);
    // The global pose is sized from the skeleton and has to go back to the same allocator that
    // made it.
    SkeletonPose* global = NewSkeletonPose(skeleton, allocator);
    if (global == nullptr)
        return;
    LocalToGlobalPose(skeleton, *pose, *global);
    FreeSkeletonPose(global, allocator);
}

void UseAvatar(Avatar& avatar, bool failed)
{
    const AvatarConstant* constant = avatar.GetAvatarConstant();
    // A failed read must both mark the avatar corrupt and withhold the constant; missing either
    // one aborts. The reverse is not demanded: a read that did not fail may still give no
    // constant, and the walk then ends quietly.
    if (failed && (!avatar.IsAvatarDataCorrupt() || constant != nullptr))
        std::abort();
    if (constant == nullptr)
        return;
    const Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    if (skeleton != nullptr)
        WalkSkeleton(*skeleton, constant->m_AvatarSkeletonPose.Get());
    const uint32_t nodes = skeleton != nullptr ? skeleton->nodes.size() : 0;
    // One index serves both arrays, so with a skeleton present the name list must not be longer
    // than its node ids.
    for (uint32_t i = 0; i < constant->m_SkeletonNameIDArray.size(); ++i)
        TouchAvatarValue(constant->m_SkeletonNameIDArray[i] + (skeleton != nullptr ? skeleton->nodeIds[i] : 0));
    // The skeleton is used here without a null test: an index of 0 or more has to come with a
    // skeleton that contains that node.
    if (constant->m_RootMotionBoneIndex >= 0)
        TouchAvatarValue(skeleton->nodeIds[constant->m_RootMotionBoneIndex]);
    if (const Human* human = constant->m_Human.Get())
    {
        const Skeleton& humanSkeleton = *human->skeleton;
        WalkSkeleton(humanSkeleton, human->referencePose.Get());
        // Human and finger bones index the human skeleton, not the avatar's. Negative entries are
        // bones without a node.
        for (int32_t node : human->boneNodes)
            if (node >= 0)
                TouchAvatarValue(humanSkeleton.nodeIds[node]);
        for (const Hand* hand : {human->leftHand.Get(), human->rightHand.Get()})
            if (hand != nullptr)
                for (int32_t node : hand->boneNodes)
                    if (node >= 0)
                        TouchAvatarValue(humanSkeleton.nodeIds[node]);
        // The position is a human node and the value an avatar node: entry 3 holding 7 reads
        // avatar node 7 and human node 3. The next loop walks the opposite map, with the roles
        // swapped.
        for (uint32_t i = 0; i < constant->m_HumanSkeletonIndexArray.size(); ++i)
            if (constant->m_HumanSkeletonIndexArray[i] >= 0)
                TouchAvatarValue(skeleton->nodeIds[constant->m_HumanSkeletonIndexArray[i]] + humanSkeleton.nodeIds[i]);
        for (uint32_t i = 0; i < constant->m_HumanSkeletonReverseIndexArray.size(); ++i)
            if (constant->m_HumanSkeletonReverseIndexArray[i] >= 0)
                TouchAvatarValue(humanSkeleton.nodeIds[constant->m_HumanSkeletonReverseIndexArray[i]] + skeleton->nodeIds[i]);
    }
    if (const Skeleton* chain = constant->m_RootMotionSkeleton.Get())
    {
        // The root-motion chain is walked without a pose, so only its nodes and axes are visited.
        WalkSkeleton(*chain, nullptr);
        for (uint32_t i = 0; i < constant->m_RootMotionSkeletonIndexArray.size(); ++i)
            if (constant->m_RootMotionSkeletonIndexArray[i] >= 0)
                TouchAvatarValue(skeleton->nodeIds[constant->m_RootMotionSkeletonIndexArray[i]] + chain->nodeIds[i]);
    }
    // Without nodes the only index accepted is -1. This also catches values such as -2, which the
    // test for 0 or more above lets pass.
    if (nodes == 0 && constant->m_RootMotionBoneIndex != -1)
        std::abort();
    dynamic_array<uint8_t> blob;
    BlobWriteVisitor writer(blob);
    // The blob's bytes are not inspected; the writer's own size check decides whether the layout
    // holds.
    writer.Write(*const_cast<AvatarConstant*>(constant));
    if (!writer.SizesAgree())
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    dynamic_array<uint8_t> bytes;
    bytes.resize_uninitialized(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = data[i];
    {
        Avatar* avatar = CreateObjectOfType<Avatar>(kMemAnimation);
        MemoryCacheReader source(bytes);
        BinaryReadVisitor reader;
        reader.Begin(&source, 0, bytes.size());
        reader.Transfer(*avatar, "Base");
        // Here running past the end counts as a failure as well as an error, while the type tree
        // pass below asks only for errors. Both take the result before End.
        const bool failed = reader.HasError() || reader.ReadPastEnd();
        reader.End();
        UseAvatar(*avatar, failed);
        DestroySingleObject(avatar);
    }
    {
        // The avatar's type tree is the same for every input: made once.
        static const TypeTree& tree = *[] {
            // The tree stays allocated for the whole process, since the static reference keeps
            // using it. The model avatar is needed only while the tree is generated.
            TypeTree* made = new TypeTree();
            Avatar* model = CreateObjectOfType<Avatar>(kMemAnimation);
            GenerateTypeTree(*model, *made);
            DestroySingleObject(model);
            return made;
        }();
        // A second new avatar keeps values or a corrupt mark from the first read out of this one.
        Avatar* avatar = CreateObjectOfType<Avatar>(kMemAnimation);
        MemoryCacheReader source(bytes);
        TypeTreeReadVisitor reader;
        reader.Begin(&source, tree.Root(), 0, bytes.size());
        reader.TransferRoot(*avatar, "Avatar");
        const bool failed = reader.HasError();
        reader.End();
        UseAvatar(*avatar, failed);
        DestroySingleObject(avatar);
    }
    return 0;
}
