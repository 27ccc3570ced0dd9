#pragma once

// The in-game screen's panels on the widget test world: panels made asleep
// with the root, a recording sound and a reporter, the panel host of the
// root, and frames that also step the root (its deferred calls and the
// overlay watchdog) with a given number of fingers down.

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "game/GameAssembly.h"
#include "game/flow/AppRootStartup.h"
#include "game/flow/GameDirector.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"
#include "game/ui/GameUiController.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/model/data/SaveConversion.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/SoundService.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/ui/panels/PanelBase.h"
#include "game/ui/widgets/ListSections.h"
#include "game/ui/widgets/PriceTag.h"
#include "game/ui/widgets/RollingNumber.h"
#include "game/ui/widgets/SectionedListPanel.h"
#include "managed/ui/Controls/ScrollRect.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"

namespace ScreenPanelTest
{
    // The slots saved into, by frame of the root's delays.
    class SlotJournal final : public Game::ISaveStore
    {
        MRT_CLASS(SlotJournal, Game::ISaveStore)
    public:
        std::vector<std::string> saved;
        void LoadSlot(const mrt::Ref<mrt::String>&, LoadDone done) override { done(false, nullptr); }
        void SaveSlot(const mrt::Ref<mrt::String>& slot, const mrt::Ref<mrt::String>&, SaveDone done) override
        {
            saved.push_back(slot->ToUtf8());
            if (done)
                done(true);
        }
        void Flush() override {}
        bool GetBool(const mrt::Ref<mrt::String>&, bool fallback) override { return fallback; }
        void SetBool(const mrt::Ref<mrt::String>&, bool) override {}
        mrt::Ref<Game::TutorialRecord> GetTutorialRecord() override { return mrt::New<Game::TutorialRecord>(); }
        void SavePersistentData() override {}
    };

    // How many slots the journal holds before each of n steps of the root's
    // frame delays.
    inline std::vector<size_t> SavesByFrame(const SlotJournal& saves, int n)
    {
        std::vector<size_t> counts;
        for (int i = 0; i < n; ++i)
        {
            counts.push_back(saves.saved.size());
            Game::AppRoot::StepFrameDelays();
        }
        return counts;
    }

    // Made with mrt::New, the journal's class is registered once a program.
    inline void RegisterSlotJournal()
    {
        static const bool s_Registered = [] {
            mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<SlotJournal>("PanelTests", "SlotJournal");
            return true;
        }();
        (void)s_Registered;
    }

    using namespace WidgetTest;

    class CountingSound final : public Game::ISoundService
    {
        MRT_CLASS(CountingSound, Game::ISoundService)
    public:
        std::vector<std::string> played;
        void Play(const mrt::Ref<mrt::String>& name, double, double) override { played.push_back(mrt::ToUtf8(name)); }
    };

    // A screen state that only shows and hides its panels.
    class PanelScreen final : public TallowinCommonCore::AppState
    {
        MRT_CLASS(PanelScreen, TallowinCommonCore::AppState)
    public:
        explicit PanelScreen(const char16_t* name) : AppState(mrt::Str(name)) {}

    protected:
        void OnEnter(const mrt::Ref<mrt::Object>&) override {}
        void OnExit() override {}
    };

    void RegisterSupportClasses();

    class PanelFixture : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            RegisterSupportClasses();
            WidgetFixture::SetUp();
            root = Game::AppRoot::Get();
            savedPanels = root->Panels;
            savedInitialised = root->isInitialised;
            root->holdSeconds = 0;
            host = mrt::New<Game::RootPanelHost>();
            root->Panels = host;
            sound = mrt::New<CountingSound>();
            Game::PanelBase::Types() = Game::PanelBase::FixedTypes{};
            madeInput = GetInputManagerPtr() == nullptr;
            if (madeInput)
                CreateInputManager();
            RegisterLogCallback(&CaptureEngineLog, this);
        }
        void TearDown() override
        {
            machine = nullptr;
            root->Panels = savedPanels;
            root->isInitialised = savedInitialised;
            root->Overlay = nullptr;
            root->InputBlocked = nullptr;
            root->LanguageChanged.Clear();
            // Neither the click lock nor deferred calls of this test may reach the next one.
            Game::ButtonWidget::set_IsLocked(false);
            for (int i = 0; i < 4; ++i)
                Game::AppRoot::StepFrameDelays();
            UnregisterLogCallback(&CaptureEngineLog, this);
            if (madeInput)
                DestroyInputManager();
            WidgetFixture::TearDown();
        }

        // Made asleep so that its references are in place when it wakes.
        template <class T> mrt::Ref<T> NewPanel(const char* name, bool wake = true)
        {
            mrt::Ref<VE::GameObject> go = UiObject(name);
            go->SetActive(false);
            mrt::Ref<T> panel = go->template AddComponent<T>();
            panel->appRoot = root;
            panel->sound = sound;
            panel->reporter = mrt::New<Game::OneTimeLog>();
            panel->reporter->logger = TallowinCommonCore::Logger::For<Game::PanelBase>();
            if (wake)
                go->SetActive(true);
            return panel;
        }
        // A rolling number of `digits` digits under the parent, from a digit
        // prefab with its three overlays, as the screens' counters have it.
        mrt::Ref<Game::RollingNumber> RollingCounter(const mrt::Ref<VE::GameObject>& parent, int32_t digits)
        {
            const mrt::Ref<VE::GameObject> prefabObject = UiObject("Digit");
            prefabObject->SetActive(false);
            const mrt::Ref<Game::RollingDigit> prefab = prefabObject->AddComponent<Game::RollingDigit>();
            prefab->mainText = UiObject("Main", prefabObject)->AddComponent<MTX_CanvasText>();
            const auto overlay = [&](const char* name) {
                const mrt::Ref<VE::GameObject> o = UiObject(name, prefabObject);
                UiObject("Text", o)->AddComponent<MTX_CanvasText>();
                return mrt::Ref<VE::Component>(o->get_transform());
            };
            prefab->outgoingOverlay = overlay("Out");
            prefab->incomingOverlay = overlay("In");
            prefab->backOverlay = overlay("Back");
            const mrt::Ref<VE::GameObject> host = UiObject("Rolling", parent);
            host->SetActive(false);
            const mrt::Ref<Game::RollingNumber> number = host->AddComponent<Game::RollingNumber>();
            number->sound = sound;
            number->digitCount = digits;
            number->digitPrefab = prefab;
            number->digitParent = UiObject("Digits", host)->get_transform();
            host->SetActive(true);
            Frame();
            return number;
        }
        static std::string DigitsOf(const mrt::Ref<Game::RollingNumber>& number)
        {
            std::string out;
            for (const mrt::Ref<Game::RollingDigit>& d : *number->digits)
                out += std::to_string(d->current);
            return out;
        }
        // A machine of the game's screen, the panel's (which it
        // opens with the argument), the staff dismissal's and the title's.
        void OpenInMachine(const mrt::Ref<Game::PanelBase>& panel, const mrt::Ref<mrt::Object>& argument)
        {
            if (!machine)
            {
                LocaTest::UseFrameworkScripts();
                auto states = mrt::New<TallowinCommonCore::AppStateMachine::StateList>();
                states->Add(mrt::New<PanelScreen>(Game::UiStates::kInGame));
                states->Add(mrt::New<PanelScreen>(u"Panel"));
                (*states)[1]->get_Elements()->Add(panel);
                // Where panels hand over to the staff dismissal and the title.
                states->Add(mrt::New<PanelScreen>(u"StaffDismissal"));
                states->Add(mrt::New<PanelScreen>(u"Title"));
                machine = TallowinCommonCore::AppStateMachine::Create(mrt::Str("Screens"), states, mrt::Str(Game::UiStates::kInGame));
                created.push_back(machine->get_gameObject()->GetInstanceID());
                Frame();
            }
            machine->ChangeState(mrt::Str("Panel"), argument);
            Frame();
        }
        // A sectioned panel's strip, start panel, tabs, section template and
        // entry prefab, made asleep under the panel's object.
        // The entry prefab is a TEntry (the prefab field's own type unless named).
        template <class TPanel, class TEntry = std::remove_pointer_t<decltype(std::declval<TPanel&>().entryPrefab.Get())>>
        void WireSections(TPanel& panel, int tabCount)
        {
            const mrt::Ref<VE::GameObject> go = panel.get_gameObject();
            panel.container = mrt::New<injection::Container>();
            const mrt::Ref<VE::GameObject> strip = UiObject("Strip", go);
            panel.scrollView = strip->AddComponent<VUI::ScrollRect>();
            panel.content = mrt::As<VE::RectTransform>(UiObject("Content", strip)->get_transform());
            panel.scrollView->set_content(panel.content);
            panel.startPanel = UiObject("Start", go);
            const mrt::Ref<VE::GameObject> tabs = UiObject("Tabs", go);
            panel.tabRoot = tabs->get_transform();
            for (int i = 0; i < tabCount; ++i)
            {
                const mrt::Ref<VE::GameObject> tab = ButtonObject(("Tab" + std::to_string(i)).c_str());
                tab->get_transform()->SetParent(tabs->get_transform(), false);
                tab->AddComponent<Game::ButtonWidget>()->Awake();
                tab->AddComponent<Game::ListSectionTab>();
            }
            const mrt::Ref<VE::GameObject> section = UiObject("Section", go);
            const mrt::Ref<VE::GameObject> header = UiObject("Header", section);
            const mrt::Ref<Game::ListSectionHeader> h = header->AddComponent<Game::ListSectionHeader>();
            h->title = UiObject("Title", header)->AddComponent<MTX_CanvasText>();
            h->highlight = UiObject("Highlight", header);
            panel.sectionTemplate = section->AddComponent<Game::ListSectionView>();
            const mrt::Ref<VE::GameObject> entry = ButtonObject("Entry");
            entry->AddComponent<Game::ButtonWidget>()->Awake();
            const mrt::Ref<TEntry> view = entry->template AddComponent<TEntry>();
            panel.entryPrefab = view;
            // Rows that show a price get a bare price tag (no labels to fill).
            if constexpr (requires { view->price = mrt::Ref<Game::PriceTag>(); })
                view->price = UiObject("Price", entry)->AddComponent<Game::PriceTag>();
        }
        // The entry views under the panel's sections, in order.
        template <class TPanel> auto SectionEntries(TPanel& panel)
        {
            using Item = std::remove_pointer_t<decltype(panel.entryPrefab.Get())>;
            std::vector<mrt::Ref<Item>> out;
            for (const auto& s : panel.sections)
                if (const auto* views = panel.builder->ItemsUnder(s->get_transform()))
                    for (const auto& v : *views)
                        out.push_back(mrt::Ref<Item>(static_cast<Item*>(v.Get())));
            return out;
        }

        std::string CurrentScreen() const { return machine ? mrt::ToUtf8(machine->get_CurrentStateName()) : std::string(); }

        // A button widget on a button object under the parent.
        mrt::Ref<Game::ButtonWidget> ButtonIn(const mrt::Ref<VE::GameObject>& parent, const char* name)
        {
            const mrt::Ref<VE::GameObject> go = ButtonObject(name);
            go->get_transform()->SetParent(parent->get_transform(), false);
            return go->AddComponent<Game::ButtonWidget>();
        }
        // One frame of the root: its deferred calls, then (once initialised)
        // the watchdog with that many fingers down.
        void RootFrame(int32_t fingers = 0, float dt = 0.1f) { root->Update(dt, fingers); }
        // The back key goes down for one call of the panel's frame.
        template <class T> void PressBack(T& panel)
        {
            const int32_t escape = 27;
            GetInputManager().SetKeyState(escape, true);
            panel.Update();
            GetInputManager().SetKeyState(escape, false);
            GetInputManager().InputEndFrame();
        }
        int CountWith(TallowinCommonCore::LogLevel level, const std::string& part) const
        {
            int n = 0;
            for (const LogLine& l : logged)
                n += l.level == level && l.text.find(part) != std::string::npos ? 1 : 0;
            return n;
        }

        // Engine warnings (the framework's null-action warning among them).
        int EngineWarnings(const std::string& part) const
        {
            int n = 0;
            for (const std::string& text : engineWarnings)
                n += text.find(part) != std::string::npos ? 1 : 0;
            return n;
        }
        static void CaptureEngineLog(void* user, const LogEntry& entry, LogType type, bool)
        {
            if (type == kLogTypeWarning)
                static_cast<PanelFixture*>(user)->engineWarnings.push_back(entry.message ? entry.message : "");
        }

        std::vector<std::string> engineWarnings;
        mrt::Ref<TallowinCommonCore::AppStateMachine> machine;
        mrt::Ref<Game::AppRoot> root;
        mrt::Ref<Game::RootPanelHost> host;
        mrt::Ref<CountingSound> sound;
        mrt::Ref<Game::IPanelHost> savedPanels;
        bool savedInitialised = false;
        bool madeInput = false;
    };

    // The panels of a running game: the director's world with its company.
    // Subclasses let go of their panels before this tears down.
    class WorldPanelFixture : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            PanelFixture::SetUp();
            world = std::make_unique<DirectorTest::DirectorWorld>();
            // The world brings its own root.
            root = Game::AppRoot::Get();
            root->Panels = host;
            director = world->director;
            company = director->Company;
        }
        void TearDown() override
        {
            Game::ItemListBuilderCore::StopAll();
            corokit::CoroutineScheduler::StopByTag(Game::SectionedListPanelCore::kScrollTag);
            world.reset();
            PanelFixture::TearDown();
        }
        // A notification in the company's queue and the request that opens a
        // panel for it; its end counts in `done`.
        mrt::Ref<Game::NoticeArgs> QueuedRequest(const char* header, mrt::Ref<Game::Notification> n = nullptr)
        {
            notice = n ? n : mrt::New<Game::Notification>(mrt::Str(header));
            company->get_NotificationQueue()->Add(notice);
            return mrt::New<Game::NoticeArgs>(notice, [this] { ++done; });
        }

        std::unique_ptr<DirectorTest::DirectorWorld> world;
        mrt::Ref<Game::GameDirector> director;
        mrt::Ref<Game::Company> company;
        mrt::Ref<Game::Notification> notice;
        int done = 0;
    };
}
