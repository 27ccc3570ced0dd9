/*
 * Drives the spawner, the named entry list and the uniform scale fixer through real game objects
 * and checks their return values, the scene and the error log. Spawner tests set mode and lifetime
 * fields and then call Spawn, pumping frames where a copy has to expire. The list and fixer tests
 * feed in bad input as well, such as a null entry or a zero scale, and expect a counted error
 * instead of an exception.
 */
#include "managed/common-framework/Core/ObjectSpawner.h"
#include "managed/common-framework/Core/Tests/CoreTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ObjectSpawnerTestsFile
{

using TallowinCommonCore::NamedEntry;
using TallowinCommonCore::NamedEntryList;
using TallowinCommonCore::ObjectSpawner;
using TallowinCommonCore::UniformScaleFixer;
using VezozEngine::GameObject;
using VezozEngine::Vector3;

using ObjectSpawnerTest = CoreTest::Fixture;

TEST_F(ObjectSpawnerTest, ActivatingItselfReturnsNoCopy)
{
    mrt::Ref<GameObject> go = NewGameObject("Spawner");
    mrt::Ref<ObjectSpawner> spawner = go->AddComponent<ObjectSpawner>();
    EXPECT_FALSE(go->get_activeSelf()) << "hidden on wake-up";
    spawner->mode = 1;
    // The null result here is a success: in mode 1 the spawner switches its own object on, so
    // there is no copy to hand back.
    EXPECT_FALSE(spawner->Spawn(Vector3(1, 2, 3)));
    EXPECT_TRUE(go->get_activeSelf());
    mrt::Ref<GameObject> target = NewGameObject("Target");
    spawner->SpawnAt(target->get_transform());
    EXPECT_EQ(target->get_transform()->get_childCount(), 0) << "nothing is parented";
    // Mode 7 also yields null, and a missing target given to SpawnAt ends in one logged error, not
    // a crash.
    spawner->mode = 7;
    EXPECT_FALSE(spawner->Spawn(Vector3(0, 0, 0)));
    spawner->SpawnAt(nullptr);
    EXPECT_EQ(Count(kLogTypeError, "no target"), 1u);
}

TEST_F(ObjectSpawnerTest, ACopyWithALifetimeGoesAwayAfterIt)
{
    mrt::Ref<GameObject> go = NewGameObject("Spawner");
    mrt::Ref<ObjectSpawner> spawner = go->AddComponent<ObjectSpawner>();
    mrt::Ref<ObjectSpawner> forever = spawner->Spawn(Vector3(1, 2, 3));
    ASSERT_TRUE(forever);
    // The copy was made by Spawn and not by NewGameObject, so its ID has to be added to the
    // fixture's list by hand.
    created.push_back(forever->GetInstanceID());
    EXPECT_TRUE(forever->get_CachedGameObject()->get_activeSelf());
    EXPECT_EQ(forever->get_CachedTransform()->get_position(), Vector3(1, 2, 3));
    EXPECT_FALSE(go->get_activeSelf()) << "the original stays hidden";

    spawner->timeActive = 0.5f;
    spawner->destroyAfterTime = true;
    mrt::Ref<ObjectSpawner> brief = spawner->Spawn(Vector3(0, 0, 0));
    ASSERT_TRUE(brief);
    // The game object is fetched while the copy is alive, because the component is gone with it
    // once the lifetime ends.
    mrt::Ref<GameObject> briefObject = brief->get_CachedGameObject();
    // Eight frames of 0.1 make 0.8, well past the timeActive of 0.5, so rounding in the frame
    // times cannot decide the result.
    for (int i = 0; i < 8; ++i)
        Frame(0.1f);
    EXPECT_FALSE(VezozEngine::Object::op_Implicit(briefObject)) << "destroyed after its time";
    EXPECT_TRUE(forever->get_CachedGameObject()->get_activeSelf()) << "no lifetime: active for good";
}

TEST_F(ObjectSpawnerTest, NamedEntriesAnswerMissesWithAReportAndNull)
{
    mrt::Ref<GameObject> go = NewGameObject("List");
    mrt::Ref<NamedEntryList> list = go->AddComponent<NamedEntryList>();
    ASSERT_TRUE(list->entries);
    mrt::Ref<NamedEntry> entry = mrt::New<NamedEntry>();
    entry->name = mrt::Str("a");
    entry->value = mrt::Str("value");
    list->entries->Add(entry);
    // A null entry makes index 1 valid but empty. With two entries, -1 and 2 are the nearest
    // indices out of range on either side, and they log a different error from the empty slot.
    list->entries->Add(nullptr);
    EXPECT_EQ(mrt::Cast<mrt::String>(list->GetByIndex(0))->ToUtf8(), "value");
    EXPECT_EQ(mrt::Cast<mrt::String>(list->GetByName(mrt::Str("a")))->ToUtf8(), "value");
    EXPECT_FALSE(list->GetByIndex(-1));
    EXPECT_FALSE(list->GetByIndex(2));
    EXPECT_EQ(Count(kLogTypeError, "no entry at index"), 2u);
    EXPECT_FALSE(list->GetByIndex(1));
    EXPECT_EQ(Count(kLogTypeError, "is empty"), 1u);
    EXPECT_FALSE(list->GetByName(mrt::Str("b")));
    EXPECT_EQ(Count(kLogTypeError, "\"b\""), 1u);
    list->AttachTemplateToChild();
    EXPECT_EQ(Count(kLogTypeError, "no component template"), 1u);
}

TEST_F(ObjectSpawnerTest, TheFixerMakesTheScaleUniformUnderItsReference)
{
    mrt::Ref<GameObject> parent = NewGameObject("Parent");
    mrt::Ref<GameObject> child = NewGameObject("Child");
    child->get_transform()->SetParent(parent->get_transform(), false);
    parent->get_transform()->set_localScale(Vector3(2, 4, 1));
    mrt::Ref<UniformScaleFixer> fixer = child->AddComponent<UniformScaleFixer>();
    fixer->set_reference(parent);
    fixer->Apply();
    // Parent scale times child scale has to be equal on each axis, with x as the measure: 2/2 = 1,
    // 2/4 = 0.5 and 2/1 = 2, so the product is 2 throughout.
    EXPECT_EQ(child->get_transform()->get_localScale(), Vector3(1, 0.5f, 2));
    child->get_transform()->set_localScale(Vector3(3, 3, 3));
    fixer->Apply();
    EXPECT_EQ(child->get_transform()->get_localScale(), Vector3(3, 3, 3)) << "once until reset";

    mrt::Ref<GameObject> top = NewGameObject("Top");
    parent->get_transform()->SetParent(top->get_transform(), false);
    top->get_transform()->set_localScale(Vector3(1, 0.5f, 2));
    // Apply has already run, so without this reset the next call would leave (3, 3, 3) in place.
    fixer->ResetDone();
    fixer->multiplyParents = true;
    fixer->set_reference(top);
    fixer->Apply();
    EXPECT_EQ(child->get_transform()->get_localScale(), Vector3(1, 1, 1)) << "the product of (2, 4, 1) and (1, 0.5, 2)";

    // A zero on one axis leaves nothing to divide by: the fixer logs one error and keeps the
    // previous scale.
    parent->get_transform()->set_localScale(Vector3(0, 1, 1));
    fixer->ResetDone();
    fixer->Apply();
    EXPECT_EQ(Count(kLogTypeError, "zero"), 1u);
    EXPECT_EQ(child->get_transform()->get_localScale(), Vector3(1, 1, 1));
}

}  // namespace ObjectSpawnerTestsFile
