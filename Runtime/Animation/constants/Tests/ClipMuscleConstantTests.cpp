/*
 * Tests the muscle constant of an animation clip by sending it through the serializers: a value is
 * written to a byte stream, read back in stream order or through a type tree, and compared with
 * what went in. ClipHolder carries the size, the constant and the memory that a read fills, and
 * ReadInto runs either reader over it. Filled supplies a constant with known numbers for round
 * trips and for cases spoiled on purpose, while small records with their own Transfer produce
 * streams of older or oversized shape. Damage can surface as a failed read, or as a successful
 * read that leaves m_Corrupt set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Animation/constants/ClipMuscleConstant.h"
#include "Runtime/Animation/constants/Tests/ConstantStreamSupport.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/BlobSizeVisitor.h"
#include "Runtime/serialize/BlobWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

using rivorid::memory::ChainedAllocator;

// Named, not anonymous: the test program is built as one unit.
namespace clip_constant_tests
{

// What a clip keeps of its compiled data: the stored size, the constant and
// the allocator it lives in.
struct ClipHolder
{
    uint32_t size = 0;
    // Not deleted here: a read places the constant in the allocator below, while some writing
    // tests point this at a stack object.
    ClipMuscleConstant* constant = nullptr;
    // Belongs to the holder, so pointers taken from a constant that was read may be used only
    // while its holder is in scope.
    ChainedAllocator allocator{256, kMemAnimation};

    static const char* GetTypeString() { return "AnimationClip"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferMuscleClip(transfer, size, constant, allocator); }
};

using constant_stream_support::WriteStream;

// Failure messages print this as a number: 0 is the stream-order reader, 1 the one guided by a
// type tree.
enum class Reader { kBinary, kTypeTree };

// Reads data written from `written` into `into`: in stream order, or guided
// by the type tree `written` builds (older forms are written by records of
// their own shape under the current names).
template<class Written>
bool ReadInto(Reader how, Written& written, const dynamic_array<uint8_t>& data, ClipHolder& into)
{
    MemoryCacheReader source(data);
    if (how == Reader::kBinary)
    {
        BinaryReadVisitor reader;
        // Set before the transfer, so that what the reader creates lands in the holder's allocator
        // and outlives this function.
        reader.SetAllocator(&into.allocator);
        reader.Begin(&source, 0, data.size());
        reader.Transfer(into, "Base");
        reader.End();
        // True means only that the reader met no error; a constant with bad indices can still give
        // true and has to be checked through m_Corrupt.
        return !reader.HasError();
    }
    TypeTree tree;
    // The tree must come from the type that produced the data, or fields would be looked for at
    // the wrong bytes. The binary branch never looks at `written`, so it suits only streams in the
    // current layout.
    BuildTypeTreeForValue(written, "AnimationClip", tree);
    TypeTreeReadVisitor reader;
    reader.SetAllocator(&into.allocator);
    reader.Begin(&source, tree.Root(), 0, data.size());
    reader.TransferRoot(into, "AnimationClip");
    reader.End();
    return !reader.HasError();
}

// Appends little-endian words as a stream would hold them.
struct Bytes
{
    std::vector<uint8_t> b;
    void F(float v, int n = 1)
    {
        for (int i = 0; i < n; ++i)
            Raw(&v, 4);
    }
    void I(int32_t v) { Raw(&v, 4); }
    void U8(uint8_t v) { b.push_back(v); }
    // Copies the bytes as they lie in host memory, so the words are little-endian when the test
    // machine is.
    void Raw(const void* p, size_t n) { b.insert(b.end(), (const uint8_t*)p, (const uint8_t*)p + n); }
    void Identity() // t, q, s of an identity transform
    {
        F(0, 3);
        F(0, 3);
        F(1);
        F(1, 3);
    }
};

// The callback only appends, so a test clears this before registering it; otherwise a message from
// an earlier pass could satisfy its check.
std::vector<std::string> s_Errors;
void CaptureErrors(void*, const LogEntry& entry, LogType type, bool)
{
    if (type == kLogTypeError)
        s_Errors.push_back(entry.message);
}

// A filled constant: 3 streamed curves in one frame, 2 dense curves of 2
// frames, 4 constant curves, deltas for the 9 curves.
struct Filled
{
    // Two words open the frame (time and key count), three keys take five words each (curve index
    // and four coefficients), and two words close the stream: 19 in all.
    uint32_t words[2 + 3 * 5 + 2];
    float samples[4] = {1, 2, 3, 4};
    float constants[4] = {5, 6, 7, 8};
    ValueDelta deltas[9];
    // The arrays and the clip are members beside the constant, so what the constructor assigns
    // into it lives as long as it does.
    Clip clip;
    ClipMuscleConstant c;
    Filled()
    {
        const float zero = 0, inf = std::numeric_limits<float>::infinity();
        // Floats share the array with integers and go in by memcpy to keep their bit pattern; a
        // plain assignment would turn the coefficient 0.5 into 0.
        std::memcpy(&words[0], &zero, 4);
        words[1] = 3;
        for (uint32_t k = 0; k < 3; ++k)
        {
            // Key k starts at word 2 + 5k. For k = 2 the index is word 12 and the coefficients,
            // 2.5 each, are words 13 to 16.
            words[2 + 5 * k] = k;
            const float coefficient = (float)k + 0.5f;
            for (int j = 1; j < 5; ++j)
                std::memcpy(&words[2 + 5 * k + j], &coefficient, 4);
        }
        // The closing frame has infinite time and no keys. One of the corruption cases cuts off
        // exactly these two words.
        std::memcpy(&words[17], &inf, 4);
        words[18] = 0;
        clip.m_StreamedClip.data.Assign(words, 19);
        clip.m_StreamedClip.curveCount = 3;
        // Two frames of two curves need 2 * 2 = 4 samples, exactly what the array holds.
        clip.m_DenseClip.m_FrameCount = 2;
        clip.m_DenseClip.m_CurveCount = 2;
        clip.m_DenseClip.m_SampleRate = 30;
        clip.m_DenseClip.m_SampleArray.Assign(samples, 4);
        clip.m_ConstantClip.data.Assign(constants, 4);
        // The second number is the first negated, so swapped members would show: entry 8 must read
        // back with m_Stop at -8.
        for (int i = 0; i < 9; ++i)
            deltas[i] = ValueDelta{(float)i, (float)-i};
        c.m_Clip.Set(&clip);
        c.m_ValueArrayDelta.Assign(deltas, 9);
        c.m_IndexArray[7] = 0;
        // The three parts hold 3 + 2 + 4 = 9 curves, so 8 is the highest index a channel may hold.
        c.m_IndexArray[42] = 8;
        c.m_CycleOffset = 0.5f;
        c.m_LoopTime = true;
        c.m_DeltaPose.m_TDoFArray[20] = float3(1, 2, 3, 0);
    }
};

TEST(ClipMuscleConstant, DefaultsAreTheCreationValues)
{
    ChainedAllocator chain(4096, kMemAnimation);
    ClipMuscleConstant* c = CreateDefaultClipMuscleConstant(nullptr, chain);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 16, 0u);
    // Creation leaves the container null; it is writing that adds an empty one, as the next test
    // checks.
    EXPECT_TRUE(c->m_Clip.IsNull());
    EXPECT_EQ(c->m_StopTime, 1.0f);
    for (int32_t curve : c->m_IndexArray)
        EXPECT_EQ(curve, -1);
    EXPECT_TRUE(c->m_StartAtOrigin && c->m_KeepOriginalPositionY);
    EXPECT_FALSE(c->m_Mirror || c->m_LoopTime || c->m_HeightFromFeet);
    EXPECT_EQ(c->m_StartX.q.w, 1.0f);
    EXPECT_EQ(GetClipCurveCount(*c), 0u);
}

// The stream of a clip without a constant is the default constant with an
// empty container, byte for byte, and the clip keeps both.
TEST(ClipMuscleConstant, AClipWithoutAConstantWritesTheDefaultOne)
{
    // The expected stream is spelled out by hand, so a change of field order or size shows here
    // even if writer and readers change together.
    Bytes want;
    want.I(0); // m_MuscleClipSize
    want.Identity(); // m_RootX
    want.F(0, 3);
    want.F(0, 4);
    want.I(4);
    for (int g = 0; g < 4; ++g)
    {
        want.Identity();
        want.F(0, 6);
    }
    for (int h = 0; h < 2; ++h)
    {
        want.Identity();
        want.I(20);
        want.F(0, 24);
    }
    want.I(55);
    want.F(0, 55);
    want.I(21);
    // 21 entries of three floats: the fourth component passed to float3 elsewhere in these tests
    // is not stored.
    want.F(0, 63);
    for (int x = 0; x < 4; ++x)
        want.Identity();
    want.F(0, 3); // average speed
    want.I(0); // streamed words
    want.I(0); // streamed curve count
    want.I(0); // dense frames
    want.I(0); // dense curves
    want.F(0, 2); // sample rate, begin time
    want.I(0); // samples
    want.I(0); // constant values
    want.F(0); // start time
    want.F(1); // stop time
    want.F(0, 4);
    want.I(200);
    for (int i = 0; i < 200; ++i)
        want.I(-1);
    want.I(0); // value deltas
    want.I(0); // reference pose
    // Eleven single bytes, the seventh and ninth set. The zero byte after the loop makes twelve,
    // which keeps the stream length divisible by four.
    for (int b = 1; b <= 11; ++b)
        want.U8(b == 7 || b == 9 ? 1 : 0);
    want.U8(0);

    ClipHolder clip;
    const dynamic_array<uint8_t> stream = WriteStream(clip);
    // Must stop the test on a mismatch, since the loop below indexes both arrays up to the
    // stream's size.
    ASSERT_EQ(stream.size(), want.b.size());
    for (size_t i = 0; i < stream.size(); ++i)
        ASSERT_EQ(stream[i], want.b[i]) << "byte " << i;
    // Writing changes the clip: the constant was null before WriteStream and now points at the
    // default that was written.
    ASSERT_NE(clip.constant, nullptr);
    ASSERT_FALSE(clip.constant->m_Clip.IsNull());
    EXPECT_EQ(clip.constant->m_Clip->m_StreamedClip.data.size(), 0u);
    EXPECT_EQ(GetClipCurveCount(*clip.constant), 0u);
}

TEST(ClipMuscleConstant, ReadersMakeAnEmptyContainerAndReadBackWhatWasWritten)
{
    for (Reader how : {Reader::kBinary, Reader::kTypeTree})
    {
        ClipHolder empty;
        const dynamic_array<uint8_t> stream = WriteStream(empty);
        ClipHolder read;
        ASSERT_TRUE(ReadInto(how, empty, stream, read)) << (int)how;
        ASSERT_NE(read.constant, nullptr);
        ASSERT_FALSE(read.constant->m_Clip.IsNull()) << (int)how;
        EXPECT_EQ(read.constant->m_Clip->m_StreamedClip.data.size(), 0u);
        EXPECT_FALSE(read.constant->m_Corrupt);

        Filled f;
        ClipHolder written;
        written.constant = &f.c;
        dynamic_array<uint8_t> blob;
        BlobWriteVisitor(blob).Write(f.c);
        // The reader reserves by this stored size, so it has to be the true blob size for the
        // one-block check below to hold.
        written.size = (uint32_t)blob.size();
        const dynamic_array<uint8_t> filled = WriteStream(written);
        ClipHolder back;
        ASSERT_TRUE(ReadInto(how, written, filled, back)) << (int)how;
        const ClipMuscleConstant& c = *back.constant;
        EXPECT_FALSE(c.m_Corrupt) << (int)how;
        EXPECT_EQ(back.size, written.size);
        EXPECT_EQ(GetClipCurveCount(c), 9u);
        // Word 18, sample 3 and delta 8 are the last of their arrays, so an array cut short would
        // be noticed.
        EXPECT_EQ(c.m_Clip->m_StreamedClip.data[18], 0u);
        EXPECT_EQ(c.m_Clip->m_DenseClip.m_SampleArray[3], 4.0f);
        EXPECT_EQ(c.m_Clip->m_DenseClip.m_SampleRate, 30.0f);
        EXPECT_EQ(c.m_ValueArrayDelta[8].m_Stop, -8.0f);
        EXPECT_EQ(c.m_IndexArray[42], 8);
        EXPECT_EQ(c.m_CycleOffset, 0.5f);
        EXPECT_EQ(c.m_DeltaPose.m_TDoFArray[20].z, 3.0f);
        // One block: the reader reserved the stored blob size first.
        EXPECT_EQ(back.allocator.GetFirstBlock(), back.allocator.GetCurrentBlock()) << (int)how;
        // The same blob again.
        dynamic_array<uint8_t> original, again;
        // Comparing whole blobs also covers the fields not checked one by one above.
        BlobWriteVisitor(original).Write(f.c);
        BlobWriteVisitor(again).Write(*back.constant);
        ASSERT_EQ(original.size(), again.size());
        EXPECT_EQ(std::memcmp(original.data(), again.data(), original.size()), 0) << (int)how;
    }
}

TEST(ClipMuscleConstant, BlobSizeCountsTheContainerAndItsArrays)
{
    uint32_t words[10] = {};
    ValueDelta deltas[14];
    Clip clip;
    clip.m_StreamedClip.data.Assign(words, 10);
    ClipMuscleConstant c;
    c.m_Clip.Set(&clip);
    c.m_ValueArrayDelta.Assign(deltas, 14);
    dynamic_array<uint8_t> blob;
    BlobWriteVisitor(blob).Write(c);
    // Ten words take 40 bytes and 14 deltas 14 * 8 = 112, 2624 in all. The fixed part is 72 bytes
    // above the 2400 below, where there is no container.
    EXPECT_EQ(blob.size(), 2472u + 40u + 112u);

    ClipMuscleConstant none;
    float pose[3] = {1, 2, 3};
    none.m_ValueArrayReferencePose.Assign(pose, 3);
    none.m_ValueArrayDelta.Assign(deltas, 2);
    dynamic_array<uint8_t> without;
    BlobWriteVisitor(without).Write(none);
    EXPECT_EQ(without.size(), 2400u + 12u + 16u);
}

// Older forms of the constant, as their writers declared them.
struct LoopBlendOnly // version 1: loop time followed the loop blend
{
    bool m_LoopBlend = true;
    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    // C++ does not allow member templates in local classes, so these records stand at namespace
    // scope and not inside the test that uses them.
    template<class T>
    void Transfer(T& transfer)
    {
        // The record has no m_LoopTime, whose default is false, so a true value after reading must
        // come from m_LoopBlend.
        transfer.SetVersion(1);
        TRANSFER(m_LoopBlend);
    }
};
struct BeforeUpperChest // version 2: no upper-chest channels
{
    staticvector<int32_t, 200> m_IndexArray;
    BeforeUpperChest()
    {
        // From entry 48 on the values count up from 7, so a value tells which old entry it came
        // from: 48 holds 7 and 196 holds 155.
        for (int32_t i = 0; i < 200; ++i)
            m_IndexArray[i] = i < 48 ? -1 : i - 48 + 7;
    }
    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(m_IndexArray);
    }
};
struct OldPose // version 1: eight translation entries
{
    staticvector<float3, 8> m_TDoFArray;
    OldPose()
    {
        // Values start at 1 to tell entry 0 apart from the zeros expected where nothing was
        // stored.
        for (int i = 0; i < 8; ++i)
            m_TDoFArray[i] = float3((float)i + 1, 0, 0, 0);
    }
    static const char* GetTypeString() { return "HumanPose"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(m_TDoFArray);
    }
};
struct WithOldPose
{
    OldPose m_DeltaPose;
    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    template<class T>
    void Transfer(T& transfer)
    {
        // The outer version is later than in the two records above, so the conversion under test
        // hangs on the pose's own version 1.
        transfer.SetVersion(3);
        TRANSFER(m_DeltaPose);
    }
};
struct Oversized // stored fixed-capacity sizes above the capacities
{
    struct Pose
    {
        // Each array is one entry longer than the constant's: 5 goals for 4, 56 values for 55, 22
        // translations for 21, and below 201 indices for 200.
        staticvector<HumanGoal, 5> m_GoalArray;
        staticvector<float, 56> m_DoFArray;
        staticvector<float3, 22> m_TDoFArray;
        static const char* GetTypeString() { return "HumanPose"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(2);
            TRANSFER(m_GoalArray);
            TRANSFER(m_DoFArray);
            TRANSFER(m_TDoFArray);
        }
    } m_DeltaPose;
    staticvector<int32_t, 201> m_IndexArray;
    // Stored after the long arrays, so it reads back as 4 only if their surplus entries were
    // consumed and not just ignored.
    float m_Level = 4;
    Oversized()
    {
        for (int i = 0; i < 201; ++i)
            m_IndexArray[i] = -1;
        for (int i = 0; i < 56; ++i)
            m_DeltaPose.m_DoFArray[i] = (float)i;
        for (int i = 0; i < 22; ++i)
            m_DeltaPose.m_TDoFArray[i] = float3((float)i, 0, 0, 0);
        // Entry 4 is the surplus goal and entry 3 the last that fits; different weights show if
        // one overwrote the other.
        m_DeltaPose.m_GoalArray[4].m_WeightT = 9;
        m_DeltaPose.m_GoalArray[3].m_WeightT = 3;
    }
    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(3);
        TRANSFER(m_DeltaPose);
        TRANSFER(m_IndexArray);
        TRANSFER(m_Level);
    }
};

template<class Old>
struct OldClip
{
    uint32_t m_MuscleClipSize = 0;
    Old m_MuscleClip;
    static const char* GetTypeString() { return "AnimationClip"; }
    template<class T>
    void Transfer(T& transfer)
    {
        TRANSFER(m_MuscleClipSize);
        TRANSFER(m_MuscleClip);
    }
};

template<class Old>
ClipMuscleConstant* ReadOld(ClipHolder& into)
{
    OldClip<Old> old;
    const dynamic_array<uint8_t> stream = WriteStream(old);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not compile
    // in a function that returns one. Callers check the pointer instead.
    EXPECT_TRUE(ReadInto(Reader::kTypeTree, old, stream, into));
    return into.constant;
}

TEST(ClipMuscleConstant, OlderFormsAreConverted)
{
    {
        ClipHolder clip;
        const ClipMuscleConstant* c = ReadOld<LoopBlendOnly>(clip);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->m_LoopTime);
        // Fields the older form lacks keep their defaults; no container.
        EXPECT_TRUE(c->m_Clip.IsNull());
        EXPECT_EQ(c->m_StopTime, 1.0f);
        EXPECT_TRUE(c->m_KeepOriginalPositionY);
    }
    {
        ClipHolder clip;
        const ClipMuscleConstant* c = ReadOld<BeforeUpperChest>(clip);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_IndexArray[47], -1);
        EXPECT_EQ(c->m_IndexArray[48], 7);
        // Old entry 48 now also sits at 51, and old entry 196 at 199: a shift by three. Entries 48
        // and 50 keep what was read, so 7 appears twice.
        EXPECT_EQ(c->m_IndexArray[51], 7);
        EXPECT_EQ(c->m_IndexArray[50], 9);
        EXPECT_EQ(c->m_IndexArray[199], 196 - 48 + 7);
        EXPECT_TRUE(c->m_Corrupt) << "no container holds curve 7";
    }
    {
        ClipHolder clip;
        const ClipMuscleConstant* c = ReadOld<WithOldPose>(clip);
        ASSERT_NE(c, nullptr);
        const auto& t = c->m_DeltaPose.m_TDoFArray;
        // Old entries 4 to 7, with values 5 to 8, go to 5, 9, 13 and 17. The places they leave are
        // not cleared, so entry 4 still holds 5 and entries 6 and 7 hold 7 and 8. Entry 9 must get
        // the old 6, not the 5 that replaces it in entry 5.
        const float want[21] = {1, 2, 3, 4, 5, 5, 7, 8, 0, 6, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0};
        for (int i = 0; i < 21; ++i)
            EXPECT_EQ(t[i].x, want[i]) << "entry " << i;
    }
    {
        // The current form of the pose with all 21 entries is not converted.
        ClipHolder written;
        ClipMuscleConstant c;
        for (int i = 0; i < 21; ++i)
            c.m_DeltaPose.m_TDoFArray[i] = float3((float)i, 0, 0, 0);
        written.constant = &c;
        const dynamic_array<uint8_t> stream = WriteStream(written);
        ClipHolder read;
        ASSERT_TRUE(ReadInto(Reader::kTypeTree, written, stream, read));
        // A mistaken conversion would have put entry 7 here and given 7.
        EXPECT_EQ(read.constant->m_DeltaPose.m_TDoFArray[17].x, 17.0f);
    }
}

TEST(ClipMuscleConstant, StoredSizesAboveTheCapacitiesAreClamped)
{
    ClipHolder clip;
    const ClipMuscleConstant* c = ReadOld<Oversized>(clip);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_DeltaPose.m_GoalArray[3].m_WeightT, 3.0f);
    EXPECT_EQ(c->m_DeltaPose.m_DoFArray[54], 54.0f);
    EXPECT_EQ(c->m_DeltaPose.m_TDoFArray[20].x, 20.0f);
    EXPECT_EQ(c->m_IndexArray[199], -1);
    EXPECT_EQ(c->m_Level, 4.0f) << "the field after the surplus";
}

TEST(ClipMuscleConstant, IndicesPastTheirArraysMarkTheConstantCorrupt)
{
    struct Case
    {
        const char* what;
        void (*spoil)(Filled&);
    };
    // The numbers go just past the limits of Filled, whose curves are 0 to 8 and streamed curves 0
    // to 2. A fourth key would end after word 2 + 4 * 5 = 22 of 19, and three dense frames of two
    // curves need 6 samples where there are 4.
    const Case cases[] = {
        {"channel to curve 9", [](Filled& f) { f.c.m_IndexArray[60] = 9; }},
        {"channel below -1", [](Filled& f) { f.c.m_IndexArray[60] = -2; }},
        {"deltas short of the curves", [](Filled& f) { f.c.m_ValueArrayDelta.Assign(f.deltas, 8); }},
        {"streamed key of curve 3", [](Filled& f) { f.words[2 + 5 * 2] = 3; }},
        {"streamed key count past the words", [](Filled& f) { f.words[1] = 4; }},
        {"no terminating frame", [](Filled& f) { f.c.m_Clip->m_StreamedClip.data.Assign(f.words, 17); }},
        {"dense frames past the samples", [](Filled& f) { f.clip.m_DenseClip.m_FrameCount = 3; }},
    };
    for (const Case& k : cases)
        for (Reader how : {Reader::kBinary, Reader::kTypeTree})
        {
            // Built anew for each case and reader, so a read sees one defect at a time.
            Filled f;
            k.spoil(f);
            ClipHolder written;
            written.constant = &f.c;
            const dynamic_array<uint8_t> stream = WriteStream(written);
            ClipHolder read;
            ASSERT_TRUE(ReadInto(how, written, stream, read)) << k.what;
            EXPECT_TRUE(read.constant->m_Corrupt) << k.what << " " << (int)how;
        }
}

TEST(ClipMuscleConstant, CountsBeyondTheBytesLeftFailTheRead)
{
    ClipHolder written;
    const dynamic_array<uint8_t> good = WriteStream(written);
    // The streamed word count sits after the size, the pose, the four
    // transforms and the average speed.
    const size_t wordCount = 4 + (10 + 3 + 4 + 1 + 4 * 16 + 2 * 35 + 56 + 64) * 4 + 4 * 40 + 12;
    for (Reader how : {Reader::kBinary, Reader::kTypeTree})
    {
        dynamic_array<uint8_t> bad = good;
        // Positive as a signed number, and at 4 bytes a word it asks for 2^32 bytes, which a
        // 32-bit product would turn into 0.
        const int32_t huge = 0x40000000;
        // The count lies at byte 1264: 4 for the size, 272 pose words or 1088 bytes, 160 for the
        // transforms and 12 for the average speed.
        std::memcpy(bad.data() + wordCount, &huge, 4);
        s_Errors.clear();
        RegisterLogCallback(&CaptureErrors, nullptr);
        ClipHolder read;
        const bool ok = ReadInto(how, written, bad, read);
        // Done before the checks, because a failing ASSERT leaves the test at once and the
        // callback would stay registered.
        UnregisterLogCallback(&CaptureErrors, nullptr);
        EXPECT_FALSE(ok) << (int)how;
        // Even a failed read has to leave a constant, marked corrupt and without streamed words,
        // so that its users never meet the false count.
        ASSERT_NE(read.constant, nullptr);
        EXPECT_TRUE(read.constant->m_Corrupt);
        EXPECT_TRUE(read.constant->m_Clip.IsNull() || read.constant->m_Clip->m_StreamedClip.data.empty());
        bool reported = false;
        for (const std::string& e : s_Errors)
            reported |= e.find(kCorruptClipDataMessage) != std::string::npos;
        EXPECT_TRUE(reported) << (int)how;
    }
}
TEST(ClipMuscleConstant, AStoredSizeBeyondTheBytesReservesOnlyWhatTheBytesCanHold)
{
    for (Reader how : {Reader::kBinary, Reader::kTypeTree})
    {
        ClipHolder written;
        dynamic_array<uint8_t> stream = WriteStream(written);
        // The size only guides the reservation, so the read still succeeds and keeps the number.
        // It is 16 short of 2^32, so adding the fixed size in 32 bits would wrap.
        const uint32_t huge = 0xfffffff0u;
        std::memcpy(stream.data(), &huge, 4);
        ClipHolder read;
        ASSERT_TRUE(ReadInto(how, written, stream, read)) << (int)how;
        EXPECT_EQ(read.size, huge);
        ASSERT_NE(read.allocator.GetFirstBlock(), nullptr);
        // Array contents cannot take more room than the bytes they are read from, hence the fixed
        // size plus the stream length as the limit.
        EXPECT_LE(read.allocator.GetFirstBlock()->dataSize, kClipMuscleConstantFixedBlobSize + stream.size());
        EXPECT_FALSE(read.constant->m_Corrupt);
    }
}
TEST(ClipMuscleConstant, HoldsNoObjectReferences)
{
    // The remap visitor passes the object references it meets to this functor, which counts them
    // and returns the id unchanged.
    struct Counter : GenerateIDFunctor
    {
        int calls = 0;
        int32_t GenerateInstanceID(int32_t id, uint32_t) override
        {
            ++calls;
            return id;
        }
    } counter;
    // A filled constant gives the visitor array elements to walk; empty arrays could hide a
    // reference inside an element.
    Filled f;
    ClipHolder clip;
    clip.constant = &f.c;
    PPtrRemapVisitor visitor(0, true);
    visitor.SetFunctor(&counter);
    visitor.Transfer(clip, "Base");
    EXPECT_EQ(counter.calls, 0);
}
} // namespace clip_constant_tests
