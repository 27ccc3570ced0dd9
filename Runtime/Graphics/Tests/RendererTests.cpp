/*
 * Checks how a Renderer enters and leaves the renderer scene, packs its sorting key, bounds its
 * static batch and survives serialization. The fixture creates game objects through the support
 * helpers and destroys them after each test, while the tests compare renderer state with the
 * global scene's nodes. The stored-form test writes one renderer with unusual values, reads the
 * bytes back through the plain binary reader and the type tree reader, then remaps references and
 * feeds in oversized flag bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace RendererTestsFile
{

namespace
{
class RendererTest : public ::testing::Test
{
protected:
    // Every object is recorded here, so TearDown destroys it even when a failed ASSERT ends the
    // test early.
    GameObject* Make(const std::vector<const RuntimeTypeRecord*>& types)
    {
        objects.push_back(MakeRendererObject("renderer", types));
        return objects.back();
    }
    void TearDown() override { DestroyRendererObjects(objects); }
    // Tells the scene that one camera saw the renderer this frame.
    static void See(Renderer& renderer)
    {
        // The output points at this local, which therefore has to live until the report returns.
        // The renderer must be in the scene, or its index names no node.
        const int32_t index = renderer.GetSceneIndex();
        RendererCullingOutput output;
        output.visibleDynamic = &index;
        output.dynamicCount = 1;
        GetRendererScene().ReportBecameVisible(output);
    }
    std::vector<GameObject*> objects;
};
}

TEST_F(RendererTest, SceneMembershipFollowsEnabledActiveAndTheOwnerGate)
{
    GameObject* go = Make({TestRenderer::GetTypeStatic(), VisibilityProbe::GetTypeStatic()});
    TestRenderer* r = Get<TestRenderer>(go);
    VisibilityProbe* probe = Get<VisibilityProbe>(go);
    ASSERT_TRUE(r->IsInScene());
    // Later counts are compared with this baseline rather than a fixed number, since the scene is
    // global and may hold other nodes.
    const int32_t nodes = GetRendererScene().GetNodeCount();
    EXPECT_EQ(GetRendererScene().GetNodes()[r->GetSceneIndex()].renderer, static_cast<BaseRenderer*>(r));

    See(*r);
    EXPECT_TRUE(r->IsVisibleInScene());
    // Leaving the scene while visible must send OnBecameInvisible and clear the visible flag; the
    // probe sits on the same game object to catch both messages.
    r->SetEnabled(false);
    EXPECT_FALSE(r->IsInScene());
    EXPECT_EQ(GetRendererScene().GetNodeCount(), nodes - 1);
    EXPECT_EQ(probe->messages, (std::vector<std::string>{"OnBecameVisible", "OnBecameInvisible"}));
    EXPECT_FALSE(r->GetRendererData().flags & kRendererVisible);
    r->SetEnabled(true);
    EXPECT_TRUE(r->IsInScene());
    EXPECT_EQ(GetRendererScene().GetNodeCount(), nodes);
    EXPECT_EQ(probe->messages.size(), 2u) << "an invisible renderer leaves silently";

    go->SetActive(false);
    EXPECT_FALSE(r->IsInScene());
    // Enabling is not enough by itself: the object is still inactive, so this call must not add a
    // node. Only SetActive(true) below brings the renderer back.
    r->SetEnabled(true);
    EXPECT_FALSE(r->IsInScene()) << "an inactive object keeps its renderer out";
    go->SetActive(true);
    EXPECT_TRUE(r->IsInScene());
    // The third condition, switched off alone: the renderer stays enabled and its object active,
    // yet it has to leave.
    r->SetOwnerGate(false);
    EXPECT_FALSE(r->IsInScene());
    r->SetOwnerGate(true);
    EXPECT_TRUE(r->IsInScene());
}

TEST_F(RendererTest, SortingSettersValidateAndSkipUnchangedOrders)
{
    TestRenderer* r = Get<TestRenderer>(Make({TestRenderer::GetTypeStatic()}));
    RendererLogCapture log;
    const char* kInvalid =
        "Invalid layer id. Please use the unique id of the layer (which is not the same as its index in the list).";
    r->SetSortingOrder(-1);
    // The low half of the key holds the order plus 0x8000, so -1 becomes 0x7FFF, and the high half
    // is 0x8000 for layer 0. The offset lets an unsigned comparison sort negative orders before
    // positive ones.
    EXPECT_EQ(r->GetRendererData().sortingKey, 0x80007FFFu);
    r->SetSortingLayerID(0x7EADBEEF);
    // The repeated call logs again, so a rejected id is not remembered as the current one. Layer
    // and key keep their values.
    r->SetSortingLayerID(0x7EADBEEF);
    EXPECT_EQ(log.Count(kInvalid), 2);
    EXPECT_EQ(r->GetSortingLayer(), 0);
    EXPECT_EQ(r->GetRendererData().sortingKey, 0x80007FFFu);

    // The same order leaves a key that was set by other means alone.
    r->SetSortingData((uint64_t(0xFFFFF000u) << 32) | 0x12345678u);
    // The stored order is still -1, so the setter returns before rebuilding the key. Had it
    // rebuilt, the key would read 0x80007FFF again.
    r->SetSortingOrder(-1);
    EXPECT_EQ(r->GetRendererData().sortingKey, 0x12345678u);
    // 0x10005 keeps its low 16 bits, 5. That differs from -1, so the key is rebuilt with 0x8005 in
    // its low half and the layer's 0x8000 in its high half.
    r->SetSortingOrder(0x10005);
    EXPECT_EQ(r->GetSortingOrder(), 5) << "truncated to 16 bits";
    EXPECT_EQ(r->GetRendererData().sortingKey, 0x80008005u);
    r->SetSortingLayerID(0);
    EXPECT_EQ(log.Count(kInvalid), 2);
}

TEST_F(RendererTest, TwoRenderersOnOneObjectRegisterItOnceForParentChanges)
{
    GameObject* go = Make({TestRenderer::GetTypeStatic(), MeshRenderer::GetTypeStatic()});
    const InstanceID id = go->GetInstanceID();
    // The count belongs to the game object's id and not to a renderer, so it falls by one with
    // each renderer that is disabled and reaches zero only after the last.
    EXPECT_EQ(Renderer::GetParentHierarchyCount(id), 2u);
    Get<MeshRenderer>(go)->SetEnabled(false);
    EXPECT_EQ(Renderer::GetParentHierarchyCount(id), 1u);
    Get<TestRenderer>(go)->SetEnabled(false);
    EXPECT_EQ(Renderer::GetParentHierarchyCount(id), 0u);
}

TEST_F(RendererTest, MaterialCountBoundsTheStaticBatchAndAnUnresolvedRootDrawsWithIdentity)
{
    TestRenderer* r = Get<TestRenderer>(Make({TestRenderer::GetTypeStatic()}));
    r->SetMaterialCount(4);
    r->SetStaticBatchInfo(1, 4);
    // The batch began at submesh 1 with 4 submeshes. Shrinking to 2 materials cuts the count to 2
    // but leaves the first submesh at 1.
    r->SetMaterialCount(2);
    EXPECT_EQ(r->GetRendererData().subMeshCount, 2);
    EXPECT_EQ(r->GetRendererData().firstSubMesh, 1);
    // An id that belongs to no object: the root is set but cannot be found, so the shared identity
    // transform takes its place.
    r->SetStaticBatchRoot(987654);
    ASSERT_NE(GetInternalIdentityTransform(), nullptr);
    EXPECT_EQ(r->GetStaticBatchTransform(), GetInternalIdentityTransform());
    EXPECT_STREQ(GetInternalIdentityTransform()->GetGameObject().GetName(), "InternalIdentityTransform");
    EXPECT_EQ(GetInternalIdentityTransform()->GetGameObject().GetHideFlags(), 125u);
    // With the batch info reset, the renderer's own transform is used again instead of the
    // identity.
    r->ResetStaticBatchInfo();
    EXPECT_EQ(r->GetStaticBatchTransform(), r->GetGameObject().QueryTransform());
}

// Entries keep the culling mask of their scene, which a camera's scene mask
// (bit 63 unless a culling group narrows it) is tested against: a loaded
// scene's renderers stay visible.
TEST_F(RendererTest, SceneEntriesFollowTheirRootIntoAnotherScene)
{
    RuntimeSceneManager* scenes = GetSceneManagerPtr();
    if (scenes == nullptr || scenes->GetDontDestroyOnLoadScene() == nullptr)
        GTEST_SKIP() << "no scene to move to in this program";
    GameObject* root = Make({TestRenderer::GetTypeStatic()});
    GameObject* child = Make({TestRenderer::GetTypeStatic()});
    // Only the root is passed to DontDestroyOnLoad below, so the child's entry can change its mask
    // only by following the hierarchy.
    child->QueryTransform()->SetParent(root->QueryTransform());
    ASSERT_TRUE(scenes->DontDestroyOnLoad(*root));
    const uint64_t mask = scenes->GetDontDestroyOnLoadScene()->GetSceneCullingMask();
    for (GameObject* go : {root, child})
    {
        // The scene index is looked up after the move, so the check does not depend on the entry
        // keeping its place.
        const uint64_t entry = GetRendererScene().GetNodes()[Get<TestRenderer>(go)->GetSceneIndex()].scene;
        EXPECT_EQ(entry, mask);
        // Equality alone would also hold if both masks were zero, hence the separate test of the
        // bits.
        EXPECT_NE(entry & kNoSceneHandle, 0u) << "a camera's default scene mask must see the entry";
    }
}

namespace
{
// Every serialized field set away from its default.
void SetEverything(Renderer& r)
{
    RendererData& d = r.GetRendererData();
    // The type bits are kept because they say which kind of renderer this is. The new values lie
    // in bits 6 to 18, and all other flag bits are cleared.
    d.flags = (d.flags & kRendererTypeMask) | (3u << 6) | (0u << 8) | (2u << 10) | (2u << 13) | (4u << 15);
    // The count comes first, since the slots must exist before they are filled. Slot 1 stays 0 to
    // cover an empty reference between two set ones.
    r.SetMaterialCount(3);
    r.SetMaterial(11, 0);
    r.SetMaterial(0, 1);
    r.SetMaterial(13, 2);
    d.renderingLayerMask = 0xF0F0;
    d.rendererPriority = -7;
    d.lightmapIndex = 3;
    d.dynamicLightmapIndex = 4;
    d.lightmapST = Vector4f(0.5f, 0.25f, 0.125f, 2);
    d.dynamicLightmapST = Vector4f(1, 2, 3, 4);
    r.SetStaticBatchInfo(2, 1);
    r.SetStaticBatchRoot(21);
    r.SetSortingOrder(-300);
}

struct RemapAll : GenerateIDFunctor
{
    // Shifts each id by 1000, so 11 becomes 1011, while 0 stays 0 because an empty reference must
    // not turn into an object.
    std::vector<int32_t> seen;
    int32_t GenerateInstanceID(int32_t id, uint32_t) override
    {
        seen.push_back(id);
        return id == 0 ? 0 : id + 1000;
    }
};

// The bytes of the renderer's "m_CastShadows" field: where two writes that
// differ only in it differ.
size_t CastShadowsOffset(Renderer& r)
{
    // Writes the renderer with shadow modes 1 and 2, which both fit the field, and returns the
    // first byte that differs. The flags are put back before the search, so the caller's renderer
    // is unchanged. A result of 0 means no difference was found, and the caller rejects it.
    dynamic_array<uint8_t> a(kMemTempAlloc), b(kMemTempAlloc);
    RendererData& d = r.GetRendererData();
    const uint32_t flags = d.flags;
    d.flags = (flags & ~kRendererShadowCastingMask) | (1u << 6);
    WriteObjectToVector(r, a);
    d.flags = (flags & ~kRendererShadowCastingMask) | (2u << 6);
    WriteObjectToVector(r, b);
    d.flags = flags;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return i;
    return 0;
}

// Two of the renderer's flag bytes, stored with too many bits.
struct WideFlagBytes
{
    uint8_t castShadows = 7;
    uint8_t lightProbeUsage = 9;
    static const char* GetTypeString() { return "TestRenderer"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The names have to match the renderer's own, as the type tree reader pairs stored fields
        // with members by name.
        transfer.Transfer(castShadows, "m_CastShadows");
        transfer.Transfer(lightProbeUsage, "m_LightProbeUsage");
    }
};
}

TEST_F(RendererTest, StoredFormRoundTripsThroughEveryVisitor)
{
    TestRenderer* source = Get<TestRenderer>(Make({TestRenderer::GetTypeStatic()}));
    SetEverything(*source);
    source->SetStaticBatchInfo(2, 1);
    TypeTree tree;
    BuildTypeTreeForValue(*source, "TestRenderer", tree);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*source, bytes);

    // These objects are made without a game object and are not in the fixture's list, which is why
    // the test destroys them itself at the end.
    TestRenderer* binary = CreateObjectOfType<TestRenderer>();
    TestRenderer* typed = CreateObjectOfType<TestRenderer>();
    // The binary reader takes the bytes in the order Transfer visits the fields; the typed one is
    // guided by the tree. Both must arrive at the same values.
    ASSERT_TRUE(ReadObjectFromVector(*binary, bytes));
    ASSERT_TRUE(ReadValueWithTypeTree(*typed, "TestRenderer", tree, bytes));
    for (TestRenderer* back : {binary, typed})
    {
        const RendererData& a = source->GetRendererData();
        const RendererData& b = back->GetRendererData();
        // 0x7FFC0 is bits 6 to 18, the range SetEverything fills. The type code below and the
        // runtime flags above are left out of the comparison.
        EXPECT_EQ(b.flags & 0x7FFC0u, a.flags & 0x7FFC0u);
        EXPECT_EQ(std::vector<InstanceID>(back->GetMaterialIDs().begin(), back->GetMaterialIDs().end()),
                  (std::vector<InstanceID>{11, 0, 13}));
        EXPECT_EQ(b.renderingLayerMask, 0xF0F0u);
        EXPECT_EQ(b.rendererPriority, -7);
        EXPECT_EQ(b.lightmapIndex, 3);
        EXPECT_EQ(b.dynamicLightmapIndex, 4);
        EXPECT_EQ(b.lightmapST, a.lightmapST);
        EXPECT_EQ(b.dynamicLightmapST, a.dynamicLightmapST);
        EXPECT_EQ(b.firstSubMesh, 2);
        EXPECT_EQ(b.subMeshCount, 1);
        EXPECT_EQ(back->GetSortingOrder(), -300);
        EXPECT_TRUE(back->GetEnabled());
        EXPECT_FALSE(back->IsInScene()) << "runtime fields stay as they were";
    }

    RemapAll remap;
    PPtrRemapVisitor visitor(0, true);
    visitor.SetFunctor(&remap);
    binary->TransferRemapPPtrs(visitor);
    EXPECT_EQ(binary->GetMaterial(0), 1011);
    EXPECT_EQ(binary->GetMaterial(1), 0);
    EXPECT_EQ(binary->GetMaterial(2), 1013);

    // Flag bytes read back masked to their widths, by both readers.
    const size_t offset = CastShadowsOffset(*source);
    ASSERT_NE(offset, 0u);
    bytes[offset] = 7;
    // Relies on the light probe byte lying four bytes after the shadow byte in the stream. A field
    // added or moved between them changes this distance.
    bytes[offset + 4] = 9;
    ASSERT_TRUE(ReadObjectFromVector(*binary, bytes));
    // 7 is binary 111 and the field is two bits wide, so 3 remains; 9 loses its bit of value 8 and
    // gives 1. Unmasked, the extra bits would spill into neighbouring flags.
    EXPECT_EQ(binary->GetRendererData().GetShadowCastingMode(), 3u);
    EXPECT_EQ(binary->GetRendererData().GetLightProbeUsage(), 1u);
    WideFlagBytes wide;
    TypeTree wideTree;
    BuildTypeTreeForValue(wide, "TestRenderer", wideTree);
    dynamic_array<uint8_t> wideBytes(kMemTempAlloc);
    WriteObjectToVector(wide, wideBytes);
    // A new object is needed here: the wide tree holds two fields, and the checks below look for
    // constructor values in the rest.
    TestRenderer* fresh = CreateObjectOfType<TestRenderer>();
    ASSERT_TRUE(ReadValueWithTypeTree(*fresh, "TestRenderer", wideTree, wideBytes));
    EXPECT_EQ(fresh->GetRendererData().GetShadowCastingMode(), 3u);
    EXPECT_EQ(fresh->GetRendererData().GetLightProbeUsage(), 1u);
    // Fields the file lacks keep the constructor's values.
    EXPECT_TRUE(fresh->GetRendererData().flags & kRendererDynamicOccludee);
    EXPECT_EQ(fresh->GetRendererData().rendererPriority, 0);
    for (TestRenderer* r : {binary, typed, fresh})
        DestroySingleObject(r);
}

}
