/*
 * Exercises the anchor manager, which counts references to transforms by instance ID and picks the
 * probe or the bounds a renderer samples with, and then the culling of reflection probes into a
 * visible list. The manager and the probe collection are global and shared by the tests, so each
 * test destroys the objects it creates. Probe data is filled by UpdateProbeData, which therefore
 * runs after the probes are set up and before their indices or boxes are read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace ReflectionProbeAnchorsTestsFile
{

ReflectionProbeAnchorManager& Anchors() { return *ReflectionProbeAnchorManager::Get(); }

TEST(ReflectionProbeAnchors, AnAnchorNotYetLoadedWaitsForTheFirstUpdateAfterItLoads)
{
    ASSERT_NE(ReflectionProbeAnchorManager::Get(), nullptr);
    // An id no loaded object holds: the anchor stays pending.
    GameObject* go = CreateGameObjectWithComponents("Anchor", "Transform", nullptr);
    Transform* transform = go->QueryTransform();
    transform->SetPosition(Vector3f(4, 5, 6));
    const int32_t unloaded = transform->GetInstanceID() + 1000000;
    Anchors().AddAnchor(unloaded);
    EXPECT_TRUE(Anchors().IsPending(unloaded));
    // An update retries nothing successfully here, since no object has this ID; the anchor must
    // stay pending and not be dropped.
    Anchors().Update();
    EXPECT_TRUE(Anchors().IsPending(unloaded)) << "still not loaded";
    Anchors().RemoveAnchor(unloaded);
    EXPECT_FALSE(Anchors().IsPending(unloaded));

    // A loaded one resolves at once and follows its transform's moves.
    Anchors().AddAnchor(transform->GetInstanceID());
    EXPECT_FALSE(Anchors().IsPending(transform->GetInstanceID()));
    EXPECT_EQ(Anchors().GetAnchorPosition(*transform), Vector3f(4, 5, 6));
    // The new position is read only after Update, the call that brings moved anchors up to date.
    transform->SetPosition(Vector3f(-1, 0, 2));
    Anchors().Update();
    EXPECT_EQ(Anchors().GetAnchorPosition(*transform), Vector3f(-1, 0, 2));
    Anchors().RemoveAnchor(transform->GetInstanceID());
    DestroyObjectHighLevel(go, true);
}

TEST(ReflectionProbeAnchors, AddedTwiceRemovedOnceStays)
{
    GameObject* go = CreateGameObjectWithComponents("Anchor", "Transform", nullptr);
    Transform* transform = go->QueryTransform();
    const int32_t id = transform->GetInstanceID();
    Anchors().AddAnchor(id);
    Anchors().AddAnchor(id);
    // Adding ID 0 must not disturb the count of the real anchor: two adds and one remove leave 2 -
    // 1 = 1.
    Anchors().AddAnchor(0);
    Anchors().RemoveAnchor(id);
    EXPECT_TRUE(Anchors().HasAnchor(*transform));
    EXPECT_EQ(Anchors().GetReferenceCount(id), 1);
    Anchors().RemoveAnchor(id);
    EXPECT_FALSE(Anchors().HasAnchor(*transform));
    // The count is already 0 here, and another remove must not take it to -1.
    Anchors().RemoveAnchor(id);
    EXPECT_EQ(Anchors().GetReferenceCount(id), 0) << "a surplus remove changes nothing";
    DestroyObjectHighLevel(go, true);
}

TEST(ReflectionProbeAnchors, AnAnchorWithAUsableProbeSamplesExactlyThatProbe)
{
    GameObject* probeObject = CreateGameObjectWithComponents("Probe", "Transform", "ReflectionProbe", nullptr);
    ReflectionProbe* probe = probeObject->QueryComponent<ReflectionProbe>();
    // The importance is set before UpdateProbeData, which also gives the probe the data index that
    // the sampling returns.
    probe->m_Importance = 5;
    GetReflectionProbes()->UpdateProbeData();
    ASSERT_NE(probe->m_DataIndex, -1);
    GameObject* plain = CreateGameObjectWithComponents("Plain", "Transform", nullptr);
    plain->QueryTransform()->SetPosition(Vector3f(7, 8, 9));
    Anchors().AddAnchor(plain->QueryTransform()->GetInstanceID());

    const AABB bounds(Vector3f(1, 2, 3), Vector3f(0.5f, 0.5f, 0.5f));
    AABB out;
    int32_t index = 0, importance = 0;
    // This transform was never added as an anchor; the usable probe on its object is enough. The
    // bounds stay the renderer's own, and only the index and importance come from the probe.
    Anchors().GetProbeSampleBounds(probeObject->QueryTransform(), bounds, out, index, importance);
    EXPECT_EQ(index, probe->m_DataIndex);
    EXPECT_EQ(importance, 5);
    EXPECT_EQ(out.m_Center, bounds.m_Center);

    Anchors().GetProbeSampleBounds(plain->QueryTransform(), bounds, out, index, importance);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(out.m_Center, Vector3f(7, 8, 9)) << "the anchor's position with the renderer's extents";
    EXPECT_EQ(out.m_Extent, bounds.m_Extent);

    // Without an anchor the renderer's bounds pass through, and -1 in both outputs says that no
    // probe was forced.
    Anchors().GetProbeSampleBounds(nullptr, bounds, out, index, importance);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(importance, -1);
    EXPECT_EQ(out.m_Center, bounds.m_Center);

    // The type is changed with no new UpdateProbeData, so a data index assigned earlier does not
    // by itself make the probe usable.
    probe->m_Type = 1;
    Anchors().GetProbeSampleBounds(probeObject->QueryTransform(), bounds, out, index, importance);
    EXPECT_EQ(index, -1) << "only cube probes are sampled";
    Anchors().RemoveAnchor(plain->QueryTransform()->GetInstanceID());
    DestroyObjectHighLevel(plain, true);
    DestroyObjectHighLevel(probeObject, true);
}

TEST(ReflectionProbeAnchors, CullingKeepsTheProbesInFrontOfThePlanesInCandidateOrder)
{
    std::vector<GameObject*> objects;
    for (int i = 0; i < 40; ++i)
    {
        GameObject* go = CreateGameObjectWithComponents("Probe", "Transform", "ReflectionProbe", nullptr);
        // The centres run from x = -200 to 190 in steps of 10, and a box of size 2 reaches 1 past
        // its centre. The box at -10 ends at -9, behind the plane at -5, while the one at 0 is
        // kept.
        go->QueryTransform()->SetPosition(Vector3f(float(i * 10 - 200), 0, 0));
        go->QueryComponent<ReflectionProbe>()->m_BoxSize = Vector3f(2, 2, 2);
        objects.push_back(go);
    }
    ReflectionProbes& manager = *GetReflectionProbes();
    manager.UpdateProbeData();
    const ReflectionProbeDataBlock& data = manager.GetProbeData();
    ASSERT_EQ(data.boxes.size(), 40u);
    // Keep x >= -5 (0 <= x + 5).
    const Plane planes[] = {Plane(Vector3f(1, 0, 0), 5.0f), Plane(Vector3f(0, 1, 0), 100.0f)};
    // Candidates go in descending order, so a result sorted by index would not match the expected
    // list.
    std::vector<int32_t> candidates;
    for (int32_t i = 39; i >= 0; --i)
        candidates.push_back(i);
    // The output has room for every candidate, as all of them may pass. The fillers -9 and -1 are
    // no valid results, so values the job failed to write would show up.
    std::vector<int32_t> output(candidates.size(), -9);
    int32_t outputCount = -1;
    JobFence fence;
    CullReflectionProbes(fence, planes, 2, data, candidates.data(), (int32_t)candidates.size(), output.data(), &outputCount);
    // The job writes to these local buffers, so it must finish before they are read.
    SyncFence(fence);
    std::vector<int32_t> expected;
    for (int32_t c : candidates)
        if (data.boxes[(size_t)c].center.x + 1.0f >= -5.0f)
            expected.push_back(c);
    ASSERT_EQ(outputCount, (int32_t)expected.size());
    EXPECT_EQ(std::vector<int32_t>(output.begin(), output.begin() + outputCount), expected);

    dynamic_array<VisibleReflectionProbe> visible(kMemTempAlloc);
    // Names the first kept probe alone, so the first visible entry is marked and the second is
    // not.
    const int32_t bits[] = {expected[0]};
    CollectVisibleReflectionProbes(visible, const_cast<ReflectionProbeDataBlock&>(data), output.data(), outputCount, bits, 1);
    ASSERT_EQ(visible.size(), expected.size());
    EXPECT_TRUE(visible[0].inBitSet);
    EXPECT_FALSE(visible[1].inBitSet);
    EXPECT_EQ(visible[0].index, expected[0]);

    int32_t none = -1;
    JobFence empty;
    // The count is read with no sync in between, so for zero candidates it must be written by the
    // time the call returns.
    CullReflectionProbes(empty, planes, 2, data, candidates.data(), 0, output.data(), &none);
    EXPECT_EQ(none, 0);
    for (GameObject* go : objects)
        DestroyObjectHighLevel(go, true);
}

}
