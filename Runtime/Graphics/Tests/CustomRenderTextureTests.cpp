/*
 * Drives custom render textures through their manager and through direct ticks, then judges them
 * by what the recording device saw and by their image change counters. Requests are queued on the
 * manager or the texture and take effect in UpdateAll, whereas Tick alone is enough to rebuild the
 * zone batches and the second buffer. Tests that measure a request first run UpdateAll once, then
 * take a baseline count or clear the recording, so that start-up work is not counted. The
 * remaining tests cover the zone layout, the dependencies that materials create and the return of
 * the device resources.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Runtime/Graphics/CustomRenderTexture.h"
#include "Runtime/Graphics/CustomRenderTextureManager.h"
#include "Runtime/Graphics/Tests/RenderTextureTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/VezozPropertySheet.h"

namespace CustomRenderTextureTestsFile
{

typedef CustomRenderTextureUpdateZone Zone;

// Pass -1 means that the zone uses the texture's own shader pass.
Zone MakeZone(const Vector3f& center, const Vector3f& size, int32_t pass = -1, bool swap = false)
{
    Zone z;
    z.center = center;
    z.size = size;
    z.passIndex = pass;
    z.needSwap = swap;
    return z;
}

class CustomRenderTextureTest : public RenderTextureTest
{
protected:
    void SetUp() override
    {
        RenderTextureTest::SetUp();
        ASSERT_NE(GetCustomRenderTextureManager(), nullptr) << "made with the rendering module";
        manager = GetCustomRenderTextureManager();
    }
    // The dimension values used here are 2 for a 2D texture, 3 for a volume and 4 for a cube.
    // Depth matters to the volumes, which pass 16 slices.
    CustomRenderTexture* NewCustom(int32_t dimension = 2, int32_t depth = 1, int32_t size = 16)
    {
        CustomRenderTexture* t = CreateObjectOfType<CustomRenderTexture>();
        t->Reset();
        t->SetWidth(size);
        t->SetHeight(size);
        t->SetDepthFormat(0);
        t->SetDimension(dimension);
        t->SetVolumeDepth(depth);
        made.push_back(t);
        return t;
    }
    Material* NewMaterialReading(Texture* texture)
    {
        Material* m = Material::CreateEmpty();
        made.push_back(m);
        // The link is stored as an instance ID in the saved properties, and a texture sees it once
        // RefreshMaterialState has read its material. Passing null gives a material that reads no
        // texture.
        if (texture != nullptr)
            m->GetSavedProperties().GetTexEnv(GetPropertyNameId("_Source")).m_Texture.SetInstanceID(texture->GetInstanceID());
        return m;
    }
    // The faces and slices the texture was activated for, in order.
    std::vector<std::pair<int32_t, int32_t>> Activations(RenderTexture* t)
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        // Setups are matched by their first colour surface, so activations of other targets in the
        // same update are left out. Setups without a colour target are skipped before the array is
        // read.
        for (const RenderTargetSetup& setup : device.setups)
            if (setup.colorCount > 0 && setup.color[0] == t->GetColorSurface())
                out.push_back({setup.cubemapFace, setup.depthSlice});
        return out;
    }
    size_t Count(const char* name)
    {
        size_t n = 0;
        for (const RecordingGfxDevice::Call& call : device.calls)
            n += std::string(call.name) == name;
        return n;
    }

    CustomRenderTextureManager* manager = nullptr;
};

TEST_F(CustomRenderTextureTest, UpdateAndInitialisationRequestsFollowTheirModes)
{
    CustomRenderTexture* t = NewCustom();
    // This update comes before the baseline is read, so the difference of 2 below comes from the
    // two requests alone.
    manager->UpdateAll(true);
    const int32_t changes = t->GetImageChangeCount();
    manager->QueueUpdate(*t, 1);
    manager->QueueUpdate(*t, 1);
    manager->UpdateAll(true);
    EXPECT_EQ(t->GetImageChangeCount(), changes + 2) << "two requests, two updates in one frame";

    device.calls.clear();
    // The manager and the texture offer two ways to ask for the same thing. Both lead to one queue
    // entry, so the texture is cleared once.
    manager->QueueInitialization(*t);
    t->RequestInitialise();
    EXPECT_EQ(manager->GetPendingInitializationCount(), 1u);
    manager->UpdateAll(true);
    EXPECT_EQ(Count("Clear"), 1u) << "initialised once, by the colour without a material or texture";

    // The modes are set before the requests, because a texture in these modes turns explicit
    // requests away: neither queue grows. With a period of 100 the update that follows leaves its
    // image unchanged as well.
    CustomRenderTexture* periodic = NewCustom();
    periodic->SetUpdateMode(1);
    periodic->SetUpdatePeriod(100.0f);
    periodic->SetInitializationMode(1);
    manager->QueueUpdate(*periodic, 1);
    periodic->RequestUpdate(3);
    manager->QueueInitialization(*periodic);
    EXPECT_EQ(manager->GetPendingUpdateCount(), 0u);
    EXPECT_EQ(manager->GetPendingInitializationCount(), 0u);
    manager->UpdateAll(true);
    EXPECT_EQ(periodic->GetImageChangeCount(), 0) << "its period has not passed";
}

TEST_F(CustomRenderTextureTest, UpdatesCoverTheMaskedCubeFacesAndTheZonesSlicesOfAVolume)
{
    CustomRenderTexture* cube = NewCustom(4);
    // Bits 0 and 1 are set, so faces 0 and 1 are drawn and the other four are skipped.
    cube->SetCubemapFaceMask(0x3);
    manager->UpdateAll(true);
    device.setups.clear();
    manager->QueueUpdate(*cube, 1);
    manager->UpdateAll(true);
    EXPECT_EQ(Activations(cube), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 0}}));

    const struct
    {
        std::vector<Zone> zones;
        int32_t space;
        // The slices expected to be drawn, from first up to but not including end.
        int32_t first, end;
    } cases[] = {
        {{}, 0, 0, 16},
        {{MakeZone(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(1, 1, 0.25f))}, 0, 6, 10},
        {{MakeZone(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(1, 1, 0.25f)), MakeZone(Vector3f(0.5f, 0.5f, 0.1f), Vector3f(1, 1, 0.1f))},
         0, 0, 10},
        {{MakeZone(Vector3f(8, 8, 2), Vector3f(16, 16, 2))}, 1, 1, 3},
        // Reaching past either end of the volume: only its own slices.
        {{MakeZone(Vector3f(0.5f, 0.5f, 0.95f), Vector3f(1, 1, 0.25f))}, 0, 13, 16},
        {{MakeZone(Vector3f(0.5f, 0.5f, 0.0f), Vector3f(1, 1, 0.5f))}, 0, 0, 4},
        // Wholly outside: nothing drawn, the image still counts a change.
        {{MakeZone(Vector3f(0.5f, 0.5f, -2.0f), Vector3f(1, 1, 0.25f))}, 0, 0, 0},
    };
    // A zone spans its centre plus and minus half its size, scaled by the 16 slices in space 0 and
    // taken as slices in space 1. Centre 0.5 with size 0.25 gives 0.375 to 0.625, slices 6 to 9;
    // centre 2 with size 2 in space 1 gives slices 1 and 2. Partly covered slices count: 0.825 *
    // 16 = 13.2 starts at slice 13. Two zones give one range from the lowest start to the highest
    // end, so the slices in the gap between them are activated too.
    for (const auto& c : cases)
    {
        CustomRenderTexture* volume = NewCustom(3, 16);
        volume->SetUpdateZones(c.zones);
        volume->SetUpdateZoneSpace(c.space);
        manager->UpdateAll(true);
        device.setups.clear();
        const int32_t changes = volume->GetImageChangeCount();
        manager->QueueUpdate(*volume, 1);
        manager->UpdateAll(true);
        std::vector<std::pair<int32_t, int32_t>> expected;
        // A volume's slices are activated with face -1, unlike the cube above, which names its
        // face and keeps slice 0.
        for (int32_t slice = c.first; slice < c.end; ++slice)
            expected.push_back({-1, slice});
        EXPECT_EQ(Activations(volume), expected) << c.first << " to " << c.end;
        EXPECT_EQ(volume->GetImageChangeCount(), changes + 1);
    }
}

TEST_F(CustomRenderTextureTest, ZonesFormBatchesOfSixteenWithOnePassAndWrapAcrossTheEdges)
{
    CustomRenderTexture* t = NewCustom(2, 1, 256);
    t->SetShaderPass(2);
    // Tick is enough to rebuild the batches, so no request has to be queued in this test.
    t->Tick(0.0f);
    ASSERT_EQ(t->GetZoneBatches().size(), 1u);
    EXPECT_EQ(t->GetZoneBatches()[0].zoneCount, 1);
    EXPECT_EQ(t->GetZoneCenters()[0], Vector4f(0.5f, 0.5f, 0.5f, 0.0f)) << "one zone covers the texture";

    // Twenty equal zones exceed the limit of sixteen for a batch and split into 16 and 4.
    // Primitive IDs keep counting across the split, so the last zone has index 19.
    std::vector<Zone> zones(20, MakeZone(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0.1f, 0.1f, 1)));
    zones[3].passIndex = 2;  // the texture's own pass agrees with -1
    t->SetUpdateZones(zones);
    t->Tick(0.0f);
    ASSERT_EQ(t->GetZoneBatches().size(), 2u);
    EXPECT_EQ(t->GetZoneBatches()[0].zoneCount, 16);
    EXPECT_EQ(t->GetZoneBatches()[1].zoneCount, 4);
    EXPECT_EQ(t->GetZonePrimitiveIDs()[19], 19);

    // Zone 0 keeps the texture's pass 2, zone 1 has the same pass but asks for a swap, and zone 2
    // has pass 1. No two neighbours can share a batch, hence three batches.
    zones.resize(3);
    zones[1].needSwap = true;
    zones[2].passIndex = 1;
    t->SetUpdateZones(zones);
    t->Tick(0.0f);
    ASSERT_EQ(t->GetZoneBatches().size(), 3u) << "a swap and another pass each start a batch";
    EXPECT_TRUE(t->GetZoneBatches()[1].needSwap);
    EXPECT_EQ(t->GetZoneBatches()[2].pass, 1);

    // Both zones cross the right edge, one in each space. The first reaches 0.95 + 0.1 = 1.05, so
    // its copy is centred at 0.95 - 1 = -0.05. The second reaches 243.2 + 25.6 = 268.8 on a
    // texture 256 wide, so its copy is at 243.2 - 256 = -12.8. Neither crosses an edge in y, so
    // one copy is enough.
    const struct { int32_t space; Zone zone; float copyX; } wraps[] = {
        {0, MakeZone(Vector3f(0.95f, 0.5f, 0.5f), Vector3f(0.2f, 0.2f, 1)), -0.05f},
        {1, MakeZone(Vector3f(243.2f, 128, 0.5f), Vector3f(51.2f, 51.2f, 1)), -12.8f},
    };
    t->SetWrapUpdateZones(true);
    for (const auto& w : wraps)
    {
        t->SetUpdateZoneSpace(w.space);
        t->SetUpdateZones({w.zone});
        t->Tick(0.0f);
        ASSERT_EQ(t->GetZoneCenters().size(), 2u) << w.space;
        EXPECT_NEAR(t->GetZoneCenters()[1].x, w.copyX, 1e-4f);
        EXPECT_EQ(t->GetZoneCenters()[1].y, w.zone.center.y);
        EXPECT_EQ(t->GetZonePrimitiveIDs()[1], 0) << "the copy keeps its zone's index";
    }
}

TEST_F(CustomRenderTextureTest, ADoubleBufferedTextureRemakesItsSecondBufferWhenItsSettingsChange)
{
    CustomRenderTexture* t = NewCustom();
    t->SetName("Water");
    t->SetDoubleBuffered(true);
    t->Tick(0.0f);
    RenderTexture* second = t->GetSecondBuffer();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetName(), "Water_2");
    EXPECT_EQ(second->GetHideFlags(), 61u);
    EXPECT_TRUE(second->IsCreated());
    // While double buffering is on, drawing goes to the second buffer and not to the texture
    // itself.
    EXPECT_EQ(t->GetDrawTarget(), second);
    // The ID is kept instead of the pointer because the buffer is destroyed below, and an ID can
    // still be compared and resolved after that.
    const InstanceID first = second->GetInstanceID();
    t->Tick(0.0f);
    EXPECT_EQ(t->GetSecondBuffer()->GetInstanceID(), first) << "kept while it matches";

    t->Release();
    t->SetSRGBReadWrite(true);
    t->Tick(0.0f);
    ASSERT_NE(t->GetSecondBuffer(), nullptr);
    EXPECT_NE(t->GetSecondBuffer()->GetInstanceID(), first);
    EXPECT_TRUE((t->GetSecondBuffer()->GetDesc().flags & kRTFlagSRGB) != 0);
    EXPECT_EQ(PPtr<Object>(first).Resolve(), nullptr) << "the old one is gone";

    t->SetDoubleBuffered(false);
    t->Tick(0.0f);
    EXPECT_EQ(t->GetSecondBuffer(), nullptr);
    EXPECT_EQ(t->GetDrawTarget(), t);
}

// The chain is a reads b and b reads c, with a fourth texture that reads itself.
TEST_F(CustomRenderTextureTest, DependenciesFollowTheMaterialsAndOrderTheUpdates)
{
    CustomRenderTexture* a = NewCustom();
    CustomRenderTexture* b = NewCustom();
    CustomRenderTexture* c = NewCustom();
    CustomRenderTexture* self = NewCustom();
    a->SetMaterial(NewMaterialReading(b));
    b->SetMaterial(NewMaterialReading(c));
    c->SetMaterial(NewMaterialReading(nullptr));
    self->SetMaterial(NewMaterialReading(self));
    // The links come from the materials, so this must run on the textures before their
    // dependencies are asked for.
    for (CustomRenderTexture* t : {a, b, c, self})
        t->RefreshMaterialState();
    // Dependencies are followed through the chain, so a depends on c although its material names
    // only b. Dependents are direct: c lists b but not a.
    EXPECT_EQ(a->CollectDependencies(), (std::set<InstanceID>{b->GetInstanceID(), c->GetInstanceID()}));
    EXPECT_TRUE(self->CollectDependencies().empty()) << "a texture reading itself depends on nothing";
    EXPECT_EQ(c->GetDependents(), std::set<InstanceID>{b->GetInstanceID()});

    // Starts with readers ahead of what they read. Sorting must move c before b and b before a;
    // the self-reading texture has no constraint, so its place is not checked.
    std::vector<CustomRenderTexture*> order = {a, self, b, c};
    CustomRenderTextureManager::SortByDependencies(order);
    auto at = [&](CustomRenderTexture* t) { return std::find(order.begin(), order.end(), t) - order.begin(); };
    EXPECT_LT(at(c), at(b));
    EXPECT_LT(at(b), at(a));

    // Destroying a read texture removes it from its reader's set.
    Forget(c);
    DestroySingleObject(c);
    // The material of b read nothing but c, so the set is left empty.
    EXPECT_TRUE(b->GetReadTextures().empty());
}

TEST_F(CustomRenderTextureTest, AfterTheDeviceResourcesCameBackEveryTextureIsInitialisedOnceAndUpdatedPerReinitialisation)
{
    CustomRenderTexture* a = NewCustom();
    CustomRenderTexture* b = NewCustom(4);
    manager->UpdateAll(true);
    const int32_t changesA = a->GetImageChangeCount(), changesB = b->GetImageChangeCount();
    device.calls.clear();
    // Two calls in a row show how the queues differ: a repeated initialisation merges with the
    // pending one, while updates add up.
    manager->ReinitializeAll();
    manager->ReinitializeAll();
    EXPECT_EQ(manager->GetPendingInitializationCount(), 2u) << "an initialisation is queued once";
    manager->UpdateAll(true);
    EXPECT_EQ(Count("Clear"), 1u + 6u) << "the 2D texture and each cube face, cleared to their colour";
    EXPECT_EQ(a->GetImageChangeCount(), changesA + 2) << "each reinitialisation queued one update";
    EXPECT_EQ(b->GetImageChangeCount(), changesB + 2);
    EXPECT_EQ(manager->GetPendingUpdateCount(), 0u);
}

}  // namespace CustomRenderTextureTestsFile
