/*
 * Runs AnimatorOverrideController on top of a stub base controller whose clip list and constant
 * are filled in by hand. The stub's type is registered through a start option of the engine, since
 * the fixture creates the object by type. A test pushes pairs of original and override clip,
 * attaches the base and compares the instance ids that come back, alone, through a chain, after a
 * load or with no usable base. The lists are cached, so a test that changes a clip or the base
 * after a read has to notify before it reads again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Tests/AnimationClipTestSupport.h"
#include "Runtime/Animation/constants/ControllerConstant.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/EngineTestEnvironment.h"

// Named, not anonymous: the test program is built as one unit.
namespace animator_override_controller_tests
{
// A base controller with a clip list and a constant the test sets.
class BaseStub : public RuntimeAnimatorController
{
    DECLARE_RUNTIME_TYPE(BaseStub, RuntimeAnimatorController)
public:
    explicit BaseStub(MemLabelId label) : RuntimeAnimatorController(label) {}
    ControllerConstant* GetControllerConstant(bool) override { return constant; }
    // Null on purpose: the non-null bindings that the first test gets from the override cannot
    // have been forwarded from here.
    ClipBindingSet* GetClipBindings() override { return nullptr; }
    const AnimationClipVector& GetAnimationClips() const override { return clips; }
    // One known id is enough to tell a forwarded lookup from the empty string an override gives
    // without a base.
    core::string GetStringForID(uint32_t id) const override { return id == 7 ? "Seven" : ""; }
    const StateMachineBehaviourVector& GetStateMachineBehaviours() const override { return behaviours; }
    const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourDescription() const override
    {
        return description;
    }
    // True, because an override without a base answers false; the two cases can then be told
    // apart.
    bool IsStateMachineMultiThreaded() const override { return true; }
    AnimationClipVector GetAnimationClipsCopy() const override { return clips; }

    // Borrowed from the fixture, not owned. While it is null, the controller does not count as a
    // usable base.
    ControllerConstant* constant = nullptr;
    AnimationClipVector clips;
    StateMachineBehaviourVector behaviours;
    StateMachineBehaviourVectorDescription description;
};
} // namespace animator_override_controller_tests

// The record sits at global scope and names the class in full, so the test namespace is closed
// before it and opened again after.
RUNTIME_TYPE_RECORD(animator_override_controller_tests::BaseStub, &RuntimeAnimatorController::s_TypeRecord, "BaseStub",
                    "", 932104, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace animator_override_controller_tests
{
using animation_clip_test_support::ClipOwner;
using animation_clip_test_support::LogCapture;

void RegisterBaseStub()
{
    RegisterTypeWithModule(BaseStub::s_TypeRecord, "Core", ProduceHelper<BaseStub>);
}
void AddBaseStub(EngineStartOptions& options)
{
    options.registerNativeTypes.push_back(&RegisterBaseStub);
}
// A static object, constructed before the tests run. It hands over AddBaseStub, which queues
// RegisterBaseStub in the start options; without that chain CreateObjectOfType would have no
// registered BaseStub to create.
const EngineTestSetup s_BaseStubSetup(&AddBaseStub);

// A base listing clip a twice and clip b once; x, y and z stand in.
struct OverrideTest : ::testing::Test
{
    ControllerConstant constant;
    // Raw pointers, released in TearDown. The clips and the constant are members, so they last
    // until the fixture itself is destroyed, after both controllers are gone.
    BaseStub* base = CreateObjectOfType<BaseStub>(kMemAnimation);
    ClipOwner a{"A"}, b{"B"}, x{"X"}, y{"Y"}, z{"Z"};
    AnimatorOverrideController* override = CreateObjectOfType<AnimatorOverrideController>(kMemAnimation);

    void SetUp() override
    {
        base->constant = &constant;
        // Listing A at positions 0 and 2 lets a test check that one entry replaces both positions
        // while A still counts as a single original.
        for (AnimationClip* clip : {a.clip, b.clip, a.clip})
            base->clips.push_back(AnimationClipPPtr(clip->GetInstanceID()));
    }
    void TearDown() override
    {
        // The override goes first, while the base it refers to still exists.
        DestroySingleObject(override);
        DestroySingleObject(base);
    }
    // The replacement is a plain id rather than a clip, so that a test can also pass 0 or an id
    // that belongs to no object.
    static AnimationClipOverride Entry(const AnimationClip* from, InstanceID to)
    {
        return AnimationClipOverride{AnimationClipPPtr(from->GetInstanceID()), AnimationClipPPtr(to)};
    }
    // Compares by id without touching the clip, which also works for an entry whose clip has been
    // destroyed.
    static std::vector<InstanceID> Ids(const AnimationClipVector& clips)
    {
        std::vector<InstanceID> ids;
        for (const AnimationClipPPtr& clip : clips)
            ids.push_back(clip.GetInstanceID());
        return ids;
    }
};
} // namespace animator_override_controller_tests

using namespace animator_override_controller_tests;

TEST_F(OverrideTest, TheFirstEntryOfAnOriginalCountsAndUnresolvedOverridesKeepTheOriginal)
{
    const InstanceID missing = 987654321;
    override->GetClipOverrides().push_back(Entry(a.clip, x->GetInstanceID()));
    override->GetClipOverrides().push_back(Entry(a.clip, y->GetInstanceID()));
    override->GetClipOverrides().push_back(Entry(b.clip, missing));
    // With the base attached, [A, B, A] becomes [X, B, X]: Y loses to the earlier entry for A, and
    // B stays because its replacement cannot be found.
    override->SetBaseController(base);

    const std::vector<InstanceID> effective = Ids(override->GetAnimationClips());
    EXPECT_EQ(effective, (std::vector<InstanceID>{x->GetInstanceID(), b->GetInstanceID(), x->GetInstanceID()}))
        << "both positions of A replaced by the first entry; B's override does not resolve";
    std::vector<InstanceID> originals(override->GetOriginalClips().begin(), override->GetOriginalClips().end());
    // The originals come back in ascending id order. Which of A and B has the smaller id is not
    // fixed, so the expected list is sorted too.
    std::vector<InstanceID> sorted{a->GetInstanceID(), b->GetInstanceID()};
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(originals, sorted) << "A once";
    // The override clips as stored, by original.
    std::vector<InstanceID> copied = Ids(override->GetAnimationClipsCopy());
    ASSERT_EQ(copied.size(), 2u);
    // One slot for each distinct original, in the order of the sorted ids. If A has the smaller id
    // the copy is [X, missing], otherwise [missing, X]. Unlike the effective list, it keeps an id
    // that does not resolve.
    EXPECT_EQ(copied[sorted[0] == a->GetInstanceID() ? 0 : 1], x->GetInstanceID());
    EXPECT_EQ(copied[sorted[0] == a->GetInstanceID() ? 1 : 0], missing);

    EXPECT_EQ(override->GetControllerConstant(true), &constant);
    EXPECT_EQ(override->GetStringForID(7), "Seven");
    EXPECT_TRUE(override->IsStateMachineMultiThreaded());
    EXPECT_NE(override->GetClipBindings(), nullptr);
}

TEST_F(OverrideTest, AnOverrideOfAnOverrideForwardsThroughBoth)
{
    override->GetClipOverrides().push_back(Entry(a.clip, x->GetInstanceID()));
    override->SetBaseController(base);
    AnimatorOverrideController* outer = CreateObjectOfType<AnimatorOverrideController>(kMemAnimation);
    // The outer entry names X, not A, since X is what the inner override hands out. The list goes
    // from [A, B, A] to [X, B, X] and then to [Z, B, Z].
    outer->GetClipOverrides().push_back(Entry(x.clip, z->GetInstanceID()));
    outer->SetBaseController(override);

    EXPECT_EQ(Ids(outer->GetAnimationClips()),
              (std::vector<InstanceID>{z->GetInstanceID(), b->GetInstanceID(), z->GetInstanceID()}));
    EXPECT_EQ(outer->GetControllerConstant(true), &constant);
    EXPECT_EQ(outer->GetStringForID(7), "Seven");
    // Resolving follows the chain down to the first controller that is not itself an override, and
    // a plain base resolves to itself.
    EXPECT_EQ(AnimatorOverrideController::ResolveBaseController(outer), base);
    EXPECT_EQ(AnimatorOverrideController::ResolveBaseController(base), base);

    // A change of the base reaches the outer override through the inner one.
    base->clips.push_back(AnimationClipPPtr(y->GetInstanceID()));
    // Pushing into the vector tells nobody, so the message is sent by hand. The list then grows
    // from 3 clips to 4.
    base->NotifyUsers(kMsgOnDidModifyAnimatorController);
    EXPECT_EQ(outer->GetAnimationClips().size(), 4u) << "both caches were dropped and rebuilt";
    // Destroyed here, before TearDown removes the inner override it is based on.
    DestroySingleObject(outer);
}

TEST_F(OverrideTest, WithoutABaseEveryQueryIsEmptyAndTheOverridesGo)
{
    override->GetClipOverrides().push_back(Entry(a.clip, x->GetInstanceID()));
    override->AwakeAfterLoad(0);
    EXPECT_EQ(override->GetControllerConstant(true), nullptr);
    EXPECT_EQ(override->GetStringForID(7), "");
    EXPECT_FALSE(override->IsStateMachineMultiThreaded());
    EXPECT_TRUE(override->GetAnimationClips().empty());
    EXPECT_TRUE(override->GetStateMachineBehaviours().empty());
    EXPECT_TRUE(override->GetClipOverrides().empty()) << "a load without a usable base loses its overrides";
    EXPECT_EQ(override->GetClipBindings(), nullptr);

    // A base whose constant is missing is no usable base either.
    base->constant = nullptr;
    // The load above emptied the list, so the entry has to be added again before the second case.
    override->GetClipOverrides().push_back(Entry(a.clip, x->GetInstanceID()));
    override->SetBaseController(base);
    override->RebuildOverrides();
    EXPECT_TRUE(override->GetClipOverrides().empty());
}

TEST_F(OverrideTest, AClipChangeDropsTheCaches)
{
    override->GetClipOverrides().push_back(Entry(a.clip, x->GetInstanceID()));
    override->SetBaseController(base);
    // This read also fills the cache, which the stale result further down depends on.
    ASSERT_EQ(override->GetAnimationClips()[0].GetInstanceID(), x->GetInstanceID());
    // The override clip goes: after the message the list falls back to the original.
    const InstanceID gone = x->GetInstanceID();
    DestroySingleObject(x.clip);
    // The clip was destroyed by hand, so the owner must not keep pointing at it.
    x.clip = nullptr;
    EXPECT_EQ(override->GetAnimationClips()[0].GetInstanceID(), gone) << "cached until told";
    override->OnBaseOrMotionChanged();
    EXPECT_EQ(override->GetAnimationClips()[0].GetInstanceID(), a->GetInstanceID());
}

TEST_F(OverrideTest, TheRecordRoundTripsThroughBothReaders)
{
    override->SetName("Knight");
    override->GetClipOverrides().push_back(Entry(a.clip, x->GetInstanceID()));
    // An entry with a null override is still an entry: it has to survive the trip, so two are
    // expected back.
    override->GetClipOverrides().push_back(Entry(b.clip, 0));
    override->SetBaseController(base);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // A reference takes 12 bytes and an entry holds two of them, the original and the override,
    // which gives 76 bytes in total.
    WriteObjectToBuffer(*override, bytes);
    // The name (4 + 6, padded to 12), the base (12), the count and two entries of 24.
    EXPECT_EQ(bytes.size(), 12u + 12 + 4 + 2 * 24);
    TypeTree tree;
    GenerateTypeTree(*override, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 1);
    // The same bytes are read twice, once directly and once guided by the type tree; both copies
    // have to match. The flag is printed on failure to show which reader went wrong.
    for (bool typed : {false, true})
    {
        AnimatorOverrideController* copy = CreateObjectOfType<AnimatorOverrideController>(kMemAnimation);
        if (typed)
        {
            EXPECT_TRUE(ReadValueWithTypeTree(*copy, "AnimatorOverrideController", tree, bytes));
        }
        else
            ReadObjectFromBuffer(*copy, bytes);
        EXPECT_STREQ(copy->GetName(), "Knight") << typed;
        EXPECT_EQ(copy->GetBaseController(), base) << typed;
        ASSERT_EQ(copy->GetClipOverrides().size(), 2u) << typed;
        EXPECT_EQ(copy->GetClipOverrides()[0].m_OverrideClip.GetInstanceID(), x->GetInstanceID()) << typed;
        EXPECT_EQ(copy->GetClipOverrides()[1].m_OriginalClip.GetInstanceID(), b->GetInstanceID()) << typed;
        DestroySingleObject(copy);
    }

    // The fuzz target's seeds: VZ_WRITE_OVERRIDE_SEEDS=<dir> writes them
    // (fuzz/corpus/AnimatorOverrideControllerRead is made this way).
    if (const char* dir = std::getenv("VZ_WRITE_OVERRIDE_SEEDS"))
        for (uint8_t mode : {0, 1})
        {
            FILE* file = std::fopen((std::string(dir) + (mode ? "/override_tree" : "/override_binary")).c_str(), "wb");
            // A failed assertion leaves the test here, so the writes below do not get a null file.
            ASSERT_NE(file, nullptr);
            // The first byte is the mode, 0 in override_binary and 1 in override_tree; the record
            // bytes after it are the same in both.
            std::fputc(mode, file);
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
}

TEST_F(OverrideTest, OverridesNamingEachOtherAnswerAsIfWithoutABase)
{
    AnimatorOverrideController* other = CreateObjectOfType<AnimatorOverrideController>(kMemAnimation);
    // Builds a loop of two, override to other and back. Resolving has to end with null instead of
    // following it forever.
    override->SetBaseController(other);
    other->SetBaseController(override);
    EXPECT_EQ(AnimatorOverrideController::ResolveBaseController(override), nullptr);
    EXPECT_EQ(override->GetControllerConstant(true), nullptr);
    EXPECT_TRUE(override->GetAnimationClips().empty());
    EXPECT_TRUE(override->GetAnimationClipsCopy().empty());
    // Nothing is compared after these two calls; the check is that notification and load both
    // return despite the loop.
    override->OnBaseOrMotionChanged();
    override->AwakeAfterLoad(0);
    DestroySingleObject(other);
}
