/*
 * Checks the layout arithmetic of rect transforms, its exchange with the local position, the size
 * and removal messages, and the connections to animation, sprites, the player loop and stored
 * data. The fixture gives each test a 400 by 200 root, from which the expected numbers are worked
 * out. Objects made by the fixture carry a listener that appends messages to a shared list, so
 * tests clear the list before the step they measure. The animation tests also swap a fake module
 * into the global slot and restore the old one afterwards.
 */
#include "Runtime/Transform/RectTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Tests/TransformTestSupport.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "Runtime/Transform/RectTransformAnimationBinding.h"

namespace
{
    // Shared by all listeners, so its order is the order of arrival across the whole hierarchy.
    std::vector<std::string> s_Messages;
}

// Records the layout messages its game object receives.
class RectMessageListener : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(RectMessageListener, Vezoz::Component)
public:
    explicit RectMessageListener(MemLabelId label) : Vezoz::Component(label) {}
    static void OnDimensions(void* receiver, int, MessageData&)
    {
        // GetName gives the game object's name, so one string tells both which message came and
        // who received it.
        s_Messages.push_back(std::string("size:") + static_cast<RectMessageListener*>(receiver)->GetName());
    }
    static void OnRemoved(void* receiver, int, MessageData&)
    {
        s_Messages.push_back(std::string("removed:") + static_cast<RectMessageListener*>(receiver)->GetName());
    }
};
RUNTIME_TYPE_RECORD(RectMessageListener, &Vezoz::Component::s_TypeRecord, "RectMessageListener", "", 930001, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace
{
    void RegisterRectTransformTestTypes()
    {
        RegisterTypeWithModule(RectMessageListener::s_TypeRecord, "Core", ProduceHelper<RectMessageListener>);
    }
    void RegisterRectTransformTestMessages()
    {
        GetMessageHandler().RegisterMessageCallback(RectMessageListener::GetTypeStatic(),
                                                    kMsgOnRectTransformDimensionsChange,
                                                    RectMessageListener::OnDimensions, nullptr);
        GetMessageHandler().RegisterMessageCallback(RectMessageListener::GetTypeStatic(), kMsgOnRectTransformRemoved,
                                                    RectMessageListener::OnRemoved, nullptr);
    }
    // Constructed during static initialisation, which hands both functions over before a test
    // runs.
    const SceneTestTypeRegistrar s_Registrar(RegisterRectTransformTestTypes, RegisterRectTransformTestMessages);

    // x and y are the lower corner measured from the pivot. A width of 400 with pivot 0.5 gives x
    // = -200.
    void ExpectRect(const UI::RectTransform::Rect& r, float x, float y, float w, float h)
    {
        EXPECT_FLOAT_EQ(r.x, x);
        EXPECT_FLOAT_EQ(r.y, y);
        EXPECT_FLOAT_EQ(r.width, w);
        EXPECT_FLOAT_EQ(r.height, h);
    }

    class RectTransformTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_Messages.clear();
            root = Make("Root", nullptr);
            root->SetSizeDelta(Vector2f(400.0f, 200.0f));
        }
        // Takes the root's children along. A test that leaves an object outside the root has to
        // destroy it itself.
        void TearDown() override { DestroyObjectHighLevel(root->GetGameObjectPtr(), false); }
        UI::RectTransform* Make(const char* name, UI::RectTransform* parent)
        {
            // The null ends the list of component names. Asking for RectTransform by name is what
            // makes the unchecked cast below valid.
            GameObject* gameObject = CreateGameObjectWithComponents(name, "RectTransform", "RectMessageListener", nullptr);
            UI::RectTransform* rect = static_cast<UI::RectTransform*>(gameObject->QueryTransform());
            if (parent)
                rect->SetParent(parent, Transform::kLocalPositionStays);
            return rect;
        }
        UI::RectTransform* root = nullptr;
    };
}

TEST_F(RectTransformTest, DefaultChildIsCentredInItsParent)
{
    // The root has no parent, so its size is the size delta alone: 400 by 200 around a centred
    // pivot.
    ExpectRect(root->GetRect(), -200.0f, -100.0f, 400.0f, 200.0f);
    UI::RectTransform* child = Make("Child", root);
    // The default size delta is 100 by 100 and both anchors sit at the parent's centre, so the
    // parent's size adds nothing.
    ExpectRect(child->GetRect(), -50.0f, -50.0f, 100.0f, 100.0f);
    const Vector3f local = child->GetLocalPosition();
    EXPECT_FLOAT_EQ(local.x, 0.0f);
    EXPECT_FLOAT_EQ(local.y, 0.0f);
}

TEST_F(RectTransformTest, StretchedAnchorsAddTheSizeDeltaToTheParentSpan)
{
    UI::RectTransform* child = Make("Child", root);
    child->SetAnchorMin(Vector2f(0.0f, 0.0f));
    child->SetAnchorMax(Vector2f(1.0f, 1.0f));
    child->SetSizeDelta(Vector2f(-20.0f, -20.0f));
    // The anchors span the full 400 by 200, and the delta of -20 leaves 380 by 180. With pivot 0.5
    // the corner is at -190, -90.
    ExpectRect(child->GetRect(), -190.0f, -90.0f, 380.0f, 180.0f);

    // Pivot and anchored position move the rectangle, not its size.
    child->SetPivot(Vector2f(0.0f, 1.0f));
    child->SetAnchoredPosition(Vector2f(5.0f, -5.0f));
    // Pivot x 0 puts the left edge at 0, and pivot y 1 puts the bottom a full height below, at
    // -180.
    ExpectRect(child->GetRect(), 0.0f, -180.0f, 380.0f, 180.0f);
    const Vector3f local = child->GetLocalPosition();
    // The pivot picks the reference point within the anchor span: the parent's left edge at -200
    // and its top at 100. The anchored position is added to that point.
    EXPECT_FLOAT_EQ(local.x, -200.0f + 5.0f);
    EXPECT_FLOAT_EQ(local.y, 100.0f - 5.0f);
}

// A child anchored and pivoted at its parent's top, bottom or side keeps its
// offset from that edge, inside a parent that is itself offset, whether its
// layout is set before or after it joins the parent.
TEST_F(RectTransformTest, AChildAnchoredAtAnEdgeKeepsItsOffsetFromThatEdge)
{
    UI::RectTransform* card = Make("Card", root);
    card->SetSizeDelta(Vector2f(244.0f, 340.0f));
    // This offset must not show up in the results below, because a child's local position is
    // relative to the card.
    card->SetAnchoredPosition(Vector2f(30.0f, 20.0f));
    struct Case
    {
        Vector2f anchor, position, size;
        float localX, localY;
    };
    // The card's half size is 122 by 170. In the first row the top anchor lies at y = 170, and -60
    // brings the child to 110.
    const Case cases[] = {
        {{0.5f, 1.0f}, {0.0f, -60.0f}, {200.0f, 80.0f}, 0.0f, 170.0f - 60.0f},
        {{0.5f, 1.0f}, {0.0f, -124.0f}, {220.0f, 40.0f}, 0.0f, 170.0f - 124.0f},
        {{0.5f, 0.0f}, {0.0f, 48.0f}, {280.0f, 64.0f}, 0.0f, -170.0f + 48.0f},
        {{0.0f, 0.5f}, {26.0f, 0.0f}, {44.0f, 44.0f}, -122.0f + 26.0f, 0.0f},
        {{1.0f, 1.0f}, {-10.0f, -10.0f}, {50.0f, 20.0f}, 122.0f - 10.0f, 170.0f - 10.0f},
    };
    for (bool parentFirst : {true, false})
        for (const Case& c : cases)
        {
            // Without a parent the layout values are stored first, and joining the card later must
            // work out the local position again from them.
            UI::RectTransform* child = parentFirst ? Make("Child", card) : Make("Child", nullptr);
            child->SetAnchorMin(c.anchor);
            child->SetAnchorMax(c.anchor);
            child->SetPivot(c.anchor);
            child->SetAnchoredPosition(c.position);
            child->SetSizeDelta(c.size);
            if (!parentFirst)
                child->SetParent(card, Transform::kLocalPositionStays);
            const Vector3f local = child->GetLocalPosition();
            EXPECT_FLOAT_EQ(local.x, c.localX) << c.anchor.x << "," << c.anchor.y << " parent first " << parentFirst;
            EXPECT_FLOAT_EQ(local.y, c.localY) << c.anchor.x << "," << c.anchor.y << " parent first " << parentFirst;
            // Anchor and pivot are equal in these rows, so the corner is minus size times anchor:
            // -100, -80 for the first row.
            ExpectRect(child->GetRect(), -c.size.x * c.anchor.x, -c.size.y * c.anchor.y, c.size.x, c.size.y);
            DestroyObjectHighLevel(child->GetGameObjectPtr(), false);
        }
}

TEST_F(RectTransformTest, SettersIgnoreChangesWithinTenUnitsInTheLastPlace)
{
    // Near 100 neighbouring floats are about 0.0000076 apart. 100.00005 is about 7 steps away and
    // is ignored, 100.0001 is about 13 steps away and is taken.
    struct Case
    {
        float y;
        bool changes;
    } cases[] = {{100.0f, false}, {100.00005f, false}, {100.0001f, true}};
    for (const Case& c : cases)
    {
        // A fresh child starts from the default of 100 by 100, so one row cannot affect the next.
        UI::RectTransform* child = Make("Child", root);
        EXPECT_EQ(child->SetSizeDelta(Vector2f(100.0f, c.y)), c.changes) << c.y;
        EXPECT_EQ(child->GetSizeDelta().y, c.changes ? c.y : 100.0f);
    }
    // The two zeros have different bits but count as the same value.
    EXPECT_TRUE(CompareApproximatelyUlps(-0.0f, 0.0f, 0));
    // Close as numbers, but hundreds of millions of representable floats lie between them, so the
    // distance in units is far above 10.
    EXPECT_FALSE(CompareApproximatelyUlps(-1e-30f, 1e-30f, 10));
}

TEST_F(RectTransformTest, MovingTheTransformRewritesTheAnchoredPosition)
{
    UI::RectTransform* child = Make("Child", root);
    // Lays the rectangle out before the move, so that the move is the only change left to take in.
    child->GetRect();
    child->SetLocalPositionNotify(Vector3f(10.0f, 20.0f, 0.0f));
    const Vector2f anchored = child->GetAnchoredPosition();
    // Anchors and pivot are centred, so the reference point is 0 and the anchored position equals
    // the local one.
    EXPECT_FLOAT_EQ(anchored.x, 10.0f);
    EXPECT_FLOAT_EQ(anchored.y, 20.0f);

    UI::RectTransform* other = Make("Other", root);
    other->GetRect();
    other->SetLocalPositionNotify(Vector3f(-30.0f, 4.0f, 0.0f));
    // Takes the move in through the static update over pending transforms, before any getter on
    // this one is called.
    UI::RectTransform::UpdateAllChanged();
    EXPECT_FLOAT_EQ(other->GetAnchoredPosition().x, -30.0f);
    EXPECT_FLOAT_EQ(other->GetAnchoredPosition().y, 4.0f);
}

TEST_F(RectTransformTest, ParentResizeLaysOutChildrenFirstAndTellsThemFirst)
{
    UI::RectTransform* child = Make("Child", root);
    child->SetAnchorMin(Vector2f(0.0f, 0.0f));
    child->SetAnchorMax(Vector2f(1.0f, 1.0f));
    child->SetSizeDelta(Vector2f(0.0f, 0.0f));
    UI::RectTransform* grandChild = Make("GrandChild", child);
    // The lower anchor stays at 0.5, so the horizontal span is half of the parent's width.
    grandChild->SetAnchorMax(Vector2f(1.0f, 0.5f));
    // Both rectangles are brought up to date before the list is cleared, so that only the resize
    // is recorded below.
    child->GetRect();
    grandChild->GetRect();
    s_Messages.clear();

    root->SetSizeDelta(Vector2f(600.0f, 300.0f));
    // Sizes are reported from the deepest level upwards: the root, whose value was set, comes
    // last.
    EXPECT_EQ(s_Messages, (std::vector<std::string>{"size:GrandChild", "size:Child", "size:Root"}));
    ExpectRect(child->GetRect(), -300.0f, -150.0f, 600.0f, 300.0f);
    // Half of the child's new width of 600 is 300, and the default size delta adds 100.
    EXPECT_FLOAT_EQ(grandChild->GetRect().width, 100.0f + 300.0f);

    s_Messages.clear();
    root->SetAnchoredPosition(Vector2f(7.0f, 0.0f));  // moves, same size
    // A move without a change of size sends no dimension message.
    EXPECT_EQ(s_Messages, (std::vector<std::string>{}));
}

TEST_F(RectTransformTest, ReparentingKeepingTheWorldPoseKeepsTheRectSize)
{
    UI::RectTransform* child = Make("Child", root);
    child->SetAnchorMin(Vector2f(0.0f, 0.0f));
    child->SetAnchorMax(Vector2f(1.0f, 1.0f));
    child->SetSizeDelta(Vector2f(-20.0f, -20.0f));
    child->SetAnchoredPosition(Vector2f(3.0f, 4.0f));
    // The new parent has the default size of 100 by 100, so the stretched anchors span much less
    // than before.
    UI::RectTransform* other = Make("Other", nullptr);
    other->SetLocalPositionNotify(Vector3f(50.0f, 0.0f, 0.0f));
    // Taken before the change of parent, to compare against afterwards.
    const Vector3f world = child->GetPosition();
    s_Messages.clear();

    ASSERT_TRUE(child->SetParent(other, Transform::kWorldPositionStays));
    ExpectRect(child->GetRect(), -190.0f, -90.0f, 380.0f, 180.0f);
    // Keeping a width of 380 over a span of 100 needs a size delta of 280.
    EXPECT_FLOAT_EQ(child->GetSizeDelta().x, 380.0f - 100.0f);
    ExpectNear(child->GetPosition(), world);
    // The new parent stands 50 to the right, so the same world position lies 50 further left
    // relative to it.
    EXPECT_FLOAT_EQ(child->GetAnchoredPosition().x, 3.0f - 50.0f);
    // Only the presence of the child's message is checked, not how many came or in which order.
    EXPECT_NE(std::find(s_Messages.begin(), s_Messages.end(), "size:Child"), s_Messages.end());
    DestroyObjectHighLevel(other->GetGameObjectPtr(), false);
}

TEST_F(RectTransformTest, RemovalIsBroadcastOverTheSubtree)
{
    UI::RectTransform* child = Make("Child", root);
    Make("GrandChild", child);
    s_Messages.clear();
    child->Deactivate(1);
    // Mode 1 announces the removal from the parent down, the reverse of the size messages. Mode 0
    // below sends nothing.
    EXPECT_EQ(s_Messages, (std::vector<std::string>{"removed:Child", "removed:GrandChild"}));
    s_Messages.clear();
    child->Deactivate(0);
    EXPECT_TRUE(s_Messages.empty());
}

TEST_F(RectTransformTest, ResetRestoresTheDefaultLayout)
{
    UI::RectTransform* child = Make("Child", root);
    child->SetAnchorMin(Vector2f(0.1f, 0.2f));
    child->SetPivot(Vector2f(0.0f, 0.0f));
    child->SetAnchoredPosition(Vector2f(3.0f, 4.0f));
    // Restores anchors, size and pivot and marks the rectangle as dirty. The anchored position is
    // checked only after the Reset that follows.
    child->ResetForReplacement();
    EXPECT_EQ(child->GetAnchorMin().x, 0.5f);
    EXPECT_EQ(child->GetPivot().y, 0.5f);
    EXPECT_EQ(child->GetSizeDelta().x, 100.0f);
    EXPECT_TRUE(child->IsRectDirty());
    child->Reset();
    EXPECT_EQ(child->GetAnchoredPosition().x, 0.0f);
}

TEST_F(RectTransformTest, AddingOneReplacesAPlainTransformInPlace)
{
    // Both objects start with plain transforms. The child keeps its own, so a rect transform must
    // also accept a plain child.
    GameObject* parent = CreateGameObjectWithComponents("Parent", "Transform", nullptr);
    GameObject* child = CreateGameObjectWithComponents("Kid", "Transform", nullptr);
    child->QueryTransform()->SetParent(parent->QueryTransform(), Transform::kLocalPositionStays);
    parent->QueryTransform()->SetLocalPositionNotify(Vector3f(5.0f, 6.0f, 7.0f));
    // Comparing this with the slot after the change shows that the hierarchy was kept and not
    // rebuilt.
    const TransformAccess before = parent->QueryTransform()->GetTransformAccess();
    core::string error;
    Vezoz::Component* added = AddComponent(*parent, UI::RectTransform::GetTypeStatic(), nullptr, &error);
    ASSERT_NE(added, nullptr) << error.c_str();
    // The new component takes the transform's place at index 0 instead of being appended.
    EXPECT_EQ(parent->GetComponentAtIndex(0), added);
    UI::RectTransform* rect = static_cast<UI::RectTransform*>(added);
    EXPECT_TRUE(rect->GetTransformAccess() == before);
    EXPECT_EQ(rect->GetChildrenCount(), 1u);
    EXPECT_EQ(child->QueryTransform()->GetParent(), rect);
    EXPECT_EQ(rect->GetSizeDelta().x, 100.0f);
    EXPECT_EQ(rect->GetAnchorMin().x, 0.5f);
    // It stays where the transform was: the position becomes the anchored one.
    EXPECT_EQ(rect->GetLocalPosition(), Vector3f(5.0f, 6.0f, 7.0f));
    // There is no parent and the anchors are centred, so x and y carry over unchanged. z has no
    // anchored counterpart and stays in the local position.
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(5.0f, 6.0f));
    DestroyObjectHighLevel(parent, false);
}

namespace
{
    // Remembers only the last registration. A withdrawal arrives as a null binding and overwrites
    // the pointer.
    class FakeAnimation : public IAnimation
    {
    public:
        void RegisterAnimationBinding(const RuntimeTypeRecord* type, int kind, IAnimationBinding* binding) override
        {
            registeredType = type;
            registeredKind = kind;
            registered = binding;
        }
        const RuntimeTypeRecord* registeredType = nullptr;
        int registeredKind = 0;
        // Not owned: the binding is freed by the destroy function.
        IAnimationBinding* registered = nullptr;
    };

    class RectTransformAnimationTest : public RectTransformTest
    {
    protected:
        void SetUp() override
        {
            RectTransformTest::SetUp();
            // The engine's animation module holds the binding: it goes to
            // the fake for the test and back afterwards.
            previous = GetIAnimation();
            // Runs while the previous module is still in the slot, so the binding is withdrawn
            // from the module that holds it. Creating also does nothing while a binding exists.
            DestroyRectTransformAnimationBinding();
            SetIAnimation(&animation);
            CreateRectTransformAnimationBinding();
        }
        void TearDown() override
        {
            // The reverse of SetUp: the fake gives the binding up before it leaves the slot. If
            // there was no previous module, the create call below does nothing.
            DestroyRectTransformAnimationBinding();
            SetIAnimation(previous);
            CreateRectTransformAnimationBinding();
            RectTransformTest::TearDown();
        }
        // Goes the two steps a curve needs: the name becomes a generic binding, which is then
        // bound to this rect transform.
        BoundCurve Bind(UI::RectTransform& rect, const char* name)
        {
            GenericBinding binding;
            BoundCurve bound;
            EXPECT_TRUE(animation.registered->GenerateBinding(name, false, binding)) << name;
            EXPECT_EQ(animation.registered->BindValue(rect, binding, bound), &kAnimationFloatValue);
            return bound;
        }
        FakeAnimation animation;
        IAnimation* previous = nullptr;
    };
}

TEST_F(RectTransformAnimationTest, CurvesDriveTheLayoutValuesByName)
{
    ASSERT_NE(animation.registered, nullptr);
    EXPECT_EQ(animation.registeredType, UI::RectTransform::GetTypeStatic());
    EXPECT_EQ(animation.registeredKind, 28);
    const IAnimationBinding& binding = *animation.registered;
    UI::RectTransform* child = Make("Child", root);
    child->SetAnchoredPosition(Vector2f(3.0f, 4.0f));

    // Each row binds; the third and fourth operations do nothing and give 0.
    const char* names[] = {"m_LocalPosition.z", "m_AnchoredPosition.x", "m_AnchoredPosition.y", "m_AnchorMin.x",
                           "m_AnchorMin.y",     "m_AnchorMax.x",        "m_AnchorMax.y",        "m_SizeDelta.x",
                           "m_SizeDelta.y",     "m_Pivot.x",            "m_Pivot.y"};
    for (const char* name : names)
    {
        const BoundCurve bound = Bind(*child, name);
        // These are float curves, so an object reference read gives 0. The 5 written next must be
        // ignored; the later checks on position, size and pivot would show a stray write.
        EXPECT_EQ(binding.GetPPtrValue(bound), 0) << name;
        binding.SetPPtrValue(bound, 5);
    }
    GenericBinding unused;
    // Refuses a name that is not in the table, and in the next line a known name when the flag is
    // true.
    EXPECT_FALSE(binding.GenerateBinding("m_Position.x", false, unused));
    EXPECT_FALSE(binding.GenerateBinding("m_SizeDelta.x", true, unused));
    EXPECT_TRUE(binding.CurveAttributeToSerializedPath(Bind(*child, "m_Pivot.x")).empty());

    // Animating y keeps the current x.
    binding.SetFloatValue(Bind(*child, "m_AnchoredPosition.y"), 9.0f);
    // x is still the 3 set above: the setter for one component carries the other along.
    EXPECT_EQ(child->GetAnchoredPosition(), Vector2f(3.0f, 9.0f));
    EXPECT_EQ(binding.GetFloatValue(Bind(*child, "m_AnchoredPosition.y")), 9.0f);
    binding.SetFloatValue(Bind(*child, "m_SizeDelta.y"), 60.0f);
    // The height falls from 100 to 60, so with pivot 0.5 the lower edge moves from -50 to -30.
    ExpectRect(child->GetRect(), -50.0f, -30.0f, 100.0f, 60.0f);
    binding.SetFloatValue(Bind(*child, "m_LocalPosition.z"), 2.5f);
    EXPECT_EQ(child->GetLocalPosition().z, 2.5f);
    EXPECT_EQ(binding.GetFloatValue(Bind(*child, "m_LocalPosition.z")), 2.5f);

    // An unchanged value leaves the rect transform untouched.
    DrainChanges();
    // Cleared together with the pending changes, so anything found below comes from the next call.
    s_Messages.clear();
    binding.SetFloatValue(Bind(*child, "m_SizeDelta.x"), 100.0f);
    // The x size is already 100, so the setter reports no change, and the hierarchy must not be
    // queued in the list of changed ones.
    EXPECT_EQ(child->GetTransformAccess().hierarchy->changedListIndex, -1);
    EXPECT_TRUE(s_Messages.empty());
    EXPECT_EQ(child->GetSizeDelta(), Vector2f(100.0f, 60.0f));

    // TearDown makes this call again, which is harmless because it returns when there is no
    // binding.
    DestroyRectTransformAnimationBinding();
    EXPECT_EQ(animation.registered, nullptr);
    EXPECT_EQ(GetRectTransformAnimationBinding(), nullptr);
}

namespace
{
    RectTransformSpriteInfo s_Sprite;
    bool s_HasRenderer = false;
    // Fills the info even when it answers false, so the first row below also shows that the answer
    // is respected.
    bool QuerySprite(GameObject&, RectTransformSpriteInfo& info)
    {
        info = s_Sprite;
        return s_HasRenderer;
    }
}

TEST_F(RectTransformTest, ResetFromContextSizesToTheSprite)
{
    SetRectTransformSpriteQuery(QuerySprite);
    UI::RectTransform* child = Make("Child", root);
    // 64 by 32 pixels at the default 100 per unit give 0.64 by 0.32. The centre lies 0.16 right of
    // the origin, a quarter of the width, so the pivot moves from 0.5 to 0.25.
    struct Case
    {
        bool renderer;
        bool sprite;
        Vector2f sizeDelta;
        Vector2f pivot;
    } cases[] = {
        {false, false, Vector2f(100.0f, 100.0f), Vector2f(0.5f, 0.5f)},
        {true, false, Vector2f(1.0f, 1.0f), Vector2f(0.5f, 0.5f)},
        {true, true, Vector2f(0.64f, 0.32f), Vector2f(0.25f, 0.5f)},
    };
    for (const Case& c : cases)
    {
        // Back to the defaults first, since the first row expects the call to leave them
        // unchanged.
        child->Reset();
        s_HasRenderer = c.renderer;
        s_Sprite = RectTransformSpriteInfo();
        s_Sprite.hasSprite = c.sprite;
        // Set in every row, so the row without a sprite shows that the pixel sizes are then not
        // used.
        s_Sprite.widthPixels = 64.0f;
        s_Sprite.heightPixels = 32.0f;
        s_Sprite.boundsCenter = Vector2f(0.16f, 0.0f);
        s_Sprite.boundsExtent = Vector2f(0.32f, 0.16f);
        child->ResetFromContext();
        EXPECT_FLOAT_EQ(child->GetSizeDelta().x, c.sizeDelta.x);
        EXPECT_FLOAT_EQ(child->GetSizeDelta().y, c.sizeDelta.y);
        EXPECT_FLOAT_EQ(child->GetPivot().x, c.pivot.x);
        EXPECT_FLOAT_EQ(child->GetPivot().y, c.pivot.y);
    }
    // The query is global and would otherwise stay in place for later tests.
    SetRectTransformSpriteQuery(nullptr);
}

TEST_F(RectTransformTest, TheFramesLayoutUpdateIsInstalledInThePlayerLoop)
{
    const int32_t index = FindPlayerLoopSystemIndex("PostLateUpdate/UpdateRectTransform");
    ASSERT_GE(index, 0);
    // Compares function addresses, so the loop has to call the static update itself and not a
    // wrapper around it.
    EXPECT_EQ(GetPlayerLoopSystemCallback(index), &UI::RectTransform::UpdateAllChanged);
    // A system name that does not exist is reported by false.
    EXPECT_FALSE(SetPlayerLoopSystemCallback("PostLateUpdate/NoSuchSystem", nullptr));
}

namespace
{
    // A rect transform as older files stored its anchored position.
    struct StoredOldRect
    {
        Vector2f m_Position = Vector2f(12.0f, -3.0f);
        Vector2f m_SizeDelta = Vector2f(40.0f, 30.0f);
        // Presents the data as a RectTransform, so the reader meets the expected type with
        // different fields.
        static const char* GetTypeString() { return "RectTransform"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Only two fields are written. The other layout values are absent from the data.
            transfer.Transfer(m_Position, "m_Position");
            transfer.Transfer(m_SizeDelta, "m_SizeDelta");
        }
    };
}

TEST(RectTransformSerializeTest, AStoredPositionIsReadAsTheAnchoredPosition)
{
    StoredOldRect stored;
    // The tree describes the stored fields and the byte array holds their values; the reader needs
    // both to match fields by name.
    TypeTree tree;
    BuildTypeTreeForValue(stored, "RectTransform", tree);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(stored, data);
    UI::RectTransform* rect = CreateObjectOfType<UI::RectTransform>(kMemBaseObject);
    // Fields absent from the data keep what they had before the read, so the defaults are set
    // first. The pivot check below relies on this.
    rect->Reset();
    ASSERT_TRUE(ReadValueWithTypeTree(*rect, "RectTransform", tree, data, kIgnoreObjectLinks));
    // The rect transform transfers this value as m_AnchoredPosition, so the stored m_Position has
    // to be matched to the newer name.
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(12.0f, -3.0f));
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(40.0f, 30.0f));
    EXPECT_EQ(rect->GetPivot(), Vector2f(0.5f, 0.5f));
    // Reading replaces the layout values without computing the rectangle, so Transfer marks it
    // dirty for a later update.
    EXPECT_TRUE(rect->IsRectDirty());
    DestroySingleObject(rect);
}
