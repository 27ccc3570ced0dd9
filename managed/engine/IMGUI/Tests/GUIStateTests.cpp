/*
 * Exercises the state behind a managed GUI pass: the shared temporary content, state objects and
 * control ids, the guard against calls outside a pass, and the begin and end of a pass with its
 * layout. The tests drive passes by hand: they set the event type, begin, ask for ids or
 * rectangles, and end. The event type has to be right at each step, since it decides whether
 * layout groups are made or replayed. The fixture leaves the GUI depth at 1, so calls made
 * straight from a test body count as inside a pass.
 */
#include <gtest/gtest.h>

#include <string>

#include "Modules/IMGUI/GUIState.h"
#include "Platform/ManagedRuntime/TargetInvocationException.h"
#include "managed/engine/IMGUI/GUIContent.h"
#include "managed/engine/IMGUI/Tests/IMGUITestSupport.h"

namespace GUIStateTestsFile
{
using namespace VezozEngine;
using IMGUITest::GUIFixture;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ManagedGUIState : public GUIFixture
{
};

// A state class for the store and a behaviour class for the target attribute.
class Counter final : public mrt::Object
{
    MRT_CLASS(Counter, mrt::Object)
};
class Other final : public mrt::Object
{
    MRT_CLASS(Other, mrt::Object)
};
class Drawer final : public mrt::Object
{
    MRT_CLASS(Drawer, mrt::Object)
public:
    void OnGUI() {}
    void Update() {}
    static void Bind(mrt::ClassBuilder<Drawer>& c)
    {
        // Only OnGUI carries the attribute, so the mask test can tell a marked method from an
        // unmarked one.
        c.Method("OnGUI", &Drawer::OnGUI).Attr<GUITargetAttribute>(6);
        c.Method("Update", &Drawer::Update);
    }
};

mrt::Assembly& TestAssembly()
{
    // The initialiser of a local static runs once per process, so each test that needs the classes
    // can call this, in any order or when run alone, and the assembly is added a single time.
    static mrt::Assembly* s_Assembly = [] {
        mrt::Assembly& a = mrt::Registry::Get().AddAssembly("IMGUIStateTests.dll");
        a.Register<Counter>("IMGUITests", "Counter");
        a.Register<Other>("IMGUITests", "Other");
        a.Register<Drawer>("IMGUITests", "Drawer");
        return &a;
    }();
    return *s_Assembly;
}

TEST_F(ManagedGUIState, ContentTemporaries)
{
    mrt::Ref<GUIContent> first = GUIContent::TempText(mrt::Str("one"));
    mrt::Ref<GUIContent> second = GUIContent::TempText(mrt::Str("two"));
    // One shared object serves both requests, so first reads "two" as well by now. A caller must
    // not rely on such a content after the next request.
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(second->get_text()->ToUtf8(), "two");
    // Ending the pass resets the shared content: its text becomes null, its tooltip an empty
    // string.
    GUIUtility::EndGUI(0);
    EXPECT_FALSE(second->get_text());
    EXPECT_EQ(second->get_tooltip()->ToUtf8(), "");

    mrt::Ref<GUIContent> source = mrt::New<GUIContent>(mrt::Str("t"), nullptr, nullptr);
    // A copy takes over the null tooltip as it is, while a content made without arguments starts
    // with an empty one.
    mrt::Ref<GUIContent> copy = mrt::New<GUIContent>(source);
    EXPECT_FALSE(copy->get_tooltip());
    EXPECT_EQ(mrt::New<GUIContent>()->get_tooltip()->ToUtf8(), "");
}

TEST_F(ManagedGUIState, StateObjectsAreKeptPerIdAndExactType)
{
    TestAssembly();
    mrt::Ref<mrt::Type> counter = mrt::TypeOf<Counter>::Get()->GetTypeObject();
    mrt::Ref<mrt::Type> other = mrt::TypeOf<Other>::Get()->GetTypeObject();
    mrt::Ref<mrt::Object> a = GUIUtility::GetStateObject(counter, 41);
    EXPECT_EQ(GUIUtility::GetStateObject(counter, 41).Get(), a.Get());
    // An id holds one object at a time: asking for 41 with another type replaces the Counter, so
    // the third request makes a new one. Holding a keeps its address from being reused, which
    // makes the comparison below meaningful.
    mrt::Ref<mrt::Object> b = GUIUtility::GetStateObject(other, 41);
    EXPECT_EQ(b->GetClass(), mrt::TypeOf<Other>::Get());
    mrt::Ref<mrt::Object> c = GUIUtility::GetStateObject(counter, 41);
    EXPECT_NE(c.Get(), a.Get());
    EXPECT_EQ(c->GetClass(), mrt::TypeOf<Counter>::Get());
}

TEST_F(ManagedGUIState, TargetAttributeMasks)
{
    TestAssembly();
    mrt::Ref<mrt::Object> drawer = mrt::TypeOf<Drawer>::Get()->GetTypeObject();
    EXPECT_EQ(GUITargetAttribute::GetGUITargetAttrValue(drawer, mrt::Str("OnGUI")), 6);
    // A method without the attribute and a method that does not exist give the same answer, -1.
    EXPECT_EQ(GUITargetAttribute::GetGUITargetAttrValue(drawer, mrt::Str("Update")), -1);
    EXPECT_EQ(GUITargetAttribute::GetGUITargetAttrValue(drawer, mrt::Str("Missing")), -1);
}

TEST_F(ManagedGUIState, ControlIdsRepeatInPassesThatAskInTheSameOrder)
{
    // The zeroed bytes serve as an empty list. They live outside the loop so that the second pass
    // finds what the first one recorded.
    alignas(16) unsigned char block[64] = {};
    IDList* list = reinterpret_cast<IDList*>(block);
    std::vector<int32_t> passes[2];
    for (std::vector<int32_t>& ids : passes)
    {
        SetType(EventType::Layout);
        GetGUIState().BeginOnGUI(list);
        GetGUIState().m_OnGUIDepth = 1;
        ids.push_back(GUIUtility::GetControlID(FocusType::Passive));
        ids.push_back(GUIUtility::GetControlID(FocusType::Keyboard));
        ids.push_back(GUIUtility::GetControlID(7, FocusType::Passive));
        GetGUIState().EndOnGUI();
    }
    // The list is only a view over the bytes and has no destructor call, so what it allocated is
    // released by hand after the last pass.
    IDList::ReleaseStorage(block);
    EXPECT_EQ(passes[0], passes[1]);
    EXPECT_NE(passes[0][0], passes[0][1]);
}

TEST_F(ManagedGUIState, ExitExceptionsAreRecognisedThroughInvocationWrappers)
{
    mrt::Ref<mrt::Exception> exit = mrt::New<ExitGUIException>();
    // Two wrappers deep, so that the search has to go on past the first inner exception.
    mrt::Ref<mrt::Exception> wrapped = mrt::New<mrt::TargetInvocationException>(
        "outer", mrt::New<mrt::TargetInvocationException>("inner", exit));
    EXPECT_TRUE(GUIUtility::EndGUIFromException(wrapped));
    EXPECT_TRUE(GUIUtility::EndGUIFromException(exit));
    EXPECT_FALSE(GUIUtility::EndGUIFromException(mrt::New<mrt::ArgumentException>("no")));
    // Null, and below it a wrapper with nothing inside, are the ends of such a chain; neither
    // counts as an exit.
    EXPECT_FALSE(GUIUtility::EndGUIFromException(nullptr));
    EXPECT_FALSE(GUIUtility::EndGUIFromException(mrt::New<mrt::TargetInvocationException>("alone")));
}

TEST_F(ManagedGUIState, OutsideAPassTheGuardThrows)
{
    // Depth 0 means outside any pass. TearDown sets it to 0 again, whatever value the test leaves.
    GetGUIState().m_OnGUIDepth = 0;
    EXPECT_THROW(GUIUtility::EnsureInGUIPass(), mrt::ArgumentException::Throwable);
    EXPECT_THROW(GUI::get_skin(), mrt::ArgumentException::Throwable);
    GetGUIState().m_OnGUIDepth = 1;
    EXPECT_NO_THROW(GUIUtility::EnsureInGUIPass());
}

TEST_F(ManagedGUIState, BeginAndEndRunTheLayoutOnlyWhenAsked)
{
    SetType(EventType::Layout);
    GUIUtility::BeginGUI(0, 9001, 1);
    mrt::Ref<GUILayoutGroup> top = GUILayoutUtility::current()->currentGroup;
    // This begin leaves the first one's group current, so the rectangle asked for next is recorded
    // in that group.
    GUIUtility::BeginGUI(0, 9001, 0);
    EXPECT_EQ(GUILayoutUtility::current()->currentGroup.Get(), top.Get()) << "no new top group without the layout flag";
    GUILayoutUtility::GetRect(30.0f, 10.0f, GUIStyle::get_none(), nullptr);
    GUIUtility::EndGUI(0);
    EXPECT_EQ(top->maxWidth, 0.0f) << "layout type 0 calculates nothing";
    // The end with layout type 1 lays the group out: its single entry of width 30, with no style
    // around it, gives a maximum width of 30.
    GUIUtility::EndGUI(1);
    EXPECT_EQ(top->maxWidth, 30.0f);
}

TEST_F(ManagedGUIState, EndGUIPassesALayoutFaultOnAfterEndingThePass)
{
    SetType(EventType::Layout);
    GUIUtility::BeginGUI(0, 9002, 1);
    // An area list holding a plain entry cannot be laid out.
    GUILayoutUtility::current()->independentGroups->Add(mrt::New<GUILayoutEntry>(1.0f, 1.0f, 1.0f, 1.0f, GUIStyle::get_none()));
    // The layout expects groups in the area list and fails on casting the plain entry; EndGUI must
    // let that exception reach its caller.
    EXPECT_THROW(GUIUtility::EndGUI(1), mrt::InvalidCastException::Throwable);
}

TEST_F(ManagedGUIState, TheEightHintsAreDistinct)
{
    const int32_t hints[] = {GUI::s_BoxHint, GUI::s_ButtonHint, GUI::s_RepeatButtonHint, GUI::s_ToggleHint,
                             GUI::s_ButtonGridHint, GUI::s_SliderHint, GUI::s_GroupHint, GUI::s_ScrollViewHint};
    // Starting j after i compares each of the 28 pairs once and never a hint with itself.
    for (int i = 0; i < 8; ++i)
        for (int j = i + 1; j < 8; ++j)
            EXPECT_NE(hints[i], hints[j]);
}

// The callback is a plain function without a receiver, so it counts in a variable at namespace
// scope, which the test resets before use.
int s_WindowCalls = 0;
void CountWindowCall(int32_t) { ++s_WindowCalls; }

TEST_F(ManagedGUIState, WindowCallsSizeTheirGroupInTheLayoutPassOnly)
{
    mrt::Ref<GUIStyle> window = Style(3);
    mrt::Ref<GUI::WindowCallback> callback = GUI::WindowCallback::Create(&CountWindowCall);
    s_WindowCalls = 0;
    struct Case
    {
        EventType type;
        int32_t force;
        float width, height;
    };
    mrt::Ref<GUILayoutGroup> laidOut;
    // The order matters: the repaint case is compared with the group that the second layout case
    // left, which is still 0 by 0 although the repaint asks for a forced 120 by 40.
    for (const Case& c : {Case{EventType::Layout, 1, 120.0f, 40.0f}, Case{EventType::Layout, 0, 0.0f, 0.0f},
                          Case{EventType::Repaint, 1, 0.0f, 0.0f}})
    {
        // The pass always begins as a layout pass; the type under test applies to the window call
        // alone.
        SetType(EventType::Layout);
        GUIUtility::BeginGUI(0, 9003, 0);
        SetType(c.type);
        GUI::CallWindowDelegate(callback, 77, 0, nullptr, c.force, 120.0f, 40.0f, window);
        mrt::Ref<GUILayoutGroup> top = GUILayoutUtility::current()->currentGroup;
        EXPECT_EQ(top->windowID, 77);
        EXPECT_EQ(top->rect.get_width(), c.width);
        EXPECT_EQ(top->rect.get_height(), c.height);
        if (c.type == EventType::Layout)
            laidOut = top;
        else
            EXPECT_EQ(top.Get(), laidOut.Get()) << "other passes replay the layout pass's group";
    }
    // The callback runs in every case, whether or not the group was sized.
    EXPECT_EQ(s_WindowCalls, 3);
}
}
