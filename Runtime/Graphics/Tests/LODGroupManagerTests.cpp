/*
 * Checks the choice of detail levels from camera distance, the timed fade between two levels, how
 * groups follow moved or scaled transforms, and the fade value of a single renderer. ThreeLevels
 * registers one group with a manager, and its Select places a camera at a distance and returns
 * that group's level mask and fade. Time is passed in as a number, so a test has to advance it by
 * more than a millisecond to get a fresh selection.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Graphics/LODGroupManager.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"
#include "Runtime/Transform/Transform.h"

namespace LODGroupManagerTestsFile
{

namespace
{
// Three levels that switch at 2, 4 and 10 units of relative distance.
struct ThreeLevels
{
    LODGroupManager manager;
    LODGroup group;
    uint32_t index = 0;

    explicit ThreeLevels(bool timed = false, Transform* transform = nullptr)
    {
        group.transform = transform;
        // With a transform the reference point lies one unit up, so that a change of scale moves
        // it and not just the size.
        group.localReferencePoint = Vector3f(0, transform != nullptr ? 1.0f : 0.0f, 0);
        // At world size 1 a level ends at 1 / height: 1 / 0.5 = 2, 1 / 0.25 = 4 and 1 / 0.1 = 10.
        const float heights[] = {0.5f, 0.25f, 0.1f};
        for (float h : heights)
        {
            LODGroup::LOD lod;
            lod.screenRelativeHeight = h;
            group.lods.push_back(lod);
        }
        if (timed)
        {
            group.fadeMode = kLODFadeCrossFade;
            group.animateCrossFading = true;
        }
        index = manager.AddGroup(&group);
        manager.UpdateGroupParameters(index, group, Vector3f(0, 0, 0), 1.0f);
    }

    // The group's mask and fade for a camera at this distance.
    std::pair<uint8_t, float> Select(float distance, double now, float deltaTime = 0.0f, int32_t camera = 1)
    {
        CameraLODParameters params;
        params.position = Vector3f(0, 0, -distance);
        params.fieldOfView = 60.0f;
        LODSelectionResults results = manager.GetCameraLODData(camera, params, deltaTime, now);
        return {results.masks[index], results.fades[index]};
    }
};

// 2 tan(30 degrees): relative distance per unit of camera distance.
const float kPerUnit = 2.0f * std::tan(3.14159265f / 6.0f);
}

TEST(LODGroupManager, SelectionFollowsDistanceBiasAndMaximumLevel)
{
    ThreeLevels lods;
    EXPECT_EQ(lods.manager.GetSelectionData(lods.index).maxDistance, 10.0f);
    struct Case
    {
        float bias;
        int32_t maximumLevel;
        float relativeDistance;
        uint8_t mask;
    };
    const Case cases[] = {
        {1, 0, 1.5f, 0b001}, {1, 0, 3.0f, 0b010}, {1, 0, 9.0f, 0b100}, {1, 0, 11.0f, 0},
        // Bias 2 halves the relative distance: the switches come at twice the distance.
        {2, 0, 3.0f, 0b001}, {2, 0, 7.9f, 0b010}, {2, 0, 19.0f, 0b100},
        // Level 1 first: LOD 0 is never chosen and the first bit is bit 1.
        {1, 1, 1.5f, 0b010}, {1, 1, 0.1f, 0b010},
    };
    double now = 10.0;
    for (const Case& c : cases)
    {
        lods.manager.SetLODBias(c.bias);
        lods.manager.SetMaximumLODLevel(c.maximumLevel);
        // Without this step, later cases would get the result stored for the first one.
        now += 1.0;
        EXPECT_EQ(lods.Select(c.relativeDistance / kPerUnit, now).first, c.mask)
            << c.bias << " " << c.maximumLevel << " " << c.relativeDistance;
    }
}

TEST(LODGroupManager, IdleCameraLosesItsDataAndResultsAreSharedWithinAMillisecond)
{
    ThreeLevels lods;
    lods.Select(3.0f / kPerUnit, 1.0);
    // Half a millisecond later the camera is near enough for level 0, yet the stored answer for
    // level 1 comes back.
    EXPECT_EQ(lods.Select(1.0f / kPerUnit, 1.0005).first, 0b010) << "recomputed at most once per millisecond";
    // About 0.4 seconds of idling keeps the camera's data and about 0.6 seconds drops it.
    // RemoveCamera, below, drops it at once.
    lods.manager.ExpireCameraData(1.4);
    EXPECT_EQ(lods.manager.GetCameraDataCount(), 1u);
    lods.manager.ExpireCameraData(1.6);
    EXPECT_EQ(lods.manager.GetCameraDataCount(), 0u);
    lods.Select(1.0f / kPerUnit, 2.0);
    lods.manager.RemoveCamera(1);
    EXPECT_EQ(lods.manager.GetCameraDataCount(), 0u);
}

TEST(LODGroupManager, TimedCrossFadeFromLOD0ToLOD1)
{
    ThreeLevels lods(true);
    EXPECT_EQ(lods.manager.GetSelectionData(lods.index).fadeParameters[0], kLODCrossFadeMarker);
    EXPECT_EQ(lods.manager.GetSelectionData(lods.index).fadeParameters[1], kLODCrossFadeMarkerFromPrevious);
    const float near = 1.0f / kPerUnit, far = 3.0f / kPerUnit;
    // Each update takes delta time / 0.5 = 0.25 off the fade.
    const float dt = 0.125f;
    EXPECT_EQ(lods.Select(near, 1.0, dt).first, 0b01);
    // The update that notices the switch starts the fade at 1 with both levels in the mask; its
    // own delta time is not taken off yet.
    std::pair<uint8_t, float> s = lods.Select(far, 1.1, dt);
    EXPECT_EQ(s.first, 0b11);
    EXPECT_FLOAT_EQ(s.second, 1.0f);
    double now = 1.1;
    for (float expected : {0.75f, 0.5f, 0.25f})
    {
        // The clock moves by 0.1 but the fade follows the delta time: 0.125 / 0.5 = 0.25, where
        // 0.1 would give 0.2.
        s = lods.Select(far, now += 0.1, dt);
        EXPECT_EQ(s.first, 0b11);
        EXPECT_FLOAT_EQ(s.second, expected);
    }
    // The fourth step reaches 0, which ends the fade and leaves level 1 alone in the mask.
    s = lods.Select(far, now += 0.1, dt);
    EXPECT_EQ(s.first, 0b10);
    EXPECT_EQ(s.second, 0.0f);
}

TEST(LODGroupManager, GroupsFollowTheirTransforms)
{
    GameObject* go = MakeRendererObject("lod", {});
    {
        // The inner block ends the manager and group before the game object that owns their
        // transform is destroyed.
        ThreeLevels lods(false, go->QueryTransform());
        const uint32_t index = lods.index;
        go->QueryTransform()->SetPosition(Vector3f(5, 0, 0));
        lods.manager.UpdateChangedGroups();
        EXPECT_EQ(lods.manager.GetSelectionData(index).worldReferencePoint, Vector3f(5, 1, 0));
        EXPECT_EQ(lods.manager.GetSelectionData(index).worldSize, 1.0f) << "a move keeps the size";
        // The point scales with its sign, 1 * -3 = -3, while the size takes the largest absolute
        // scale, 3. The last switch distance grows with the size: 10 * 3 = 30.
        go->QueryTransform()->SetLocalScaleNotify(Vector3f(1, -3, 2));
        lods.manager.UpdateChangedGroups();
        EXPECT_EQ(lods.manager.GetSelectionData(index).worldReferencePoint, Vector3f(5, -3, 0));
        EXPECT_EQ(lods.manager.GetSelectionData(index).worldSize, 3.0f);
        EXPECT_EQ(lods.manager.GetSelectionData(index).maxDistance, 30.0f);
    }
    DestroyRendererObject(go);
}

// Many moved groups are updated in blocks on the job workers; each gets its
// own point and no other.
TEST(LODGroupManager, ManyMovedGroupsFollowTheirTransforms)
{
    LODGroupManager manager;
    std::vector<GameObject*> objects;
    // Sized once and not grown afterwards, so the addresses passed to AddGroup stay valid.
    std::vector<LODGroup> groups(200);
    std::vector<uint32_t> indices;
    for (size_t i = 0; i < groups.size(); ++i)
    {
        objects.push_back(MakeRendererObject("lod", {}));
        groups[i].transform = objects.back()->QueryTransform();
        groups[i].localReferencePoint = Vector3f(0, 1, 0);
        groups[i].lods.resize(1);
        indices.push_back(manager.AddGroup(&groups[i]));
    }
    // Even entries move, and the added 1 gives group 0 a position that differs from an unmoved
    // one. Mixing moved and unmoved neighbours reveals a point written to the wrong index.
    for (size_t i = 0; i < groups.size(); i += 2)
        objects[i]->QueryTransform()->SetPosition(Vector3f(float(i) + 1.0f, 0, 0));
    manager.UpdateChangedGroups();
    for (size_t i = 0; i < groups.size(); ++i)
    {
        const Vector3f point = manager.GetSelectionData(indices[i]).worldReferencePoint;
        if (i % 2 == 0)
        {
            EXPECT_EQ(point, Vector3f(float(i) + 1.0f, 1, 0)) << i;
        }
        else
        {
            EXPECT_EQ(point.x, 0.0f) << "unmoved " << i;
        }
    }
    DestroyRendererObjects(objects);
}

TEST(LODGroupManager, CalculateLODFadeOfEachRenderer)
{
    struct Case
    {
        uint8_t rendererMask, groupMask;
        float fade, result;
    };
    // In a two-level fade the renderer of the lower bit gets the fade and the other gets 1 - fade,
    // so 0.2 gives 0.8. Results stay within 0.001 to 0.999, and 0.5 becomes 0.499. With a single
    // level in the group a positive fade is negated and a negative one gives 0. A renderer in both
    // levels, or a group mask of three bits, gives 0.
    const Case cases[] = {
        {0b01, 0b11, 0.2f, 0.2f},   {0b10, 0b11, 0.2f, 0.8f},   {0b01, 0b11, 0.0f, 0.001f},
        {0b01, 0b11, 0.5f, 0.499f}, {0b01, 0b11, 0.9995f, 0.999f}, {0b01, 0b11, 0.7f, 0.7f},
        {0b01, 0b01, 0.3f, -0.3f},  {0b01, 0b01, -0.5f, 0.0f},  {0b11, 0b11, 0.2f, 0.0f},
        {0b001, 0b111, 0.2f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CalculateLODFade(c.rendererMask, c.groupMask, c.fade), c.result)
            << int(c.rendererMask) << " " << int(c.groupMask) << " " << c.fade;
}

}
