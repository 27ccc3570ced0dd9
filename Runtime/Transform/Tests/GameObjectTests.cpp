/*
 * Exercises game objects through their component list, active state, tag lists, messages and
 * transform replacement. Tests build small hierarchies with the fixture's helpers, act on them,
 * and compare list positions, captured log lines or the event strings that TestComponent records.
 * That event list is shared, so tests clear it just before the step they measure. Objects created
 * directly are destroyed by the test, attached to another object or put on the fixture's roots
 * list.
 */
#include "Runtime/Transform/Tests/TransformTestSupport.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"

class GameObjectTest : public SceneTest
{
};

TEST_F(GameObjectTest, QueriesMatchDerivedOrExactTypesInListOrder)
{
    GameObject* go = Root("G");
    // The transform takes index 0, so this component lands at 1 and the two TestComponents at 2
    // and 3.
    TestOtherComponent* other = AddTestComponent<TestOtherComponent>(go);
    TestComponent* first = AddTestComponent<TestComponent>(go);
    AddTestComponent<TestComponent>(go);
    // A query by base type matches derived components, so the first entry, the transform, answers
    // for Component.
    EXPECT_EQ(go->QueryComponentByType(Vezoz::Component::GetTypeStatic()), go->GetComponentAtIndex(0));
    EXPECT_EQ(go->QueryComponentByType(TestComponent::GetTypeStatic()), first);
    EXPECT_EQ(go->QueryComponentByType(TestOtherComponent::GetTypeStatic()), other);
    // No entry is exactly a Component, so the exact query finds nothing where the derived one
    // found the transform.
    EXPECT_EQ(go->QueryComponentByExactType(Vezoz::Component::GetTypeStatic()), nullptr);
    EXPECT_EQ(go->QueryComponentByExactType(Transform::GetTypeStatic()), go->QueryTransform());
    // Matching does not run the other way: a plain Transform does not answer for a more special
    // transform type.
    EXPECT_EQ(go->QueryComponentByType(TestTransformKind::GetTypeStatic()), nullptr);
    EXPECT_EQ(go->GetComponentIndex(first), 2);
    // A null component gives the sentinel index instead of being dereferenced.
    EXPECT_EQ(MakeComponentPair(nullptr).typeIndex, ComponentPair::kNoTypeIndex);
}

TEST_F(GameObjectTest, ComponentNamesFollowTheGameObject)
{
    TestComponent* loose = CreateObjectOfType<TestComponent>(kMemBaseObject);
    // Without a game object the name falls back to the type name.
    EXPECT_STREQ(loose->GetName(), "TestComponent");
    MessageData data;
    loose->SendMessageAny(kMsgTestPing, data); // unattached: nothing
    EXPECT_EQ(loose->pings, 0);
    GameObject* go = Root("Named");
    go->AddComponentInternal(loose);
    EXPECT_STREQ(loose->GetName(), "Named");
    // An attached component has no name of its own: setting it renames the game object, so the
    // transform reports the new name as well.
    loose->SetName("Renamed");
    EXPECT_STREQ(go->GetName(), "Renamed");
    EXPECT_STREQ(TransformOf(go).GetName(), "Renamed");
}

TEST_F(GameObjectTest, PersistentObjectsAreNeverActiveInTheHierarchy)
{
    GameObject* go = CreateObjectOfType<GameObject>(kMemBaseObject);
    go->SetIsPersistent(true);
    go->SetActive(true);
    // IsActive reports the object's own flag, while IsActiveInHierarchy also takes persistence
    // into account, so the two differ here.
    EXPECT_TRUE(go->IsActive());
    EXPECT_FALSE(go->IsActiveInHierarchy());
    go->SetIsPersistent(false);
    DestroySingleObject(go);
}

TEST_F(GameObjectTest, PassesSettleChildrenFirstAndWakeAfterThePass)
{
    GameObject* parent = Root("Parent");
    GameObject* child = MakeObject("Child", parent);
    AddTestComponent<TestComponent>(parent);
    AddTestComponent<TestComponent>(child);
    std::vector<std::string>& events = TestComponent::Events();

    events.clear();
    parent->Deactivate(0);
    // The number at the end of an event is the mode passed on. The child reports before its parent
    // although the call was made on the parent.
    EXPECT_EQ(events, (std::vector<std::string>{"deactivate Child 0", "deactivate Parent 0"}));
    EXPECT_FALSE(child->IsActiveInHierarchy());
    // Deactivating the parent leaves the child's own flag set, which is why the later Activate
    // brings the child back without a call on it.
    EXPECT_TRUE(child->IsActive());

    events.clear();
    parent->Activate();
    // Awakes run after the whole pass, children's first, with mode 8.
    EXPECT_EQ(events, (std::vector<std::string>{"awake Child 8", "awake Parent 8"}));
    EXPECT_TRUE(child->IsActiveInHierarchy());
    EXPECT_EQ(child->GetActivationState(), 0u);
}

TEST_F(GameObjectTest, SettingTheActiveFlagSendsOnlyWhatItsChangeCauses)
{
    struct Case
    {
        const char* what;
        bool parentActive, childActive, set;
        std::vector<std::string> events;
    };
    // Only the last two rows expect events: there the flag changes under an active parent. In
    // "inactive under inactive, set active" the flag changes too, but the child stays inactive in
    // the hierarchy, so nothing is sent.
    const Case cases[] = {
        {"active under active, set active", true, true, true, {}},
        {"active under inactive, set active", false, true, true, {}},
        {"inactive under inactive, set inactive", false, false, false, {}},
        {"active under inactive, set inactive", false, true, false, {}},
        {"inactive under inactive, set active", false, false, true, {}},
        {"inactive under active, set inactive", true, false, false, {}},
        {"inactive under active, set active", true, false, true, {"awake Grandchild 8", "awake Child 8"}},
        {"active under active, set inactive", true, true, false, {"deactivate Grandchild 0", "deactivate Child 0"}},
    };
    std::vector<std::string>& events = TestComponent::Events();
    for (const Case& c : cases)
    {
        GameObject* parent = Root("Parent");
        GameObject* child = MakeObject("Child", parent);
        GameObject* grandchild = MakeObject("Grandchild", child);
        AddTestComponent<TestComponent>(child);
        AddTestComponent<TestComponent>(grandchild);
        child->SetActive(c.childActive);
        parent->SetActive(c.parentActive);
        // Read before the cache is invalidated below, so that these queries cannot settle what the
        // later cache check looks at.
        const bool wasActive = child->IsActiveInHierarchy();
        const bool wasGrandchildActive = grandchild->IsActiveInHierarchy();
        // A grandchild whose activity is not settled shows whether a call
        // that keeps the flag walked the hierarchy: a walk settles it.
        if (c.set == c.childActive)
            grandchild->InvalidateActiveCache();

        // The set-up calls above may have recorded events of their own, so the list is emptied
        // right before the measured call.
        events.clear();
        child->SetActive(c.set);
        EXPECT_EQ(events, c.events) << c.what;
        EXPECT_EQ(child->IsActive(), c.set) << c.what;
        EXPECT_EQ(child->IsActiveInHierarchy(), c.parentActive && c.set) << c.what;
        if (c.set == c.childActive)
        {
            // Has to come before the activity queries below, which could settle the cache and hide
            // whether SetActive walked the hierarchy.
            EXPECT_FALSE(grandchild->IsActiveCached()) << c.what << ": the flag kept its value, yet the hierarchy was walked";
            EXPECT_EQ(child->IsActiveInHierarchy(), wasActive) << c.what;
            EXPECT_EQ(grandchild->IsActiveInHierarchy(), wasGrandchildActive) << c.what;
        }
        // The grandchild's own flag stays set in every row, so its activity follows the child's.
        EXPECT_EQ(grandchild->IsActiveInHierarchy(), c.parentActive && c.set) << c.what;
    }
}

TEST_F(GameObjectTest, ActiveListsHoldActiveObjectsByTag)
{
    GameObject* tagged = Root("Tagged");
    GameObject* plain = Root("Plain");
    // The object is already active when it gets its tag, so SetTag has to move it from the
    // untagged to the tagged list.
    tagged->SetTag(3);
    ActiveGameObjectLists& lists = *GetActiveGameObjectLists();
    // Searches one list from its first node by owner. Reaching the end means that the object is
    // not listed.
    auto contains = [](List<GameObject>& list, GameObject* go) {
        for (ListNode<GameObject>* n = list.first(); n; n = list.nextOf(n))
            if (n->owner == go)
                return true;
        return false;
    };
    EXPECT_TRUE(contains(lists.tagged, tagged));
    EXPECT_FALSE(contains(lists.untagged, tagged));
    EXPECT_TRUE(contains(lists.untagged, plain));
    // Losing activity takes the object off its list; the tag plays no part in that.
    plain->SetActive(false);
    EXPECT_FALSE(contains(lists.untagged, plain));
}

TEST_F(GameObjectTest, ActivatingWhileBeingDestroyedIsRefused)
{
    GameObject* go = CreateObjectOfType<GameObject>(kMemBaseObject);
    // The mark is set by hand, so the refusal can be tested while the object is still valid to
    // inspect.
    go->MarkBeingDestroyed();
    LogCapture log;
    go->Activate();
    EXPECT_EQ(log.Count("GameObjects can not be made active when they are being destroyed."), 1);
    EXPECT_FALSE(go->IsActive());
    DestroySingleObject(go);
}

TEST_F(GameObjectTest, LayersAboveThirtyOneAreRefused)
{
    GameObject* go = Root("G");
    LogCapture log;
    // 31 is the highest layer accepted. The following 32 is refused with one log entry and leaves
    // 31 in place.
    go->SetLayer(31);
    EXPECT_EQ(go->GetLayer(), 31u);
    go->SetLayer(32);
    EXPECT_EQ(go->GetLayer(), 31u);
    EXPECT_EQ(log.Count("A game object can only be in one layer. The layer needs to be in the range [0...31]"), 1);
}

TEST_F(GameObjectTest, MessagesReachHandlingComponentsInOrder)
{
    GameObject* go = Root("G");
    TestComponent* a = AddTestComponent<TestComponent>(go);
    // Sits between the two receivers, so the dispatch has to pass over a component that does not
    // count this message and still reach the last one.
    AddTestComponent<TestOtherComponent>(go);
    TestComponent* b = AddTestComponent<TestComponent>(go);
    MessageData data;
    go->SendMessageAny(kMsgTestPing, data);
    EXPECT_EQ(a->pings, 1);
    EXPECT_EQ(b->pings, 1);
    // The object answers true as soon as one of its components handles the message, and false for
    // a message that none of them handles.
    EXPECT_TRUE(go->WillHandleMessage(kMsgTestPing));
    EXPECT_FALSE(go->WillHandleMessage(kMsgOnLayersChanged));
}

TEST_F(GameObjectTest, AHandlerThatDestroysTheObjectEndsTheDispatch)
{
    // No managed peer: the loop must not go on over the freed list.
    GameObject* go = MakeObject("Doomed");
    TestComponent* first = AddTestComponent<TestComponent>(go);
    // These three stand behind the destroying component, so the loop still has entries ahead of it
    // when the object goes away.
    for (int i = 0; i < 3; ++i)
        AddTestComponent<TestComponent>(go);
    first->destroyOnPing = true;
    // Kept because go dangles after the dispatch; the registry lookup by id is the only way left
    // to ask about the object.
    const InstanceID id = go->GetInstanceID();
    MessageData data;
    go->SendMessageAny(kMsgTestPing, data);
    EXPECT_EQ(FindObjectInRegistry(id), nullptr);
}

// The low-level destroy, as loading, unloading and the data builder use it:
// the list and the back-link never outlive what they name (a walk over a
// freed entry is an address-sanitizer report here).
TEST_F(GameObjectTest, ADestroyedComponentLeavesItsObjectsList)
{
    GameObject* go = Root("G");
    TestComponent* a = AddTestComponent<TestComponent>(go);
    TestComponent* b = AddTestComponent<TestComponent>(go);
    DestroySingleObject(a);
    // The transform and b remain, and b moves up from index 2 to 1.
    ASSERT_EQ(go->GetComponentCount(), 2u);
    EXPECT_EQ(go->GetComponentIndex(b), 1);
    // Sending a message and setting hide flags both go over the component list, so an entry left
    // behind for a would be touched here.
    MessageData data;
    go->SendMessageAny(kMsgTestPing, data);
    EXPECT_EQ(b->pings, 1);
    go->SetHideFlags(5);
    EXPECT_EQ(b->GetHideFlags(), 5u);
}

TEST_F(GameObjectTest, AComponentThatOutlivesItsObjectForgetsIt)
{
    // The reverse of the previous test: here the game object goes first, and the component's
    // back-link has to become null.
    GameObject* go = CreateObjectOfType<GameObject>(kMemBaseObject);
    TestComponent* kept = CreateObjectOfType<TestComponent>(kMemBaseObject);
    go->AddComponentInternal(kept);
    DestroySingleObject(go);
    EXPECT_EQ(kept->GetGameObjectPtr(), nullptr);
    EXPECT_STREQ(kept->GetName(), "TestComponent");
    // Destroying the game object this way leaves its component alive, so the test has to destroy
    // it as well.
    DestroySingleObject(kept);
}

TEST_F(GameObjectTest, ConsistencyPutsTheTransformFirst)
{
    GameObject* go = CreateObjectOfType<GameObject>(kMemBaseObject);
    go->SetName("Loaded");
    TestComponent* a = CreateObjectOfType<TestComponent>(kMemBaseObject);
    TestOtherComponent* b = CreateObjectOfType<TestOtherComponent>(kMemBaseObject);
    Transform* t = CreateObjectOfType<Transform>(kMemBaseObject);
    // Puts default values into a transform that was created directly, before the consistency check
    // links it in.
    t->Reset();
    for (Vezoz::Component* c : std::initializer_list<Vezoz::Component*>{a, b, t})
    {
        // Appending an entry does not set the component's back-link, so both directions are
        // written here, with the transform last on purpose.
        go->AppendComponentEntry(MakeComponentPair(c));
        c->SetGameObject(go);
    }
    LogCapture log;
    go->CheckConsistency();
    // Putting the transform first is silent, unlike the repairs in the next test.
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(go->GetComponentAtIndex(0), t);
    // The others keep their order: a, b, t becomes t, a, b. Swapping the first and last entries
    // would give t, b, a.
    EXPECT_EQ(go->GetComponentAtIndex(1), a);
    EXPECT_EQ(go->GetComponentAtIndex(2), b);
    roots.push_back(go);
}

TEST_F(GameObjectTest, ConsistencyAddsAMissingTransformAndRelinksComponents)
{
    GameObject* go = CreateObjectOfType<GameObject>(kMemBaseObject);
    TestComponent* a = CreateObjectOfType<TestComponent>(kMemBaseObject);
    go->AppendComponentEntry(MakeComponentPair(a));
    // Listed twice, without a back-link and without a transform: three separate faults, each of
    // which should be logged once.
    go->AppendComponentEntry(MakeComponentPair(a));
    LogCapture log;
    go->CheckConsistency();
    EXPECT_EQ(log.Count("Transform component could not be found on game object. Adding one!"), 1);
    EXPECT_EQ(log.Count("Component (TestComponent) has a broken GameObject reference. Fixing!"), 1);
    EXPECT_EQ(log.Count("Object GameObject (named '') has multiple entries of the same TestComponent component. "
                        "Removing it!"),
              1);
    // Two entries for the same component shrink to one, and the added transform makes two again.
    ASSERT_EQ(go->GetComponentCount(), 2u);
    EXPECT_NE(go->QueryTransform(), nullptr);
    EXPECT_EQ(go->GetComponentAtIndex(0), go->QueryTransform());
    EXPECT_EQ(a->GetGameObjectPtr(), go);
    roots.push_back(go);
}

TEST_F(GameObjectTest, ComponentConsistencyRelistsItself)
{
    GameObject* go = Root("G");
    TestComponent* c = CreateObjectOfType<TestComponent>(kMemBaseObject);
    // Only the back-link is set, so the component knows its object while the object does not list
    // it.
    c->SetGameObject(go);
    LogCapture log;
    c->CheckConsistency();
    EXPECT_EQ(log.Count("CheckConsistency: GameObject does not reference component TestComponent. Fixing."), 1);
    // Index 0 holds the transform of the root, so the relisted component comes after it.
    EXPECT_EQ(go->GetComponentIndex(c), 1);
}

TEST_F(GameObjectTest, SetEnabledOnAComponentWithoutEnabledStateWarns)
{
    GameObject* go = Root("G");
    TestComponent* c = AddTestComponent<TestComponent>(go);
    LogCapture log;
    c->SetEnabled(false);
    // The refused call changes nothing: the component still reports itself as enabled.
    EXPECT_TRUE(c->GetEnabled());
    EXPECT_EQ(log.Count("Component of class 'TestComponent' does not support SetEnabled calls. Do not call SetEnabled "
                        "on this class."),
              1);
}

TEST_F(GameObjectTest, HideFlagsReachEveryComponentAndKeepTheOtherBits)
{
    GameObject* go = Root("G");
    TestComponent* c = AddTestComponent<TestComponent>(go);
    // Compared after the flags are written, to show that setting them leaves the type index alone.
    const uint32_t typeIndexBefore = go->GetRuntimeTypeIndex();
    go->SetHideFlags(5);
    EXPECT_EQ(go->GetHideFlags(), 5u);
    EXPECT_EQ(c->GetHideFlags(), 5u);
    EXPECT_EQ(TransformOf(go).GetHideFlags(), 5u);
    EXPECT_EQ(go->GetRuntimeTypeIndex(), typeIndexBefore);
}

TEST_F(GameObjectTest, ReplacingTheTransformKeepsParentChildrenAndSlot)
{
    GameObject* parent = Root("P");
    // Placed between a parent and a child, so the replacement has to take over links in both
    // directions.
    GameObject* go = MakeObject("G", parent);
    GameObject* child = MakeObject("C", go);
    TransformOf(go).SetLocalPositionNotify(Vector3f(4, 5, 6));
    // Taken before the swap; the new transform must answer with the same hierarchy and index.
    const TransformAccess slot = TransformOf(go).GetTransformAccess();

    TestTransformKind* replacement = CreateObjectOfType<TestTransformKind>(kMemBaseObject);
    replacement->Reset();
    go->ReplaceTransform(replacement);
    EXPECT_EQ(go->GetComponentAtIndex(0), replacement);
    EXPECT_EQ(go->QueryTransform(), replacement);
    EXPECT_EQ(replacement->GetParent(), &TransformOf(parent));
    EXPECT_EQ(TransformOf(parent).GetChild(0), replacement);
    ASSERT_EQ(replacement->GetChildrenCount(), 1u);
    EXPECT_EQ(TransformOf(child).GetParent(), replacement);
    EXPECT_TRUE(replacement->GetTransformAccess() == slot);
    // The hierarchy's own table must name the new transform as well, or code that goes through the
    // slot would reach the old one.
    EXPECT_EQ(slot.hierarchy->transforms[slot.index], replacement);
    // The position was set on the old transform only, so finding it here shows that the
    // replacement took over the pose.
    EXPECT_EQ(replacement->GetLocalPosition(), Vector3f(4, 5, 6));
}
