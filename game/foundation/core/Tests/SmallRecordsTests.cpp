/*
 * Checks a few tiny value types and a sample scene that builds a skinned quad moved by an
 * animation clip. The value types need no engine, so they use plain tests. The scene runs on the
 * engine fixture, which steps a frame and then the legacy animation manager, and reads the bones'
 * local positions at known times.
 */
#include <gtest/gtest.h>

#include "Runtime/Director/Animation/LegacyAnimation.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "game/foundation/core/SmallRecords.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/Graphics/Renderer.h"
#include "game/foundation/core/Tests/GameTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace SmallRecordsTestsFile
{

using Game::EmptyContext;
using Game::IconKey;

TEST(SmallRecords, EmptyContextsAreAllEqual)
{
    auto a = mrt::New<EmptyContext>();
    auto b = mrt::New<EmptyContext>();
    EXPECT_TRUE(a->Equals(b.Get()));
    // A string that spells the type's name is still unequal: equality goes by type, not by text.
    EXPECT_FALSE(a->Equals(mrt::Str("EmptyContext").Get()));
    EXPECT_FALSE(a->Equals(nullptr));
    // Equal objects must hash alike, so the hash is one constant. The cast is there because
    // GetHashCode is signed and this value has its top bit set.
    EXPECT_EQ(static_cast<uint32_t>(a->GetHashCode()), 0xa6f0079eu);
}

TEST(SmallRecords, IconKeyNamesItsSprite)
{
    auto key = mrt::New<IconKey>(3, 12);
    EXPECT_EQ(key->value, 0);
    // The name is made of the two constructor arguments in their order; value, which starts at 0,
    // has no part in it.
    EXPECT_EQ(key->get_Name()->ToUtf8(), "icon_3_12");
    EXPECT_EQ(key->ToString()->ToUtf8(), "icon_3_12");
}

TEST(SmallRecords, TheMarkerAttributeIsAnAttributeWithoutFields)
{
    mrt::ClassInfo* marker = mrt::TypeOf<Game::GameMarkerAttribute>::Get();
    EXPECT_TRUE(marker->IsSubclassOf(mrt::TypeOf<mrt::Attribute>::Get()));
    // With no fields, the attribute's presence on a type is all it can say.
    EXPECT_TRUE(marker->Fields().empty());
    EXPECT_TRUE(mrt::New<Game::GameMarkerAttribute>());
}

}  // namespace SmallRecordsTestsFile

namespace SkinnedMeshSampleTestsFile
{
namespace VE = VezozEngine;

class SkinnedMeshSampleTest : public EngineTest::EngineFixture
{
protected:
    void AnimationFrame(float dt)
    {
        // The frame comes first, so a sample just added has built its clip before the animation
        // manager looks for it.
        Frame(dt);
        GetLegacyAnimationManager()->Update();
    }
};

TEST_F(SkinnedMeshSampleTest, TheQuadsLowerBoneSwaysThreeUnitsAndBack)
{
    mrt::Ref<VE::GameObject> go = NewGameObject("Sample");
    go->AddComponent<Game::SkinnedMeshSample>();
    // A frame of no length lets the sample set itself up with the clip still at time zero; the
    // times below count from here.
    AnimationFrame(0.0f);
    for (const std::string& line : TakeLog())
        ADD_FAILURE() << line;
    mrt::Ref<VE::Transform> lower = go->get_transform()->Find(mrt::Str(Game::SkinnedMeshSample::kLowerBoneName));
    mrt::Ref<VE::Transform> upper = go->get_transform()->Find(mrt::Str(Game::SkinnedMeshSample::kUpperBoneName));
    ASSERT_TRUE(lower);
    ASSERT_TRUE(upper);
    mrt::Ref<VE::SkinnedMeshRenderer> renderer = go->GetComponent<VE::SkinnedMeshRenderer>();
    ASSERT_TRUE(renderer);
    // The managed renderer holds a pointer to its native object, taken as the base Object first
    // and then cast down to the real type.
    auto* skinned = static_cast<SkinnedMeshRenderer*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(renderer.Get())));
    ASSERT_NE(skinned->GetMesh(), nullptr);
    EXPECT_EQ(skinned->GetMesh()->GetVertexCount(), 4u);
    EXPECT_EQ(skinned->GetBones().size(), 2u);
    ASSERT_TRUE(go->GetComponent<VE::Animation>()->GetState(mrt::Str(Game::SkinnedMeshSample::kClipName)));

    // Ten steps of 0.1 make one second. Their float sum is not exact, hence the tolerances below.
    for (int i = 0; i < 10; ++i)
        AnimationFrame(0.1f);
    EXPECT_NEAR(lower->get_localPosition().x, 3.0f, 1e-4f) << "the curve's peak at one second";
    // The upper bone has to stay at (0, 5) while the lower one sways, so the clip moves one bone
    // and not the whole object.
    EXPECT_NEAR(upper->get_localPosition().x, 0.0f, 1e-6f);
    EXPECT_NEAR(upper->get_localPosition().y, 5.0f, 1e-6f);
    for (int i = 0; i < 10; ++i)
        AnimationFrame(0.1f);
    EXPECT_NEAR(lower->get_localPosition().x, 0.0f, 1e-4f) << "back at two seconds, looping";
}
} // namespace SkinnedMeshSampleTestsFile
