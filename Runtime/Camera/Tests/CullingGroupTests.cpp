/*
 * Drives culling groups from creation, through the shared active list, to the state byte each
 * sphere gets when a camera culls. The low seven bits of that byte hold a distance band and bit 7
 * says visible. Fixture tests make groups with NewGroup, hand them spheres and bands, run
 * CullCullingGroups over the list and read the states back. Two tests also call the band and
 * visibility loops directly, to compare results between paths. TearDown disposes what is left and
 * expects an empty list.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/InternalCall.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Export/Scripting/CoreScriptingBindings.h"

namespace
{
    // userData is the vector given at registration; entries of other log types are dropped, so a
    // test can compare the whole vector.
    void Capture(void* userData, const LogEntry& entry, LogType type, bool)
    {
        if (type == kLogTypeError)
            static_cast<std::vector<std::string>*>(userData)->push_back(entry.message);
    }
}

TEST(CullingGroup, DisposeFreesTheGroupAndIgnoresNull)
{
    // The count covers all live groups, so the checks compare against a starting value instead of
    // zero.
    const int before = CullingGroup::GetLiveCount();
    CullingGroup* group = CreateCullingGroup();
    EXPECT_EQ(CullingGroup::GetLiveCount(), before + 1);
    CullingGroup_Bindings::Dispose(group);
    EXPECT_EQ(CullingGroup::GetLiveCount(), before);
    CullingGroup_Bindings::Dispose(nullptr);
    EXPECT_EQ(CullingGroup::GetLiveCount(), before);
}

TEST(CullingGroup, FinalizerFailureSaysSoThenDisposes)
{
    std::vector<std::string> errors;
    RegisterLogCallback(&Capture, &errors);
    const int before = CullingGroup::GetLiveCount();
    CullingGroup_Bindings::FinalizerFailure(CreateCullingGroup());
    // The callback writes into a local vector, so it has to be gone before that vector goes out of
    // scope.
    UnregisterLogCallback(&Capture, &errors);
    EXPECT_EQ(CullingGroup::GetLiveCount(), before);
    EXPECT_EQ(errors, (std::vector<std::string>{"Culling group was not disposed. You have to call Dispose explicitly from the "
                                                "main thread. This will likely result in a crash."}));
}

TEST(CullingGroup, BindingsAreRegisteredUnderTheirManagedNames)
{
    RegisterServiceBindings();
    for (const char* name : {"VezozEngine.CullingGroup::DisposeInternal", "VezozEngine.CullingGroup::FinalizerFailure"})
        EXPECT_NE(mrt::FindInternalCall(name), nullptr) << name;
}

namespace
{
    // Owns its groups; spheres stay the fixture's, as they stay the game's.
    class CullingGroupStates : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            // Groups still active are disposed without being deactivated first, so the empty list
            // below also shows that disposal removes them. A test that disposes a group itself
            // must erase it from this vector, or it would be disposed twice.
            for (CullingGroup* group : groups)
                CullingGroup_Bindings::Dispose(group);
            EXPECT_TRUE(GetCullingGroupList().empty());
        }
        CullingGroup* NewGroup(bool active = true)
        {
            groups.push_back(CreateCullingGroup());
            groups.back()->SetActive(active);
            return groups.back();
        }
        // Spheres of radius r along +x at the given distances from the origin.
        static std::vector<float> SpheresAt(std::initializer_list<float> distances, float r = 1.0f)
        {
            std::vector<float> out;
            for (float d : distances)
                out.insert(out.end(), {d, 0.0f, 0.0f, r});
            return out;
        }
        // One plane x <= limit (nothing beyond it is visible).
        static RendererCullingParameters PlaneAt(float limit)
        {
            RendererCullingParameters p;
            // The normal points to -x, so the signed distance is limit - x: with limit 10, x = 3
            // gives 7 (inside) and x = 15 gives -5 (outside).
            p.cullingPlanes[0] = Plane(Vector3f(-1.0f, 0.0f, 0.0f), limit);
            p.cullingPlaneCount = 1;
            return p;
        }
        std::vector<CullingGroup*> groups;
        const RendererCullingParameters everything;
        static constexpr int32_t kCamera = 4242;
    };
}

TEST_F(CullingGroupStates, TheActiveListMovesItsLastEntryIntoAFreedSlot)
{
    CullingGroup* a = NewGroup();
    CullingGroup* b = NewGroup();
    CullingGroup* c = NewGroup();
    EXPECT_EQ(b->GetListIndex(), 1);
    // The list is {a, b, c}; freeing slot 0 moves c there and gives {c, b}. The index stored in c
    // must change with the move, or a later removal of c would hit the wrong slot.
    a->SetActive(false);
    EXPECT_EQ(GetCullingGroupList().size(), 2u);
    EXPECT_EQ(GetCullingGroupList()[0], c);
    EXPECT_EQ(c->GetListIndex(), 0);
    EXPECT_EQ(a->GetListIndex(), -1);
    a->SetActive(false);
    EXPECT_EQ(GetCullingGroupList().size(), 2u) << "removing twice changes nothing";
    c->SetActive(true);
    EXPECT_EQ(GetCullingGroupList().size(), 2u) << "adding twice changes nothing";
    b->SetActive(false);
    c->SetActive(false);
    EXPECT_TRUE(GetCullingGroupList().empty()) << "removing the only active group empties the list";
    // Destruction leaves the list too.
    b->SetActive(true);
    CullingGroup_Bindings::Dispose(b);
    // b is the second group made, so entry 1 is the pointer just disposed.
    groups.erase(groups.begin() + 1);
    EXPECT_TRUE(GetCullingGroupList().empty());
}

TEST_F(CullingGroupStates, BandsCountTheDistancesTheNearestSurfaceLiesBeyond)
{
    const float bands[] = {10.0f, 20.0f};
    struct Case
    {
        float distance;
        bool keepBeyond;
        uint8_t state;
    };
    // Radius 1: band 1 from 11 on, band 2 from 21 on; the last band drops bit 7 unless kept.
    const Case cases[] = {{5.0f, false, 0x80}, {11.0f, false, 0x80}, {11.5f, false, 0x81}, {15.0f, false, 0x81},
                          {25.0f, false, 0x02}, {25.0f, true, 0x82}, {21.0f, false, 0x81}};
    // The comparison is strict: at 11 the nearest surface is at 10, which is not beyond the band,
    // so the state is 0x80; at 11.5 it is at 10.5, giving band 1. At 25 the surface is at 24, past
    // both bands, so the state is 2 without bit 7 unless keepBeyond is set.
    for (const Case& c : cases)
    {
        std::vector<float> spheres = SpheresAt({c.distance});
        CullingGroup* group = NewGroup();
        group->SetBoundingSpheres(spheres.data(), 1);
        group->SetBoundingDistances(bands, 2);
        group->SetKeepBeyond(c.keepBeyond);
        CullCullingGroups(GetCullingGroupList(), everything, kCamera);
        EXPECT_EQ(group->GetState(0), c.state) << c.distance << " keep " << c.keepBeyond;
        // Takes the group off the list before its spheres vector ends with this iteration; the
        // next cull walks the list again.
        group->SetActive(false);
    }
}

TEST_F(CullingGroupStates, TheRemainderPathMatchesTheFourWidePath)
{
    const float bands[] = {2.0f, 4.0f, 8.0f};
    const Vector3f reference(1.0f, 2.0f, 3.0f);
    const std::vector<float> seven = {0, 0, 0, 1, 5, 2, 3, 0.5f, -7, 1, 9, 2, 12, 0, 3, 0, 4, 4, 4, 4, 1, 2, 3, 9,
                                      30, 0, 0, 0};
    std::vector<Vector4f> lanes;
    // The band loop takes each distance repeated in all four lanes, so one vector compares against
    // four spheres.
    for (float b : bands)
        lanes.push_back(Vector4f(b, b, b, b));
    uint8_t all[7];
    CullingGroupDistanceBands(seven.data(), 7, reference, lanes.data(), 3, all);
    // Each sphere alone (the remainder path only) and in threes from every offset.
    for (int32_t first = 0; first < 7; ++first)
        for (int32_t count : {1, 3})
        {
            if (first + count > 7)
                continue;
            // The fill value is no possible band here, so an untouched byte can be told from a
            // written one.
            uint8_t some[3] = {0xEE, 0xEE, 0xEE};
            CullingGroupDistanceBands(seven.data() + first * 4, count, reference, lanes.data(), 3, some);
            for (int32_t i = 0; i < count; ++i)
                EXPECT_EQ(some[i], all[first + i]) << first << "+" << i;
            if (count == 1)
            {
                EXPECT_EQ(some[1], 0xEE) << "only the real results are stored";
            }
        }
    // Sphere 0 is sqrt(14), about 3.74, from the reference; less its radius 1 that is 2.74, beyond
    // 2 but not 4. Sphere 6 is about 29.2 away, beyond all three.
    EXPECT_EQ(all[0], 1);
    EXPECT_EQ(all[6], 3);
}

TEST_F(CullingGroupStates, WithoutBandsOnlyTheVisibleBitChanges)
{
    const float bands[] = {10.0f};
    std::vector<float> spheres = SpheresAt({15.0f, 3.0f});
    CullingGroup* group = NewGroup();
    // Without this the sphere at 15, whose surface at 14 is past the last band, would lose bit 7
    // in the first cull.
    group->SetKeepBeyond(true);
    group->SetBoundingSpheres(spheres.data(), 2);
    group->SetBoundingDistances(bands, 1);
    CullCullingGroups(GetCullingGroupList(), everything, kCamera);
    EXPECT_EQ(group->GetState(0), 0x81);
    EXPECT_EQ(group->GetState(1), 0x80);

    group->SetBoundingDistances(nullptr, 0);
    // Only the near sphere lies inside x <= 10.
    CullCullingGroups(GetCullingGroupList(), PlaneAt(10.0f), kCamera);
    EXPECT_EQ(group->GetState(0), 0x01) << "the band bits stay from the last distance pass";
    EXPECT_EQ(group->GetState(1), 0x80);
    // A sphere touching the plane from outside still counts as visible.
    CullCullingGroups(GetCullingGroupList(), PlaneAt(14.0f), kCamera);
    EXPECT_EQ(group->GetState(0), 0x81);
}

TEST_F(CullingGroupStates, OnlyGroupsTargetingTheCameraAreReportedAndBoundGroupsOfOthersAreSkipped)
{
    // The target is given as an instance ID, so a live object with just a Transform can stand for
    // the camera.
    GameObject* other = CreateGameObjectWithComponents("Other camera", "Transform", nullptr);
    const int32_t otherID = other->GetInstanceID();
    std::vector<float> spheres = SpheresAt({1.0f, 2.0f, 3.0f});
    CullingGroup* mine = NewGroup();
    CullingGroup* gone = NewGroup();
    CullingGroup* bound = NewGroup();
    for (CullingGroup* g : {mine, gone, bound})
        g->SetBoundingSpheres(spheres.data(), 3);
    mine->SetTargetCamera(kCamera);
    // An id nothing has: a destroyed camera.
    gone->SetTargetCamera(0x7FFFFFF0);
    bound->SetTargetCamera(otherID);

    CullCullingGroups(GetCullingGroupList(), everything, kCamera);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(mine->GetState(i), 0x80);
        EXPECT_EQ(mine->GetPreviousState(i), 0x80) << "reported: the previous states follow";
        EXPECT_EQ(gone->GetState(i), 0x80) << "culled by every camera";
        EXPECT_EQ(gone->GetPreviousState(i), 0x00) << "but never reported";
        EXPECT_EQ(bound->GetState(i), 0x00) << "another live camera's group is not culled here";
    }
    // Culling under the bound group's own target now both fills its states and reports them.
    CullCullingGroups(GetCullingGroupList(), everything, otherID);
    EXPECT_EQ(bound->GetState(0), 0x80);
    EXPECT_EQ(bound->GetPreviousState(0), 0x80);
    DestroyObjectHighLevel(other, true);
}

TEST_F(CullingGroupStates, ManySpheresAcrossJobsGiveThePlainLoopsResults)
{
    const float bands[] = {50.0f, 100.0f, 400.0f, 800.0f};
    std::vector<float> first, second;
    for (int i = 0; i < 1500; ++i)
        first.insert(first.end(), {(float)(i % 97) * 9.0f, (float)(i % 13), (float)(i % 7) - 3.0f, (float)(i % 5)});
    // 333 is not a multiple of four, so the last sphere falls to the remainder path. Against x <=
    // 500, entry 300 (x = 500) is visible and entry 301 (x = 503, radius 0.5) is not.
    for (int i = 0; i < 333; ++i)
        second.insert(second.end(), {(float)i * 3.0f - 400.0f, 1.0f, 2.0f, 0.5f});
    CullingGroup* a = NewGroup();
    CullingGroup* b = NewGroup();
    a->SetBoundingSpheres(first.data(), 1500);
    a->SetBoundingDistances(bands, 4);
    b->SetBoundingSpheres(second.data(), 333);
    const RendererCullingParameters planes = PlaneAt(500.0f);
    CullCullingGroups(GetCullingGroupList(), planes, kCamera);

    std::vector<Vector4f> lanes;
    for (float d : bands)
        lanes.push_back(Vector4f(d, d, d, d));
    std::vector<uint8_t> expectA(1500), expectB(333, 0);
    // Repeats the group's steps in order: bands first, then bit 7 added by visibility. Sphere 50
    // at x = 450 ends as 0x83, sphere 60 at x = 540 as 0x03.
    CullingGroupDistanceBands(first.data(), 1500, Vector3f(0, 0, 0), lanes.data(), 4, expectA.data());
    CullingGroupVisibility(first.data(), 1500, planes, expectA.data());
    // The first group does not keep what lies beyond its last band, so band 4 loses bit 7; the
    // second has no bands and needs no such step.
    for (uint8_t& s : expectA)
        if ((s & 0x7F) >= 4)
            s &= 0x7F;
    CullingGroupVisibility(second.data(), 333, planes, expectB.data());
    for (int i = 0; i < 1500; ++i)
        ASSERT_EQ(a->GetState(i), expectA[(size_t)i]) << i;
    for (int i = 0; i < 333; ++i)
        ASSERT_EQ(b->GetState(i), expectB[(size_t)i]) << i;
}
