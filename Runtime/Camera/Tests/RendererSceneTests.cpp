/*
 * Checks the global renderer scene: how it keeps node and bounds arrays dense, how it delays
 * changes while it is being iterated, and how it turns culling output into visibility messages. A
 * renderer's scene index is its place in those arrays, so a removal may give another renderer a
 * new index. The scene outlives a test, so counts and indices are taken relative to the node count
 * found in SetUp.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"

namespace RendererSceneTestsFile
{

namespace
{
class RendererSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Frames of earlier tests leave nothing seen behind.
        GetRendererScene().EndFrameVisibility();
        // One call does not suffice: a renderer seen since the previous call still counts as
        // visible after it and drops out at the next one.
        GetRendererScene().EndFrameVisibility();
        base = GetRendererScene().GetNodeCount();
    }
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyRendererObject(go);
    }
    TestRenderer* Add(const char* name)
    {
        objects.push_back(MakeRendererObject(name, {TestRenderer::GetTypeStatic(), VisibilityProbe::GetTypeStatic()}));
        return Get<TestRenderer>(objects.back());
    }
    static std::vector<std::string>& Messages(Renderer* r) { return Get<VisibilityProbe>(&r->GetGameObject())->messages; }
    // What a camera's culling reports, through the culling-output list the
    // scene listens on.
    static void See(std::vector<Renderer*> renderers)
    {
        std::vector<int32_t> indices;
        // The indices are read at the time of the call, so the renderers must be in the scene
        // then; one outside it would give -1.
        for (Renderer* r : renderers)
            indices.push_back(r->GetSceneIndex());
        RendererCullingOutput output;
        output.visibleDynamic = indices.data();
        output.dynamicCount = uint32_t(indices.size());
        GetCullingOutputCallbacks().Invoke(output);
    }
    RendererScene& scene = GetRendererScene();
    int32_t base = 0;
    std::vector<GameObject*> objects;
};
}

TEST_F(RendererSceneTest, RemovalMovesTheLastNodeIntoTheHole)
{
    TestRenderer* a = Add("A");
    TestRenderer* b = Add("B");
    TestRenderer* c = Add("C");
    ASSERT_EQ(a->GetSceneIndex(), base);
    // C's bounds get a distinct centre, which shows below that the box travels with the node when
    // C moves from base + 2 to base.
    scene.GetBounds()[base + 2] = AABB(Vector3f(7, 7, 7), Vector3f(1, 1, 1));
    a->SetEnabled(false);
    EXPECT_EQ(c->GetSceneIndex(), base);
    EXPECT_EQ(b->GetSceneIndex(), base + 1);
    EXPECT_EQ(scene.GetNodes()[base].renderer, static_cast<BaseRenderer*>(c));
    EXPECT_EQ(scene.GetBounds()[base].m_Center, Vector3f(7, 7, 7));
    EXPECT_EQ(scene.GetNodeCount(), base + 2);

    RendererLogCapture log;
    // -1 and the node count are the nearest values outside the valid range on either side.
    EXPECT_EQ(scene.RemoveRenderer(-1), nullptr);
    EXPECT_EQ(scene.RemoveRenderer(scene.GetNodeCount()), nullptr);
    EXPECT_EQ(log.Count("Invalid SceneHandle"), 2);
    EXPECT_EQ(scene.GetNodeCount(), base + 2);
}

TEST_F(RendererSceneTest, ChangesDuringIterationWaitForTheApplication)
{
    TestRenderer* a = Add("A");
    TestRenderer* b = Add("B");
    TestRenderer* c = Add("C");
    TestRenderer* d = Add("D");
    d->SetEnabled(false);
    TestRenderer* again = Add("again");

    scene.SetIterating(true);
    b->SetEnabled(false);
    a->SetEnabled(false);
    EXPECT_EQ(scene.GetNodeCount(), base + 4) << "nodes stay while iterating";
    EXPECT_TRUE(scene.GetNodes()[base].bits & kSceneNodeRemovalPending);
    d->SetEnabled(true);
    EXPECT_EQ(d->GetSceneIndex(), -1) << "the addition is queued";
    again->SetEnabled(false);
    again->SetEnabled(true);
    scene.SetIterating(false);
    scene.ApplyPendingChanges();

    // Removals from the highest handle down: B's hole is filled first.
    EXPECT_EQ(scene.GetNodeCount(), base + 3);
    EXPECT_EQ(scene.GetPendingAddCount() + scene.GetPendingRemovalCount(), 0u);
    int againNodes = 0;
    for (int32_t i = base; i < scene.GetNodeCount(); ++i)
    {
        // After the moves each renderer must still know its own slot, or a later removal would
        // take out the wrong node.
        EXPECT_EQ(static_cast<Renderer*>(scene.GetNodes()[i].renderer)->GetSceneIndex(), i);
        againNodes += scene.GetNodes()[i].renderer == static_cast<BaseRenderer*>(again);
    }
    EXPECT_EQ(againNodes, 1);
    EXPECT_NE(d->GetSceneIndex(), -1);
    EXPECT_TRUE(c->IsInScene());
    EXPECT_FALSE(a->IsInScene());
    EXPECT_FALSE(b->IsInScene());
}

TEST_F(RendererSceneTest, VisibilityMessagesOncePerChange)
{
    TestRenderer* r = Add("seen");
    TestRenderer* other = Add("other");
    See({r});
    See({r, other});
    EXPECT_EQ(Messages(r), std::vector<std::string>{"OnBecameVisible"}) << "two cameras, one frame";
    // Both were seen in this frame, so neither hears anything more yet. The second renderer goes
    // unseen in the next one and gets its message at the following call.
    scene.EndFrameVisibility();
    See({r});
    scene.EndFrameVisibility();
    EXPECT_EQ(Messages(r).size(), 1u) << "seen in consecutive frames";
    EXPECT_EQ(Messages(other), (std::vector<std::string>{"OnBecameVisible", "OnBecameInvisible"}));
    scene.EndFrameVisibility();
    EXPECT_EQ(Messages(r), (std::vector<std::string>{"OnBecameVisible", "OnBecameInvisible"}));
    EXPECT_FALSE(r->GetRendererData().flags & kRendererVisible);
}

}
