#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Tests/AnimationClipTestSupport.h"
#include "Runtime/Animation/kernels/ClipBuilder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/FileEntryData.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

// Named, not anonymous: the test program may be built as one unit.
namespace animation_clip_stored_form_tests
{
using animation_clip_test_support::ClipOwner;
using animation_clip_test_support::LogCapture;

// The flags can leave fields out of the stream, so bytes written with a flag must be read with the
// same flag.
dynamic_array<uint8_t> Write(AnimationClip& clip, uint32_t flags = 0)
{
    dynamic_array<uint8_t> data;
    WriteObjectToBuffer(clip, data, flags);
    return data;
}

// Reads the buffer from its first byte to its last. False means that the reader ran into an error.
// A corrupt muscle constant is not such an error, as a test further down shows.
bool ReadBinary(AnimationClip& clip, const dynamic_array<uint8_t>& data, uint32_t flags = 0)
{
    MemoryCacheReader source(data);
    BinaryReadVisitor reader(flags);
    reader.Begin(&source, 0, data.size());
    clip.TransferBinaryRead(reader);
    reader.End();
    return !reader.HasError();
}

// A clip read by the type tree a stored record built for itself.
template<class Stored>
bool ReadByTypeTree(Stored& stored, AnimationClip& clip, uint32_t flags = 0)
{
    dynamic_array<uint8_t> data;
    {
        // The inner scope ends the writer and its sink before the buffer is measured and read.
        MemoryCacheWriter sink(data);
        BinaryWriteVisitor writer(flags);
        writer.GetCachedWriter().Begin(&sink);
        writer.Transfer(stored, "Base");
        writer.GetCachedWriter().End();
    }
    TypeTree tree;
    // Built from the value, not just its type, because the fields of OlderClip depend on its
    // members. Data and tree must come from the same value with the same flags, or the reader
    // would look for fields at the wrong places.
    BuildTypeTreeForValue(stored, "AnimationClip", tree, flags);
    MemoryCacheReader source(data);
    TypeTreeReadVisitor reader;
    reader.Begin(&source, tree.Root(), 0, data.size(), flags);
    // Gives the reader a root object that hands the clip to its type tree path. Transfer takes one
    // fixed visitor type because a class declared inside a function cannot have member templates.
    struct Root
    {
        AnimationClip& clip;
        static const char* GetTypeString() { return "AnimationClip"; }
        void Transfer(TypeTreeReadVisitor& transfer) { clip.TransferTypeTreeRead(transfer); }
    } root{clip};
    reader.TransferRoot(root, "AnimationClip");
    reader.End();
    return !reader.HasError();
}

// A quarter turn about y in one second, starting at the given time: 0.7071 is both the sine and
// the cosine of 45 degrees.
AnimationCurveQuaternion Turn(float from)
{
    AnimationCurveQuaternion curve;
    curve.GetArray().push_back(KeyframeQuaternion(from, Quaternionf(0, 0, 0, 1)));
    curve.GetArray().push_back(KeyframeQuaternion(from + 1, Quaternionf(0, 0.70710677f, 0, 0.70710677f)));
    return curve;
}

// A compressed clip gives up some precision for size: times come back to float accuracy here,
// rotation values only to within 0.002. Leaving the array out has to act on writing, reading and
// the type tree alike.
TEST(AnimationClipStoredForm, CompressedRotationsComeBackFromTheQuantisedForm)
{
    ClipOwner clip;
    clip->SetCompressed(true);
    clip->AddRotationCurve(Turn(0), "Arm");
    // Starts at 0.5, so its last key should come back at 1.5. A start other than zero shows that
    // the time offset is kept as well.
    clip->AddRotationCurve(Turn(0.5f), "Arm/Hand");
    const dynamic_array<uint8_t> data = Write(*clip.clip);
    const dynamic_array<uint8_t> without = Write(*clip.clip, kLeaveOutCompressedRotationCurves);
    EXPECT_LT(without.size(), data.size());

    ClipOwner back;
    ASSERT_TRUE(ReadBinary(*back.clip, data));
    EXPECT_TRUE(back->GetCompressed());
    ASSERT_EQ(back->GetRotationCurves().size(), 2u);
    EXPECT_EQ(back->GetRotationCurves()[1].path, "Arm/Hand");
    const KeyframeQuaternion& last = back->GetRotationCurves()[1].curve.GetKey(1);
    EXPECT_FLOAT_EQ(last.time, 1.5f);
    EXPECT_NEAR(last.value.y, 0.70710677f, 2e-3f);

    // Left out of every pass: neither written nor read.
    ClipOwner bare;
    // Without the flag the reader would take the bytes of the next field for the missing array.
    ASSERT_TRUE(ReadBinary(*bare.clip, without, kLeaveOutCompressedRotationCurves));
    EXPECT_TRUE(bare->GetRotationCurves().empty());
    EXPECT_EQ(bare->GetRotationCurves().size(), 0u);
    TypeTree tree;
    GenerateTypeTree(*clip.clip, tree, kLeaveOutCompressedRotationCurves);
    bool declared = false;
    // Only the direct children of the root are searched, which is the level where the clip's own
    // fields stand.
    for (TypeTreeIterator i = tree.Root().FirstChild(); i; i = i.NextSibling())
        declared = declared || std::string(i.Name()) == "m_CompressedRotationCurves";
    EXPECT_FALSE(declared);
}

// Rotations of an uncompressed clip go through the ordinary array and are not quantised, which is
// why the last check can ask for exact equality where the compressed test needs a tolerance.
TEST(AnimationClipStoredForm, AnUncompressedClipStoresAnEmptyQuantisedArray)
{
    ClipOwner clip;
    clip->AddRotationCurve(Turn(0), "Arm");
    const dynamic_array<uint8_t> data = Write(*clip.clip);
    // The option only concerns compressed clips.
    EXPECT_EQ(Write(*clip.clip, kLeaveOutCompressedRotationCurves).size(), data.size());
    ClipOwner empty;
    const dynamic_array<uint8_t> none = Write(*empty.clip);
    // Name "", three flags aligned, then the rotation array (count 0) and the
    // quantised array (count 0): the bytes at 8..15.
    ASSERT_GE(none.size(), 16u);
    for (size_t i = 8; i < 16; ++i)
        EXPECT_EQ(none[i], 0u) << i;

    ClipOwner back;
    ASSERT_TRUE(ReadBinary(*back.clip, data));
    ASSERT_EQ(back->GetRotationCurves().size(), 1u);
    EXPECT_EQ(back->GetRotationCurves()[0].curve.GetKey(1).value.y, 0.70710677f) << "kept exactly";
}

// Two curves with negative times give one message for each write, not one for each curve. The
// second write warns again because the rotations are compressed anew whenever the clip is written.
TEST(AnimationClipStoredForm, NegativeTimesAreReportedOncePerCompression)
{
    LogCapture log;
    ClipOwner clip;
    // The message quotes the name, so it is set before the first write.
    clip->SetName("Wave");
    clip->SetCompressed(true);
    clip->AddRotationCurve(Turn(-0.5f), "Arm");
    clip->AddRotationCurve(Turn(-0.5f), "Arm/Hand");
    Write(*clip.clip);
    ASSERT_EQ(LogCapture::s_Messages.size(), 1u);
    EXPECT_EQ(LogCapture::s_Messages[0], "Animation Clip Wave contains negative time keys. This may cause your animation to look "
                           "wrong, as negative time keys are not supported in compressed animation clips!");
    Write(*clip.clip);
    EXPECT_EQ(LogCapture::s_Messages.size(), 2u);
}

// An older clip: its name, float curves and, before version 6, the kind of
// player it was made for.
struct OlderClip
{
    // Version and field choice are plain members, so one type can play clips of versions 3 to 6.
    int version = 3;
    bool withAnimationType = false;
    // In the cases below, 1 leads to a legacy clip and 2 to one that is not.
    int32_t m_AnimationType = 1;
    dynamic_array<FloatCurve> m_FloatCurves;

    static const char* GetTypeString() { return "AnimationClip"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        // A local is enough for the name, since each pass transfers the same text. It is called
        // m_Name because that is the field the clip looks for.
        core::string m_Name("Run");
        TRANSFER(m_Name);
        TRANSFER(m_FloatCurves);
        // When off, the field is missing from both the data and the tree, as both are made by this
        // function.
        if (withAnimationType)
            TRANSFER(m_AnimationType);
    }
};

// Two conversions with different limits. Up to version 4 the animator's MotionT names become RootT
// names, and from version 5 they stay. Before version 6 the legacy flag comes from the animation
// type, and a missing type counts as legacy. Version 6 ignores the field: type 1 there still gives
// a clip that is not legacy.
TEST(AnimationClipStoredForm, OlderClipsTakeTheRootNamesAndTheLegacyFlag)
{
    const RuntimeTypeRecord* animator = GetOrCreateByPersistentTypeID(kAnimatorPersistentTypeID);
    const struct
    {
        int version;
        bool withAnimationType;
        int32_t animationType;
        const char* attribute;
        bool legacy;
    } cases[] = {
        {3, false, 1, "RootT.x", true},
        {4, true, 2, "RootT.x", false},
        {5, true, 2, "MotionT.x", false},
        {5, false, 1, "MotionT.x", true},
        {6, true, 1, "MotionT.x", false},
    };
    for (const auto& c : cases)
    {
        OlderClip stored;
        stored.version = c.version;
        stored.withAnimationType = c.withAnimationType;
        stored.m_AnimationType = c.animationType;
        FloatCurve& curve = stored.m_FloatCurves.emplace_back();
        curve.attribute = "MotionT.x";
        // The renaming concerns the animator's curves, so the class has to be set along with the
        // name.
        curve.classID = animator;
        ClipOwner clip;
        ASSERT_TRUE(ReadByTypeTree(stored, *clip.clip)) << c.version;
        ASSERT_EQ(clip->GetFloatCurves().size(), 1u);
        EXPECT_EQ(clip->GetFloatCurves()[0].attribute, c.attribute) << c.version;
        EXPECT_EQ(clip->IsLegacy(), c.legacy) << c.version;
        EXPECT_STREQ(clip->GetName(), "Run");
    }
}

// The record keeps its default version 3, at which the name would normally become RootT.x. The
// muscle curve beside it marks the clip as humanoid, and that stops the renaming.
TEST(AnimationClipStoredForm, AHumanoidClipKeepsItsMotionNames)
{
    OlderClip stored;
    const RuntimeTypeRecord* animator = GetOrCreateByPersistentTypeID(kAnimatorPersistentTypeID);
    for (const char* name : {"MotionT.x", "Spine Front-Back"})
    {
        FloatCurve& curve = stored.m_FloatCurves.emplace_back();
        curve.attribute = name;
        curve.classID = animator;
    }
    ClipOwner clip;
    ASSERT_TRUE(ReadByTypeTree(stored, *clip.clip));
    EXPECT_EQ(clip->GetFloatCurves()[0].attribute, "MotionT.x");
}

// A version 6 record without a muscle constant still loads. The clip then holds the default form,
// with size 0, and does not claim to be built.
TEST(AnimationClipStoredForm, ATypeTreeWithoutTheConstantGivesTheDefaultOne)
{
    OlderClip stored;
    stored.version = 6;
    ClipOwner clip;
    // Set before the read, so that the check can tell a value left alone from one put back to its
    // default.
    clip->SetSampleRate(24);
    ASSERT_TRUE(ReadByTypeTree(stored, *clip.clip));
    EXPECT_EQ(clip->GetSampleRate(), 24.0f) << "missing fields keep their values";
    ASSERT_NE(clip->GetMuscleClip(), nullptr);
    EXPECT_EQ(clip->GetMuscleClipSize(), 0u);
    EXPECT_FALSE(clip->IsMuscleClipBuilt());
}

// The tree describes the type and not the contents: this clip was never built, yet the constant is
// declared down to the fields of its curve container.
TEST(AnimationClipStoredForm, TheTypeTreeDeclaresTheWholeConstant)
{
    // Run for both settings because the field list must not depend on the compression flag.
    for (bool compressed : {false, true})
    {
        ClipOwner clip;
        clip->SetCompressed(compressed);
        TypeTree tree;
        GenerateTypeTree(*clip.clip, tree);
        // Tests as false until the loop assigns it, which lets the ASSERT below notice a missing
        // field.
        TypeTreeIterator constant;
        std::vector<std::string> fields;
        for (TypeTreeIterator i = tree.Root().FirstChild(); i; i = i.NextSibling())
        {
            fields.push_back(i.Name());
            if (fields.back() == "m_MuscleClip")
                constant = i;
        }
        // Compared in order, since the order of the fields is also the order of the stored bytes.
        EXPECT_EQ(fields, (std::vector<std::string>{"m_Name", "m_Legacy", "m_Compressed", "m_UseHighQualityCurve",
                                                    "m_RotationCurves", "m_CompressedRotationCurves", "m_EulerCurves",
                                                    "m_PositionCurves", "m_ScaleCurves", "m_FloatCurves", "m_PPtrCurves",
                                                    "m_SampleRate", "m_WrapMode", "m_Bounds", "m_MuscleClipSize",
                                                    "m_MuscleClip", "m_ClipBindingConstant",
                                                    "m_HasGenericRootTransform", "m_HasMotionFloatCurves",
                                                    "m_Events"}));
        ASSERT_TRUE(constant);
        TypeTreeIterator clipNode;
        for (TypeTreeIterator i = constant.FirstChild(); i; i = i.NextSibling())
            if (std::string(i.Name()) == "m_Clip")
                clipNode = i;
        ASSERT_TRUE(clipNode);
        ASSERT_TRUE(clipNode.FirstChild());
        // The constant refers to its curves through a pointer-like member, which stores its target
        // as a child called data.
        EXPECT_STREQ(clipNode.FirstChild().Name(), "data");
        EXPECT_STREQ(clipNode.FirstChild().Type(), "Clip");
        EXPECT_TRUE(clipNode.FirstChild().FirstChild()) << "the curve container's own fields";
    }
}

// Sets values that a new clip is unlikely to have, so a field skipped by the stream shows up as a
// difference.
TEST(AnimationClipStoredForm, EverythingComesBackThroughTheBinaryStream)
{
    ClipOwner clip;
    clip->SetName("Walk");
    clip->SetLegacy(true);
    clip->SetSampleRate(30);
    clip->SetWrapMode(2);
    clip->SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    AnimationCurve alpha;
    alpha.GetArray().push_back(Keyframe(0.25f, 1));
    clip->AddFloatCurve(alpha, "Body", nullptr, "m_Alpha");
    AnimationEvent events[2];
    events[0].time = 0.5f;
    events[0].functionName = "Step";
    events[0].intParameter = 3;
    // Earlier than the event before it. The events come back ordered by time, so Land is expected
    // first and Step second.
    events[1].time = 0.1f;
    events[1].functionName = "Land";
    clip->SetEvents(events, 2);

    ClipOwner back;
    ASSERT_TRUE(ReadBinary(*back.clip, Write(*clip.clip)));
    EXPECT_STREQ(back->GetName(), "Walk");
    EXPECT_TRUE(back->IsLegacy());
    EXPECT_EQ(back->GetSampleRate(), 30.0f);
    EXPECT_EQ(back->GetWrapMode(), 2);
    EXPECT_EQ(back->GetBounds().m_Extent.z, 6.0f);
    ASSERT_EQ(back->GetFloatCurves().size(), 1u);
    EXPECT_EQ(back->GetFloatCurves()[0].path, "Body");
    ASSERT_EQ(back->GetEvents().size(), 2u);
    EXPECT_EQ(back->GetEvents()[0].functionName, "Land");
    EXPECT_EQ(back->GetEvents()[1].intParameter, 3);
    EXPECT_EQ(back->GetTimeRange().start, 0.1f) << "the cached range was dropped by the read";
}

// A stored clip whose bindings name more values than its curves hold is
// refused: the animator would read its values past the clip's samples.
TEST(AnimationClipStoredForm, BindingsBeyondTheStoredCurvesMakeTheClipCorrupt)
{
    // The undamaged pass shows that the same clip is accepted when its bindings match its curves.
    for (const bool damaged : {false, true})
    {
        ClipOwner clip;
        AnimationCurveVector3 lift;
        lift.GetArray().push_back(KeyframeVector3(0, Vector3f(0, 0, 0)));
        lift.GetArray().push_back(KeyframeVector3(1, Vector3f(0, 1, 0)));
        clip->AddPositionCurve(lift, "Arm");
        clip->BuildMuscleClip();
        ASSERT_TRUE(clip->IsMuscleClipBuilt());
        ASSERT_EQ(clip->GetBindingConstant().genericBindings.size(), 1u);
        if (damaged)
        {
            // Stands in for a damaged file: a binding with no curve behind it.
            GenericBinding extra;
            extra.path = 7;
            extra.attribute = 9;
            extra.typeID = 20;
            // The accessor is const, so the cast is needed to change the bindings. It happens
            // after the build, which leaves the compiled curves without a value for the new
            // binding.
            const_cast<AnimationClipBindingConstant&>(clip->GetBindingConstant()).genericBindings.push_back(extra);
        }
        const dynamic_array<uint8_t> stored = Write(*clip.clip);
        // Starts only after the write, so the list holds errors from the read alone.
        LogCapture capture;
        ClipOwner back;
        // The read itself still succeeds. Damage of this kind is marked on the constant and
        // logged, and the clip object stays usable for the checks that follow.
        ASSERT_TRUE(ReadBinary(*back.clip, stored));
        ASSERT_NE(back->GetMuscleClipIfBuilt(), nullptr);
        EXPECT_EQ(back->GetMuscleClipIfBuilt()->m_Corrupt, damaged);
        EXPECT_EQ(LogCapture::s_Errors, damaged ? std::vector<std::string>{"Animation clip data is corrupt."}
                                                : std::vector<std::string>{});
    }
}

TEST(AnimationClipStoredForm, AnEventNameIsPaddedToFourBytes)
{
    AnimationEvent event;
    event.functionName = "Jump!";
    dynamic_array<uint8_t> data;
    MemoryCacheWriter sink(data);
    BinaryWriteVisitor writer;
    writer.GetCachedWriter().Begin(&sink);
    writer.Transfer(event, "Base");
    writer.GetCachedWriter().End();
    // time, then the name's length, its 5 bytes and 3 of padding, then the
    // empty data text, the reference (4 + 8), two floats... of 4.
    EXPECT_EQ(data.size(), 4u + (4 + 5 + 3) + 4 + 12 + 4 + 4 + 4);
    EXPECT_EQ(data[4], 5u);
    EXPECT_EQ(data[8], (uint8_t)'J');
    EXPECT_EQ(data[13], 0u);
}
// Walks a built clip with a functor that replaces object IDs, and checks the order of the visits,
// the recorded flag of each reference and the new IDs in the clip.
TEST(AnimationClipStoredForm, TheRemapPassFlagsCurveScriptsAndEventReferencesButNotTheBindings)
{
    ClipOwner clip;
    AnimationCurve glow;
    glow.GetArray().push_back(Keyframe(0, 1));
    ScriptPPtr floatScript, spriteScript;
    // The IDs all differ, so each entry in the recorded list points to one source: 31 and 32 are
    // scripts, 41 is the key's object and 51 the event's.
    floatScript.SetInstanceID(31);
    spriteScript.SetInstanceID(32);
    clip->AddFloatCurve(glow, "Body", GameObject::GetTypeStatic(), "m_Glow", floatScript);
    dynamic_array<PPtrKeyframe> keys;
    keys.push_back(PPtrKeyframe());
    keys[0].value.SetInstanceID(41);
    clip->AddPPtrCurve(keys, "Body", GameObject::GetTypeStatic(), "m_Sprite", spriteScript);
    AnimationEvent event;
    event.functionName = "Hit";
    event.objectReferenceParameter.SetInstanceID(51);
    clip->SetEvents(&event, 1);
    // The compiled clip's bindings name the scripts too.
    clip->EnsureMuscleClip();
    // One binding for each curve. Without the build the three unflagged visits in the expected
    // list would not occur.
    ASSERT_EQ(clip->GetBindingConstant().genericBindings.size(), 2u);

    struct Recorder : GenerateIDFunctor
    {
        std::vector<std::pair<int32_t, uint32_t>> seen;
        int32_t GenerateInstanceID(int32_t id, uint32_t metaFlags) override
        {
            // Null references are not recorded and stay null. The mask keeps just the one bit of
            // interest, so the other field flags do not disturb the comparison.
            if (id != 0)
                seen.push_back({id, metaFlags & kFieldMetaRecorded});
            return id == 0 ? 0 : id + 100;
        }
    } recorder;
    PPtrRemapVisitor remap(0, true);
    remap.SetFunctor(&recorder);
    remap.Transfer(*clip.clip, "Base");
    // The curves' scripts and keys (1), the bindings' scripts and the key
    // mapping (0), the event's reference (1).
    const std::vector<std::pair<int32_t, uint32_t>> want = {{31, 1u}, {41, 1u}, {32, 1u}, {32, 0u},
                                                            {31, 0u}, {41, 0u}, {51, 1u}};
    // The order counts too: an object curve gives its keys before its script, and its binding
    // comes ahead of the float curve's although it was added later.
    EXPECT_EQ(recorder.seen, want);
    // 31 plus 100, added once. The binding's copy of the same script is a reference of its own and
    // was visited separately.
    EXPECT_EQ(clip->GetFloatCurves()[0].script.GetInstanceID(), 131) << "stored back";
    EXPECT_EQ(clip->GetPPtrCurves()[0].curve[0].value.GetInstanceID(), 141);
    EXPECT_EQ(clip->GetEvents()[0].objectReferenceParameter.GetInstanceID(), 151);
}

// Writes the same clip in both byte orders and loads it through the persistent manager. The
// little-endian pass comes first with identical checks, so a failure in the second pass alone
// points to the swapping.
TEST(AnimationClipStoredForm, AClipInABigEndianFileReadsBackByteSwapped)
{
    ClipOwner clip("Wave");
    clip->SetLegacy(true);
    clip->SetSampleRate(24);
    clip->SetWrapMode(2);
    clip->SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    AnimationCurve alpha;
    alpha.GetArray().push_back(Keyframe(0.25f, 0.75f));
    // Keys, counts, texts and negative numbers are all used, as each has to be swapped by its own
    // size while text bytes must stay in place.
    alpha.GetArray().push_back(Keyframe(1.5f, -2.0f));
    clip->AddFloatCurve(alpha, "Body/Arm", nullptr, "m_Alpha");
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "Wave";
    event.floatParameter = 3.25f;
    event.intParameter = -7;
    clip->SetEvents(&event, 1);

    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters.
    char pattern[] = "/tmp/vz-clip-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big);
        const core::string path((folder + (big ? "/big.assets" : "/little.assets")).c_str());
        SerializedFileWriterOptions options;
        options.bigEndian = big;
        SerializedFileWriter writer(options);
        // The swapped flag and the bigEndian option are both set from the same variable, so the
        // object's data and the file around it agree on the byte order.
        writer.AddObject(1, *clip.clip, big ? 1 | kStoredByteOrderSwapped : 1);
        ASSERT_TRUE(writer.WriteToFile(path));

        // A new manager for each pass, so nothing registered for the first file can answer for the
        // second.
        CreatePersistentManager();
        PersistentManager& manager = GetPersistentManager();
        ASSERT_EQ(manager.LoadFileCompletely(path), 0);
        // The local ID 1 is the one given to AddObject above.
        Object* loaded = FindObjectInRegistry(manager.InstanceIDForPathAndLocalID(path, 1));
        ASSERT_NE(loaded, nullptr);
        ASSERT_TRUE(loaded->Is<AnimationClip>());
        AnimationClip& back = static_cast<AnimationClip&>(*loaded);
        EXPECT_STREQ(back.GetName(), "Wave");
        EXPECT_TRUE(back.IsLegacy());
        EXPECT_EQ(back.GetSampleRate(), 24.0f);
        EXPECT_EQ(back.GetWrapMode(), 2);
        EXPECT_EQ(back.GetBounds().m_Center.y, 2.0f);
        EXPECT_EQ(back.GetBounds().m_Extent.z, 6.0f);
        ASSERT_EQ(back.GetFloatCurves().size(), 1u);
        EXPECT_EQ(back.GetFloatCurves()[0].path, "Body/Arm");
        ASSERT_EQ(back.GetFloatCurves()[0].curve.GetKeyCount(), 2);
        EXPECT_EQ(back.GetFloatCurves()[0].curve.GetKey(1).time, 1.5f);
        EXPECT_EQ(back.GetFloatCurves()[0].curve.GetKey(1).value, -2.0f);
        ASSERT_EQ(back.GetEvents().size(), 1u);
        EXPECT_EQ(back.GetEvents()[0].functionName, "Wave");
        EXPECT_EQ(back.GetEvents()[0].time, 0.5f);
        EXPECT_EQ(back.GetEvents()[0].floatParameter, 3.25f);
        EXPECT_EQ(back.GetEvents()[0].intParameter, -7);
        // The loaded object goes first, while the manager that loaded it still exists.
        DestroySingleObject(loaded);
        DestroyPersistentManager();
    }
    // Removed after the loop, because both passes write into the same folder.
    FileEntryData entry(folder.c_str());
    entry.handler->Delete(entry, true);
}

// The seeds of the clip-reading fuzz target: VZ_WRITE_CLIP_SEEDS=<dir>
// writes them (fuzz/corpus/AnimationClipRead is made this way).
TEST(AnimationClipStoredForm, FuzzSeeds)
{
    const char* dir = std::getenv("VZ_WRITE_CLIP_SEEDS");
    if (dir == nullptr)
        GTEST_SKIP() << "seeds are written only on request";
    // ASSERT returns only from the lambda. After a failed open the test goes on with the next
    // seed.
    auto write = [&](const char* name, const dynamic_array<uint8_t>& bytes, size_t length) {
        // Binary mode, so that no platform changes bytes that look like line ends.
        FILE* file = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(std::fwrite(bytes.data(), 1, length, file), length) << name;
        std::fclose(file);
    };
    ClipOwner empty;
    write("empty", Write(*empty.clip), Write(*empty.clip).size());

    ClipOwner compressed;
    compressed->SetName("Wave");
    compressed->SetLegacy(true);
    compressed->SetCompressed(true);
    compressed->AddRotationCurve(Turn(0), "Arm");
    compressed->AddPositionCurve(AnimationCurveVector3(), "");
    AnimationEvent events[2];
    events[0].functionName = "Step";
    events[1].time = 0.75f;
    events[1].functionName = "Land";
    events[1].data = "left";
    compressed->SetEvents(events, 2);
    const dynamic_array<uint8_t> legacy = Write(*compressed.clip);
    write("compressed-legacy", legacy, legacy.size());
    // Two thirds of a valid clip, so the data ends in the middle of an object and the reader has
    // to deal with a stream that stops early.
    write("compressed-legacy-cut", legacy, legacy.size() * 2 / 3);

    ClipOwner built;
    built->SetName("Walk");
    AnimationCurve alpha;
    alpha.GetArray().push_back(Keyframe(0, 0));
    alpha.GetArray().push_back(Keyframe(1, 1));
    built->AddFloatCurve(alpha, "", GetOrCreateByPersistentTypeID(kAnimatorPersistentTypeID), "RootT.z");
    built->AddRotationCurve(Turn(0), "Hips");
    built->SetEvents(events, 2);
    // Built before writing, so that this seed carries a compiled constant with root, rotation and
    // event data, which the legacy seeds do not have.
    built->EnsureMuscleClip();
    ASSERT_TRUE(built->IsMuscleClipBuilt());
    const dynamic_array<uint8_t> compiled = Write(*built.clip);
    write("compiled", compiled, compiled.size());
}
} // namespace animation_clip_stored_form_tests
