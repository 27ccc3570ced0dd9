/*
 * Checks the managed Transform and RectTransform against the native engine: movement, hierarchy,
 * rectangle layout, driven property events and access after destruction. The fixture creates named
 * objects and hands out their transforms, and the tests then compare positions, sizes or logged
 * messages. Log checks depend on TakeLog emptying the log, so it is called before the step under
 * test.
 */
#include <cmath>
#include <functional>

#include "Platform/ManagedRuntime/Invoke.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace TransformTestsFile
{

using VezozEngine::Quaternion;
using VezozEngine::RectTransform;
using VezozEngine::Space;
using VezozEngine::Transform;
using VezozEngine::Vector2;
using VezozEngine::Vector3;

namespace
{
    // Compares each component with a small tolerance, because rotations go through floating point
    // trigonometry and seldom give exact values.
    void ExpectNear(Vector3 actual, Vector3 expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
    }

    class ManagedTransform : public EngineTest::EngineFixture
    {
    protected:
        mrt::Ref<Transform> NewTransform(const char* name) { return NewGameObject(name)->get_transform(); }

        mrt::Ref<RectTransform> NewRectTransform(const char* name)
        {
            // Naming RectTransform among the component types makes the new object use it as its
            // transform, which is why the cast below succeeds.
            auto types = mrt::Array<mrt::Ref<mrt::Type>>::New(1);
            (*types)[0] = mrt::TypeOf<RectTransform>::Get()->GetTypeObject();
            mrt::Ref<VezozEngine::GameObject> go = VezozEngine::GameObject::New(mrt::Str(name), types);
            // The object is made without NewGameObject, so its ID is added to the fixture's list
            // by hand.
            created.push_back(go->GetInstanceID());
            return mrt::Cast<RectTransform>(go->get_transform());
        }
    };
}

TEST_F(ManagedTransform, TranslateAndRotateInTheirFrames)
{
    mrt::Ref<Transform> t = NewTransform("mover");
    // A turn of 90 degrees about y carries the own x axis to world -z, so the first step ends at
    // (0, 0, -1). The world step then adds 1 to x whatever the rotation.
    t->set_rotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
    t->Translate(Vector3(1.0f, 0.0f, 0.0f), Space::Self);
    ExpectNear(t->get_position(), Vector3(0.0f, 0.0f, -1.0f), "own x axis is world -z");
    t->Translate(Vector3(1.0f, 0.0f, 0.0f), Space::World);
    ExpectNear(t->get_position(), Vector3(1.0f, 0.0f, -1.0f), "world x");

    // From the identity both frames give the same turn.
    mrt::Ref<Transform> self = NewTransform("self");
    mrt::Ref<Transform> world = NewTransform("world");
    // No space is given here, so this also checks that the default frame agrees with the explicit
    // world turn.
    self->Rotate(Vector3(0.0f, 90.0f, 0.0f));
    world->Rotate(Vector3(0.0f, 90.0f, 0.0f), Space::World);
    ExpectNear(self->get_forward(), world->get_forward(), "same forward");
    ExpectNear(self->get_forward(), Vector3(1.0f, 0.0f, 0.0f), "turned to +x");
    ExpectNear(self->get_eulerAngles(), Vector3(0.0f, 90.0f, 0.0f), "euler angles read back");
}

TEST_F(ManagedTransform, ChildrenEnumerationAndTheirErrors)
{
    mrt::Ref<Transform> parent = NewTransform("parent");
    for (const char* name : {"a", "b", "c"})
        NewTransform(name)->SetParent(parent);
    ASSERT_EQ(parent->get_childCount(), 3);

    mrt::Ref<Transform::Enumerator> children = parent->GetEnumerator();
    EXPECT_THROW(children->get_Current(), VezozEngine::VezozException::Throwable) << "before the first MoveNext";
    // The second pass shows that Reset takes the enumerator back to before the first child.
    for (int pass = 0; pass < 2; ++pass)
    {
        std::vector<std::string> names;
        while (children->MoveNext())
            names.push_back(mrt::ToUtf8(mrt::Cast<Transform>(children->get_Current())->get_name()));
        EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"})) << pass;
        children->Reset();
    }

    try
    {
        // With three children the valid indexes are 0 to 2, so the count itself is the first one
        // out of bounds.
        parent->GetChild(parent->get_childCount());
        ADD_FAILURE() << "no exception";
    }
    catch (const VezozEngine::VezozException::Throwable& e)
    {
        EXPECT_EQ(mrt::ToUtf8(e.Get()->GetMessage()), "Transform child out of bounds");
    }
    try
    {
        parent->GetChild(0)->IsChildOf(nullptr);
        ADD_FAILURE() << "no exception";
    }
    catch (const mrt::ArgumentNullException::Throwable& e)
    {
        EXPECT_EQ(mrt::ToUtf8(e.Get()->GetParamName()), "parent");
    }
    EXPECT_TRUE(parent->GetChild(1)->IsChildOf(parent));
    EXPECT_EQ(parent->Find(mrt::Str("b")), parent->GetChild(1));
    EXPECT_THROW(parent->Find(nullptr), mrt::ArgumentNullException::Throwable);
    EXPECT_EQ(parent->GetChild(2)->get_root(), parent);
}

TEST_F(ManagedTransform, LookAtADestroyedTargetDoesNothing)
{
    mrt::Ref<Transform> watcher = NewTransform("watcher");
    mrt::Ref<Transform> target = NewTransform("target");
    target->set_position(Vector3(5.0f, 0.0f, 0.0f));
    watcher->LookAt(target);
    ExpectNear(watcher->get_forward(), Vector3(1.0f, 0.0f, 0.0f), "looks at the live target");
    // Turns the watcher back to face +z, so that a second turn toward +x could not be missed.
    watcher->set_rotation(Quaternion::get_identity());
    DestroyNow(target->get_gameObject());
    // The reference itself is not null, only its native side is gone. LookAt accepts that quietly,
    // while reading the target's position throws.
    watcher->LookAt(target);
    ExpectNear(watcher->get_forward(), Vector3(0.0f, 0.0f, 1.0f), "unchanged");
    EXPECT_THROW(target->get_position(), mrt::NullReferenceException::Throwable);
}

TEST_F(ManagedTransform, RectTransformParentPropertyWarnsOnceAndReparents)
{
    mrt::Ref<RectTransform> child = NewRectTransform("panel");
    mrt::Ref<Transform> parent = NewTransform("canvas");
    // Discards messages from the setup, so the count of one belongs to set_parent alone.
    TakeLog();
    child->set_parent(parent);
    EXPECT_EQ(TakeLog().size(), 1u);
    // The warning does not stop the change: the parent is set all the same.
    EXPECT_EQ(child->get_parent(), parent);
    NewTransform("plain")->set_parent(parent);
    EXPECT_TRUE(TakeLog().empty()) << "a plain transform does not warn";
}

TEST_F(ManagedTransform, RectTransformCornersEdgesAndSizes)
{
    mrt::Ref<RectTransform> rect = NewRectTransform("rect");
    // With a central pivot and a size of 100 by 50, the corners lie at plus and minus 50 and 25.
    rect->set_pivot(Vector2(0.5f, 0.5f));
    rect->set_sizeDelta(Vector2(100.0f, 50.0f));
    TakeLog();

    // One element too few for four corners: the call logs one message and writes nothing, not even
    // the first three.
    auto three = mrt::Array<Vector3>::New(3);
    rect->GetLocalCorners(three);
    EXPECT_EQ(TakeLog().size(), 1u);
    for (int32_t i = 0; i < 3; ++i)
        ExpectNear((*three)[i], Vector3(0.0f, 0.0f, 0.0f), "left as it was");
    // A longer array is accepted, and the marker in the fifth element shows that writing stops
    // after the fourth.
    auto five = mrt::Array<Vector3>::New(5);
    (*five)[4] = Vector3(7.0f, 7.0f, 7.0f);
    rect->GetLocalCorners(five);
    ExpectNear((*five)[0], Vector3(-50.0f, -25.0f, 0.0f), "corner 0");
    ExpectNear((*five)[1], Vector3(-50.0f, 25.0f, 0.0f), "corner 1");
    ExpectNear((*five)[2], Vector3(50.0f, 25.0f, 0.0f), "corner 2");
    ExpectNear((*five)[3], Vector3(50.0f, -25.0f, 0.0f), "corner 3");
    ExpectNear((*five)[4], Vector3(7.0f, 7.0f, 7.0f), "past the fourth untouched");
    rect->set_position(Vector3(10.0f, 0.0f, 0.0f));
    // World corners include the position: -50 + 10 = -40.
    rect->GetWorldCorners(five);
    ExpectNear((*five)[0], Vector3(-40.0f, -25.0f, 0.0f), "world corner 0");

    // Both y anchors move to the top edge, 1. The pivot then lies below it by the inset plus half
    // the size: -(10 + 40 * 0.5) = -30.
    rect->SetInsetAndSizeFromParentEdge(RectTransform::Top, 10.0f, 40.0f);
    EXPECT_EQ(rect->get_anchorMin().y, 1.0f);
    EXPECT_EQ(rect->get_anchorMax().y, 1.0f);
    EXPECT_EQ(rect->get_sizeDelta().y, 40.0f);
    EXPECT_EQ(rect->get_anchoredPosition().y, -30.0f);
    // From the bottom edge the same distance counts upward, giving 30.
    rect->SetInsetAndSizeFromParentEdge(RectTransform::Bottom, 10.0f, 40.0f);
    EXPECT_EQ(rect->get_anchorMin().y, 0.0f);
    EXPECT_EQ(rect->get_anchoredPosition().y, 30.0f);

    // Setting offsetMin to what it is changes nothing.
    const Vector2 size = rect->get_sizeDelta(), position = rect->get_anchoredPosition();
    // The minimum offset is the anchored position less the size times the pivot, here half the
    // size. Writing back that value must move or resize nothing.
    rect->set_offsetMin(position - Vector2(size.x * 0.5f, size.y * 0.5f));
    EXPECT_EQ(rect->get_sizeDelta(), size);
    EXPECT_EQ(rect->get_anchoredPosition(), position);
}

TEST_F(ManagedTransform, SizeWithCurrentAnchorsFollowsTheRectangleParent)
{
    mrt::Ref<RectTransform> parent = NewRectTransform("parent");
    parent->set_sizeDelta(Vector2(300.0f, 100.0f));
    mrt::Ref<RectTransform> child = NewRectTransform("child");
    child->SetParent(parent, false);
    child->set_anchorMin(Vector2(0.25f, 0.5f));
    child->set_anchorMax(Vector2(0.75f, 0.5f));
    // The anchors span half of the parent's 300, which is 150, so a width of 200 needs a size
    // delta of 50.
    child->SetSizeWithCurrentAnchors(RectTransform::Horizontal, 200.0f);
    EXPECT_EQ(child->get_sizeDelta().x, 50.0f);

    mrt::Ref<RectTransform> loose = NewRectTransform("loose");
    // The anchors are the same, but a plain Transform has no rectangle to span, so the whole 200
    // goes into the size delta.
    loose->SetParent(NewTransform("plain parent"), false);
    loose->set_anchorMin(Vector2(0.25f, 0.5f));
    loose->set_anchorMax(Vector2(0.75f, 0.5f));
    loose->SetSizeWithCurrentAnchors(RectTransform::Horizontal, 200.0f);
    EXPECT_EQ(loose->get_sizeDelta().x, 200.0f) << "no rectangle parent: parent size 0";

    const Vector2 before = loose->get_sizeDelta();
    // The axes in use are 0 and 1, so 2 is out of range and must be refused before the size is
    // touched.
    EXPECT_THROW(loose->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(2), 10.0f),
                 mrt::IndexOutOfRangeException::Throwable);
    EXPECT_EQ(loose->get_sizeDelta(), before);
}

TEST_F(ManagedTransform, ReapplyDrivenPropertiesReachesListenersInOrder)
{
    mrt::Ref<RectTransform> rect = NewRectTransform("driven");
    RectTransform::SendReapplyDrivenProperties(rect); // nobody listens: nothing happens
    std::vector<int> order;
    // The listeners capture locals by reference while the event is static, so both must be removed
    // before the test returns.
    auto first = RectTransform::ReapplyDrivenProperties::FromCallable([&](mrt::Ref<RectTransform> r) {
        EXPECT_EQ(r, rect);
        order.push_back(1);
    });
    auto second = RectTransform::ReapplyDrivenProperties::FromCallable([&](mrt::Ref<RectTransform>) { order.push_back(2); });
    RectTransform::add_reapplyDrivenProperties(first);
    RectTransform::add_reapplyDrivenProperties(second);
    RectTransform::SendReapplyDrivenProperties(rect);
    RectTransform::remove_reapplyDrivenProperties(first);
    RectTransform::SendReapplyDrivenProperties(rect);
    RectTransform::remove_reapplyDrivenProperties(second);
    RectTransform::SendReapplyDrivenProperties(rect);
    // The first send reaches both listeners in the order they were added, the second only the one
    // left, and the last none.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
}

// Every instance binding checks its receiver before it does anything: on an
// object whose native side is gone it raises an empty null reference and
// leaves the rest of the scene as it was.
TEST_F(ManagedTransform, BindingsOnADestroyedObjectRaiseAnEmptyNullReferenceAndChangeNothing)
{
    mrt::Ref<Transform> parent = NewTransform("parent");
    mrt::Ref<Transform> doomed = NewTransform("doomed");
    // Fetched before the destruction, because asking a destroyed transform for its game object
    // would raise the very error under test.
    mrt::Ref<VezozEngine::GameObject> go = doomed->get_gameObject();
    DestroyNow(go);
    struct Case
    {
        const char* binding;
        std::function<void()> call;
    };
    // The cases mix setters, getters and calls on both the transform and its game object, since
    // each binding has to check its own receiver.
    const Case cases[] = {
        {"Transform.set_position", [&] { doomed->set_position(Vector3(1.0f, 2.0f, 3.0f)); }},
        {"Transform.SetParent", [&] { doomed->SetParent(parent, false); }},
        {"Transform.get_childCount", [&] { doomed->get_childCount(); }},
        {"GameObject.SetActive", [&] { go->SetActive(false); }},
        {"GameObject.get_transform", [&] { go->get_transform(); }},
        {"Object.set_name", [&] { go->set_name(mrt::Str("renamed")); }},
    };
    for (const Case& c : cases)
    {
        // Adds the binding's name to a failure message, as all cases share the same checks.
        SCOPED_TRACE(c.binding);
        mrt::Ref<mrt::Exception> exception;
        // Invoke hands the managed exception back through its second argument, so its class and
        // message can be examined without a catch block.
        mrt::Invoke([&] { c.call(); }, &exception);
        ASSERT_TRUE(exception);
        EXPECT_EQ(exception->GetClass()->Name(), "NullReferenceException");
        EXPECT_EQ(mrt::ToUtf8(exception->GetMessage()), "");
    }
    // The SetParent case named this live object as the new parent, so a child here would mean that
    // the call had gone ahead.
    EXPECT_EQ(parent->get_childCount(), 0);
    EXPECT_EQ(mrt::ToUtf8(parent->get_gameObject()->get_name()), "parent");
}

}  // namespace TransformTestsFile
