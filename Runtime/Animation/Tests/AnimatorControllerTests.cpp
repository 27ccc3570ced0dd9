#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/File/FileEntryData.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/BlobWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/EngineTestEnvironment.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

// Named, not anonymous: the test program is built as one unit.
namespace animator_controller_tests
{
// A user of a controller (as an animator is): it links its node into the
// controller's user list and records the messages it gets.
class ControllerUserProbe : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(ControllerUserProbe, EditorExtension)
public:
    explicit ControllerUserProbe(MemLabelId label) : EditorExtension(label), node(this) {}
    // A probe destroyed while linked, as one is in the middle of a notification, must not leave
    // its node in the controller's list.
    ~ControllerUserProbe() override { node.RemoveFromList(); }

    ListNode<Object> node;
    // The pointer each message carried, in order of arrival; the tests expect the controller
    // itself there.
    std::vector<const void*> modifiedBy;
    // What the probe's handler does besides recording.
    bool unlinkSelfOnHear = false;
    // An id rather than a pointer, so a probe that hears again after its victim is gone resolves
    // nothing and destroys nothing.
    InstanceID destroyOnHear = 0;
    // Shared by all probes to show the order among them; a test clears it before the notification
    // it looks at.
    static inline std::vector<const Object*> s_Heard;
};
} // namespace animator_controller_tests

RUNTIME_TYPE_RECORD(animator_controller_tests::ControllerUserProbe, &EditorExtension::s_TypeRecord, "ControllerUserProbe",
                    "", 932101, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace animator_controller_tests
{
void RecordModified(void* receiver, int, MessageData& data)
{
    // Cast in two steps: the void pointer is taken as an Object first and only then as the probe,
    // since a direct cast would skip any adjustment between base and derived.
    ControllerUserProbe* probe = static_cast<ControllerUserProbe*>(static_cast<Object*>(receiver));
    probe->modifiedBy.push_back(data.value.pointerValue);
    // Recorded before the probe unlinks itself or destroys another, so the order heard does not
    // depend on those side effects.
    ControllerUserProbe::s_Heard.push_back(probe);
    if (probe->unlinkSelfOnHear)
        probe->node.RemoveFromList();
    if (Object* victim = PPtrResolve(probe->destroyOnHear))
        DestroySingleObject(victim);
}
void RegisterProbeType()
{
    RegisterTypeWithModule(ControllerUserProbe::s_TypeRecord, "Core", ProduceHelper<ControllerUserProbe>);
}
void RegisterProbeMessages()
{
    GetMessageHandler().RegisterMessageCallback(ControllerUserProbe::GetTypeStatic(), kMsgOnDidModifyAnimatorController,
                                                &RecordModified, nullptr);
}
void AddProbe(EngineStartOptions& options)
{
    // Only adds the two functions to the options; the type and the handler are registered when the
    // environment calls them.
    options.registerNativeTypes.push_back(&RegisterProbeType);
    options.registerMessageCallbacks.push_back(&RegisterProbeMessages);
}
// A namespace-scope object, so AddProbe is handed over during static initialization, before a test
// body runs.
const EngineTestSetup s_ProbeSetup(&AddProbe);

// ---------------------------------------------------------------- a filled controller

// Two layers over one machine of three states; state 0 plays a
// one-dimensional tree over two clips and leaves for state 1 when a float
// passes 0.5; from any state the machine enters state 2.
struct FilledConstant
{
    // 0x100 is the id of the float in valueElements below, so the transition tests that value
    // against 0.5.
    ConditionConstant condition{kConditionGreater, 0x100, 0.5f, 0};
    // The stored arrays hold pointers to records, not the records, so each array of records here
    // has an array of slots beside it that the constructor points at them.
    OffsetPtr<ConditionConstant> conditionSlots[1];
    TransitionConstant transitions[2];
    OffsetPtr<TransitionConstant> transitionSlots[2];
    float thresholds[2] = {0, 1};
    Blend1dDataConstant blend1d;
    // Positions in nodes. A child has to come after its parent: 1 and 2 are fine under node 0,
    // while a 0 here would make the root its own child and the controller corrupt.
    uint32_t children[2] = {1, 2};
    BlendTreeNodeConstant nodes[3];
    OffsetPtr<BlendTreeNodeConstant> nodeSlots[3];
    BlendTreeConstant tree;
    OffsetPtr<BlendTreeConstant> treeSlots[1];
    // The state has one tree, so 0 is the one index that names a tree; -1 names none.
    int32_t treeIndices[2] = {0, -1};
    StateConstant states[3];
    OffsetPtr<StateConstant> stateSlots[3];
    StateMachineConstant machine;
    OffsetPtr<StateMachineConstant> machineSlots[1];
    SkeletonMaskElement maskElements[2] = {{0xABCD, 1}, {0x1234, 0.5f}};
    SkeletonMask mask;
    LayerConstant layers[2];
    OffsetPtr<LayerConstant> layerSlots[2];
    // The last number is the place within the defaults of the value's own type, not within this
    // array. Each type has one default, so all three are 0, and a 1 would be past the end.
    ValueConstant valueElements[3] = {{0x100, kValueFloat, 0}, {0x200, kValueBool, 0}, {0x300, kValuePosition, 0}};
    ValueArrayConstant values;
    float floats[1] = {0.25f};
    bool bools[1] = {true};
    float3 positions[1] = {float3(1, 2, 3)};
    ValueArray defaults;
    ControllerConstant constant;

    FilledConstant()
    {
        conditionSlots[0].Set(&condition);
        transitions[0].m_ConditionConstantArray.Assign(conditionSlots, 1);
        // The three states give the destinations 0 to 2; a 3 would be past them and mark the
        // controller corrupt.
        transitions[0].m_DestinationState = 1;
        transitions[0].m_HasExitTime = true;
        transitions[1].m_DestinationState = 2;
        transitions[1].m_InterruptionSource = kInterruptionSourceThenDestination;
        for (int i = 0; i < 2; ++i)
            transitionSlots[i].Set(&transitions[i]);
        blend1d.m_ChildThresholdArray.Assign(thresholds, 2);
        nodes[0].m_BlendEventID = 0x100;
        nodes[0].m_ChildIndices.Assign(children, 2);
        nodes[0].m_Blend1dData.Set(&blend1d);
        // The clip ids are places in the controller's clip list, so the two leaves need the two
        // clips that StoredController::Fill adds.
        nodes[1].m_ClipID = 0;
        nodes[1].m_Duration = 1.5f;
        nodes[2].m_ClipID = 1;
        nodes[2].m_Mirror = true;
        for (int i = 0; i < 3; ++i)
            nodeSlots[i].Set(&nodes[i]);
        tree.m_NodeArray.Assign(nodeSlots, 3);
        treeSlots[0].Set(&tree);
        // A count of 1 gives the state the first transition only; the second belongs to the
        // machine as its any-state transition.
        states[0].m_TransitionConstantArray.Assign(transitionSlots, 1);
        states[0].m_BlendTreeConstantIndexArray.Assign(treeIndices, 2);
        states[0].m_BlendTreeConstantArray.Assign(treeSlots, 1);
        // The same id stands in the name table and in the behaviour range key that
        // StoredController::Fill makes, which ties the three together.
        states[0].m_NameID = 0x55;
        states[1].m_Speed = 2;
        states[2].m_Loop = true;
        for (int i = 0; i < 3; ++i)
            stateSlots[i].Set(&states[i]);
        machine.m_StateConstantArray.Assign(stateSlots, 3);
        // Starts at the second slot, so the array holds just the transition to state 2.
        machine.m_AnyStateTransitionConstantArray.Assign(transitionSlots + 1, 1);
        // Both layers run this machine, so 2 is the most that the controller accepts; 3 counts as
        // corrupt.
        machine.m_SynchronizedLayerCount = 2;
        machineSlots[0].Set(&machine);
        mask.m_Data.Assign(maskElements, 2);
        // Neither layer sets m_StateMachineIndex, so both keep its default and share the one
        // machine; this index tells the second from the first.
        layers[1].m_StateMachineSynchronizedLayerIndex = 1;
        layers[1].m_BodyMask.m_Words[0] = 0xF0F0F0F0u;
        layers[1].m_SkeletonMask.Set(&mask);
        layers[1].m_LayerBlendingMode = 1;
        layers[1].m_DefaultWeight = 0.75f;
        layers[1].m_IKPass = false;
        for (int i = 0; i < 2; ++i)
            layerSlots[i].Set(&layers[i]);
        values.m_ValueArray.Assign(valueElements, 3);
        // These counts bound the m_Index of the value elements: one default each for the float,
        // the bool and the position.
        defaults.m_FloatValues.Assign(floats, 1);
        defaults.m_BoolValues.Assign(bools, 1);
        defaults.m_PositionValues.Assign(positions, 1);
        constant.m_LayerArray.Assign(layerSlots, 2);
        constant.m_StateMachineArray.Assign(machineSlots, 1);
        constant.m_Values.Set(&values);
        constant.m_DefaultValues.Set(&defaults);
    }
};

// The stored form of a controller, field by field, so tests can store what
// no asset holds (duplicate keys, missing fields, damaged indices).
struct StoredController
{
    // Ten characters: in the stream a length of 4 bytes, then the text padded to 12. The tests
    // that patch or read at fixed offsets count on these 16 bytes.
    core::string m_Name{"Locomotion"};
    uint32_t m_ControllerSize = 1024;
    // Borrowed, not owned. Null until Fill, and Transfer follows it unless withController is off,
    // so Fill has to come first.
    ControllerConstant* constant = nullptr;
    // Unlike a lookup map, this takes a second entry with the same key, which the test of
    // duplicate names needs.
    SerializedMap<uint32_t, core::string> m_TOS;
    dynamic_array<AnimationClipPPtr> m_AnimationClips;
    SerializedMap<BehaviourStateKey, StateRange> ranges;
    dynamic_array<uint32_t> indices;
    dynamic_array<StateMachineBehaviourPPtr> m_StateMachineBehaviours;
    bool m_MultiThreadedStateMachine = false;
    // Turning this or withFlag off leaves the field out of both the stream and the tree. That
    // suits the type tree reader only: the binary reader takes fields by position and would read
    // the next field's bytes in place of the missing one.
    bool withController = true;
    bool withFlag = true;

    static const char* GetTypeString() { return "AnimatorController"; }
    // Gives the ranges and indices a parent node of their own, as the controller's tree has, while
    // the data stays flat in the owner for tests to damage.
    struct Description
    {
        StoredController& owner;
        static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The order of the transfers is the order of the bytes, here and in the outer
            // Transfer, and has to match what the controller reads.
            transfer.Transfer(owner.ranges, "m_StateMachineBehaviourRanges");
            transfer.Transfer(owner.indices, "m_StateMachineBehaviourIndices");
        }
    };
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The same version that the type tree test expects on the controller's root node.
        transfer.SetVersion(5);
        TRANSFER(m_Name);
        TRANSFER(m_ControllerSize);
        if (withController)
            transfer.Transfer(*constant, "m_Controller");
        TRANSFER(m_TOS);
        TRANSFER(m_AnimationClips);
        Description description{*this};
        transfer.Transfer(description, "m_StateMachineBehaviourVectorDescription");
        TRANSFER(m_StateMachineBehaviours);
        if (withFlag)
            TRANSFER(m_MultiThreadedStateMachine);
        // The flag before it is one byte, so three more follow to reach the next multiple of four.
        transfer.Align();
    }

    // The filled controller's tables.
    void Fill(ControllerConstant& filled)
    {
        // Keeps the address only. The filled constant must outlive the stream, and changes made to
        // it after Fill still reach the stream.
        constant = &filled;
        m_TOS.push_back({0x100, core::string("Speed")});
        m_TOS.push_back({0x200, core::string("Jump")});
        m_TOS.push_back({0x55, core::string("Base Layer.Idle")});
        m_AnimationClips.push_back(AnimationClipPPtr(11));
        m_AnimationClips.push_back(AnimationClipPPtr(12));
        // State 0x55 has one behaviour: the range starts at 0 and counts 1, indices[0] is 0, and
        // behaviour 0 is the one with id 21. A count of 2 or an index of 1 would lead past an
        // array.
        ranges.push_back({BehaviourStateKey{0x55, 0}, StateRange{0, 1}});
        indices.push_back(0);
        m_StateMachineBehaviours.push_back(StateMachineBehaviourPPtr(21));
    }
};

enum class Reader { kBinary, kTypeTree };
const char* NameOf(Reader how) { return how == Reader::kBinary ? "binary" : "type tree"; }

// Reads what `stored` streams into the controller: in stream order, or by
// the type tree `stored` builds.
template<class Stored>
bool ReadInto(Reader how, Stored& stored, AnimatorController& into)
{
    // The bytes are made the same way for both readers; only the way they are read differs.
    dynamic_array<uint8_t> data;
    {
        MemoryCacheWriter sink(data);
        BinaryWriteVisitor writer;
        writer.GetCachedWriter().Begin(&sink);
        writer.Transfer(stored, "Base");
        // The writer has to end before the source is made, as the reader is given the size that
        // data has by then.
        writer.GetCachedWriter().End();
    }
    MemoryCacheReader source(data);
    if (how == Reader::kBinary)
    {
        BinaryReadVisitor reader;
        reader.Begin(&source, 0, data.size());
        reader.Transfer(into, "Base");
        reader.End();
        // Asked after End, so the answer covers the whole read.
        return !reader.HasError();
    }
    TypeTree tree;
    // Built from the stored value, not from the controller, so the tree describes just the fields
    // in the bytes; what it lacks keeps the controller's default.
    BuildTypeTreeForValue(stored, "AnimatorController", tree);
    TypeTreeReadVisitor reader;
    reader.Begin(&source, tree.Root(), 0, data.size());
    reader.TransferRoot(into, "AnimatorController");
    reader.End();
    return !reader.HasError();
}

// The controller is not const because writing can change it: one without a constant gets an empty
// one made for the write.
dynamic_array<uint8_t> WriteController(AnimatorController& controller)
{
    dynamic_array<uint8_t> data;
    MemoryCacheWriter sink(data);
    BinaryWriteVisitor writer;
    writer.GetCachedWriter().Begin(&sink);
    writer.Transfer(controller, "Base");
    writer.GetCachedWriter().End();
    return data;
}

// Flattens a constant and all it points to into one run of bytes, so two constants at different
// addresses can be compared with a single ==.
std::vector<uint8_t> BlobOf(ControllerConstant& constant)
{
    dynamic_array<uint8_t> blob;
    BlobWriteVisitor writer(blob);
    writer.Write(constant);
    // The comparison means little if the writer's own sizes disagree, so that is checked on each
    // use.
    EXPECT_TRUE(writer.SizesAgree());
    return std::vector<uint8_t>(blob.begin(), blob.end());
}

// Outlives the capture that fills it, but the next ErrorCapture clears it.
std::vector<std::string> s_Errors;
void CaptureErrors(void*, const LogEntry& entry, LogType type, bool)
{
    // Warnings and plain messages are dropped, so a test can compare the list exactly.
    if (type == kLogTypeError)
        s_Errors.push_back(entry.message);
}
struct ErrorCapture
{
    ErrorCapture()
    {
        // Cleared before the callback goes in, so each case of a loop starts with no errors from
        // the one before.
        s_Errors.clear();
        RegisterLogCallback(&CaptureErrors, nullptr);
    }
    ~ErrorCapture() { UnregisterLogCallback(&CaptureErrors, nullptr); }
};

struct ControllerOwner
{
    // Made when the owner is declared and destroyed with it, also when an ASSERT leaves the test
    // early. Must not be copied, since both copies would destroy the same object.
    AnimatorController* controller = CreateObjectOfType<AnimatorController>(kMemAnimation);
    ~ControllerOwner() { DestroySingleObject(controller); }
    AnimatorController* operator->() const { return controller; }
};

// ---------------------------------------------------------------- reading

TEST(AnimatorController, StoredDataWithoutAConstantGivesAnEmptyOne)
{
    FilledConstant filled;
    StoredController stored;
    stored.Fill(filled.constant);
    // Both fields are missing from the tree as well, so this works through the type tree reader
    // alone.
    stored.withController = false;
    stored.withFlag = false;
    ControllerOwner controller;
    ASSERT_TRUE(ReadInto(Reader::kTypeTree, stored, *controller.controller));
    const ControllerConstant* constant = controller->GetControllerConstant();
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->m_LayerArray.size(), 0u);
    EXPECT_EQ(constant->m_StateMachineArray.size(), 0u);
    // The stored value would be false, so a true here can only be the controller's default.
    EXPECT_TRUE(controller->IsStateMachineMultiThreaded()) << "absent from the data";
    EXPECT_EQ(controller->GetAnimationClips().size(), 2u);
    EXPECT_EQ(controller->GetStringForID(0x200), "Jump");
}

TEST(AnimatorController, OfTwoNamesForOneIdTheFirstStays)
{
    FilledConstant filled;
    for (Reader how : {Reader::kBinary, Reader::kTypeTree})
    {
        SCOPED_TRACE(NameOf(how));
        StoredController stored;
        stored.Fill(filled.constant);
        // The id 0x200 already has the name Jump from Fill; this second entry must lose.
        stored.m_TOS.push_back({0x200, core::string("Leap")});
        stored.m_TOS.push_back({0x7, core::string("Grounded")});
        ControllerOwner controller;
        ASSERT_TRUE(ReadInto(how, stored, *controller.controller));
        EXPECT_EQ(controller->GetStringForID(0x200), "Jump");
        EXPECT_EQ(controller->GetStringForID(0x7), "Grounded");
        EXPECT_EQ(controller->GetStringForID(0x999), "");
        // Three names from Fill and Grounded make four; Leap is not counted.
        EXPECT_EQ(controller->GetStringTable().size(), 4u);
        EXPECT_FALSE(controller->IsStateMachineMultiThreaded());
        EXPECT_FALSE(controller->IsControllerDataCorrupt());
        EXPECT_EQ(controller->GetControllerSize(), 1024u);
    }
}

TEST(AnimatorController, ANeverReadAssetWritesAnEmptyConstant)
{
    ControllerOwner controller;
    EXPECT_EQ(controller->GetControllerConstant(), nullptr);
    const dynamic_array<uint8_t> data = WriteController(*controller.controller);
    // 4 + 4 + 36 + 20 gives 64 zero bytes: an empty list or string is just its zero count. With
    // the flag and its three padding bytes the stream has 68.
    std::vector<uint8_t> want(4 + 4 + 9 * 4 + 5 * 4, 0); // name, size, constant, four lists and the ranges
    want.push_back(1); // multi-threaded
    want.resize(want.size() + 3, 0);
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), want);
    ASSERT_NE(controller->GetControllerConstant(), nullptr) << "the writer made the constant it wrote";
    EXPECT_EQ(controller->GetControllerConstant()->m_LayerArray.size(), 0u);

    // Read back, the empty constant has its value records.
    ControllerOwner copy;
    MemoryCacheReader source(data);
    BinaryReadVisitor reader;
    reader.Begin(&source, 0, data.size());
    reader.Transfer(*copy.controller, "Base");
    reader.End();
    const ControllerConstant* constant = copy->GetControllerConstant();
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->m_LayerArray.size() + constant->m_StateMachineArray.size(), 0u);
    // The constant is empty but these two pointers are set, so code that follows them after a read
    // finds a record.
    EXPECT_FALSE(constant->m_Values.IsNull());
    EXPECT_FALSE(constant->m_DefaultValues.IsNull());
}

// ---------------------------------------------------------------- every visitor

TEST(AnimatorController, AFilledControllerRoundTripsThroughEveryVisitor)
{
    FilledConstant filled;
    StoredController stored;
    stored.Fill(filled.constant);
    ControllerOwner first;
    // Taken through a read first, so that the comparison below starts from a constant the
    // controller made itself.
    ASSERT_TRUE(ReadInto(Reader::kBinary, stored, *first.controller));
    ASSERT_NE(first->GetControllerConstant(), nullptr);
    // A read makes every record a pointer names (empty masks and data
    // records where the filled one has none); from there on it is stable.
    const std::vector<uint8_t> want = BlobOf(*first->GetControllerConstant());
    // The read adds the empty records, so its blob is larger than that of the handmade constant.
    EXPECT_GT(want.size(), BlobOf(filled.constant).size());

    // The asset's own stream and tree, read back both ways.
    const dynamic_array<uint8_t> data = WriteController(*first.controller);
    TypeTree tree;
    // This time the tree comes from the controller, so its own description must match the bytes it
    // wrote.
    GenerateTypeTree(*first.controller, tree);
    for (Reader how : {Reader::kBinary, Reader::kTypeTree})
    {
        SCOPED_TRACE(NameOf(how));
        ControllerOwner copy;
        MemoryCacheReader source(data);
        if (how == Reader::kBinary)
        {
            BinaryReadVisitor reader;
            reader.Begin(&source, 0, data.size());
            reader.Transfer(*copy.controller, "Base");
            EXPECT_FALSE(reader.HasError());
            reader.End();
        }
        else
        {
            TypeTreeReadVisitor reader;
            reader.Begin(&source, tree.Root(), 0, data.size());
            reader.TransferRoot(*copy.controller, "AnimatorController");
            EXPECT_FALSE(reader.HasError());
            reader.End();
        }
        ASSERT_NE(copy->GetControllerConstant(), nullptr);
        // Equal bytes cover the layers, machines, trees, masks and values at once.
        EXPECT_EQ(BlobOf(*copy->GetControllerConstant()), want);
        EXPECT_EQ(copy->GetStringTable(), first->GetStringTable());
        EXPECT_STREQ(copy->GetName(), "Locomotion");
        ASSERT_EQ(copy->GetAnimationClips().size(), 2u);
        EXPECT_EQ(copy->GetAnimationClips()[1].GetInstanceID(), 12);
        const StateMachineBehaviourVectorDescription& description = copy->GetStateMachineBehaviourDescription();
        ASSERT_EQ(description.m_StateMachineBehaviourRanges.size(), 1u);
        EXPECT_EQ(description.m_StateMachineBehaviourRanges[0].first.m_StateID, 0x55u);
        EXPECT_EQ(description.m_StateMachineBehaviourRanges[0].second.m_Count, 1u);
        EXPECT_EQ(copy->GetStateMachineBehaviours()[0].GetInstanceID(), 21);
        EXPECT_FALSE(copy->IsStateMachineMultiThreaded());
    }

    // The remap pass meets the clips, then the behaviours, and nothing else.
    struct Recorder : GenerateIDFunctor
    {
        std::vector<int32_t> seen;
        int32_t GenerateInstanceID(int32_t id, uint32_t) override
        {
            seen.push_back(id);
            return id + 100;
        }
    } recorder;
    // Comes last because it changes the ids inside first.
    PPtrRemapVisitor remap(0, true);
    remap.SetFunctor(&recorder);
    remap.Transfer(*first.controller, "Base");
    EXPECT_EQ(recorder.seen, (std::vector<int32_t>{11, 12, 21}));
    // The first clip had 11, and the recorder answered 11 + 100.
    EXPECT_EQ(first->GetAnimationClips()[0].GetInstanceID(), 111);
}

TEST(AnimatorController, AFilledControllerRoundTripsThroughABuiltFile)
{
    FilledConstant filled;
    StoredController stored;
    stored.Fill(filled.constant);
    ControllerOwner source;
    ASSERT_TRUE(ReadInto(Reader::kBinary, stored, *source.controller));
    const std::vector<uint8_t> want = BlobOf(*source->GetControllerConstant());

    // A writable array, since mkdtemp puts the real name in place of the X characters.
    char pattern[] = "/tmp/vz-controller-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const core::string path((folder + "/sharedassets0.assets").c_str());
    SerializedFileWriter writer;
    // The local id 1 is the one asked for below when the loaded object is looked up.
    writer.AddObject(1, *source.controller);
    ASSERT_TRUE(writer.WriteToFile(path));

    // The manager lives for this test only: it is made after the file is written and destroyed
    // after the loaded object.
    CreatePersistentManager();
    PersistentManager& manager = GetPersistentManager();
    ASSERT_EQ(manager.LoadFileCompletely(path), 0);
    Object* loaded = FindObjectInRegistry(manager.InstanceIDForPathAndLocalID(path, 1));
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->Is<AnimatorController>());
    // The cast rests on the type check just above.
    AnimatorController& controller = static_cast<AnimatorController&>(*loaded);
    ASSERT_NE(controller.GetControllerConstant(), nullptr);
    EXPECT_EQ(BlobOf(*controller.GetControllerConstant()), want);
    EXPECT_EQ(controller.GetStringForID(0x55), "Base Layer.Idle");
    EXPECT_EQ(controller.GetAnimationClips().size(), 2u);
    EXPECT_STREQ(controller.GetName(), "Locomotion");
    // Made by the load and not by a ControllerOwner, so the test destroys it itself.
    DestroySingleObject(loaded);
    DestroyPersistentManager();
    FileEntryData entry(folder.c_str());
    entry.handler->Delete(entry, true);
}

// The node at a path of child names ("" the root); null when missing.
TypeTreeIterator NodeAt(const TypeTree& tree, const std::string& path)
{
    // Goes down one name at a time: m_TOS/Array/data/second takes four steps. An empty path takes
    // none and gives the root.
    TypeTreeIterator node = tree.Root();
    size_t at = 0;
    while (at < path.size() && !node.IsNull())
    {
        // After the last slash find gives npos, which min turns into the end of the path.
        const size_t end = std::min(path.find('/', at), path.size());
        const std::string name = path.substr(at, end - at);
        // The first child of that name wins. When none matches, child ends as null, the loop stops
        // and null is returned.
        TypeTreeIterator child = node.FirstChild();
        while (!child.IsNull() && name != child.Name())
            child = child.NextSibling();
        node = child;
        // Steps over the slash; after the last name this lies past the end of the path and ends
        // the loop.
        at = end + 1;
    }
    return node;
}

TEST(AnimatorController, TheTypeTreeDeclaresTheStoredForm)
{
    ControllerOwner controller;
    TypeTree tree;
    // The controller has read nothing, yet the paths below go through array elements: the tree
    // describes the types and needs no data in the arrays.
    GenerateTypeTree(*controller.controller, tree);
    // Compared as an ordered list, because the order of the fields is the order of the stream.
    std::vector<std::string> fields;
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        fields.push_back(child.Name());
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Name", "m_ControllerSize", "m_Controller", "m_TOS", "m_AnimationClips",
                                                "m_StateMachineBehaviourVectorDescription", "m_StateMachineBehaviours",
                                                "m_MultiThreadedStateMachine"}));
    // In Array/data/data the first data is the array's element, an OffsetPtr, and the second is
    // the record it points to.
    const std::string layer = "m_Controller/m_LayerArray/Array/data/data/";
    const std::string state = "m_Controller/m_StateMachineArray/Array/data/data/m_StateConstantArray/Array/data/data";
    const struct
    {
        std::string path;
        const char* type;
        int version;
        // The bits that must be set; others may be set too. A 0 therefore checks nothing.
        uint32_t metaFlags;
    } cases[] = {
        {"", "AnimatorController", 5, 0},
        {"m_ControllerSize", "unsigned int", 1, 0},
        {"m_Controller/m_Values", "OffsetPtr", 1, 0},
        {"m_Controller/m_Values/data", "ValueArrayConstant", 1, 0},
        {layer + "m_BodyMask/word2", "unsigned int", 1, 0},
        {layer + "m_SkeletonMask/data/m_Data/Array/data", "SkeletonMaskElement", 1, 0},
        {layer + "(int&)m_LayerBlendingMode", "int", 1, 0},
        {layer + "m_SyncedLayerAffectsTiming", "bool", 1, kFieldMetaAlignBytes},
        {state, "StateConstant", 3, 0},
        {state + "/m_Mirror", "bool", 1, kFieldMetaAlignBytes},
        {state + "/m_BlendTreeConstantArray/Array/data/data/m_NodeArray/Array/data/data", "BlendTreeNodeConstant", 2, 0},
        {state + "/m_BlendTreeConstantArray/Array/data/data/m_NodeArray/Array/data/data/m_Blend2dData/data/"
                 "m_ChildPairVectorArray/Array/data", "Vector2f", 1, kFieldMetaFlowStyle},
        {"m_Controller/m_DefaultValues/data/m_PositionValues/Array/data", "float3", 1, kFieldMetaFlowStyle},
        {"m_Controller/m_DefaultValues/data/m_BoolValues", "vector", 1, kFieldMetaAlignBytes},
        {"m_TOS", "map", 1, 0},
        {"m_TOS/Array/data/second", "string", 1, 0},
        {"m_AnimationClips/Array/data", "PPtr<AnimationClip>", 1, 0},
        {"m_StateMachineBehaviourVectorDescription/m_StateMachineBehaviourRanges/Array/data/first", "StateKey", 1, 0},
        {"m_StateMachineBehaviourVectorDescription/m_StateMachineBehaviourIndices", "vector", 1, kFieldMetaAlignBytes},
        {"m_StateMachineBehaviours/Array/data", "PPtr<MonoBehaviour>", 1, 0},
        {"m_MultiThreadedStateMachine", "bool", 1, kFieldMetaRecorded | kFieldMetaAlignBytes},
    };
    for (const auto& c : cases)
    {
        const TypeTreeIterator node = NodeAt(tree, c.path);
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_STREQ(node.Type(), c.type) << c.path;
        EXPECT_EQ(node.GetNode().m_Version, c.version) << c.path;
        EXPECT_EQ(node.GetNode().m_MetaFlag & c.metaFlags, c.metaFlags) << c.path;
    }
}

// ---------------------------------------------------------------- damaged data

TEST(AnimatorController, IndicesOutsideTheirArraysMarkTheControllerCorrupt)
{
    // Each case breaks one thing in data that is otherwise whole, mostly by going one past an end:
    // machine 1 of one, state 3 of three, behaviour index 1 of one.
    const struct
    {
        const char* name;
        // A plain function pointer is enough since the lambdas capture nothing; each gets both
        // structs and uses the one that holds its field.
        void (*damage)(FilledConstant&, StoredController&);
    } cases[] = {
        {"layer runs a machine past the machines", [](FilledConstant& f, StoredController&) { f.layers[0].m_StateMachineIndex = 1; }},
        {"transition past the states", [](FilledConstant& f, StoredController&) { f.transitions[0].m_DestinationState = 3; }},
        {"selector the machine lacks", [](FilledConstant& f, StoredController&) { f.transitions[1].m_DestinationState = 30000; }},
        {"child before its parent", [](FilledConstant& f, StoredController&) { f.children[1] = 0; }},
        {"clip past the clip list", [](FilledConstant&, StoredController& s) { s.m_AnimationClips.pop_back(); }},
        {"behaviour range past the indices", [](FilledConstant&, StoredController& s) { s.ranges[0].second.m_Count = 2; }},
        {"behaviour index past the behaviours", [](FilledConstant&, StoredController& s) { s.indices[0] = 1; }},
        {"value past its defaults", [](FilledConstant& f, StoredController&) { f.valueElements[2].m_Index = 1; }},
        {"more synchronized layers than layers run the machine", [](FilledConstant& f, StoredController&) { f.machine.m_SynchronizedLayerCount = 3; }},
        {"a synchronized layer count of a damaged word", [](FilledConstant& f, StoredController&) { f.machine.m_SynchronizedLayerCount = 0xFFFFFFF0u; }},
    };
    for (Reader how : {Reader::kBinary, Reader::kTypeTree})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(NameOf(how)) + ": " + c.name);
            // Built anew for each case, because the damage stays in it.
            FilledConstant filled;
            StoredController stored;
            stored.Fill(filled.constant);
            // After Fill, as some cases change the tables that Fill makes, and before the read,
            // which makes the stream.
            c.damage(filled, stored);
            ControllerOwner controller;
            ErrorCapture errors;
            // The result is not looked at: the bytes can be well formed while the indices in them
            // are wrong, and it is the corrupt mark that counts.
            ReadInto(how, stored, *controller.controller);
            EXPECT_TRUE(controller->IsControllerDataCorrupt());
            EXPECT_EQ(controller->GetControllerConstant(), nullptr) << "a corrupt controller plays nothing";
            // The whole list is compared, so the message must come once and with no other error.
            EXPECT_EQ(s_Errors, std::vector<std::string>{kCorruptControllerDataMessage});
        }
}

// The read fuzz target's seeds of damaged synchronized layer counts, in the
// stream form it reads first: VZ_WRITE_CONTROLLER_SEEDS=<dir> writes them
// (fuzz/corpus/AnimatorControllerRead/synchronized-layers-* are made so).
TEST(AnimatorController, DamagedSynchronizedLayerFuzzSeeds)
{
    const char* dir = std::getenv("VZ_WRITE_CONTROLLER_SEEDS");
    // Without the variable the test reports itself skipped and writes no file.
    if (dir == nullptr)
        GTEST_SKIP() << "seeds are written only on request";
    const struct { const char* name; uint32_t count; } seeds[] = {
        {"synchronized-layers-past-the-layers", 3},
        {"synchronized-layers-damaged-word", 0xFFFFFFF0u},
    };
    for (const auto& seed : seeds)
    {
        FilledConstant filled;
        StoredController stored;
        stored.Fill(filled.constant);
        // Set after Fill, which is early enough because stored only points to the constant.
        filled.machine.m_SynchronizedLayerCount = seed.count;
        dynamic_array<uint8_t> data;
        MemoryCacheWriter sink(data);
        BinaryWriteVisitor writer;
        writer.GetCachedWriter().Begin(&sink);
        // The same steps as in ReadInto, so the seed is the stream the binary reader takes.
        writer.Transfer(stored, "Base");
        writer.GetCachedWriter().End();
        // The folder must exist already; fopen makes the file but no folder.
        FILE* file = std::fopen((std::string(dir) + "/" + seed.name).c_str(), "wb");
        ASSERT_NE(file, nullptr) << seed.name;
        EXPECT_EQ(std::fwrite(data.data(), 1, data.size(), file), data.size());
        std::fclose(file);
    }
}

TEST(AnimatorController, CountsBeyondTheBytesLeftFailTheRead)
{
    FilledConstant filled;
    StoredController stored;
    stored.Fill(filled.constant);
    ControllerOwner source;
    ASSERT_TRUE(ReadInto(Reader::kBinary, stored, *source.controller));
    // Written by the controller, not by stored, so the cuts and patches hit the asset's own form.
    const dynamic_array<uint8_t> whole = WriteController(*source.controller);
    // The name (4 + 12 bytes) and the stored size come first, then the layer count.
    const size_t layerCount = 4 + 12 + 4;
    const struct
    {
        const char* name;
        // How many bytes to keep, not how many to drop. whole.size() - 4 loses the flag and its
        // padding; layerCount + 40 ends at byte 60, within the constant.
        size_t cut;
        // 0 stands for no patch, which is free to use because the name's length lies there and no
        // case patches it.
        size_t patchAt;
        // As a signed number 0x80000000 is below zero and 0x7FFFFFFF is the largest there is, so
        // the two cases test both ends.
        uint32_t patch;
    } cases[] = {
        {"huge layer count", whole.size(), layerCount, 0x7FFFFFFF},
        {"negative layer count", whole.size(), layerCount, 0x80000000u},
        {"cut inside the constant", layerCount + 40, 0, 0},
        {"cut before the flag", whole.size() - 4, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<uint8_t> data;
        data.assign(whole.begin(), whole.begin() + c.cut);
        // Copied as bytes over the four that hold the count, after the cut.
        if (c.patchAt != 0)
            std::memcpy(&data[c.patchAt], &c.patch, 4);
        ControllerOwner controller;
        ErrorCapture errors;
        MemoryCacheReader reader(data);
        BinaryReadVisitor visitor;
        visitor.Begin(&reader, 0, data.size());
        visitor.Transfer(*controller.controller, "Base");
        visitor.End();
        EXPECT_TRUE(controller->IsControllerDataCorrupt());
        EXPECT_EQ(controller->GetControllerConstant(), nullptr);
        // Counts this one message and allows others beside it, such as errors about the read
        // itself.
        EXPECT_EQ(std::count(s_Errors.begin(), s_Errors.end(), std::string(kCorruptControllerDataMessage)), 1);
    }
}

TEST(AnimatorController, AStoredSizeReservesNoMoreThanTheDataCanHold)
{
    FilledConstant filled;
    StoredController stored;
    stored.Fill(filled.constant);
    // Nearly 4 GiB: a reserve that believed the number would show at once in the first block.
    stored.m_ControllerSize = 0xFFFFFFFFu;
    ControllerOwner controller;
    ASSERT_TRUE(ReadInto(Reader::kBinary, stored, *controller.controller));
    EXPECT_FALSE(controller->IsControllerDataCorrupt()) << "the size only sizes the reserve";
    // 64 bits wide, so that eight times the size cannot wrap in the bound below.
    const uint64_t streamSize = WriteController(*controller.controller).size();
    ASSERT_NE(controller->GetAllocator().GetFirstBlock(), nullptr);
    // The bound grows with the real stream and not with the stored size: 1000 bytes of stream
    // would allow the constant's own size plus 8000.
    EXPECT_LE(controller->GetAllocator().GetFirstBlock()->dataSize, sizeof(ControllerConstant) + 8 * streamSize);

    // Cleaned, the asset keeps the size; writing it makes an empty constant only.
    controller->CleanupBeforeDestroy();
    const dynamic_array<uint8_t> written = WriteController(*controller.controller);
    uint32_t size = 0;
    // The size follows the name, which takes 4 + 12 bytes, so it starts at byte 16.
    std::memcpy(&size, &written[4 + 12], 4);
    EXPECT_EQ(size, 0xFFFFFFFFu);
    ASSERT_NE(controller->GetAllocator().GetFirstBlock(), nullptr);
    // The kept size must not be used as a reserve here either; the empty constant has to fit an
    // ordinary block.
    EXPECT_LE(controller->GetAllocator().GetFirstBlock()->dataSize, controller->GetAllocator().GetBlockSize());
}

// ---------------------------------------------------------------- bindings and clean-up

// Counts the builds and allocates each set in the controller's allocator.
struct CountingBuilder
{
    static inline int s_Builds = 0;
    static inline size_t s_LastClipCount = 0;
    // Has the form the builder hook takes. The count of clips is kept so that a test can see the
    // whole list was handed over.
    static ClipBindingSet* Build(const AnimationClipVector& clips, rivorid::memory::ChainedAllocator& allocator)
    {
        ++s_Builds;
        s_LastClipCount = clips.size();
        // Raw memory with no ClipBindingSet made in it; the tests compare the pointer with null
        // and must not look inside.
        return static_cast<ClipBindingSet*>(allocator.Allocate(64, 8));
    }
    CountingBuilder()
    {
        s_Builds = 0;
        // The hook is global, so the destructor takes it out again and later tests do not build
        // through it.
        SetClipBindingSetBuilder(&Build);
    }
    ~CountingBuilder() { SetClipBindingSetBuilder(nullptr); }
};

// One object stands in for a clip: its user list is the test's.
struct StandInClip
{
    static inline InstanceID s_ClipID = 0;
    static inline List<Object>* s_Users = nullptr;
    static List<Object>* UsersOf(Object& object) { return object.GetInstanceID() == s_ClipID ? s_Users : nullptr; }

    ControllerOwner object;
    List<Object> users;
    StandInClip()
    {
        s_ClipID = object->GetInstanceID();
        s_Users = &users;
        SetMotionUserListAccess(&UsersOf);
    }
    ~StandInClip() { SetMotionUserListAccess(nullptr); }
};

TEST(AnimatorController, BindingsAreBuiltOnceAndGoWithTheConstant)
{
    CountingBuilder builder;
    // Declared before the controller and so destroyed after it: the list is still there when the
    // controller goes.
    StandInClip clip;
    FilledConstant filled;
    StoredController stored;
    stored.Fill(filled.constant);
    // The second clip now names an object that exists; the first keeps the id 11 and stays
    // unresolved.
    stored.m_AnimationClips[1] = AnimationClipPPtr(clip.object->GetInstanceID());
    ControllerOwner controller;
    EXPECT_EQ(controller->GetClipBindings(), nullptr);
    // Waking before any data has come must build nothing, as there is no constant to bind.
    controller->AwakeAfterLoad(0);
    EXPECT_EQ(CountingBuilder::s_Builds, 0) << "no constant, no bindings";

    ASSERT_TRUE(ReadInto(Reader::kBinary, stored, *controller.controller));
    controller->AwakeAfterLoad(0);
    // The second call finds the bindings in place, so the count stays at one.
    controller->AwakeAfterLoad(0);
    EXPECT_EQ(CountingBuilder::s_Builds, 1);
    // Both clips are passed to the builder, although only one of them resolves.
    EXPECT_EQ(CountingBuilder::s_LastClipCount, 2u);
    EXPECT_NE(controller->GetClipBindings(), nullptr);
    // The clip that resolves has the controller among its users.
    ASSERT_EQ(clip.users.size(), 1u);
    EXPECT_EQ(clip.users.first()->owner, controller.controller);
    // One and not two: a clip that does not resolve adds no dependency.
    EXPECT_EQ(controller->GetClipDependencyCount(), 1u);

    // The clip's change reaches the controller, which builds again.
    MessageData data;
    // Sent to the owner of the linked node, the way a clip would reach its users, so the link
    // itself is tested too.
    SendMessageToSelf(*clip.users.first()->owner, kMsgOnDidModifyMotion, data);
    EXPECT_EQ(CountingBuilder::s_Builds, 2);
    // The message for a deleted clip leads to a new build just as a change does.
    SendMessageToSelf(*controller.controller, kMsgOnDidDeleteMotion, data);
    EXPECT_EQ(CountingBuilder::s_Builds, 3);
    EXPECT_NE(controller->GetClipBindings(), nullptr);

    controller->CleanupBeforeDestroy();
    EXPECT_EQ(controller->GetClipBindings(), nullptr);
    EXPECT_EQ(controller->GetControllerConstant(), nullptr);
    EXPECT_EQ(controller->GetAllocator().GetFirstBlock(), nullptr) << "constant and bindings freed together";
    EXPECT_TRUE(controller->GetAnimationClips().empty());
    EXPECT_TRUE(controller->GetStringTable().empty());
    EXPECT_TRUE(controller->IsStateMachineMultiThreaded());
    EXPECT_EQ(controller->GetControllerSize(), 1024u) << "the stored size stays";
    EXPECT_TRUE(clip.users.empty());
    // The constant went with the clean-up, so waking again builds nothing and the count stays at
    // three.
    controller->AwakeAfterLoad(0);
    EXPECT_EQ(CountingBuilder::s_Builds, 3);
}

// The bytes of every block the controller's allocators hold.
uint64_t HeldBytes(AnimatorController& controller)
{
    uint64_t bytes = 0;
    // The controller has two allocators, one of them for the bindings; growth in either would show
    // in the sum.
    for (rivorid::memory::ChainedAllocator* allocator : {&controller.GetAllocator(), &controller.GetBindingAllocator()})
        for (const rivorid::memory::ChainedAllocator::Block* block = allocator->GetFirstBlock(); block != nullptr; block = block->next)
            bytes += block->dataSize;
    return bytes;
}

TEST(AnimatorController, RebuildingTheBindingsFreesTheOldOnes)
{
    CountingBuilder builder;
    FilledConstant filled;
    StoredController stored;
    stored.Fill(filled.constant);
    ControllerOwner controller;
    ASSERT_TRUE(ReadInto(Reader::kBinary, stored, *controller.controller));
    controller->AwakeAfterLoad(0);
    // Taken after the first build, so it holds the constant and one set of bindings.
    const uint64_t first = HeldBytes(*controller.controller);
    MessageData data;
    for (int i = 0; i < 1000; ++i)
        SendMessageToSelf(*controller.controller, kMsgOnDidModifyMotion, data);
    // One build from the awake and one for each of the thousand messages.
    EXPECT_EQ(CountingBuilder::s_Builds, 1001);
    EXPECT_NE(controller->GetClipBindings(), nullptr);
    EXPECT_EQ(HeldBytes(*controller.controller), first) << "a rebuild holds what the first build held";
}

TEST(AnimatorController, UsersAreToldOfClipChangesAndOfTheCleanUp)
{
    CountingBuilder builder;
    FilledConstant filled;
    StoredController stored;
    stored.Fill(filled.constant);
    ControllerOwner controller;
    ASSERT_TRUE(ReadInto(Reader::kBinary, stored, *controller.controller));
    controller->AwakeAfterLoad(0);
    ControllerUserProbe* user = CreateObjectOfType<ControllerUserProbe>();
    // Linked by hand after the awake, so the first message the probe hears is the one sent below.
    controller->GetUsers().push_back(user->node);

    MessageData data;
    // The awake made the first build; this makes the second and then tells the user.
    SendMessageToSelf(*controller.controller, kMsgOnDidModifyMotion, data);
    ASSERT_EQ(user->modifiedBy.size(), 1u);
    EXPECT_EQ(user->modifiedBy[0], static_cast<const void*>(controller.controller));
    EXPECT_EQ(CountingBuilder::s_Builds, 2) << "the bindings were built again before the users heard";

    controller->CleanupBeforeDestroy();
    // The clean-up sends one message more before it lets the user go.
    EXPECT_EQ(user->modifiedBy.size(), 2u);
    EXPECT_FALSE(user->node.IsInList()) << "the clean-up unlinks every user";
    DestroySingleObject(user);
}

TEST(AnimatorController, UsersHearFromTheLastToTheFirstAndOnesGoneMeanwhileAreSkipped)
{
    ControllerOwner controller;
    ControllerUserProbe* users[4];
    // A reference to the array's element, so the new probe is stored in the array.
    for (ControllerUserProbe*& user : users)
    {
        user = CreateObjectOfType<ControllerUserProbe>();
        controller->GetUsers().push_back(user->node);
    }
    // The last lets go of its own link; the third destroys the first, which
    // has not heard yet.
    users[3]->unlinkSelfOnHear = true;
    // users[2] hears before users[0], so the victim is gone by the time its turn would come.
    users[2]->destroyOnHear = users[0]->GetInstanceID();
    ControllerUserProbe::s_Heard.clear();
    controller->NotifyUsers(kMsgOnDidModifyAnimatorController);
    // From the back: 3 hears and unlinks itself, 2 hears and destroys 0, then 1 hears. A walk that
    // kept a pointer to the next node would break at one of these steps.
    EXPECT_EQ(ControllerUserProbe::s_Heard, (std::vector<const Object*>{users[3], users[2], users[1]}));
    // Of four, one unlinked itself and one was destroyed, which leaves 1 and 2.
    EXPECT_EQ(controller->GetUsers().size(), 2u);

    ControllerUserProbe::s_Heard.clear();
    controller->CleanupBeforeDestroy();
    // users[2] still holds the id of the destroyed probe, which no longer resolves, so this time
    // nothing is destroyed.
    EXPECT_EQ(ControllerUserProbe::s_Heard, (std::vector<const Object*>{users[2], users[1]}));
    EXPECT_TRUE(controller->GetUsers().empty());
    // Starts at 1 because users[0] is gone already; users[3] left the list but still exists.
    for (int i = 1; i < 4; ++i)
        DestroySingleObject(users[i]);
}

TEST(AnimatorController, ChangeCallbacksHearTheDataGoAndThenTheController)
{
    // Declared before the controller, so the vector is still there for a callback made while the
    // controller is destroyed.
    std::vector<int> heard;
    ControllerOwner controller;
    // Captures nothing, so it converts to the plain callback; the vector comes in as the user
    // pointer given to Register.
    auto record = [](void* user, int reason) { static_cast<std::vector<int>*>(user)->push_back(reason); };
    ObjectCallbackRegistration holder;
    controller->GetChangeCallbacks().Register(holder, &heard, record);
    controller->CleanupBeforeDestroy();
    EXPECT_EQ(heard, (std::vector<int>{0, 1}));
    // The clean-up also lets go of the registration, so the holder has nothing left to undo.
    EXPECT_EQ(holder.owner, nullptr);
    controller->CleanupBeforeDestroy();
    EXPECT_EQ(heard.size(), 2u) << "the list was emptied by the first clean-up";
}
} // namespace animator_controller_tests
