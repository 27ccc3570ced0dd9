/*
 * Tests the behaviour that panels share: waking, showing and hiding, taps outside, the close and
 * background buttons, and companion panels, together with the base of the notification dialogs.
 * PanelWorld supplies a canvas, an event system fed with scripted fingers and a state machine in
 * which the panel is one state. A test creates a panel, usually shows it as that state, moves time
 * on in short frames and reads what the small recording classes wrote down. The types a panel
 * looks for are kept in a static table, so SetUp fills it before a panel wakes and TearDown clears
 * it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/flow/GameDirector.h"
#include "game/flow/PanelServices.h"
#include "game/foundation/ui/GameInputModule.h"
#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"
#include "game/ui/panels/NotificationDialogBase.h"
#include "game/ui/panels/PanelBase.h"
#include "game/ui/widgets/PanelHeader.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"
#include "managed/common-framework/Flow/AppState.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/engine/Application/Time.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/ui/Controls/Button.h"
#include "managed/ui/Core/GraphicRaycaster.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/Layout/CanvasScaler.h"
#include "managed/ui/Tests/FingerWorld.h"

namespace PanelBaseTestsFile
{
    using namespace UiTest;
    using Game::PanelBase;
    using TallowinCommonCore::AppState;
    using TallowinCommonCore::AppStateMachine;
    using TallowinCommonCore::LogLevel;
    using VezozEngine::TextMesh::MTX_CanvasText;

    // Writes what the base calls into the shared journal.
    class JournalPanel : public PanelBase
    {
        MRT_CLASS(JournalPanel, PanelBase)
    public:
        // Borrowed from the fixture, which owns the vector. While it is null, Write drops its
        // entries.
        std::vector<std::string>* journal = nullptr;
        // Holds the count passed with each call in order of arrival, so it shows both how many
        // taps came through and when the count began again.
        std::vector<int32_t> outsideTaps;
        int32_t languageChanges = 0;
        void OnBackRequested() override { Write("back"); }
        void OnOutsideTap(int32_t count) override { outsideTaps.push_back(count); }
        void OnLanguageChanged() override
        {
            // The base runs first, since the title is refreshed there and the tests check it.
            PanelBase::OnLanguageChanged();
            ++languageChanges;
        }
        void SetHighlight(bool on) override { Write(on ? "highlight" : "no highlight"); }

    private:
        void Write(const char* what)
        {
            // Entries are made of the object's name and the word, such as "Panel back", so several
            // panels can share one journal.
            if (journal)
                journal->push_back(mrt::ToUtf8(get_name()) + " " + what);
        }
    };

    // Adds nothing to the dialog base and only makes it a class that can be created. It is no
    // JournalPanel, so NewPanel gives it no journal.
    class JournalDialog final : public Game::NotificationDialogBase
    {
        MRT_CLASS(JournalDialog, Game::NotificationDialogBase)
    };

    // The header a panel hides when it wakes, and its background button.
    class TestHeader final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(TestHeader, TallowinCommonCore::CommonBehaviour)
    public:
        static void Bind(mrt::ClassBuilder<TestHeader>&) {}
    };
    // An empty marker: the panel finds its background object by this type, through the entry in
    // PanelBase::Types().
    class TestBackground final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(TestBackground, TallowinCommonCore::CommonBehaviour)
    public:
        static void Bind(mrt::ClassBuilder<TestBackground>&) {}
    };

    // Keeps the names of the sounds in the order they were played and ignores the two numbers.
    class RecordingSound final : public Game::ISoundService
    {
        MRT_CLASS(RecordingSound, Game::ISoundService)
    public:
        std::vector<std::string> played;
        void Play(const mrt::Ref<mrt::String>& name, double, double) override { played.push_back(mrt::ToUtf8(name)); }
    };

    class ListedPanels final : public Game::IPanelHost
    {
        MRT_CLASS(ListedPanels, Game::IPanelHost)
    public:
        std::vector<mrt::Ref<mrt::Object>> panels;
        // Gives the first listed panel that is an instance of the type, or null if there is none,
        // so the order of the list decides between two that fit. The type must not be null once
        // the list has an entry.
        mrt::Ref<mrt::Object> FindPanel(mrt::ClassInfo* type) override
        {
            for (const mrt::Ref<mrt::Object>& p : panels)
                if (type->IsInstance(p.Get()))
                    return p;
            return nullptr;
        }
        // Ignored here: the tests change and read the state on the AppStateMachine itself.
        void EnterState(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::Object>&) override {}
        void StartRoutine(const mrt::Ref<mrt::IEnumerator>&) override {}
    };

    // A state with a name and nothing to do on entering or leaving, enough for the machine to
    // switch between.
    class Plain final : public AppState
    {
        MRT_CLASS(Plain, AppState)
    public:
        explicit Plain(const char16_t* name) : AppState(mrt::Str(name)) {}

    protected:
        void OnEnter(const mrt::Ref<mrt::Object>&) override {}
        void OnExit() override {}
    };

    // A type of its own, so that a search by type can tell it from the JournalPanels.
    class BlockingPanel final : public PanelBase
    {
        MRT_CLASS(BlockingPanel, PanelBase)
    };

    void RegisterPanelTestClasses(mrt::Assembly& a)
    {
        a.Register<JournalPanel>("GameTests", "JournalPanel");
        a.Register<JournalDialog>("GameTests", "JournalDialog");
        a.Register<BlockingPanel>("GameTests", "BlockingPanel");
        a.Register<TestHeader>("GameTests", "TestHeader");
        a.Register<TestBackground>("GameTests", "TestBackground");
        a.Register<RecordingSound>("GameTests", "RecordingSound");
        a.Register<ListedPanels>("GameTests", "ListedPanels");
        // Registered under a managed name that differs from the C++ class name.
        a.Register<Plain>("GameTests", "PanelTestState");
    }

    // A panel on an overlay canvas (FingerWorld's screen), shown as the
    // state "Panel" of a state machine; the event system runs the game's
    // input module.
    class PanelWorld : public FingerWorld
    {
    protected:
        void SetUp() override
        {
            // Done before the base SetUp, so the test classes are known before an object is made.
            RegisterTestClasses(&RegisterPanelTestClasses);
            FingerWorld::SetUp();
            LocaTest::UseFrameworkScripts();
            // The sink captures the fixture, so TearDown has to take it away before the fixture
            // ends.
            TallowinCommonCore::Logger::Sink = TallowinCommonCore::LogSink::FromCallable(
                [this](TallowinCommonCore::LogCategory, LogLevel level, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> message) {
                    // Lower levels are dropped, which lets a test ask for an empty list when a
                    // panel should wake without errors.
                    if (level == LogLevel::Error)
                        errors.push_back(mrt::ToUtf8(message));
                });

            root = Game::AppRoot::Get();
            host = mrt::New<ListedPanels>();
            root->Panels = host;
            sound = mrt::New<RecordingSound>();
            root->sound = sound;
            // The table is static, so it is first set back to its defaults and then given the two
            // types that most panels here look for.
            PanelBase::Types() = PanelBase::FixedTypes{};
            PanelBase::Types().extraWidget = mrt::TypeOf<TestHeader>::Get();
            PanelBase::Types().backgroundButton = mrt::TypeOf<TestBackground>::Get();

            canvas = NewCanvas("Canvas");
            canvas->get_gameObject()->AddComponent<VUI::GraphicRaycaster>();
            // The raycaster on the canvas and the input module here work together: the one finds
            // what lies under a finger, the other turns the finger into clicks.
            mrt::Ref<VE::GameObject> events = NewGameObject("EventSystem");
            events->AddComponent<VUI::EventSystem>();
            events->AddComponent<Game::GameInputModule>();
        }
        void TearDown() override
        {
            // Undoes what SetUp and the tests left in shared places, before the base fixture
            // removes the objects.
            PanelBase::Types() = PanelBase::FixedTypes{};
            root->Panels = nullptr;
            root->sound = nullptr;
            // A test may have put a callback here that reads one of its local variables, which no
            // longer exists at this point.
            root->InputBlocked = nullptr;
            // Panels subscribe when they wake, so their handlers would otherwise stay behind on
            // the root.
            root->LanguageChanged.Clear();
            TallowinCommonCore::Logger::Sink = nullptr;
            FingerWorld::TearDown();
        }

        // A panel object made asleep, so that its references are in place
        // before it wakes; `wake` false leaves it asleep.
        template <class T = JournalPanel>
        mrt::Ref<T> NewPanel(const char* name, bool wake = true)
        {
            mrt::Ref<VE::GameObject> go = NewGameObject(name);
            // Adding a component to an active object would wake it at once, before the fields
            // below are set.
            go->SetActive(false);
            go->AddComponent<VE::RectTransform>();
            go->get_transform()->SetParent(canvas->get_transform(), false);
            mrt::Ref<T> panel = go->template AddComponent<T>();
            panel->appRoot = root;
            panel->sound = sound;
            panel->reporter = mrt::New<Game::OneTimeLog>();
            panel->reporter->logger = TallowinCommonCore::Logger::For<PanelBase>();
            // Decided at compile time, so the template also works for panel types that have no
            // journal field.
            if constexpr (std::is_base_of_v<JournalPanel, T>)
                panel->journal = &journal;
            if (wake)
                go->SetActive(true);
            return panel;
        }
        // An image with a button at (x, y) to (x + w, y + h) in screen pixels.
        mrt::Ref<VE::GameObject> Graphic(const char* name, float x, float y, float w, float h, bool button)
        {
            mrt::Ref<VUI::Image> image = NewGraphic<VUI::Image>(name, canvas->get_transform(), w, h);
            mrt::Cast<VE::RectTransform>(image->get_transform())->set_anchoredPosition(VE::Vector2(x, y));
            // Without a button the image is still a graphic on the canvas, which lets a test set a
            // mere picture against something that can be clicked.
            if (button)
                image->get_gameObject()->AddComponent<VUI::Button>();
            return image->get_gameObject();
        }
        // The panel shown as the current state of a machine whose other
        // state is the game's.
        void Show(const mrt::Ref<PanelBase>& panel)
        {
            // The machine starts in the game's state and is moved to "Panel" afterwards, so the
            // panel goes through a real change of state. It is the element of the second state
            // only.
            mrt::Ref<AppStateMachine::StateList> states = mrt::New<AppStateMachine::StateList>();
            states->Add(mrt::New<Plain>(Game::UiStates::kInGame));
            states->Add(mrt::New<Plain>(u"Panel"));
            (*states)[1]->get_Elements()->Add(panel);
            machine = AppStateMachine::Create(mrt::Str("Screens"), states, mrt::Str(Game::UiStates::kInGame));
            created.push_back(machine->get_gameObject()->GetInstanceID());
            // Lets the machine settle in its first state before the change is asked for.
            Step();
            machine->ChangeState(mrt::Str("Panel"));
            Step();
            // A failure here ends this helper, while the test that called it goes on.
            ASSERT_EQ(mrt::ToUtf8(machine->get_CurrentStateName()), "Panel");
        }
        void Finger(const char* what, float px, float py)
        {
            // Feeds one finger event as a line of text; the frame that follows lets the input
            // module read it.
            Feed("0 finger " + std::string(what) + " 1 " + PointsOf(px, py) + "\n");
            Step();
        }
        // Down, up, and the frame after the finger lifted.
        void Tap(float px, float py)
        {
            // A tap takes three frames of 0.01 s, which matters in the tests that count time from
            // a show or a hide.
            Finger("down", px, py);
            Finger("up", px, py);
            Step();
        }
        // Short frames, so that times after a show are close to the asked ones.
        void Step() { RunFrame(kFrame); }
        // Runs whole frames: 0.2 s is 20 of them. The small margin keeps the rounding of the
        // summed floats from adding a 21st.
        void Wait(float seconds)
        {
            for (float t = 0.0f; t < seconds - 1e-4f; t += kFrame)
                Step();
        }
        // Counts the messages that contain the part, each once, however often the part occurs in
        // it.
        int ErrorsWith(const std::string& part) const
        {
            int n = 0;
            for (const std::string& e : errors)
                n += e.find(part) != std::string::npos ? 1 : 0;
            return n;
        }

        static constexpr float kFrame = 0.01f;
        mrt::Ref<VE::Canvas> canvas;
        mrt::Ref<AppStateMachine> machine;
        mrt::Ref<Game::AppRoot> root;
        mrt::Ref<ListedPanels> host;
        mrt::Ref<RecordingSound> sound;
        std::vector<std::string> journal;
        std::vector<std::string> errors;
    };

    // Releases over empty space count once the panel has shown a tenth of a
    // second, each with the count since the show; releases over a button
    // never count.
    TEST_F(PanelWorld, AReleaseOverEmptySpaceCountsAfterATenthOfASecondAndOneOverAButtonNever)
    {
        // The button covers 40 to 140 on both axes and the picture 300 to 400 by 40 to 140. So
        // (90, 90) lies on the button, (350, 90) on the picture and (500, 400) on neither.
        Graphic("Button", 40, 40, 100, 100, true);
        Graphic("Picture", 300, 40, 100, 100, false);
        mrt::Ref<JournalPanel> panel = NewPanel("Panel");
        Show(panel);

        // One frame after the change of state and three for the tap make about 0.04 s, still under
        // the limit of 0.1 s.
        Tap(500, 400);
        EXPECT_LT(panel->get_TimeSinceShown(), 0.1f);
        EXPECT_TRUE(panel->outsideTaps.empty()) << "too soon after the show";

        Wait(0.2f);
        Tap(500, 400);
        EXPECT_EQ(panel->outsideTaps, (std::vector<int32_t>{1}));
        Tap(350, 90);
        EXPECT_EQ(panel->outsideTaps, (std::vector<int32_t>{1, 2})) << "a picture without a button is empty space";
        Tap(90, 90);
        EXPECT_EQ(panel->outsideTaps, (std::vector<int32_t>{1, 2})) << "over a button";
        // The early tap and the one over the button are not in the count.
        EXPECT_EQ(panel->outsideTapCount, 2);

        // Shown again: the count starts over.
        machine->ChangeState(mrt::Str(Game::UiStates::kInGame));
        // Leaving the state and coming back counts as a new show, so the waiting time starts again
        // too.
        Step();
        machine->ChangeState(mrt::Str("Panel"));
        Step();
        Wait(0.2f);
        Tap(500, 400);
        // The vector belongs to the test panel and keeps growing; the last 1 shows that the
        // panel's own count started over.
        EXPECT_EQ(panel->outsideTaps, (std::vector<int32_t>{1, 2, 1}));
    }

    TEST_F(PanelWorld, AFingerDownBeforeTheShowIsNoOutsideTapAndTheFlagClearsWhenItLifts)
    {
        mrt::Ref<JournalPanel> panel = NewPanel("Panel");
        // The finger goes down before the panel exists on screen and stays down while it is shown.
        Finger("down", 500, 400);
        Show(panel);
        EXPECT_TRUE(panel->touchHeldSinceShown);
        // Long enough to get past the tenth of a second after a show, so the held finger alone can
        // be the reason why the release is ignored.
        Wait(0.2f);
        Finger("up", 500, 400);
        Step();
        EXPECT_TRUE(panel->outsideTaps.empty());
        EXPECT_FALSE(panel->touchHeldSinceShown);
        // With the flag cleared, a whole new tap counts as the first.
        Tap(500, 400);
        EXPECT_EQ(panel->outsideTaps, (std::vector<int32_t>{1}));
    }

    TEST_F(PanelWorld, NoOutsideTapWhileTheBlockingPanelShowsNorHalfASecondAfterItHid)
    {
        // Set before the panels wake, so the type is there whenever they look for it.
        PanelBase::Types().blockingPanel = mrt::TypeOf<BlockingPanel>::Get();
        mrt::Ref<BlockingPanel> blocking = NewPanel<BlockingPanel>("Pages");
        // The host is how one panel finds another, so the blocking panel has to be in its list.
        host->panels.push_back(blocking);
        mrt::Ref<JournalPanel> panel = NewPanel("Panel");
        Show(panel);
        Wait(0.2f);
        Tap(500, 400);
        EXPECT_TRUE(panel->outsideTaps.empty()) << "the blocking panel shows";

        blocking->SetVisible(false);
        // With the frames of the tap, the release comes about 0.32 s after the hide, inside the
        // half second.
        Wait(0.3f);
        Tap(500, 400);
        EXPECT_TRUE(panel->outsideTaps.empty()) << "it hid less than half a second ago";
        // The second wait moves the release to about 0.65 s after the hide, so the tap counts. It
        // is the first one, as the two refused taps were not counted.
        Wait(0.3f);
        Tap(500, 400);
        EXPECT_EQ(panel->outsideTaps, (std::vector<int32_t>{1}));
    }

    TEST_F(PanelWorld, WakingSubscribesOnceFindsTheHeaderAndTheBackgroundAndSetsTheTitle)
    {
        // Left asleep so that the title, the header and the background can be added as children;
        // waking is when the panel looks for them.
        mrt::Ref<JournalPanel> panel = NewPanel("Panel", false);
        panel->titleKey = mrt::Str("panel_title");
        mrt::Ref<VE::GameObject> title = NewGameObject("Title");
        title->AddComponent<VE::RectTransform>();
        title->get_transform()->SetParent(panel->get_transform(), false);
        mrt::Ref<MTX_CanvasText> text = title->AddComponent<MTX_CanvasText>();
        mrt::Ref<VE::GameObject> header = NewGameObject("Header");
        header->get_transform()->SetParent(panel->get_transform(), false);
        header->AddComponent<TestHeader>();
        mrt::Ref<VE::GameObject> back = NewGameObject("Background");
        back->get_transform()->SetParent(panel->get_transform(), false);
        back->AddComponent<TestBackground>();
        mrt::Ref<VUI::Button> backButton = back->AddComponent<VUI::Button>();
        int prefabClicks = 0;
        // Plays the part of a listener that came with the prefab, which the panel has to replace
        // with its own.
        backButton->get_onClick()->AddListener(VE::Events::EventCallback<>::FromCallable([&prefabClicks] { ++prefabClicks; }));
        panel->get_gameObject()->SetActive(true);

        EXPECT_EQ(mrt::ToUtf8(text->get_Text()), "panel_title") << "a key missing from the table shows as the key";
        EXPECT_EQ(panel->languageChanges, 1) << "once at wake-up";
        // Waking gives the time of the last hide a real value above the lowest one.
        EXPECT_GT(panel->hiddenAt, PanelBase::kLowestTime);
        EXPECT_EQ(panel->get_extraWidget()->get_gameObject(), header);
        EXPECT_FALSE(header->get_activeSelf()) << "the header waits for its panel";
        ASSERT_TRUE(panel->get_HasBackgroundButton());

        backButton->get_onClick()->Invoke();
        // A click on the background reaches OnBackRequested, the same handler the journal records
        // for the back key.
        EXPECT_EQ(journal, (std::vector<std::string>{"Panel back"}));
        EXPECT_EQ(prefabClicks, 0) << "the prefab's listeners are dropped";

        // Runs the wake-up a second time by hand on a panel that is already awake.
        panel->Awake();
        // Set back to zero so that the raise below is the only thing counted; a double
        // subscription would give 2.
        panel->languageChanges = 0;
        root->RaiseLanguageChanged();
        EXPECT_EQ(panel->languageChanges, 1) << "two wake-ups, one subscription";

        // An empty key leaves the title as it is.
        panel->titleKey = mrt::Str("");
        // With this text in place, a refresh that ignored the empty key would be seen, as it would
        // overwrite "kept".
        text->set_Text(mrt::Str("kept"));
        root->RaiseLanguageChanged();
        EXPECT_EQ(mrt::ToUtf8(text->get_Text()), "kept");
    }

    // The game's header as the extra widget: waking hides its back button
    // and leaves the header with its title shown.
    TEST_F(PanelWorld, WakingHidesTheHeadersBackButtonAndKeepsTheHeader)
    {
        // Replaces the plain test header from SetUp, and has to do so before the panel wakes.
        PanelBase::Types().extraWidget = mrt::TypeOf<Game::PanelHeader>::Get();
        mrt::Ref<JournalPanel> panel = NewPanel("Panel", false);
        mrt::Ref<VE::GameObject> headerObject = NewGameObject("Header");
        headerObject->get_transform()->SetParent(panel->get_transform(), false);
        mrt::Ref<Game::PanelHeader> header = headerObject->AddComponent<Game::PanelHeader>();
        mrt::Ref<VE::GameObject> back = NewGameObject("Back");
        back->get_transform()->SetParent(headerObject->get_transform(), false);
        header->backButton = back->AddComponent<Game::ButtonWidget>();
        panel->get_gameObject()->SetActive(true);

        EXPECT_EQ(panel->get_extraWidget(), mrt::Ref<PanelBase::Widget>(header));
        // The plain TestHeader is hidden as a whole in the test before, but a PanelHeader carries
        // the title, so only its back button goes.
        EXPECT_TRUE(headerObject->get_activeSelf()) << "the header stays";
        EXPECT_FALSE(back->get_activeSelf()) << "its back button waits for its panel";
    }

    TEST_F(PanelWorld, APanelWithoutItsOptionalPartsWakesCleanAndMissingReferencesAreNamed)
    {
        mrt::Ref<JournalPanel> bare = NewPanel("Bare");
        EXPECT_FALSE(bare->get_HasBackgroundButton());
        EXPECT_FALSE(bare->get_extraWidget());
        EXPECT_FALSE(bare->get_closeButton());
        // The message is built only when the check fails, so front() is never called on an empty
        // vector.
        EXPECT_TRUE(errors.empty()) << errors.front();

        mrt::Ref<JournalPanel> broken = NewPanel("Broken", false);
        // NewPanel has filled these three, so they are cleared while the panel still sleeps. Each
        // missing one has to give its own message with the name of the panel.
        broken->appRoot = nullptr;
        broken->sound = nullptr;
        broken->reporter = nullptr;
        broken->get_gameObject()->SetActive(true);
        EXPECT_EQ(errors.size(), 3u);
        EXPECT_EQ(ErrorsWith("'Broken' has no appRoot"), 1);
        EXPECT_EQ(ErrorsWith("'Broken' has no reporter"), 1);
        EXPECT_EQ(ErrorsWith("'Broken' has no sound"), 1);
    }

    // A panel with a scaler of its own fits it to the screen when it wakes;
    // one inside a scaled canvas has none and wakes all the same.
    TEST_F(PanelWorld, APanelsOwnScalerIsFittedWhenItWakes)
    {
        mrt::Ref<JournalPanel> panel = NewPanel("Scaled", false);
        mrt::Ref<VUI::CanvasScaler> scaler = panel->get_gameObject()->AddComponent<VUI::CanvasScaler>();
        // Makes sure of the starting mode, so that the change below can be put down to the waking.
        ASSERT_EQ(scaler->get_uiScaleMode(), VUI::CanvasScaler::ScaleMode::ConstantPixelSize);
        panel->get_gameObject()->SetActive(true);
        EXPECT_EQ(panel->get_scaler(), scaler);
        EXPECT_EQ(scaler->get_uiScaleMode(), VUI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        EXPECT_GT(scaler->get_referenceResolution().x, 0.0f);

        mrt::Ref<JournalPanel> inner = NewPanel("Inner");
        // No scaler was added to this panel's own object, and that must not count as an error.
        EXPECT_FALSE(inner->get_scaler());
        EXPECT_TRUE(errors.empty()) << errors.front();
    }

    TEST_F(PanelWorld, HidingStampsTheTimeOnlyWhenThePanelShowed)
    {
        mrt::Ref<JournalPanel> panel = NewPanel("Panel");
        Wait(0.1f);
        panel->SetVisible(false);
        // The stamp is kept for the later checks: a second hide and a new show must both leave it
        // alone.
        const float hidden = panel->hiddenAt;
        EXPECT_FLOAT_EQ(hidden, VE::Time::get_realtimeSinceStartup());
        EXPECT_FALSE(panel->get_IsVisible());
        Wait(0.1f);
        // The panel is already hidden. Stamping again would move the time on by 0.1 s and make the
        // hide look more recent than it was.
        panel->SetVisible(false);
        EXPECT_EQ(panel->hiddenAt, hidden);
        // Measured from the first hide, one wait of 0.1 s ago.
        EXPECT_NEAR(panel->get_TimeSinceHidden(), 0.1f, 1e-4f);
        panel->SetVisible(true);
        EXPECT_TRUE(panel->get_IsVisible());
        EXPECT_EQ(panel->hiddenAt, hidden);
    }

    // The close button clicks and goes back to the game, unless input is
    // blocked.
    TEST_F(PanelWorld, CloseClicksAndGoesBackToTheGameUnlessInputIsBlocked)
    {
        mrt::Ref<JournalPanel> panel = NewPanel("Panel", false);
        mrt::Ref<VE::GameObject> closeObject = NewGameObject("Close");
        closeObject->AddComponent<VE::RectTransform>();
        closeObject->AddComponent<VUI::Image>();
        closeObject->AddComponent<VUI::Button>();
        // Assigned before the panel wakes, since waking connects the button to the panel.
        panel->closeButton = closeObject->AddComponent<Game::ButtonWidget>();
        panel->get_gameObject()->SetActive(true);
        Show(panel);

        bool blocked = true;
        // Reads the local by reference, so changing it below lifts the block without a new
        // callback.
        root->InputBlocked = [&blocked] { return blocked; };
        panel->get_closeButton()->InvokeClick();
        Step();
        // A blocked click must be silent as well as without effect.
        EXPECT_TRUE(sound->played.empty());
        EXPECT_EQ(mrt::ToUtf8(machine->get_CurrentStateName()), "Panel");

        blocked = false;
        panel->get_closeButton()->InvokeClick();
        Step();
        Step();
        // One entry in total: the blocked click has not been kept and played later.
        EXPECT_EQ(sound->played, (std::vector<std::string>{"click"}));
        EXPECT_EQ(mrt::ToUtf8(machine->get_CurrentStateName()), "InGame");
    }

    TEST_F(PanelWorld, CompanionPanelsAreFoundByTypeAndShownTogether)
    {
        // Set before the main panel is made, because it looks up its companions as it wakes.
        PanelBase::Types().companionA = mrt::TypeOf<BlockingPanel>::Get();
        PanelBase::Types().companionB = mrt::TypeOf<JournalPanel>::Get();
        mrt::Ref<BlockingPanel> a = NewPanel<BlockingPanel>("A");
        mrt::Ref<JournalPanel> b = NewPanel("B");
        // The main panel is a JournalPanel as well but is not in this list, so the search by type
        // finds B and not the panel itself.
        host->panels = {a, b};
        mrt::Ref<JournalPanel> panel = NewPanel("Panel");
        ASSERT_EQ(panel->companionA, a);
        ASSERT_EQ(panel->companionB, b);
        panel->SetCompanionPanelsVisible(false);
        EXPECT_FALSE(a->get_IsVisible());
        EXPECT_FALSE(b->get_IsVisible());
        panel->SetCompanionPanelsVisible(true);
        EXPECT_TRUE(a->get_IsVisible());
        EXPECT_TRUE(b->get_IsVisible());

        // A display the game had closed before stays closed when the panel
        // gives the others back, and a show without a hide shows nothing.
        b->SetVisible(false);
        // B is closed already, so this hide takes away A alone, and the show after it has to bring
        // back A alone.
        panel->SetCompanionPanelsVisible(false);
        panel->SetCompanionPanelsVisible(true);
        EXPECT_TRUE(a->get_IsVisible());
        EXPECT_FALSE(b->get_IsVisible());
        // A is closed directly and not through the panel. The earlier hide was used up by the last
        // show, so there is nothing left to give back.
        a->SetVisible(false);
        panel->SetCompanionPanelsVisible(true);
        EXPECT_FALSE(a->get_IsVisible());
    }

    // The dialog keeps only a request of exactly the request's type; hiding
    // takes the notification off the queue, resumes the dialog pause and
    // runs the close action once.
    TEST_F(PanelWorld, ANotificationDialogKeepsItsRequestAndHidingFinishesIt)
    {
        // The status bar is found by this type, and its call to SetHighlight appears in the
        // journal.
        PanelBase::Types().highlightPanel = mrt::TypeOf<JournalPanel>::Get();
        mrt::Ref<JournalPanel> statusBar = NewPanel("Status");
        host->panels = {statusBar};
        mrt::Ref<Game::GameDirector> director = mrt::New<Game::GameDirector>();
        mrt::Ref<Game::Company> company = mrt::New<Game::Company>();
        company->set_NotificationQueue(mrt::New<Game::Company::Notifications>());
        director->Company = company;
        mrt::Ref<Game::Notification> shown = mrt::New<Game::Notification>();
        mrt::Ref<Game::Notification> other = mrt::New<Game::Notification>();
        // Two notifications wait in the queue, so the test can tell the removal of the right one
        // from a cleared or shortened queue.
        company->get_NotificationQueue()->Add(shown);
        company->get_NotificationQueue()->Add(other);
        // A speed other than the normal one shows that resuming gives back the old value.
        director->set_GameSpeed(2.0);
        // Stands for the pause that the game makes for a dialog; hiding the dialog has to end it.
        director->PauseGame(true);

        mrt::Ref<JournalDialog> dialog = NewPanel<JournalDialog>("Dialog", false);
        dialog->runningGame = director;
        mrt::Ref<VE::GameObject> confirm = NewGameObject("Confirm");
        confirm->AddComponent<VE::RectTransform>();
        confirm->AddComponent<VUI::Image>();
        confirm->AddComponent<VUI::Button>();
        dialog->confirmButton = confirm->AddComponent<Game::ButtonWidget>();
        mrt::Ref<VE::GameObject> content = NewGameObject("Content");
        content->get_transform()->SetParent(dialog->get_transform(), false);
        // A child left from before, which the dialog has to clear out of its content.
        NewGameObject("Old entry")->get_transform()->SetParent(content->get_transform(), false);
        dialog->contentRoot = content->get_transform();
        dialog->get_gameObject()->SetActive(true);
        // The removal is checked after a frame and not straight after the waking.
        Step();
        EXPECT_EQ(content->get_transform()->get_childCount(), 0);
        EXPECT_FLOAT_EQ(dialog->typeDelay, 0.02f);

        dialog->OnShown(mrt::New<Game::CreationPromptArgs>());
        EXPECT_FALSE(dialog->get_request()) << "another record gives none";
        int closed = 0;
        // The request ties the notification to the action that runs when the dialog is closed.
        mrt::Ref<Game::NotificationDialogRequest> request =
            mrt::New<Game::NotificationDialogRequest>(shown, mrt::Function<void()>([&closed] { ++closed; }));
        // Drops what the first OnShown may have written, so that just the call below is compared.
        journal.clear();
        dialog->OnShown(request);
        EXPECT_EQ(dialog->get_request(), request);
        EXPECT_EQ(journal, (std::vector<std::string>{"Status highlight"}));

        // Called directly, without a state machine, so the results below come from this one call.
        dialog->OnHidden();
        EXPECT_EQ(closed, 1);
        ASSERT_EQ(company->get_NotificationQueue()->Count(), 1);
        // The notification that was shown is gone, and the one that was only waiting has moved to
        // the front.
        EXPECT_EQ((*company->get_NotificationQueue())[0], other);
        EXPECT_FALSE(director->IsPausedBy(true));
        EXPECT_EQ(director->get_GameSpeed(), 2.0);

        // Shown with another record, hiding still resumes and runs nothing.
        director->PauseGame(true);
        // Null leaves the dialog without a request. Were the old one still held, the close action
        // would run again and closed would become 2.
        dialog->OnShown(nullptr);
        dialog->OnHidden();
        EXPECT_EQ(closed, 1);
        // The pause ends even without a request; otherwise the game would stay stopped after such
        // a dialog.
        EXPECT_FALSE(director->IsPausedBy(true));
        EXPECT_EQ(company->get_NotificationQueue()->Count(), 1);
    }

    TEST_F(PanelWorld, TheConfirmButtonOfANotificationDialogGoesBackToTheGame)
    {
        mrt::Ref<JournalDialog> dialog = NewPanel<JournalDialog>("Dialog", false);
        dialog->runningGame = mrt::New<Game::GameDirector>();
        mrt::Ref<VE::GameObject> confirm = NewGameObject("Confirm");
        confirm->AddComponent<VE::RectTransform>();
        confirm->AddComponent<VUI::Image>();
        confirm->AddComponent<VUI::Button>();
        dialog->confirmButton = confirm->AddComponent<Game::ButtonWidget>();
        // The dialog serves as its own content here. The confirm button is not its child, so
        // clearing the content cannot take the button away.
        dialog->contentRoot = dialog->get_transform();
        dialog->get_gameObject()->SetActive(true);
        Show(dialog);
        // Clicked without an InputBlocked callback; the change of state is then given two frames.
        dialog->confirmButton->InvokeClick();
        Step();
        Step();
        EXPECT_EQ(mrt::ToUtf8(machine->get_CurrentStateName()), "InGame");
    }
}
