/*
 * Tests that a RendererTransformUpdateTable passes on exactly the renderers whose transforms
 * changed. The fixture builds a private table on the process's transform dispatch and registers
 * the test renderer's type with RecordUpdates, which appends instance ids to a shared list. Tests
 * add or move renderers, run an update, then empty the list with TakeUpdated, so each check sees
 * only what happened since the previous one. The remaining tests cover unregistered types, skipped
 * passes and the return of dispatch systems.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "Runtime/Graphics/RendererTransformUpdateTable.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace RendererTransformUpdateTableTestsFile
{

namespace
{
// Guards s_Updated while RecordUpdates appends, so that calls from different threads do not
// collide. TakeUpdated does not lock and belongs after an update has finished.
std::mutex s_Mutex;
std::vector<InstanceID> s_Updated;

void RecordUpdates(RendererUpdateContext*, void*, const TransformAccess* accesses, const uint64_t*, int count)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    // A transform whose object has no TestRenderer gives null and is left out of the record.
    for (int i = 0; i < count; ++i)
        if (Renderer* r = GetRendererOfTransform(accesses[i], TestRenderer::GetTypeStatic()))
            s_Updated.push_back(r->GetInstanceID());
}

std::vector<InstanceID> TakeUpdated()
{
    std::vector<InstanceID> result;
    // The swap leaves the shared list empty for the next check. Sorting makes the result
    // independent of the order in which the pass visited the transforms.
    result.swap(s_Updated);
    std::sort(result.begin(), result.end());
    return result;
}

// A table of its own on the process's dispatch, with the test kind (type 5).
class TransformTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table = new RendererTransformUpdateTable(*GetTransformChangeDispatch());
        table->RegisterType(5, 0, &RecordUpdates, &DefaultRendererUpdatePrepare, &DefaultRendererUpdatePrepareSingle,
                            &DefaultRendererUpdateFinish);
        // Drops ids left in the static list by an earlier test.
        TakeUpdated();
    }
    void TearDown() override
    {
        // The objects go first, while the table that lists their renderers still exists.
        for (GameObject* go : objects)
            DestroyRendererObject(go);
        delete table;
    }
    TestRenderer* Add()
    {
        objects.push_back(MakeRendererObject("moved", {TestRenderer::GetTypeStatic()}));
        TestRenderer* r = Get<TestRenderer>(objects.back());
        // Being in the renderer scene does not enter a renderer in this private table, so it is
        // added explicitly.
        table->AddRenderer(*r);
        return r;
    }
    RendererTransformUpdateTable* table = nullptr;
    RendererUpdateJobData jobData;
    std::vector<GameObject*> objects;
};
}

TEST_F(TransformTableTest, AddingMarksChangedAndOnlyMovedRenderersUpdate)
{
    TestRenderer* r = Add();
    EXPECT_FALSE(table->IsRendererUpToDate(*r));
    // A new renderer counts as changed and is reported by the first pass, which also clears its
    // mark. Tests that look for later movement run this pass first.
    table->UpdateAll(jobData);
    EXPECT_EQ(TakeUpdated(), std::vector<InstanceID>{r->GetInstanceID()}) << "added, though it never moved";
    EXPECT_TRUE(table->IsRendererUpToDate(*r));
    table->UpdateRenderer(*r, jobData);
    EXPECT_TRUE(TakeUpdated().empty()) << "an unchanged transform needs nothing";
    table->UpdateAll(jobData);
    EXPECT_TRUE(TakeUpdated().empty());

    r->GetGameObject().QueryTransform()->SetPosition(Vector3f(1, 2, 3));
    EXPECT_FALSE(table->IsRendererUpToDate(*r));
    table->UpdateRenderer(*r, jobData);
    EXPECT_EQ(TakeUpdated(), std::vector<InstanceID>{r->GetInstanceID()});
    // UpdateRenderer has consumed the change already; a second report here would mean that the
    // single path and the full pass do not share their change bits.
    table->UpdateAll(jobData);
    EXPECT_TRUE(TakeUpdated().empty()) << "the single update cleared its bits";

    table->RemoveRenderer(*r);
    // Moved after its removal, so the change must reach nobody through this table.
    r->GetGameObject().QueryTransform()->SetPosition(Vector3f(4, 2, 3));
    table->UpdateAll(jobData);
    EXPECT_TRUE(TakeUpdated().empty());
}

TEST_F(TransformTableTest, MovingOneOfTenThousandUpdatesExactlyThatOne)
{
    std::vector<TestRenderer*> renderers;
    for (int i = 0; i < 10000; ++i)
        renderers.push_back(Add());
    // Consumes the 10000 changes made by adding. Without this pass the single move below would be
    // lost among them.
    table->UpdateAll(jobData);
    EXPECT_EQ(TakeUpdated().size(), 10000u);
    renderers[4321]->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 1, 0));
    table->UpdateAll(jobData);
    EXPECT_EQ(TakeUpdated(), std::vector<InstanceID>{renderers[4321]->GetInstanceID()});
}

TEST_F(TransformTableTest, UnregisteredTypesAreSkippedAndNamesFollowTheType)
{
    // The test kind's objects under type 6, which never registered.
    TestRenderer* r = Add();
    table->UpdateAll(jobData);
    TakeUpdated();
    RendererTransformUpdateTable other(*GetTransformChangeDispatch());
    // Swaps the type code 5 for 6 and keeps the other flags. The second table has registered
    // nothing, so each call below has to pass over the renderer without recording it.
    r->GetRendererData().flags = (r->GetRendererData().flags & ~kRendererTypeMask) | 6u;
    EXPECT_FALSE(other.IsRendererUpToDate(*r));
    other.AddRenderer(*r);
    other.UpdateRenderer(*r, jobData);
    other.UpdateAll(jobData);
    other.UpdateType(jobData, 6);
    EXPECT_TRUE(TakeUpdated().empty());
    // The fixture's table knows this renderer under type 5, so the code is restored before that
    // table is used or torn down.
    r->GetRendererData().flags = (r->GetRendererData().flags & ~kRendererTypeMask) | 5u;

    TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
    const RendererTransformUpdateTable::Entry& mesh = GetRendererTransformUpdateTable()->GetEntry(kRendererMesh);
    ASSERT_TRUE(mesh.registered);
    EXPECT_STREQ(dispatch.GetSystemName(mesh.system), "MeshRenderer");
    // The system's name follows the type code and not the callbacks: the test kind registered as 5
    // and so carries that code's name.
    EXPECT_STREQ(dispatch.GetSystemName(table->GetEntry(5).system), "TrailRenderer");
    // The mask has a single bit at the system's index; system 3, for example, would give 8.
    EXPECT_EQ(table->GetEntry(5).interestMask, uint64_t(1) << table->GetEntry(5).system);
    EXPECT_NE(table->GetKind3Mask() & (uint64_t(1) << table->GetEntry(5).system), 0u);
    EXPECT_EQ(dispatch.GetSystemMaskForInterests(kTransformChangeScale) & table->GetEntry(5).interestMask,
              table->GetEntry(5).interestMask);
}

namespace
{
int s_Prepared = 0;
int s_Finished = 0;
RendererUpdateContext* CountingPrepare(const RendererUpdateJobData& jobData, int count, uint32_t type)
{
    // Counts the call and forwards to the default, so the context is still created and finished by
    // its matching pair.
    ++s_Prepared;
    return DefaultRendererUpdatePrepare(jobData, count, type);
}
void CountingFinish(RendererUpdateContext* context, int count)
{
    ++s_Finished;
    DefaultRendererUpdateFinish(context, count);
}
bool s_OwnWork = false;
bool OwnWork() { return s_OwnWork; }
}

// A frame that moved none of a type's renderers runs none of its pass,
// unless the type has work of its own queued.
TEST_F(TransformTableTest, AFrameWithoutChangesPreparesOnlyTypesWithWorkOfTheirOwn)
{
    // Registers type 5 a second time, replacing the callbacks from SetUp with the counting ones.
    table->RegisterType(5, 0, &RecordUpdates, &CountingPrepare, &DefaultRendererUpdatePrepareSingle, &CountingFinish);
    TestRenderer* r = Add();
    table->UpdateAll(jobData);
    EXPECT_EQ(TakeUpdated(), std::vector<InstanceID>{r->GetInstanceID()});
    // The first pass ran because of the added renderer, so the counters restart before the idle
    // frame is measured.
    s_Prepared = s_Finished = 0;
    table->UpdateAll(jobData);
    EXPECT_EQ(s_Prepared, 0);
    EXPECT_EQ(s_Finished, 0);
    r->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, 1));
    table->UpdateAll(jobData);
    EXPECT_EQ(TakeUpdated(), std::vector<InstanceID>{r->GetInstanceID()});
    EXPECT_EQ(s_Prepared, 1);
    EXPECT_EQ(s_Finished, 1);

    // The check is installed but returns false, so an idle frame is still skipped and the count
    // stays at 1.
    table->SetOwnWorkCheck(5, &OwnWork);
    table->UpdateAll(jobData);
    EXPECT_EQ(s_Prepared, 1) << "none queued";
    // Now the pass runs although nothing moved: prepare and finish both reach 2 while no renderer
    // is recorded.
    s_OwnWork = true;
    table->UpdateAll(jobData);
    EXPECT_TRUE(TakeUpdated().empty());
    EXPECT_EQ(s_Prepared, 2);
    EXPECT_EQ(s_Finished, 2);
    s_OwnWork = false;
}

TEST(RendererTransformUpdateTable, CleanUpGivesEverySystemBack)
{
    TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
    // Each table takes two systems and gives them back when it is destroyed at the end of the
    // iteration. Systems are bits of a 64-bit mask, so if they were kept, 32 tables would use them
    // up and a later registration would get -1; 70 rounds go well past that.
    for (int i = 0; i < 70; ++i)
    {
        RendererTransformUpdateTable table(dispatch);
        // The single prepare function may be null here because the loop never calls
        // UpdateRenderer.
        table.RegisterType(3, 0, &RecordUpdates, &DefaultRendererUpdatePrepare, nullptr, &DefaultRendererUpdateFinish);
        table.RegisterType(7, 0, &RecordUpdates, &DefaultRendererUpdatePrepare, nullptr, &DefaultRendererUpdateFinish);
        ASSERT_NE(table.GetEntry(3).system, -1) << i;
        ASSERT_NE(table.GetEntry(7).system, -1) << i;
    }
}

}
