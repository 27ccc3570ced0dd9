/*
 * Checks deep copies of engine objects: a plain asset, whole game object trees, a component that
 * stands for its tree, and copies put under a parent or at a world pose. Trees are built with Make
 * and then cloned; a clone without a parent goes through Own so that TearDown destroys it, while a
 * clone placed under a parent is left to that parent's root. Checks on awake calls read an event
 * log shared with the test component, so it is cleared after the source is built and before the
 * clone is made. Other checks look straight into the transform hierarchy's arrays to pin order,
 * capacity and parent indices.
 */
#include "Runtime/GameCode/CloneObject.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/GameCode/Tests/GameCodeTestSupport.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

TEST(CloneObject, AssetCopyKeepsDataRemapsSelfReferencesAndKeepsOutsideOnes)
{
    GameCodeTestAsset* source = CreateObjectOfType<GameCodeTestAsset>();
    GameCodeTestObject* outside = NewGameCodeTestObject();
    source->SetName("Sword");
    source->value = 42;
    // One reference points at the asset itself and one at an unrelated object. A copy that left
    // both alone, or remapped both, would fail one of the two ID checks below.
    source->self = PPtr<Object>(source->GetInstanceID());
    source->other = PPtr<Object>(outside->GetInstanceID());

    Object* copy = CloneObject(*source);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, source);
    ASSERT_TRUE(copy->Is<GameCodeTestAsset>());
    GameCodeTestAsset* clone = static_cast<GameCodeTestAsset*>(copy);
    EXPECT_STREQ(clone->GetName(), "Sword(Clone)");
    EXPECT_STREQ(source->GetName(), "Sword");
    EXPECT_EQ(clone->value, 42);
    EXPECT_EQ(clone->self.GetInstanceID(), clone->GetInstanceID());
    EXPECT_EQ(clone->other.GetInstanceID(), outside->GetInstanceID());
    // The mode handed to the awake call of a clone; the component clones further down expect the
    // same value.
    EXPECT_EQ(clone->awakeMode, 4);
    EXPECT_LT(clone->GetInstanceID(), 0);

    DestroySingleObject(clone);
    DestroySingleObject(source);
    DestroySingleObject(outside);
}

TEST(CloneObject, BlockWriterKeepsOnlyTheBlocksOfTheLastLength)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    // Asking for block 3 first makes the writer hold blocks 0 to 3, so the count is 4 although one
    // block was locked. The two pointers bound the 256 bytes of that block.
    writer.LockBlock(3, begin, end);
    EXPECT_EQ(end - begin, 256);
    EXPECT_EQ(writer.GetBlockCount(), 4u);
    writer.UnlockBlock(3);
    EXPECT_EQ(writer.GetLockedBlocks(), 0);
    // 300 bytes need two blocks of 256, so completing drops blocks 2 and 3. The reported length
    // stays the exact 300, not the 512 bytes the two blocks could hold.
    EXPECT_TRUE(writer.CompleteWriting(300));
    EXPECT_EQ(writer.GetBlockCount(), 2u);
    EXPECT_EQ(writer.FileLength(), 300u);
    EXPECT_EQ(writer.PathName(), "MemoryStream");

    CloneRemapTable table(kMemTempAlloc);
    table.push_back(CloneRemapPair{-10, -50});
    table.push_back(CloneRemapPair{4, -52});
    RemapFunctorTempRemapTable functor(table);
    EXPECT_EQ(functor.GenerateInstanceID(-10, 0), -50);
    EXPECT_EQ(functor.GenerateInstanceID(4, 0), -52);
    // An ID without a pair in the table comes back unchanged, which is what keeps references to
    // objects outside the copy intact. The null ID 0 also stays 0.
    EXPECT_EQ(functor.GenerateInstanceID(7, 0), 7);
    EXPECT_EQ(functor.GenerateInstanceID(0, 0), 0);
}

namespace
{
    class CloneHierarchyTest : public ::testing::Test
    {
    protected:
        void SetUp() override { GameCodeTestEvents().clear(); }
        void TearDown() override
        {
            // IDs are stored instead of pointers because a test may already have destroyed an
            // object. The lookup then gives null and the entry is skipped.
            for (InstanceID id : owned)
                if (Object* object = FindObjectInRegistry(id))
                {
                    // A game object goes through the high-level path, which takes its components
                    // and children with it; other recorded objects are destroyed singly.
                    if (object->Is<GameObject>())
                        DestroyObjectHighLevel(object, false);
                    else
                        DestroySingleObject(object);
                }
        }
        // Creates the transform kind first and the test component second, an order the component
        // index checks rely on. Only a parentless object is recorded in owned, since a child is
        // destroyed together with its root.
        GameObject* Make(const char* name, GameObject* parent = nullptr, const char* kind = "Transform")
        {
            // The trailing null ends the variable-length list of component names.
            GameObject* go = CreateGameObjectWithComponents(name, kind, "GameCodeTestComponent", nullptr);
            if (parent)
                go->QueryTransform()->SetParent(parent->QueryTransform(), Transform::kLocalPositionStays);
            else
                owned.push_back(go->GetInstanceID());
            return go;
        }
        // Records a clone for TearDown and returns it unchanged, so it can wrap the clone call
        // directly. Null passes through and is left for the caller's own check. For a component
        // the owning game object is recorded, because destroying the component alone would leave
        // that object and its children behind.
        Object* Own(Object* clone)
        {
            if (clone)
            {
                Object* root = clone;
                if (clone->Is<Vezoz::Component>())
                    root = static_cast<Vezoz::Component*>(clone)->GetGameObjectPtr();
                owned.push_back(root->GetInstanceID());
            }
            return clone;
        }
        // Requires a game object that carries the test component, as those from Make and their
        // clones do; the result is dereferenced without a check.
        static GameCodeTestComponent& Behaviour(GameObject* go)
        {
            return *go->QueryComponent<GameCodeTestComponent>();
        }
        static GameObject* ChildObject(GameObject* go, int index)
        {
            return go->QueryTransform()->GetChild(index)->GetGameObjectPtr();
        }
        std::vector<InstanceID> owned;
    };

    void ExpectNear(const Vector3f& a, const Vector3f& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }
}

TEST_F(CloneHierarchyTest, GameObjectCopyRemapsReferencesInsideAndKeepsOutsideOnes)
{
    GameCodeTestObject* outside = NewGameCodeTestObject();
    owned.push_back(outside->GetInstanceID());
    GameObject* tank = Make("Tank");
    GameObject* turret = Make("Turret", tank);
    GameObject* barrel = Make("Barrel", turret);
    GameObject* hull = Make("Hull", tank);
    tank->SetLayer(9);
    tank->SetTag(3);
    tank->QueryTransform()->SetLocalPositionNotify(Vector3f(1, 2, 3));
    barrel->QueryTransform()->SetLocalScaleNotify(Vector3f(2, 2, 2));
    // Three kinds of target: Tank points two levels down at a game object, Turret at a component
    // on a sibling branch, and Hull outside the tree. Turret comes before Hull in the copy order,
    // so its reference can only be right if the new IDs of the whole subtree are known when
    // references are rewritten.
    Behaviour(tank).target = PPtr<Object>(barrel->GetInstanceID());
    Behaviour(turret).target = PPtr<Object>(Behaviour(hull).GetInstanceID());
    Behaviour(hull).target = PPtr<Object>(outside->GetInstanceID());
    Behaviour(barrel).value = 77;
    // Drops the awakes logged while the tree was built, so the count of 4 at the end belongs to
    // the clones alone.
    GameCodeTestEvents().clear();

    GameObject* clone = static_cast<GameObject*>(Own(CloneObject(*tank)));
    ASSERT_NE(clone, nullptr);
    ASSERT_TRUE(clone->Is<GameObject>());
    EXPECT_STREQ(clone->GetName(), "Tank(Clone)");
    EXPECT_STREQ(tank->GetName(), "Tank");
    EXPECT_EQ(clone->GetLayer(), 9u);
    EXPECT_EQ(clone->GetTag(), 3);
    ASSERT_EQ(clone->GetComponentCount(), 2u);
    EXPECT_EQ(clone->GetComponentAtIndex(0)->GetTypeRecord(), Transform::GetTypeStatic());
    EXPECT_EQ(clone->GetComponentAtIndex(1)->GetTypeRecord(), GameCodeTestComponent::GetTypeStatic());

    Transform* root = clone->QueryTransform();
    ASSERT_EQ(root->GetChildrenCount(), 2u);
    GameObject* turretClone = ChildObject(clone, 0);
    GameObject* hullClone = ChildObject(clone, 1);
    ASSERT_EQ(turretClone->QueryTransform()->GetChildrenCount(), 1u);
    GameObject* barrelClone = ChildObject(turretClone, 0);
    EXPECT_STREQ(turretClone->GetName(), "Turret");
    EXPECT_STREQ(barrelClone->GetName(), "Barrel");
    EXPECT_STREQ(hullClone->GetName(), "Hull");
    EXPECT_NE(barrelClone, barrel);
    EXPECT_EQ(barrelClone->QueryTransform()->GetParent(), turretClone->QueryTransform());
    // The clone is a root of its own; only the name of this top object gains the suffix, its
    // descendants keep theirs.
    EXPECT_EQ(root->GetParent(), nullptr);

    // References inside the copied subtree point at the clones, others stay.
    EXPECT_EQ(Behaviour(clone).target.GetInstanceID(), barrelClone->GetInstanceID());
    EXPECT_EQ(Behaviour(turretClone).target.GetInstanceID(), Behaviour(hullClone).GetInstanceID());
    EXPECT_EQ(Behaviour(hullClone).target.GetInstanceID(), outside->GetInstanceID());
    EXPECT_EQ(Behaviour(barrelClone).value, 77);
    EXPECT_EQ(Behaviour(barrelClone).GetGameObjectPtr(), barrelClone);

    // A new exact hierarchy in depth-first order with the source's local values.
    const TransformAccess access = root->GetTransformAccess();
    ASSERT_NE(access.hierarchy, tank->QueryTransform()->GetTransformAccess().hierarchy);
    EXPECT_EQ(access.index, 0u);
    EXPECT_EQ(access.hierarchy->capacity, 4u);
    // The count includes the root itself: Tank, Turret, Barrel and Hull make 4. In depth-first
    // order they sit at 0, 1, 2 and 3, which puts the barrel at index 2 with parent index 1.
    EXPECT_EQ(access.hierarchy->deepChildCounts[0], 4u);
    EXPECT_EQ(access.hierarchy->label.identifier, kMemTransform.identifier);
    EXPECT_EQ(barrelClone->QueryTransform()->GetTransformAccess().index, 2u);
    EXPECT_EQ(access.hierarchy->parentIndices[2], 1);
    EXPECT_EQ(root->GetLocalPosition(), Vector3f(1, 2, 3));
    // The member is compared as well as the accessor's result, so a copy that filled in only one
    // of the two would be noticed.
    EXPECT_EQ(root->m_LocalPosition, Vector3f(1, 2, 3));
    EXPECT_EQ(barrelClone->QueryTransform()->m_LocalScale, Vector3f(2, 2, 2));
    EXPECT_EQ(barrelClone->QueryTransform()->GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_TRUE(barrelClone->QueryTransform()->GetHasChanged());
    EXPECT_TRUE(barrelClone->IsActiveInHierarchy());

    // Every clone woke once, with the instantiation mode.
    EXPECT_EQ(Behaviour(barrelClone).awakeMode, 4);
    EXPECT_EQ(GameCodeTestEvents().size(), 4u);
}

TEST_F(CloneHierarchyTest, ACloneOfAComponentCopiesItsGameObjectsSubtree)
{
    GameObject* root = Make("Root");
    GameObject* middle = Make("Middle", root);
    Make("Leaf", middle);
    Object* copy = Own(CloneObject(Behaviour(middle)));
    ASSERT_NE(copy, nullptr);
    // The caller gets the counterpart of the component it passed in, not the game object, so the
    // copied tree is reached through that component.
    ASSERT_TRUE(copy->Is<GameCodeTestComponent>());
    GameObject* go = static_cast<GameCodeTestComponent*>(copy)->GetGameObjectPtr();
    EXPECT_STREQ(go->GetName(), "Middle(Clone)");
    // Middle had a parent, yet its clone has none: the copy starts at the component's own game
    // object and does not attach to Root, whose child count stays 1.
    EXPECT_EQ(go->QueryTransform()->GetParent(), nullptr);
    ASSERT_EQ(go->QueryTransform()->GetChildrenCount(), 1u);
    EXPECT_STREQ(ChildObject(go, 0)->GetName(), "Leaf");
    EXPECT_EQ(root->QueryTransform()->GetChildrenCount(), 1u);
}

TEST_F(CloneHierarchyTest, UnderAFullParentTheHierarchyGrowsOnceAndTheParentHearsLast)
{
    GameObject* parent = Make("Parent");
    Make("Existing", parent);
    GameObject* source = Make("Source");
    Make("Inner", source);
    Transform& p = *parent->QueryTransform();
    // Leaves room for just Parent and Existing, so two more transforms cannot fit without the
    // storage growing.
    Transform::SetHierarchyCapacity(p, 2);
    GameCodeTestEvents().clear();

    // Not passed to Own, because the clone becomes a child of Parent and is destroyed with it.
    Object* copy = CloneObjectWithParent(*source, p, false);
    ASSERT_NE(copy, nullptr);
    GameObject* clone = static_cast<GameObject*>(copy);
    // Room for 2 + 2, doubled.
    EXPECT_EQ(p.GetTransformAccess().hierarchy->capacity, 8u);
    EXPECT_EQ(p.GetTransformAccess().hierarchy->deepChildCounts[0], 4u);
    ASSERT_EQ(p.GetChildrenCount(), 2u);
    EXPECT_EQ(p.GetChild(1), clone->QueryTransform());
    EXPECT_EQ(clone->QueryTransform()->GetTransformAccess().hierarchy, p.GetTransformAccess().hierarchy);
    // The clone is appended as the last child, so its subtree and the parent's end at the same
    // transform, the copy of Inner.
    EXPECT_EQ(clone->QueryTransform()->GetLastDescendantIndex(),
              p.GetTransformAccess().hierarchy->transforms[p.GetLastDescendantIndex()]->GetTransformAccess().index);
    ASSERT_FALSE(GameCodeTestEvents().empty());
    // The parent is told about its new child only after both clones have awoken, so a listener
    // finds them fully set up.
    EXPECT_EQ(GameCodeTestEvents().back(), "children Parent");
    EXPECT_EQ(GameCodeTestEvents().size(), 3u); // two awakes, then the parent
}

TEST_F(CloneHierarchyTest, KeepingTheWorldPoseOrTheLocalValues)
{
    GameObject* from = Make("From");
    GameObject* source = Make("Source", from);
    from->QueryTransform()->SetLocalPositionNotify(Vector3f(10, 0, 0));
    from->QueryTransform()->SetLocalScaleNotify(Vector3f(2, 2, 2));
    // Under a parent at (10, 0, 0) with scale 2, the local position (1, 1, 0) becomes (12, 2, 0)
    // in the world. The rotation below is a quarter turn about z, while the new parent is turned
    // about x, so keeping the world pose needs different local values.
    source->QueryTransform()->SetLocalPositionNotify(Vector3f(1, 1, 0));
    source->QueryTransform()->SetLocalRotationNotify(Quaternionf(0, 0, 0.70710677f, 0.70710677f));
    GameObject* to = Make("To");
    to->QueryTransform()->SetLocalPositionNotify(Vector3f(0, 5, 0));
    to->QueryTransform()->SetLocalRotationNotify(Quaternionf(0.70710677f, 0, 0, 0.70710677f));

    Transform* kept = static_cast<GameObject*>(CloneObjectWithParent(*source, *to->QueryTransform(), true))->QueryTransform();
    ExpectNear(kept->GetPosition(), source->QueryTransform()->GetPosition());
    ExpectNear(kept->GetWorldScaleLossy(), Vector3f(2, 2, 2));
    const Quaternionf a = kept->GetRotation(), b = source->QueryTransform()->GetRotation();
    // A quaternion and its negation describe the same rotation, so the dot product may be 1 or -1
    // for equal rotations; the absolute value accepts both.
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, 1e-4f);

    // Without keeping the world pose, the source's local values are taken over as they are, so the
    // clone ends up elsewhere in the world. They are compared exactly since no conversion takes
    // place.
    Transform* local = static_cast<GameObject*>(CloneObjectWithParent(*source, *to->QueryTransform(), false))->QueryTransform();
    EXPECT_EQ(local->GetLocalPosition(), Vector3f(1, 1, 0));
    EXPECT_EQ(local->GetLocalScale(), Vector3f(1, 1, 1));
    EXPECT_EQ(to->QueryTransform()->GetChildrenCount(), 2u);
}

TEST_F(CloneHierarchyTest, APersistentParentIsRefusedAndTheCloneHasNone)
{
    GameObject* parent = Make("Asset");
    GameObject* source = Make("Source");
    parent->QueryTransform()->SetIsPersistent(true);
    std::vector<std::string> errors;
    // The lambda captures nothing, so it can serve as a plain callback; the vector reaches it
    // through the user pointer. Registering and unregistering must name the same pair of callback
    // and pointer.
    auto capture = [](void* user, const LogEntry& entry, LogType, bool) {
        static_cast<std::vector<std::string>*>(user)->push_back(entry.message ? entry.message : "");
    };
    RegisterLogCallback(capture, &errors);
    Object* copy = Own(CloneObjectWithParent(*source, *parent->QueryTransform(), true));
    // The callback holds the address of a local vector, so it is removed before the first ASSERT,
    // which could leave the test early. The persistent flag is reset ahead of it for the same
    // reason, so that TearDown meets an ordinary object.
    UnregisterLogCallback(capture, &errors);
    parent->QueryTransform()->SetIsPersistent(false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<GameObject*>(copy)->QueryTransform()->GetParent(), nullptr);
    EXPECT_STREQ(copy->GetName(), "Source(Clone)");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Cannot instantiate objects with a parent which is persistent. New object will be created "
                         "without a parent.");
}

TEST_F(CloneHierarchyTest, ACloneDestroyedWhileAwakeningGivesNull)
{
    GameObject* source = Make("Doomed");
    // Set once the source exists, so the source survives; each clone copies the flag and destroys
    // its own game object when it awakes. Both entry points must then give null instead of a
    // pointer to a destroyed object, and there is nothing to hand to Own.
    Behaviour(source).destroyOnAwake = true;
    EXPECT_EQ(CloneObject(*source), nullptr);
    EXPECT_EQ(InstantiateWithPositionAndRotation(*source, Vector3f(0, 0, 0), Quaternionf::identity()), nullptr);
    Behaviour(source).destroyOnAwake = false;
}

TEST_F(CloneHierarchyTest, InstantiatingPlacesTheCloneInTheWorld)
{
    GameObject* source = Make("Source");
    Make("Child", source);
    // Already of unit length, since 0.36 + 0.64 = 1, so it can be compared directly with the
    // clone's rotation.
    const Quaternionf rotation(0, 0.6f, 0, 0.8f);
    GameObject* clone = static_cast<GameObject*>(
        Own(InstantiateWithPositionAndRotation(*source, Vector3f(4, 5, 6), rotation)));
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName(), "Source(Clone)");
    ExpectNear(clone->QueryTransform()->GetPosition(), Vector3f(4, 5, 6));
    EXPECT_NEAR(std::fabs(Dot(clone->QueryTransform()->GetRotation(), rotation)), 1.0f, 1e-5f);
    EXPECT_EQ(Behaviour(clone).awakeMode, 4);
}

TEST_F(CloneHierarchyTest, RectTransformsKeepTheirLayoutAndWorldPlacement)
{
    GameObject* canvas = Make("Canvas", nullptr, "RectTransform");
    GameObject* panel = Make("Panel", canvas, "RectTransform");
    UI::RectTransform* source = static_cast<UI::RectTransform*>(panel->QueryTransform());
    static_cast<UI::RectTransform*>(canvas->QueryTransform())->SetSizeDelta(Vector2f(400, 200));
    source->SetSizeDelta(Vector2f(30, 40));
    source->SetAnchoredPosition(Vector2f(7, 8));
    GameObject* other = Make("Other", nullptr, "RectTransform");
    static_cast<UI::RectTransform*>(other->QueryTransform())->SetSizeDelta(Vector2f(50, 50));
    // Moves the new parent 100 units along x, so that keeping the world position must show up in
    // the clone's anchored position.
    other->QueryTransform()->SetLocalPositionNotify(Vector3f(100, 0, 0));

    GameObject* clone = static_cast<GameObject*>(CloneObjectWithParent(*panel, *other->QueryTransform(), true));
    ASSERT_NE(clone, nullptr);
    ASSERT_TRUE(clone->QueryTransform()->Is<UI::RectTransform>());
    UI::RectTransform* rect = static_cast<UI::RectTransform*>(clone->QueryTransform());
    EXPECT_FLOAT_EQ(rect->GetRect().width, 30.0f);
    EXPECT_FLOAT_EQ(rect->GetRect().height, 40.0f);
    ExpectNear(rect->GetPosition(), source->GetPosition());
    // The panel sits 7 units right of its canvas. Seen from a parent at x = 100, the same world
    // position is 7 - 100 = -93, while the size stays 30 by 40 although the new parent is smaller.
    EXPECT_FLOAT_EQ(rect->GetAnchoredPosition().x, 7.0f - 100.0f);
}

// The source's own storage grows (and moves) before the copy reads it.
TEST_F(CloneHierarchyTest, CloningIntoTheSourcesOwnTree)
{
    GameObject* root = Make("Root");
    GameObject* child = Make("Child", root);
    Make("Grandchild", child);
    // Three places hold exactly Root, Child and Grandchild, so adding the two clones forces the
    // storage to grow while the source lives in it. Pointers or accesses taken before the growth
    // would be stale when the copy reads the source.
    Transform::SetHierarchyCapacity(*root->QueryTransform(), 3);
    GameObject* clone = static_cast<GameObject*>(CloneObjectWithParent(*child, *child->QueryTransform(), false));
    ASSERT_NE(clone, nullptr);
    Transform& c = *child->QueryTransform();
    // The clone must not be copied into itself: Child ends with Grandchild and the clone, and the
    // clone has just the one child that existed before the call.
    ASSERT_EQ(c.GetChildrenCount(), 2u);
    EXPECT_EQ(c.GetChild(1), clone->QueryTransform());
    EXPECT_EQ(clone->QueryTransform()->GetChildrenCount(), 1u);
    const TransformHierarchy& h = *root->QueryTransform()->GetTransformAccess().hierarchy;
    EXPECT_EQ(h.deepChildCounts[0], 5u);
    // Chain order: Root, Child, Grandchild, Child(Clone), Grandchild.
    std::vector<std::string> names;
    // Follows the next links from the root until -1 instead of counting indices, since a
    // transform's slot need not match its place in the chain.
    for (int32_t i = 0; i != -1; i = h.next[i])
        names.push_back(h.transforms[i]->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Root", "Child", "Grandchild", "Child(Clone)", "Grandchild"}));
    for (int32_t i = 0; i != -1; i = h.next[i])
    {
        if (h.transforms[i]->GetParent())
        {
            // Cross-checks the stored parent index against the parent pointer for each transform
            // with a parent, which would expose links left wrong by the move to larger storage.
            EXPECT_EQ(h.parentIndices[i], (int32_t)h.transforms[i]->GetParent()->GetTransformAccess().index);
        }
    }
}

TEST_F(CloneHierarchyTest, TheScriptHookSeesEveryProducedClone)
{
    // Static so that the lambda can use it without a capture. It outlives a single run of the
    // test, hence the clear.
    static std::vector<std::string> s_Seen;
    s_Seen.clear();
    CloneScriptHooks hooks;
    hooks.assignScript = [](Object& source, Object& clone) {
        EXPECT_EQ(source.GetTypeRecord(), clone.GetTypeRecord());
        s_Seen.push_back(source.GetTypeRecord()->className);
    };
    SetCloneScriptHooks(hooks);
    GameObject* source = Make("Source");
    Own(CloneObject(*source));
    // Puts back an empty set of hooks before the check, so clones made by later tests do not reach
    // this lambda.
    SetCloneScriptHooks(CloneScriptHooks());
    // The game object is produced by the subtree copy, its components as clones.
    EXPECT_EQ(s_Seen, (std::vector<std::string>{"Transform", "GameCodeTestComponent"}));
}

TEST_F(CloneHierarchyTest, ACloneWithoutParentJoinsItsSourcesScene)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    RuntimeScene* first = scenes.CreateScene("First");
    GameObject* source = Make("Source");
    // Created after the source, so a clone that simply joined the newest scene would be caught by
    // the count of 0 in it.
    RuntimeScene* second = scenes.CreateScene("Second");
    ASSERT_EQ(source->QueryTransform()->GetScene(), first);
    const int before = first->GetGameObjectCount();
    GameObject* clone = static_cast<GameObject*>(Own(CloneObject(*source)));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->QueryTransform()->GetScene(), first);
    EXPECT_TRUE(clone->QueryTransform()->GetSceneRootNode().IsInList());
    EXPECT_EQ(first->GetGameObjectCount(), before + 1);
    EXPECT_EQ(second->GetGameObjectCount(), 0);
    // The objects must be gone before their scenes are destroyed, so the clean-up is run by hand.
    // Clearing the list leaves nothing to do for the fixture's own call afterwards.
    TearDown();
    owned.clear();
    scenes.DestroyScene(second);
    scenes.DestroyScene(first);
}
