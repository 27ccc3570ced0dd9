/*
 * Checks what entering the title state sets off: the status bar goes, the background blurs, the
 * sound service is activated and the title's scenes load behind an overlay. The fixture wires
 * these parts by hand and puts the bar and the title into a state machine that starts in the game.
 * Returning to the title calls the director's LoadTitleScenes, which raises the overlay and then
 * asks the loader to load. Nothing is really loaded, so a test reports the end itself with
 * TitleLoaded and then steps root frames for the overlay to go down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/GameDirector.h"
#include "game/ui/GameUiController.h"
#include "game/ui/UiStateTable.h"
#include "game/ui/UiStates.h"
#include "game/ui/panels/CompanyStatusBar.h"
#include "game/ui/panels/OverlayPanel.h"
#include "game/flow/GameLoading.h"
#include "game/ui/panels/TitlePanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/ui/widgets/SceneGroupLoader.h"
#include "game/ui/widgets/ScreenHelpers.h"
#include "managed/common-framework/Flow/AppState.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"

namespace TitlePanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::TitlePanel;

    // A null string reads as empty, so a missing state name fails the comparison instead of being
    // dereferenced.
    std::string U8(const mrt::Ref<mrt::String>& s) { return s ? s->ToUtf8() : std::string(); }

    // Ignores played sounds and counts activations, so a test can tell one activation from two.
    class CountingSound final : public Game::ISoundService
    {
        MRT_CLASS(CountingSound, Game::ISoundService)
    public:
        int activations = 0;
        void Play(const mrt::Ref<mrt::String>&, double, double) override {}
        void Activate() override { ++activations; }
    };

    class TitlePanelTest : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            // SetUp runs for every test but the class may be registered just once, hence the
            // static. It must happen before mrt::New creates a CountingSound further down.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<CountingSound>("TitlePanelTest", "CountingSound");
                return true;
            }();
            (void)s_Registered;
            PanelFixture::SetUp();
            LocaTest::UseFrameworkScripts();
            overlay = NewPanel<Game::OverlayPanel>("Overlay");
            host->Register(overlay, mrt::TypeOf<Game::OverlayPanel>::Get());
            controller = mrt::New<Game::GameUiController>();
            overlay->resultController = controller;
            // Starts hidden, so an overlay seen after entering the title must have been raised by
            // the return to it.
            overlay->HideNow();

            director = mrt::New<Game::GameDirector>();
            const mrt::Ref<VE::GameObject> loaderObject = NewGameObject("Scene Groups");
            loader = loaderObject->AddComponent<Game::SceneGroupLoader>();
            // Stands in for the real scene load: it reports a started load and counts it, and
            // completion comes later from TitleLoaded.
            loader->startLoad = [this](const mrt::Ref<mrt::String>&) {
                ++loads;
                return true;
            };
            // TitleLoaded reports this same name; the two must stay equal for the group to count
            // as loaded.
            loader->titleGroup->Add(mrt::Str("title"));
            // The lambda assigned next takes over LoadTitleScenes, so it has to start the load
            // itself. That gives one load per return to the title.
            loader->AttachTo(director->LoadTitleScenes);
            // The overlay goes up before the title's scenes load, as the result controller raises it.
            director->LoadTitleScenes = [this] {
                overlay->SetShown(true);
                loader->LoadTitleGroup();
            };
            blur = UiObject("Blur")->AddComponent<Game::BackgroundBlur>();
            titleSound = mrt::New<CountingSound>();

            bar = NewPanel<Game::CompanyStatusBar>("Status Bar");
            // Kept inactive until the loading, loader, blur and sound are wired, since activating
            // it wakes the panel.
            title = NewPanel<TitlePanel>("Title", false);
            title->gameLoading = director->GetGameLoading();
            title->sceneLoader = loader;
            title->cameraHolder = blur;
            title->sound = titleSound;
            title->get_gameObject()->SetActive(true);

            auto states = Game::CreateUiStates();
            for (const auto& state : *states)
                if (mrt::ToUtf8(state->get_Name()) == "Title")
                {
                    // The bar enters first: the title hides it when it opens.
                    state->get_Elements()->Add(bar);
                    state->get_Elements()->Add(title);
                }
            // Starting in InGame leaves the title unentered until a test calls EnterTitle.
            machine = TallowinCommonCore::AppStateMachine::Create(mrt::Str("UI"), states, mrt::Str(Game::UiStateNames::InGame));
            Frame();
        }
        void TearDown() override
        {
            title = nullptr;
            director = nullptr;
            machine = nullptr;
            PanelFixture::TearDown();
        }
        void EnterTitle()
        {
            machine->ChangeState(mrt::Str(Game::UiStateNames::Title), nullptr);
            Frame();
        }
        // The title's scenes finish loading.
        void TitleLoaded() { loader->OnLoadedName(mrt::Str("title")); }

        mrt::Ref<Game::OverlayPanel> overlay;
        mrt::Ref<Game::GameUiController> controller;
        mrt::Ref<Game::GameDirector> director;
        mrt::Ref<Game::SceneGroupLoader> loader;
        mrt::Ref<Game::BackgroundBlur> blur;
        mrt::Ref<CountingSound> titleSound;
        mrt::Ref<Game::CompanyStatusBar> bar;
        mrt::Ref<TitlePanel> title;
        mrt::Ref<TallowinCommonCore::AppStateMachine> machine;
        int loads = 0;
    };

    TEST_F(TitlePanelTest, EnteringTheTitleHidesItsBarBlursSoundsAndReturnsToTheTitleOnce)
    {
        EnterTitle();
        ASSERT_EQ(U8(machine->get_CurrentStateName()), "Title");
        EXPECT_FALSE(bar->get_IsVisible());
        EXPECT_TRUE(blur->get_IsBlurred());
        EXPECT_EQ(titleSound->activations, 1);
        EXPECT_EQ(loads, 1) << "one return to the title";
        EXPECT_TRUE(overlay->get_IsVisible());
        TitleLoaded();
        // The overlay is not expected to drop within the TitleLoaded call itself; a few root
        // frames give it time.
        for (int i = 0; i < 3; ++i)
            RootFrame();
        EXPECT_FALSE(overlay->get_IsVisible()) << "lowered once the title's scenes are in";
    }

    TEST_F(TitlePanelTest, ALoadThatIsNotTheTitlesLeavesTheOverlayAlone)
    {
        // While another state is current, even with the overlay shown.
        overlay->SetShown(true);
        // The load is started straight on the loader, past the director, while the machine is
        // still in InGame. Its end must not lower an overlay that something else has raised.
        loader->LoadTitleGroup();
        TitleLoaded();
        for (int i = 0; i < 3; ++i)
            RootFrame();
        EXPECT_TRUE(overlay->get_IsVisible());

        // With the overlay already hidden, in the title state.
        EnterTitle();
        // Entering the title has just raised the overlay, so it is hidden by hand to get the
        // second case: right state, nothing to lower.
        overlay->HideNow();
        TitleLoaded();
        for (int i = 0; i < 3; ++i)
            RootFrame();
        EXPECT_FALSE(overlay->get_IsVisible());
        // The controller's own flag is checked as well, since it could disagree with what the
        // panel shows.
        EXPECT_FALSE(controller->overlayShown);
    }
}
