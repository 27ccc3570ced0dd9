/*
 * Tests a root component from waking up to switching languages: it activates panels, wires UI
 * elements to states, builds the state machine and keeps registered texts up to date. Tests first
 * build what the root should find, call MakeRoot to wake it, add states and then call Setup. Log
 * lines serve as results too, so TakeLines is called just before the step whose messages are
 * counted. Localization is static state shared between tests and is reset in TearDown.
 */
#include "managed/common-framework/Flow/AppState.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/common-framework/Flow/CommonUIElement.h"
#include "managed/common-framework/Flow/Tests/FlowTestSupport.h"
#include "managed/common-framework/Flow/Tests/RootTestSupport.h"
#include "managed/common-framework/Localization/LanguageCodes.h"
#include "managed/common-framework/Localization/Localization.h"
#include "managed/common-framework/Localization/LocalizedTextBase.h"

// This file's own names: its test program compiles as one unit.
namespace GenericSingletonTestsFile
{

using namespace TallowinCommonCore;
using FlowTest::LateRoot;
using FlowTest::S;
using FlowTest::TestRoot;

namespace
{
    // A state without behaviour whose name is free to choose, so that tests can also give two
    // states the same name.
    class Idle final : public AppState
    {
        MRT_CLASS(Idle, AppState)
    public:
        explicit Idle(const char* name) : AppState(mrt::Str(name)) {}

    protected:
        void OnEnter(const mrt::Ref<mrt::Object>&) override {}
        void OnExit() override {}
    };

    class Hud : public CommonUIElement
    {
        MRT_CLASS(Hud, CommonUIElement)
    };
    // Derives from Hud so that a lookup for Hud can be tried while only an instance of the
    // subclass exists.
    class BigHud final : public Hud
    {
        MRT_CLASS(BigHud, Hud)
    };
    class Dialog final : public CommonUIElement
    {
        MRT_CLASS(Dialog, CommonUIElement)
    };

    // A text component that keeps what it was given.
    class Label final : public LocalizedTextBase
    {
        MRT_CLASS(Label, LocalizedTextBase)
    public:
        // Differs from the keys and translations used below, so a text that was never set cannot
        // pass for one that was.
        mrt::Ref<mrt::String> text = mrt::Str(u"(placeholder)");
        int texts = 0;
        void MirrorAlignment() override {}
        void SetText(const mrt::Ref<mrt::String>& value) override
        {
            text = value;
            ++texts;
        }
        void SetFont(const mrt::Ref<VezozEngine::Font>&) override {}
        mrt::Ref<mrt::String> GetText() override { return text; }
    };

    struct Registration
    {
        Registration()
        {
            mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
            // The registered names carry their own prefix, which keeps them apart from classes
            // that other tests put into the same assembly.
            game->Register<Label>("Game", "RootTestLabel");
            game->Register<Idle>("Game", "RootTestIdle");
            game->Register<Hud>("Game", "RootTestHud");
            game->Register<BigHud>("Game", "RootTestBigHud");
            game->Register<Dialog>("Game", "RootTestDialog");
        }
    };

    template<class... T>
    mrt::Ref<GenericSingletonCore::TypeList> Types()
    {
        // Types are added in the order of the template arguments, and the tests rely on that order
        // for the elements. Types<>() yields an empty list, which is a different case from passing
        // null.
        mrt::Ref<GenericSingletonCore::TypeList> list = mrt::New<GenericSingletonCore::TypeList>();
        (list->Add(mrt::TypeOf<T>::Get()->GetTypeObject()), ...);
        return list;
    }

    class Root : public FlowTest::FlowFixture
    {
    protected:
        void SetUp() override
        {
            FlowTest::RegisterTestRoots();
            // A function-local static is constructed once, so the classes are registered by the
            // first test's SetUp and not again by later ones.
            static Registration s_Registration;
            FlowFixture::SetUp();
        }
        void TearDown() override
        {
            Localization::ResetForTests();
            // Setup made the machine's object, not NewGameObject, so its ID is put into `created`
            // by hand. This has to happen before the root reference is dropped, as the machine is
            // reached through it.
            if (root && root->StateMachine)
                created.push_back(root->StateMachine->get_gameObject()->GetInstanceID());
            root = nullptr;
            FlowFixture::TearDown();
        }
        // Kept out of SetUp because waking the root already acts on the scene; a test must be able
        // to place its panels or elements first.
        void MakeRoot() { root = NewGameObject("Root")->AddComponent<TestRoot>(); }
        mrt::Ref<TestRoot> root;
    };
}

TEST_F(Root, TheInstanceIsNullUntilTheRootWakesUp)
{
    // Asking for the instance does not create one; only the AddComponent below sets it.
    EXPECT_FALSE(LateRoot::get_Instance());
    mrt::Ref<VezozEngine::GameObject> go = NewGameObject("Late");
    mrt::Ref<LateRoot> late = go->AddComponent<LateRoot>();
    EXPECT_EQ(LateRoot::get_Instance(), late);
}

TEST_F(Root, WakingUpActivatesTheInactivePanelsUnderTheUIRootWithOneLineEach)
{
    mrt::Ref<VezozEngine::GameObject> uiRoot = NewGameObject("UIRoot");
    for (const char* name : {"Hidden1", "Shown", "Hidden2"})
    {
        mrt::Ref<VezozEngine::GameObject> child = NewGameObject(name);
        child->get_transform()->SetParent(uiRoot->get_transform());
        // Only the middle child starts active, so it must stay active and get no log line of its
        // own.
        child->SetActive(std::string(name) == "Shown");
    }
    TakeLines();
    MakeRoot();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(uiRoot->get_transform()->GetChild(i)->get_gameObject()->get_activeSelf()) << i;
    EXPECT_TRUE(HasLine("Hidden1"));
    EXPECT_TRUE(HasLine("Hidden2"));
    EXPECT_FALSE(HasLine("Shown")) << Dump();
    EXPECT_EQ(Errors(), 0) << Dump();
}

TEST_F(Root, SetupWiresElementsByExactTypeAndReportsMissingTypesAndSharedNames)
{
    mrt::Ref<BigHud> big = NewGameObject("Big")->AddComponent<BigHud>();
    mrt::Ref<Dialog> dialog = NewGameObject("Dialog")->AddComponent<Dialog>();
    MakeRoot();
    mrt::Ref<Idle> menu = mrt::New<Idle>("Menu");
    mrt::Ref<Idle> twin = mrt::New<Idle>("Twin");
    mrt::Ref<Idle> twin2 = mrt::New<Idle>("Twin");
    // Dialog resolves, while Hud does not, because only a BigHud exists. The BigHud type added to
    // all states below then makes the second element, giving two in total and one error.
    root->AddState(menu, Types<Dialog, Hud>());
    // Null and an empty list are both accepted as having no types of their own; the one element of
    // this state comes from the call for all states.
    root->AddState(twin, nullptr);
    root->AddState(twin2, Types<>());
    // Only types are recorded up to here. They are matched with instances in Setup, so this call
    // may come after the states were added.
    root->AddElementTypeToAllStates(mrt::TypeOf<BigHud>::Get()->GetTypeObject());
    TakeLines();
    root->Setup();
    ASSERT_EQ(menu->get_Elements()->Count(), 2);
    EXPECT_EQ((*menu->get_Elements())[0], dialog);
    EXPECT_EQ((*menu->get_Elements())[1], big) << "BigHud is found for its own type, not for Hud";
    EXPECT_EQ(twin->get_Elements()->Count(), 1);
    EXPECT_EQ(Errors(), 1 + 2) << Dump();  // Hud for Menu; one per state named Twin
    EXPECT_TRUE(HasLine("Hud")) << Dump();
    EXPECT_TRUE(HasLine("Twin"));
    EXPECT_FALSE(root->GetElement<Hud>()) << "only a subclass instance exists";
    EXPECT_EQ(root->GetElement<BigHud>(), big);
    ASSERT_TRUE(root->StateMachine);
    EXPECT_EQ(mrt::ToUtf8(root->StateMachine->get_DefaultTransition()), mrt::ToUtf8(root->defaultTransition));
}

TEST_F(Root, SetupWithoutStatesStopsAfterTheMachinesRefusal)
{
    MakeRoot();
    TakeLines();
    EXPECT_NO_THROW(root->Setup());
    // One error and no exception: the missing machine has to stop Setup before it uses the machine
    // any further.
    EXPECT_EQ(Errors(), 1) << Dump();
    EXPECT_FALSE(root->StateMachine);
}

TEST_F(Root, SetupStartsTheMachineInTheStartStateOnTheNextFrame)
{
    MakeRoot();
    // Added before Menu although Menu is the state expected first, which shows that the start
    // state is chosen by name and not by the order of adding.
    mrt::Ref<Idle> first = mrt::New<Idle>("First");
    mrt::Ref<Idle> menu = mrt::New<Idle>("Menu");
    root->AddState(first, nullptr);
    root->AddState(menu, nullptr);
    root->Setup();
    Tick();
    EXPECT_EQ(mrt::ToUtf8(root->StateMachine->get_CurrentStateName()), "Menu");
    root->ChangeState(S("First"), nullptr);
    // The change is looked at after a further frame, since the request need not take effect inside
    // ChangeState.
    Tick();
    EXPECT_EQ(mrt::ToUtf8(root->StateMachine->get_CurrentStateName()), "First");
}

TEST_F(Root, SetLanguageStoresTheLowerCaseCodeAndAppliesTheLanguageOfItsFirstTwoLetters)
{
    MakeRoot();
    TakeLines();
    // The whole code is stored in lower case as "de-at", but only its first two letters, "de",
    // pick the language.
    root->SetLanguage(S("DE-at"));
    EXPECT_EQ(mrt::ToUtf8(root->LanguageCode), "de-at");
    EXPECT_EQ(Localization::get_CurrentLanguage(), VezozEngine::SystemLanguage::German);
    EXPECT_EQ(Errors(), 0) << Dump();
}

TEST_F(Root, AnUnusableLanguageCodeIsAnErrorAndFallsBackToEnglishWithTheDefaultCode)
{
    MakeRoot();
    // Null, empty and a single letter: each is too short to yield the two letters that name a
    // language.
    for (const mrt::Ref<mrt::String>& code : {mrt::Ref<mrt::String>(), S(""), S("d")})
    {
        // Starting each round from French makes the fallback visible; after the first round the
        // language would otherwise be English already.
        root->SetLanguage(S("fr"));
        ASSERT_EQ(Localization::get_CurrentLanguage(), VezozEngine::SystemLanguage::French);
        TakeLines();
        root->SetLanguage(code);
        EXPECT_EQ(Errors(), 1) << Dump();
        EXPECT_EQ(mrt::ToUtf8(root->LanguageCode), "en");
        EXPECT_EQ(Localization::get_CurrentLanguage(), VezozEngine::SystemLanguage::English);
    }
}

TEST_F(Root, WakingUpOnTheDeviceAppliesEnglishAndHandsOverTheSupportedLanguages)
{
    // Set to another language beforehand, so the English found afterwards must come from the root
    // waking up.
    Localization::set_CurrentLanguage(VezozEngine::SystemLanguage::German);
    MakeRoot();
    EXPECT_EQ(Localization::get_CurrentLanguage(), VezozEngine::SystemLanguage::English);
    EXPECT_EQ(Localization::get_SupportedLanguages(), root->supportedLanguages);
}

TEST_F(Root, RegisteringOneTextTwiceKeepsOneEntryWithTheLastKey)
{
    MakeRoot();
    mrt::Ref<Label> label = NewGameObject("Label")->AddComponent<Label>();
    // Raised through the static event and not by calling the root, so this also shows that the
    // root listens once it is awake.
    LocalizedTextBase::TextRegistered.Invoke(label, S("first.key"), nullptr);
    LocalizedTextBase::TextRegistered.Invoke(label, S("second.key"), nullptr);
    EXPECT_EQ(root->registeredTexts->Count(), 1);
    // The label is the registry's key, so the second registration replaces the stored text key and
    // the count stays at one.
    EXPECT_EQ(mrt::ToUtf8(root->registeredTexts->Get(label)), "second.key");
    EXPECT_EQ(mrt::ToUtf8(label->text), "second.key") << "a missing key shows the key";
}

TEST_F(Root, ALanguageSwitchRefreshesEveryRegisteredTextThroughTheLookup)
{
    MakeRoot();
    mrt::Ref<Label> a = NewGameObject("A")->AddComponent<Label>();
    mrt::Ref<Label> b = NewGameObject("B")->AddComponent<Label>();
    // Registered while no table exists yet; the later language switch alone has to bring these
    // labels up to date.
    root->RegisterText(a, S("hello"), nullptr);
    root->RegisterText(b, S("bye"), nullptr);
    mrt::Ref<TextDictionary> table = mrt::New<TextDictionary>();
    table->Set(S("hello"), S("Hallo"));
    table->Set(S("bye"), S("Tschuess"));
    // The plain table is the shortest way to give a language its texts here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Localization::set_PreloadedTable(table);
#pragma GCC diagnostic pop
    // The table must be in place before this call, because the switch is what makes each
    // registered text look up its key again.
    root->SetLanguage(S("de"));
    EXPECT_EQ(mrt::ToUtf8(a->text), "Hallo");
    EXPECT_EQ(mrt::ToUtf8(b->text), "Tschuess");
    DestroyNow(a->get_gameObject());
    EXPECT_EQ(root->registeredTexts->Count(), 1) << "a destroyed text leaves the registry";
}

}  // namespace GenericSingletonTestsFile
