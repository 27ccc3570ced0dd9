/*
 * Checks the stored forms of controller records, from single values through blend trees to state
 * machines, and the validators that judge their indices. Stream tests wire records to local
 * storage, write them with WriteStream and read them back through BinaryRead or TreeRead, whose
 * ChainedAllocator provides the parts and must outlive the record read. Partial and older forms
 * are small structs that carry the real record's type string and field names, so a tree-guided
 * read has to supply or convert the rest. Validation tests skip the stream: they build a
 * well-formed record, change it as the case says and compare the verdict.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/constants/ControllerConstant.h"
#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/constants/Tests/ConstantStreamSupport.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BlobWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

using rivorid::memory::ChainedAllocator;

// Named, not anonymous: the test program is built as one unit.
namespace controller_constant_tests
{
using constant_stream_support::WriteStream;

// Takes fields in the order of T's Transfer, so the data must have been written in that same
// order. `failed` combines a reported error with a read past the end, and both are asked before
// the reader is ended. Callers that leave it out rely on their checks of the values.
template<class T>
void BinaryRead(const dynamic_array<uint8_t>& data, T& into, ChainedAllocator& allocator, bool* failed = nullptr)
{
    MemoryCacheReader source(data);
    BinaryReadVisitor reader;
    reader.SetAllocator(&allocator);
    reader.Begin(&source, 0, data.size());
    reader.Transfer(into, "Base");
    if (failed != nullptr)
        *failed = reader.HasError() || reader.ReadPastEnd();
    reader.End();
}

// Reads what `written` streams, guided by the type tree it builds: older or
// partial stored forms are records of their own shape under the stored names.
template<class Written, class T>
void TreeRead(Written& written, T& into, ChainedAllocator& allocator)
{
    const dynamic_array<uint8_t> data = WriteStream(written);
    TypeTree tree;
    // The tree is built from the written record's fields but its root carries T's type string, the
    // same one TransferRoot is given below.
    BuildTypeTreeForValue(written, T::GetTypeString(), tree);
    MemoryCacheReader source(data);
    TypeTreeReadVisitor reader;
    reader.SetAllocator(&allocator);
    reader.Begin(&source, tree.Root(), 0, data.size());
    reader.TransferRoot(into, T::GetTypeString());
    reader.End();
}

// Builds an expected stream by hand, one value after another in the machine's own byte order. It
// adds no padding itself, so a test spells out each padding byte and thereby states where the
// writer must align.
struct Bytes
{
    std::vector<uint8_t> b;
    void U(uint32_t v) { Raw(&v, 4); }
    void F(float v) { Raw(&v, 4); }
    void U8(uint8_t v) { b.push_back(v); }
    void Raw(const void* p, size_t n) { b.insert(b.end(), (const uint8_t*)p, (const uint8_t*)p + n); }
};
// Gives both sides of a comparison the same type, so EXPECT_EQ compares length and contents.
std::vector<uint8_t> AsVector(const dynamic_array<uint8_t>& data) { return std::vector<uint8_t>(data.begin(), data.end()); }

// ---------------------------------------------------------------- values

TEST(ControllerConstant, AnEmptyConstantReadsWithValueRecords)
{
    ControllerConstant stored;
    const dynamic_array<uint8_t> data = WriteStream(stored);
    // Two empty arrays, the value description's count, six empty value arrays.
    EXPECT_EQ(data.size(), 4u * (2 + 1 + 6));
    ChainedAllocator chain(4096, kMemAnimation);
    ControllerConstant* read = CreateEmptyControllerConstant(chain);
    ASSERT_NE(read, nullptr);
    // Both pointers start out null, so finding them set further down proves that the read itself
    // created the two records.
    EXPECT_TRUE(read->m_Values.IsNull() && read->m_DefaultValues.IsNull());
    // Starts as true so that the check below passes only if BinaryRead really stored a result.
    bool failed = true;
    BinaryRead(data, *read, chain, &failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(read->m_LayerArray.size(), 0u);
    EXPECT_EQ(read->m_StateMachineArray.size(), 0u);
    ASSERT_FALSE(read->m_Values.IsNull());
    ASSERT_FALSE(read->m_DefaultValues.IsNull());
    EXPECT_TRUE(read->m_Values->m_ValueArray.empty());
    EXPECT_TRUE(ValidateControllerConstant(*read, 0));
}

struct ValueWithoutType
{
    // A value record with the kind left out of its field list. The tree built from it has no entry
    // for the kind, which leaves the reader nothing to assign.
    uint32_t m_ID = 0;
    uint32_t m_Index = 0;
    static const char* GetTypeString() { return "ValueConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ID);
        TRANSFER(m_Index);
    }
};
struct ValuesWithoutType
{
    BlobArray<ValueWithoutType> m_ValueArray;
    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_ValueArray); }
};

TEST(ControllerConstant, AValueStoredWithoutAKindIsUnset)
{
    ValueWithoutType elements[2] = {{11, 0}, {12, 1}};
    ValuesWithoutType stored;
    stored.m_ValueArray.Assign(elements, 2);
    ChainedAllocator chain(4096, kMemAnimation);
    ValueArrayConstant read;
    TreeRead(stored, read, chain);
    ASSERT_EQ(read.m_ValueArray.size(), 2u);
    EXPECT_EQ(read.m_ValueArray[1].m_ID, 12u);
    EXPECT_EQ(read.m_ValueArray[1].m_Index, 1u);
    // The stored form has no kind, so the element keeps the one it was created with.
    EXPECT_EQ(read.m_ValueArray[0].m_Type, (uint32_t)kValueUnset);
}

TEST(ControllerConstant, PositionsStreamThreeFloatsAndBoolsPadTheirArray)
{
    // The fourth component is set to 7 to show that it is not streamed: the expected bytes hold
    // three floats per position, and after the read `w` is 0.
    float3 positions[2] = {float3(1, 2, 3, 7), float3(4, 5, 6, 7)};
    bool bools[3] = {true, false, true};
    ValueArray stored;
    stored.m_PositionValues.Assign(positions, 2);
    stored.m_BoolValues.Assign(bools, 3);
    const dynamic_array<uint8_t> data = WriteStream(stored);
    Bytes want;
    want.U(2);
    for (float v : {1.f, 2.f, 3.f, 4.f, 5.f, 6.f})
        want.F(v);
    // The four arrays between the positions and the bools are empty, and each still writes its
    // count. The whole stream is 4 + 24 + 16 + 4 + 4 = 52 bytes.
    for (int empty = 0; empty < 4; ++empty)
        want.U(0);
    want.U(3);
    want.U8(1);
    want.U8(0);
    want.U8(1);
    want.U8(0); // padding
    EXPECT_EQ(AsVector(data), want.b);

    ChainedAllocator chain(4096, kMemAnimation);
    ValueArray read;
    BinaryRead(data, read, chain);
    ASSERT_EQ(read.m_PositionValues.size(), 2u);
    const float3* slots = read.m_PositionValues.data();
    // Positions are 12 bytes apart in the stream but 16 in memory, so the reader has to place them
    // one by one in aligned storage and cannot copy the block as it is.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(slots) % 16, 0u);
    EXPECT_EQ(slots[1].x, 4.f);
    EXPECT_EQ(slots[1].z, 6.f);
    EXPECT_EQ(slots[0].w, 0.f);
    EXPECT_EQ(slots[1].w, 0.f);
    ASSERT_EQ(read.m_BoolValues.size(), 3u);
    EXPECT_TRUE(read.m_BoolValues[0] && !read.m_BoolValues[1] && read.m_BoolValues[2]);
}

struct LayerWithoutIKPass
{
    uint32_t m_StateMachineIndex = 1;
    float m_DefaultWeight = 0.25f;
    bool m_SyncedLayerAffectsTiming = true;
    static const char* GetTypeString() { return "LayerConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_StateMachineIndex);
        TRANSFER(m_DefaultWeight);
        TRANSFER(m_SyncedLayerAffectsTiming);
        // Three bytes of padding follow the lone bool, which makes the record 4 + 4 + 1 + 3 = 12
        // bytes.
        transfer.Align();
    }
};

TEST(ControllerConstant, ALayerStoredWithoutTheIKPassKeepsIt)
{
    LayerWithoutIKPass stored;
    ChainedAllocator chain(4096, kMemAnimation);
    LayerConstant read;
    TreeRead(stored, read, chain);
    EXPECT_EQ(read.m_StateMachineIndex, 1u);
    EXPECT_EQ(read.m_DefaultWeight, 0.25f);
    EXPECT_TRUE(read.m_SyncedLayerAffectsTiming);
    // Neither field is in the stored tree, so both keep their creation values. That differs from a
    // null pointer that was streamed, for which a reader makes a target.
    EXPECT_TRUE(read.m_IKPass);
    EXPECT_TRUE(read.m_SkeletonMask.IsNull());
}

// ---------------------------------------------------------------- blend trees

struct NodeWithMirrorOnly
{
    bool m_Mirror = true;
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Version 2 keeps this node out of the conversion that applies to the first form, so what
        // the test sees are plain creation values.
        transfer.SetVersion(2);
        TRANSFER(m_Mirror);
        transfer.Align();
    }
};
struct TreeOfBareNodes
{
    BlobArray<OffsetPtr<NodeWithMirrorOnly>> m_NodeArray;
    static const char* GetTypeString() { return "BlendTreeConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_NodeArray); }
};

TEST(BlendTreeConstant, ANodeMadeByAReaderIsAnEmptyInnerNode)
{
    NodeWithMirrorOnly node;
    OffsetPtr<NodeWithMirrorOnly> slots[1];
    slots[0].Set(&node);
    TreeOfBareNodes stored;
    stored.m_NodeArray.Assign(slots, 1);
    ChainedAllocator chain(4096, kMemAnimation);
    BlendTreeConstant read;
    TreeRead(stored, read, chain);
    ASSERT_EQ(read.m_NodeArray.size(), 1u);
    const BlendTreeNodeConstant& made = *read.m_NodeArray[0];
    EXPECT_TRUE(made.m_Mirror);
    // Having no children does not make a node a leaf: without a clip either, it still counts as an
    // inner node.
    EXPECT_FALSE(made.IsLeaf());
    EXPECT_TRUE(made.m_ChildIndices.empty());
    EXPECT_EQ(made.m_ClipID, kNoClip);
    EXPECT_EQ(made.m_BlendEventID, kNoValueID);
    EXPECT_EQ(made.m_BlendEventYID, kNoValueID);
    EXPECT_EQ(made.m_BlendType, 0u);
    EXPECT_TRUE(made.m_Blend1dData.IsNull() && made.m_Blend2dData.IsNull() && made.m_BlendDirectData.IsNull());
}

// A node stored with its thresholds at node level, with or without the
// one-dimensional data record.
struct NodeWithLevelThresholds
{
    // `version` and `withData` are not streamed; they only steer Transfer. The version is declared
    // before any field, and `withData` decides whether the stored tree has an entry for the data
    // record at all.
    int version = 1;
    BlobArray<float> m_ChildThresholdArray;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    bool withData = false;
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        TRANSFER(m_ChildThresholdArray);
        if (withData)
            TRANSFER(m_Blend1dData);
    }
};

TEST(BlendTreeConstant, NodeLevelThresholdsMoveOnlyFromTheFirstForm)
{
    float levels[3] = {0, 0.5f, 1};
    float own[1] = {7};
    Blend1dDataConstant data;
    data.m_ChildThresholdArray.Assign(own, 1);
    // In version 1 the thresholds at node level win: the reader creates the data record if there
    // is none, and replaces the record's own {7} if there is one. From version 2 on they are
    // ignored, so the result is the record's {7}, or no record when none was stored.
    const struct
    {
        int version;
        bool withData;
        std::vector<float> expected;
    } cases[] = {
        {1, false, {0, 0.5f, 1}},
        {1, true, {0, 0.5f, 1}},
        {2, true, {7}},
        {2, false, {}},
    };
    for (const auto& c : cases)
    {
        NodeWithLevelThresholds stored;
        stored.version = c.version;
        stored.withData = c.withData;
        stored.m_ChildThresholdArray.Assign(levels, 3);
        // Set in each case, even when `withData` is false; the flag alone decides whether Transfer
        // visits it.
        stored.m_Blend1dData.Set(&data);
        ChainedAllocator chain(4096, kMemAnimation);
        BlendTreeNodeConstant read;
        TreeRead(stored, read, chain);
        // An empty expectation means that no data record may exist, which is stricter than a
        // record with no thresholds.
        if (c.expected.empty())
        {
            EXPECT_TRUE(read.m_Blend1dData.IsNull()) << c.version;
            continue;
        }
        ASSERT_FALSE(read.m_Blend1dData.IsNull()) << c.version;
        const BlobArray<float>& got = read.m_Blend1dData->m_ChildThresholdArray;
        EXPECT_EQ(std::vector<float>(got.begin(), got.end()), c.expected) << c.version << " " << c.withData;
    }
}

TEST(BlendTreeConstant, ANodeWithoutDataWritesThreeEmptyRecords)
{
    BlendTreeNodeConstant node;
    node.m_ClipID = 2;
    node.m_Duration = 1.5f;
    node.m_Mirror = true;
    // Null data pointers are not skipped in the stream: each is written as a record with empty
    // contents, so the node's layout stays the same whatever its blend type. The total is 64
    // bytes, the same figure the count check at the end uses as the least a node can take.
    Bytes want;
    want.U(0);
    want.U(kNoValueID);
    want.U(kNoValueID);
    want.U(0); // children
    want.U(0); // thresholds
    // The five arrays of the two-dimensional data record, each reduced to its count.
    for (int array = 0; array < 5; ++array)
        want.U(0);
    want.U(0); // direct ids
    want.U8(0); // normalized flag
    for (int pad = 0; pad < 3; ++pad)
        want.U8(0);
    want.U(2);
    want.F(1.5f);
    want.F(0);
    want.U8(1);
    for (int pad = 0; pad < 3; ++pad)
        want.U8(0);
    EXPECT_EQ(AsVector(WriteStream(node)), want.b);
}

// A freeform node over three children, its pair arrays 3 x 3.
struct Freeform
{
    // These are indices into the tree's node array. This node sits at 0 when the tree is
    // assembled, so its children are 1 to 3.
    uint32_t children[3] = {1, 2, 3};
    Vector2f positions[3] = {{0, 1}, {1, 0}, {-1, 0}};
    float magnitudes[3] = {1, 1, 1};
    Vector2f pairs[9];
    float pairMagnitudes[9];
    // Neighbours are positions among the children, 0 to 2 here, and not node indices. That is why
    // the value 3 is refused below although node 3 exists.
    uint32_t neighbors[2] = {1, 2};
    MotionNeighborList lists[3];
    Blend2dDataConstant data;
    BlendTreeNodeConstant node;
    Freeform()
    {
        for (int i = 0; i < 9; ++i)
        {
            // Each pair gets its own value, so an element that moves or is dropped is noticed:
            // pair 7 must come back with y = -7, and the last magnitude as 0.5 x 8 = 4.
            pairs[i] = Vector2f((float)i, (float)-i);
            pairMagnitudes[i] = 0.5f * (float)i;
        }
        // Only the first child has neighbours. The other two lists stay empty, so the stream also
        // covers nested arrays without elements.
        lists[0].m_NeighborArray.Assign(neighbors, 2);
        data.m_ChildPositionArray.Assign(positions, 3);
        data.m_ChildMagnitudeArray.Assign(magnitudes, 3);
        data.m_ChildPairVectorArray.Assign(pairs, 9);
        data.m_ChildPairAvgMagInvArray.Assign(pairMagnitudes, 9);
        data.m_ChildNeighborListArray.Assign(lists, 3);
        node.m_BlendType = kBlendTreeFreeformCartesian2D;
        node.m_BlendEventID = 5;
        node.m_BlendEventYID = 6;
        node.m_ChildIndices.Assign(children, 3);
        node.m_Blend2dData.Set(&data);
    }
};

TEST(BlendTreeConstant, ATwoDimensionalNodeKeepsItsPairArrays)
{
    Freeform stored;
    ChainedAllocator chain(4096, kMemAnimation);
    BlendTreeNodeConstant read;
    BinaryRead(WriteStream(stored.node), read, chain);
    ASSERT_FALSE(read.m_Blend2dData.IsNull());
    const Blend2dDataConstant& data = *read.m_Blend2dData;
    EXPECT_EQ(data.m_ChildPairVectorArray.size(), 9u);
    EXPECT_EQ(data.m_ChildPairAvgMagInvArray.size(), 9u);
    EXPECT_EQ(data.m_ChildPairVectorArray[7].y, -7.f);
    EXPECT_EQ(data.m_ChildPairAvgMagInvArray[8], 4.f);
    ASSERT_EQ(data.m_ChildNeighborListArray.size(), 3u);
    EXPECT_EQ(data.m_ChildNeighborListArray[0].m_NeighborArray[1], 2u);
    // The node had just its two-dimensional data set, but the stream carries all three records, so
    // the reader creates the other two as well.
    EXPECT_FALSE(read.m_Blend1dData.IsNull());
    EXPECT_FALSE(read.m_BlendDirectData.IsNull());
}

TEST(BlendTreeConstant, ValidationRefusesIndicesOutsideTheTree)
{
    // Each case breaks one rule. A child's index must be greater than its parent's and below the
    // four nodes, so 0 and 4 both fail. Pair arrays need 3 x 3 = 9 entries, so 8 and 6 fail. The
    // last three cases leave the node without the data that its blend type calls for.
    const struct
    {
        const char* name;
        void (*damage)(Freeform&, BlendTreeNodeConstant* leaves);
        bool valid;
    } cases[] = {
        {"as built", [](Freeform&, BlendTreeNodeConstant*) {}, true},
        {"child before its parent", [](Freeform& f, BlendTreeNodeConstant*) { f.children[0] = 0; }, false},
        {"child past the nodes", [](Freeform& f, BlendTreeNodeConstant*) { f.children[2] = 4; }, false},
        {"pair array short", [](Freeform& f, BlendTreeNodeConstant*) { f.data.m_ChildPairVectorArray.Assign(f.pairs, 8); }, false},
        {"pair magnitudes short", [](Freeform& f, BlendTreeNodeConstant*) { f.data.m_ChildPairAvgMagInvArray.Assign(f.pairMagnitudes, 6); }, false},
        {"neighbour not a child", [](Freeform& f, BlendTreeNodeConstant*) { f.neighbors[1] = 3; }, false},
        {"clip past the list", [](Freeform&, BlendTreeNodeConstant* leaves) { leaves[2].m_ClipID = 3; }, false},
        {"no two-dimensional data", [](Freeform& f, BlendTreeNodeConstant*) { f.node.m_Blend2dData.Set(nullptr); }, false},
        {"one-dimensional without thresholds", [](Freeform& f, BlendTreeNodeConstant*) { f.node.m_BlendType = kBlendTreeSimple1D; }, false},
        {"direct without ids", [](Freeform& f, BlendTreeNodeConstant*) { f.node.m_BlendType = kBlendTreeDirect; }, false},
    };
    for (const auto& c : cases)
    {
        Freeform f;
        BlendTreeNodeConstant leaves[3];
        for (uint32_t i = 0; i < 3; ++i)
            leaves[i].m_ClipID = i;
        // Arrays refer to the storage they were given and do not copy it, so a change to
        // `children` or `neighbors` made here is seen by the validator.
        c.damage(f, leaves);
        OffsetPtr<BlendTreeNodeConstant> slots[4];
        slots[0].Set(&f.node);
        for (int i = 0; i < 3; ++i)
            slots[i + 1].Set(&leaves[i]);
        BlendTreeConstant tree;
        tree.m_NodeArray.Assign(slots, 4);
        // The second argument is the number of clips. The leaves use clips 0 to 2, so with three
        // clips an index of 3 is the first one out of range.
        EXPECT_EQ(ValidateBlendTree(tree, 3), c.valid) << c.name;
    }
}

// ---------------------------------------------------------------- state machines

struct TransitionWithConditionsOnly
{
    // Of all the transition's fields only the conditions are stored, so after a read the rest show
    // what a new TransitionConstant starts with.
    BlobArray<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    static const char* GetTypeString() { return "TransitionConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_ConditionConstantArray); }
};

TEST(StateMachineConstant, ATransitionStoredWithConditionsOnlyKeepsItsDefaults)
{
    ConditionConstant condition;
    condition.m_ConditionMode = kConditionGreater;
    condition.m_EventID = 9;
    condition.m_EventThreshold = 0.5f;
    OffsetPtr<ConditionConstant> slots[1];
    slots[0].Set(&condition);
    TransitionWithConditionsOnly stored;
    stored.m_ConditionConstantArray.Assign(slots, 1);
    ChainedAllocator chain(4096, kMemAnimation);
    TransitionConstant read;
    TreeRead(stored, read, chain);
    ASSERT_EQ(read.m_ConditionConstantArray.size(), 1u);
    EXPECT_EQ(read.m_ConditionConstantArray[0]->m_EventID, 9u);
    EXPECT_EQ(read.m_ConditionConstantArray[0]->m_ConditionMode, (uint32_t)kConditionGreater);
    EXPECT_EQ(read.m_ExitTime, 0.9f);
    EXPECT_TRUE(read.m_OrderedInterruption);
    EXPECT_FALSE(read.m_CanTransitionToSelf);
    EXPECT_FALSE(read.m_HasExitTime);
}

// A state of an older form: its cycle offset, its trees and leaf infos.
struct OlderState
{
    // Not a stored field: it is handed to SetVersion, so one struct can stand for several stored
    // versions of a state.
    int version = 1;
    float m_CycleOffset = 0.5f;
    BlobArray<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    BlobArray<LeafInfoConstant> m_LeafInfoArray;
    static const char* GetTypeString() { return "StateConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        TRANSFER(m_BlendTreeConstantArray);
        TRANSFER(m_CycleOffset);
        TRANSFER(m_LeafInfoArray);
    }
};

TEST(StateMachineConstant, OlderStatesDropTheirCycleOffsetUpToTheFirstForm)
{
    // Version 1 is the only one whose stored offset is discarded; from version 2 on the 0.5 comes
    // through. The speed and the two flags are not stored in any of these forms and keep their
    // creation values.
    const std::pair<int, float> cases[] = {{1, 0.f}, {2, 0.5f}, {3, 0.5f}};
    for (const auto& [version, expected] : cases)
    {
        OlderState stored;
        stored.version = version;
        ChainedAllocator chain(4096, kMemAnimation);
        StateConstant read;
        TreeRead(stored, read, chain);
        EXPECT_EQ(read.m_CycleOffset, expected) << version;
        EXPECT_EQ(read.m_Speed, 1.f);
        EXPECT_TRUE(read.m_IKOnFeet && read.m_WriteDefaultValues);
    }
}

TEST(StateMachineConstant, LeafInfosRenumberTheClipsOfOlderStates)
{
    const uint32_t B = 0xB0, C = 0xC0, D = 0xD0;
    uint32_t firstIDs[2] = {D, B};
    uint32_t secondIDs[3] = {C, C, D};
    LeafInfoConstant infos[2];
    infos[0].m_IDArray.Assign(firstIDs, 2);
    infos[0].m_IndexOffset = 3;
    infos[1].m_IDArray.Assign(secondIDs, 3);
    infos[1].m_IndexOffset = 10;
    // B in the first list, C twice in the second, D in both (the later
    // decides), 0x77 nowhere.
    BlendTreeNodeConstant nodes[4];
    const uint32_t stored[4] = {B, C, D, 0x77};
    OffsetPtr<BlendTreeNodeConstant> slots[4];
    for (int i = 0; i < 4; ++i)
    {
        nodes[i].m_ClipID = stored[i];
        slots[i].Set(&nodes[i]);
    }
    BlendTreeConstant tree;
    tree.m_NodeArray.Assign(slots, 4);
    OffsetPtr<BlendTreeConstant> trees[1];
    trees[0].Set(&tree);
    // In version 2 a clip ID is looked up in the lists and becomes its position plus that list's
    // offset. B is at 1 in the first list, giving 1 + 3 = 4. C takes its last position, 1 + 10 =
    // 11. D would be 0 + 3 in the first list, but the second decides with 2 + 10 = 12. 0x77 is in
    // no list and stays. In version 3 the stored numbers are kept, even though the lists are
    // present.
    const struct
    {
        int version;
        uint32_t expected[4];
    } cases[] = {
        {2, {1 + 3, 1 + 10, 2 + 10, 0x77}},
        {3, {B, C, D, 0x77}},
    };
    for (const auto& c : cases)
    {
        OlderState state;
        state.version = c.version;
        state.m_BlendTreeConstantArray.Assign(trees, 1);
        state.m_LeafInfoArray.Assign(infos, 2);
        ChainedAllocator chain(4096, kMemAnimation);
        StateConstant read;
        TreeRead(state, read, chain);
        ASSERT_EQ(read.m_BlendTreeConstantArray.size(), 1u);
        const BlendTreeConstant& readTree = *read.m_BlendTreeConstantArray[0];
        ASSERT_EQ(readTree.m_NodeArray.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(readTree.m_NodeArray[i]->m_ClipID, c.expected[i]) << "version " << c.version << " node " << i;
    }
}

TEST(StateMachineConstant, ConditionModesApplyToTheirKinds)
{
    // Each case fills the one of `f`, `i` and `b` that its kind uses. Integers are compared with
    // the float threshold unrounded, so 3 equals 3.0 but not 3.5. Equality does not hold for a
    // float even when both sides are 3. A trigger can satisfy If but not IfNot, a bool has no
    // order, and Less is strict: 0.5 is not below 0.5. The unnamed modes 0, 5 and 8 do not hold.
    const struct
    {
        uint32_t mode;
        uint32_t kind;
        float f;
        int32_t i;
        bool b;
        float threshold;
        bool holds;
    } cases[] = {
        {kConditionEquals, kValueInt, 0, 3, false, 3.0f, true},
        {kConditionEquals, kValueInt, 0, 3, false, 3.5f, false},
        {kConditionEquals, kValueFloat, 3, 0, false, 3.0f, false},
        {kConditionNotEqual, kValueInt, 0, 3, false, 3.5f, true},
        {5, kValueInt, 0, 3, false, 3.0f, false},
        {5, kValueBool, 0, 0, true, 0, false},
        {0, kValueBool, 0, 0, true, 0, false},
        {8, kValueFloat, 9, 0, false, 0, false},
        {kConditionIf, kValueBool, 0, 0, true, 0, true},
        {kConditionIf, kValueTrigger, 0, 0, true, 0, true},
        {kConditionIfNot, kValueBool, 0, 0, false, 0, true},
        {kConditionIfNot, kValueTrigger, 0, 0, false, 0, false},
        {kConditionGreater, kValueFloat, 0.6f, 0, false, 0.5f, true},
        {kConditionGreater, kValueInt, 0, 1, false, 0.5f, true},
        {kConditionGreater, kValueBool, 0, 0, true, 0.5f, false},
        {kConditionLess, kValueFloat, 0.5f, 0, false, 0.5f, false},
        {kConditionLess, kValueInt, 0, -1, false, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConditionHolds(c.mode, c.kind, c.f, c.i, c.b, c.threshold), c.holds)
            << "mode " << c.mode << " kind " << c.kind;
}

// One machine of two states and one selector, each transition heading where
// the case says.
struct Machine
{
    TransitionConstant transitions[2];
    OffsetPtr<TransitionConstant> transitionSlots[2];
    // A slot a type-tree read leaves empty when the data lacks its record.
    OffsetPtr<ConditionConstant> missingCondition[1];
    SelectorTransitionConstant selectorTransition;
    OffsetPtr<SelectorTransitionConstant> selectorTransitionSlots[1];
    SelectorStateConstant selector;
    OffsetPtr<SelectorStateConstant> selectorSlots[1];
    // An entry of -1 means the state has no blend tree for that layer. Any other entry must index
    // the state's own trees, of which there are none here.
    int32_t treeIndices[1] = {-1};
    StateConstant states[2];
    OffsetPtr<StateConstant> stateSlots[2];
    StateMachineConstant machine;
    // Links the parts from the inside out. Transition 0 belongs to state 0 and transition 1 is
    // taken from any state, so a case can aim each one separately; state 1 has no transitions. The
    // arrays refer to members of this object, which must therefore outlive any use of `machine`.
    Machine()
    {
        for (int i = 0; i < 2; ++i)
            transitionSlots[i].Set(&transitions[i]);
        states[0].m_TransitionConstantArray.Assign(transitionSlots, 1);
        states[0].m_BlendTreeConstantIndexArray.Assign(treeIndices, 1);
        selectorTransitionSlots[0].Set(&selectorTransition);
        selector.m_TransitionConstantArray.Assign(selectorTransitionSlots, 1);
        selectorSlots[0].Set(&selector);
        for (int i = 0; i < 2; ++i)
            stateSlots[i].Set(&states[i]);
        machine.m_StateConstantArray.Assign(stateSlots, 2);
        machine.m_AnyStateTransitionConstantArray.Assign(transitionSlots + 1, 1);
        machine.m_SelectorStateConstantArray.Assign(selectorSlots, 1);
        // Matches the single tree entry of state 0. With a count of 0 that entry would be one too
        // many and validation would refuse the machine.
        machine.m_SynchronizedLayerCount = 1;
    }
};

TEST(StateMachineConstant, DestinationsNameStatesBelowTheSelectorBase)
{
    // Selectors share the destination number with states and begin at 30000, so 30002 names
    // selector 2 and 29999 is still a state. The value for no destination must not be taken for a
    // selector.
    EXPECT_FALSE(IsSelectorDestination(29999));
    EXPECT_TRUE(IsSelectorDestination(DestinationOfSelector(0)));
    EXPECT_EQ(SelectorIndexOfDestination(30002), 2u);
    EXPECT_FALSE(IsSelectorDestination(kNoDestination));
    // With two states and one selector the accepted destinations are 0, 1, 30000 and the value for
    // none. Thus 29999 fails as a state that does not exist, and 30001 as a selector that does
    // not. An array slot without its condition record is refused as well, for a selector's
    // transition as for a state's.
    const struct
    {
        const char* name;
        void (*set)(Machine&);
        bool valid;
    } cases[] = {
        {"state 1 and selector 0", [](Machine& m) { m.transitions[0].m_DestinationState = 1; m.transitions[1].m_DestinationState = 30000; }, true},
        {"no destination", [](Machine& m) { m.transitions[1].m_DestinationState = kNoDestination; }, true},
        {"state 2 of 2", [](Machine& m) { m.transitions[0].m_DestinationState = 2; }, false},
        {"state 29999", [](Machine& m) { m.transitions[1].m_DestinationState = 29999; }, false},
        {"selector 1 of 1", [](Machine& m) { m.transitions[1].m_DestinationState = 30001; }, false},
        {"selector heading past the states", [](Machine& m) { m.selectorTransition.m_Destination = 5; }, false},
        {"condition record missing", [](Machine& m) { m.transitions[0].m_ConditionConstantArray.Assign(m.missingCondition, 1); }, false},
        {"selector condition missing", [](Machine& m) { m.selectorTransition.m_ConditionConstantArray.Assign(m.missingCondition, 1); }, false},
        {"default state past the states", [](Machine& m) { m.machine.m_DefaultState = 2; }, false},
        {"blend tree the state lacks", [](Machine& m) { m.treeIndices[0] = 0; }, false},
        {"blend tree index below -1", [](Machine& m) { m.treeIndices[0] = -2; }, false},
        {"more tree entries than synchronized layers", [](Machine& m) { m.machine.m_SynchronizedLayerCount = 0; }, false},
    };
    for (const auto& c : cases)
    {
        // A new machine for each case keeps one case's change from reaching the next.
        Machine m;
        c.set(m);
        EXPECT_EQ(ValidateStateMachine(m.machine, 0), c.valid) << c.name;
    }
}

TEST(ControllerConstant, ValidationRefusesLayersAndValuesOutsideTheirArrays)
{
    // A value's index is checked against the default array of its kind. Two floats are stored, so
    // 1 passes and 2 fails; a trigger is looked up among the bools, which are empty, so even 0
    // fails. Kind 5 has no array, so its index of 99 is not held against it.
    const struct
    {
        const char* name;
        uint32_t machineIndex, synchronizedIndex, valueKind, valueIndex;
        bool valid;
    } cases[] = {
        {"inside", 0, 0, kValueFloat, 1, true},
        {"machine past the machines", 1, 0, kValueFloat, 0, false},
        {"synchronized layer past the count", 0, 1, kValueFloat, 0, false},
        {"float past the floats", 0, 0, kValueFloat, 2, false},
        {"bool past the bools", 0, 0, kValueTrigger, 0, false},
        {"kind stored nowhere", 0, 0, 5, 99, true},
    };
    for (const auto& c : cases)
    {
        Machine m;
        OffsetPtr<StateMachineConstant> machines[1];
        machines[0].Set(&m.machine);
        LayerConstant layer;
        layer.m_StateMachineIndex = c.machineIndex;
        layer.m_StateMachineSynchronizedLayerIndex = c.synchronizedIndex;
        OffsetPtr<LayerConstant> layers[1];
        layers[0].Set(&layer);
        ValueConstant value{7, c.valueKind, c.valueIndex};
        ValueArrayConstant values;
        values.m_ValueArray.Assign(&value, 1);
        float floats[2] = {0, 1};
        ValueArray defaults;
        defaults.m_FloatValues.Assign(floats, 2);
        ControllerConstant constant;
        constant.m_LayerArray.Assign(layers, 1);
        constant.m_StateMachineArray.Assign(machines, 1);
        constant.m_Values.Set(&values);
        constant.m_DefaultValues.Set(&defaults);
        EXPECT_EQ(ValidateControllerConstant(constant, 0), c.valid) << c.name;
    }
}

// A stored count of records is taken only when the bytes left could hold that
// many records of the fewest bytes each; a count refused leaves its array empty.
template<class T, class Element>
void ExpectCountBounded(BlobArray<Element> T::*array, uint32_t recordBytes, const char* name)
{
    const uint32_t count = 50;
    // For layers of 40 bytes, 50 records need 2000 bytes after the count. With 1999 left the whole
    // count must be refused, not cut down to the 49 records that would still fit.
    for (const bool fits : {false, true})
    {
        // The count is the first thing in the data, so this works only for an array that T streams
        // before its other fields.
        Bytes stored;
        stored.U(count);
        // One byte short of the records, or all of them (zeros read as records).
        stored.b.resize(stored.b.size() + (size_t)count * recordBytes - (fits ? 0 : 1), 0);
        dynamic_array<uint8_t> data;
        data.assign(stored.b.data(), stored.b.data() + stored.b.size());
        ChainedAllocator chain(4096, kMemAnimation);
        T read;
        bool failed = false;
        BinaryRead(data, read, chain, &failed);
        EXPECT_EQ((read.*array).size(), fits ? count : 0u) << name << (fits ? " fit" : " short");
        // Only the refused case must report failure. When the records fit, the data ends with the
        // last of them, and fields that T reads after the array would find no bytes, so `failed`
        // says nothing about the count.
        if (!fits)
        {
            EXPECT_TRUE(failed) << name;
        }
    }
}

TEST(ControllerConstant, RecordCountsAreBoundedByTheirFewestStreamBytes)
{
    // Each number is the stream size of a record whose arrays are all empty. A change to what such
    // a record streams changes its least size, and the number here has to follow. For a node it is
    // the 64 bytes spelled out in ANodeWithoutDataWritesThreeEmptyRecords.
    ExpectCountBounded(&ControllerConstant::m_LayerArray, 40, "layers");
    ExpectCountBounded(&StateMachineConstant::m_StateConstantArray, 56, "states");
    ExpectCountBounded(&StateConstant::m_TransitionConstantArray, 44, "transitions");
    ExpectCountBounded(&TransitionConstant::m_ConditionConstantArray, 16, "conditions");
    ExpectCountBounded(&BlendTreeConstant::m_NodeArray, 64, "nodes");
}

// A machine read back lays out as the blob of the one written, byte for byte.
TEST(StateMachineConstant, AReadMachineHasTheBlobOfTheWrittenOne)
{
    Machine m;
    // These four settings differ from what the constructor leaves, so a reader that dropped one of
    // them would give a different blob.
    m.transitions[0].m_DestinationState = 1;
    m.transitions[0].m_InterruptionSource = kInterruptionDestinationThenSource;
    m.selector.m_IsEntry = true;
    m.states[1].m_Loop = true;
    ChainedAllocator chain(4096, kMemAnimation);
    StateMachineConstant read;
    BinaryRead(WriteStream(m.machine), read, chain);
    // Comparing blobs covers the nested records in one step. It works because offsets are relative
    // to their slots, so the bytes do not depend on where either machine lies in memory.
    dynamic_array<uint8_t> written, readBack;
    BlobWriteVisitor first(written);
    first.Write(m.machine);
    BlobWriteVisitor second(readBack);
    second.Write(read);
    EXPECT_TRUE(first.SizesAgree() && second.SizesAgree());
    EXPECT_EQ(AsVector(written), AsVector(readBack));
    // Guards against two blobs that agree only because both lack the nested parts: the result has
    // to be larger than the root and its two states together.
    EXPECT_GT(written.size(), sizeof(StateMachineConstant) + 2 * sizeof(StateConstant));
}
} // namespace controller_constant_tests
