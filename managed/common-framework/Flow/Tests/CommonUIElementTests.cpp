#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/common-framework/Flow/AppState.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/common-framework/Flow/CommonUIElement.h"
#include "managed/common-framework/Flow/Tests/FlowTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace CommonUIElementTestsFile
{

using namespace TallowinCommonCore;
using FlowTest::S;

namespace
{
    // Takes the value that Assign delivers. The count of writes lets a test tell a finished
    // assignment from one that writes the same value again every frame.
    class Slot final : public mrt::Object, public IObjectSlot
    {
        MRT_CLASS(Slot, mrt::Object)
    public:
        mrt::Ref<VezozEngine::Object> value;
        int writes = 0;
        mrt::Ref<VezozEngine::Object> get_Value() override { return value; }
        void set_Value(mrt::Ref<VezozEngine::Object> v) override
        {
            value = std::move(v);
            ++writes;
        }
    };

    // A state with empty hooks, enough to give a machine something to switch between.
    class Plain final : public AppState
    {
        MRT_CLASS(Plain, AppState)
    public:
        explicit Plain(const char* name) : AppState(mrt::Str(name)) {}

    protected:
        void OnEnter(const mrt::Ref<mrt::Object>&) override {}
        void OnExit() override {}
    };

    struct Registration
    {
        Registration()
        {
            mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
            game->Register<Slot>("Game", "ElementTestSlot");
            game->Register<Plain>("Game", "ElementTestPlain");
        }
    };

    class Elements : public FlowTest::FlowFixture
    {
    protected:
        void SetUp() override
        {
            static Registration s_Registration;
            FlowFixture::SetUp();
        }
    };
}

TEST_F(Elements, FindByNameAnswersTheFirstMatchAndReportsAMissUnlessQuiet)
{
    mrt::Ref<CommonUIElement> element = NewGameObject("List")->AddComponent<CommonUIElement>();
    mrt::Ref<VezozEngine::GameObject> a = NewGameObject("Alpha");
    mrt::Ref<VezozEngine::GameObject> b = NewGameObject("Beta");
    element->AddUnique(a);
    element->AddUnique(b);
    // Adding the same object again changes nothing, so the count stays at 2.
    element->AddUnique(a);
    EXPECT_EQ(element->objects->Count(), 2);
    EXPECT_EQ(element->FindByName(S("Beta"), false), b);
    TakeLines();
    // Names are compared by case, so beta does not find Beta. The second argument silences the
    // error for a miss; the lookup of Gamma below leaves it off and gets one.
    EXPECT_FALSE(element->FindByName(S("beta"), true)) << "ordinal";
    EXPECT_EQ(Errors(), 0);
    EXPECT_FALSE(element->FindByName(S("Gamma"), false));
    EXPECT_EQ(Errors(), 1);
    EXPECT_TRUE(HasLine("Gamma"));
}

TEST_F(Elements, AssignWritesAtOnceOrLooksAgainEachFrameUntilTheNameIsListed)
{
    mrt::Ref<CommonUIElement> element = NewGameObject("List")->AddComponent<CommonUIElement>();
    mrt::Ref<Slot> slot = mrt::New<Slot>();
    TakeLines();
    // The coroutine runs up to its first wait inside this call, so the first miss is logged before
    // any frame. Each further frame without the name logs another, which makes 2 after one Tick.
    element->Assign(S("Late"), slot);
    EXPECT_FALSE(slot->value);
    EXPECT_EQ(Errors(), 1) << "the coroutine's first look reports the miss";
    Tick();
    EXPECT_EQ(Errors(), 2);
    mrt::Ref<VezozEngine::GameObject> late = NewGameObject("Late");
    element->AddUnique(late);
    Tick();
    EXPECT_EQ(slot->value, late);
    const int writes = slot->writes;
    Tick();
    // An extra frame after the hit must add no write, which shows that the coroutine has ended.
    EXPECT_EQ(slot->writes, writes) << "done once found";

    TakeLines();
    // The name is listed by now, so the error can come from the target alone: a plain object
    // offers no slot to write to.
    element->Assign(S("Late"), mrt::New<mrt::Object>());
    EXPECT_EQ(Errors(), 1) << "a target without a slot";
}

TEST_F(Elements, WithoutTheUIThereIsNoCanvasAndTheRectTransformIsCached)
{
    mrt::Ref<CommonUIElement> element = NewGameObject("Panel")->AddComponent<CommonUIElement>();
    EXPECT_FALSE(VezozEngine::Object::op_Implicit(element->get_Canvas()));
    EXPECT_EQ(element->get_RectTransform(), element->get_RectTransform());
}

TEST_F(Elements, RunScreenTransitionWarnsWhenTheMachineCannotRunCoroutines)
{
    mrt::Ref<CommonUIElement> element = NewGameObject("Panel")->AddComponent<CommonUIElement>();
    mrt::Ref<AppStateMachine::StateList> states = mrt::New<AppStateMachine::StateList>();
    states->Add(mrt::New<Plain>("One"));
    states->Add(mrt::New<Plain>("Two"));
    (*states)[0]->get_Elements()->Add(element);
    mrt::Ref<AppStateMachine> machine = AppStateMachine::Create(S("Screens"), states, S("One"));
    created.push_back(machine->get_gameObject()->GetInstanceID());
    // The element learns its machine in this frame, and it needs one before it can ask for a
    // transition.
    Tick();
    // A machine that is not running cannot host the transition's coroutine. The request then ends
    // in one warning and no error, and the same request works once the machine runs again.
    machine->set_Running(false);
    TakeLines();
    element->RunScreenTransition(S("Two"));
    EXPECT_EQ(Warnings(), 1) << Dump();
    EXPECT_EQ(Errors(), 0);
    machine->set_Running(true);
    element->RunScreenTransition(S("Two"));
    Tick();
    EXPECT_EQ(mrt::ToUtf8(machine->get_CurrentStateName()), "Two");
}

namespace
{
    class Filters : public FlowTest::FlowFixture
    {
    protected:
        void TearDown() override
        {
            // The tag is static and would otherwise carry over into tests that expect none.
            CommonUIElement::ApplicationTag = nullptr;
            FlowFixture::TearDown();
        }
        // An element on an inactive object, so that its filters are in place
        // before its wake-up applies them.
        mrt::Ref<CommonUIElement> Element(const char* tags, bool keepOnlyIfListed, const mrt::Ref<VezozEngine::GameObject>& target)
        {
            mrt::Ref<VezozEngine::GameObject> go = NewGameObject("Filtered");
            go->SetActive(false);
            mrt::Ref<CommonUIElement> element = go->AddComponent<CommonUIElement>();
            mrt::Ref<TaggedObjectFilter> filter = mrt::New<TaggedObjectFilter>();
            filter->tags = tags ? S(tags) : nullptr;
            filter->keepOnlyIfListed = keepOnlyIfListed;
            filter->objects = mrt::New<mrt::List<mrt::Ref<VezozEngine::Object>>>();
            filter->objects->Add(target);
            element->objectFilters = mrt::New<mrt::List<mrt::Ref<TaggedObjectFilter>>>();
            element->objectFilters->Add(filter);
            go->SetActive(true);
            return element;
        }
        // Adds a root if no living one exists, so that repeated calls do not make a second.
        void MakePersistentRoot()
        {
            if (!VezozEngine::Object::op_Implicit(PersistentRoot::get_Instance()))
                NewGameObject("Persistent")->AddComponent<PersistentRoot>();
        }
        // A destroyed object converts to false even while a reference to it is still held, so
        // testing the reference for null would not do.
        bool Alive(const mrt::Ref<VezozEngine::GameObject>& go) { return VezozEngine::Object::op_Implicit(go); }
    };
}

TEST_F(Filters, AListedTagDestroysOrKeepsByTheEntrysModeAndCommasBecomeSemicolons)
{
    MakePersistentRoot();
    CommonUIElement::ApplicationTag = S("b");
    struct Case
    {
        const char* tags;
        bool keepOnlyIfListed;
        bool destroyed;
    };
    // The target goes when being listed and the keep-only flag differ. With the current tag b, a,b
    // lists it: destroyed without the flag, kept with it. The list a;c does not, so the results
    // swap. An empty list matches nothing, and B fails because case counts.
    for (const Case& c : {Case{"a,b", false, true}, Case{"a,b", true, false}, Case{"a;c", true, true}, Case{"a;c", false, false},
                          Case{"", true, true}, Case{"B", false, false}})
    {
        mrt::Ref<VezozEngine::GameObject> target = NewGameObject("Target");
        mrt::Ref<CommonUIElement> element = Element(c.tags, c.keepOnlyIfListed, target);
        Tick();
        EXPECT_EQ(!Alive(target), c.destroyed) << c.tags << " keep-only " << c.keepOnlyIfListed;
        if (std::string(c.tags) == "a,b")
        {
            // The filter stores the list back with semicolons, so the change is visible on the
            // entry itself.
            EXPECT_EQ(mrt::ToUtf8((*element->objectFilters)[0]->tags), "a;b");
        }
    }
}

TEST_F(Filters, WithoutACurrentTagNothingIsDestroyed)
{
    MakePersistentRoot();
    for (const char* tag : {static_cast<const char*>(nullptr), ""})
    {
        CommonUIElement::ApplicationTag = tag ? S(tag) : nullptr;
        mrt::Ref<VezozEngine::GameObject> target = NewGameObject("Target");
        // With a current tag such as b this filter would destroy the target, since x does not list
        // it. Its survival shows that a null or empty tag turns the filters off.
        Element("x", true, target);
        Tick();
        EXPECT_TRUE(Alive(target));
    }
}

}  // namespace CommonUIElementTestsFile
