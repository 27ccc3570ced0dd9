/*
 * Checks small helpers that screens lean on: icon look-up, background blur, panel look-up and a UI
 * element's change of state. Real components are placed on test objects and watched through fakes
 * and recorders: FileSprites counts the file look-ups, and vectors note the blur callbacks in
 * order. Panels on the shared AppRoot is saved before a test and put back afterwards, because one
 * test replaces it. State changes go through a real AppStateMachine and are read after a frame has
 * run.
 */
#include <gtest/gtest.h>

#include "game/flow/AppRootStartup.h"
#include "game/flow/CameraHolder.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/flow/AppRoot.h"
#include "game/model/messages/Notification.h"
#include "game/plugin-helpers/BlurBehind.h"
#include "game/ui/GameUiController.h"
#include "game/ui/UiStateTable.h"
#include "game/ui/UiStates.h"
#include "game/ui/widgets/IconRegistry.h"
#include "game/ui/widgets/ScreenHelpers.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/common-framework/Flow/CommonUIElement.h"
#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"

namespace ScreenHelperTestsFile
{
    using namespace WidgetTest;
    using TallowinCommonCore::LogLevel;

    // Sprites by file name and the two defaults, counting the look-ups.
    class FileSprites final : public Game::ISpriteLookup
    {
        MRT_CLASS(FileSprites, Game::ISpriteLookup)
    public:
        mrt::Ref<VE::Sprite> byFile, defaultA, defaultB;
        int lookups = 0;
        mrt::Ref<mrt::Object> FindById(const mrt::Ref<mrt::String>&) override { return nullptr; }
        mrt::Ref<mrt::Object> FindByFileName(const mrt::Ref<mrt::String>& name) override
        {
            ++lookups;
            // An unknown name gives null, not a default, which leaves it to the registry to log
            // the name.
            return mrt::String::Equals(name, mrt::Str("icon_file")) ? byFile : nullptr;
        }
        mrt::Ref<mrt::Object> DefaultSpriteA() override { return defaultA; }
        mrt::Ref<mrt::Object> DefaultSpriteB() override { return defaultB; }
    };

    class ScreenHelperTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            // A function-local static runs its lambda once per process, so the class is registered
            // before the first test and not again for later ones.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<FileSprites>("GameTests", "FileSprites");
                return true;
            }();
            (void)s_Registered;
            WidgetFixture::SetUp();
            savedPanels = Game::AppRoot::Get()->Panels;
        }
        void TearDown() override
        {
            // Put back before the base fixture tears down, so that a null or local host set by a
            // test does not reach the next one.
            Game::AppRoot::Get()->Panels = savedPanels;
            WidgetFixture::TearDown();
        }
        mrt::Ref<Game::IPanelHost> savedPanels;
    };

    TEST_F(ScreenHelperTest, IconsComeFromTheTableThenTheDefaultsThenByFileNameAndAnUnknownNameIsLogged)
    {
        const mrt::Ref<Game::IconRegistry> icons = UiObject("Icons")->AddComponent<Game::IconRegistry>();
        const mrt::Ref<VE::Sprite> own = NewSprite();
        // Names and sprites are parallel lists: the name at an index belongs to the sprite at the
        // same index, so both must grow together.
        icons->iconNames->Add(mrt::Str("icon_own"));
        icons->iconSprites->Add(own);
        auto assets = mrt::New<FileSprites>();
        assets->byFile = NewSprite();
        assets->defaultA = NewSprite();
        assets->defaultB = NewSprite();
        icons->assets = assets;

        EXPECT_EQ(icons->GetSprite(mrt::Str("icon_own")).Get(), own.Get());
        EXPECT_EQ(assets->lookups, 0) << "the table answers first";
        // The table has no entry for the default names and the fake's FindByFileName does not know
        // them either, so this sprite must come from DefaultSpriteA.
        EXPECT_EQ(icons->GetSprite(mrt::Str("staff_default_a")).Get(), assets->defaultA.Get());
        EXPECT_EQ(icons->GetSprite(mrt::Str("staff_default_b")).Get(), assets->defaultB.Get());
        EXPECT_EQ(icons->GetSprite(mrt::Str("icon_file")).Get(), assets->byFile.Get());
        EXPECT_EQ(Count(LogLevel::Error), 0);

        EXPECT_FALSE(icons->GetSprite(nullptr));
        EXPECT_FALSE(icons->GetSprite(mrt::Str("")));
        EXPECT_EQ(Count(LogLevel::Error), 0) << "no name is not an unknown name";

        EXPECT_FALSE(icons->GetSprite(mrt::Str("icon_missing")));
        // This must hold before logged.back() below, which is undefined on an empty vector.
        ASSERT_EQ(Count(LogLevel::Error), 1);
        EXPECT_NE(logged.back().text.find("icon_missing"), std::string::npos);
    }

    TEST_F(ScreenHelperTest, TheBlurShowsItsCoverAndReportsEachChangeOnce)
    {
        const mrt::Ref<VE::GameObject> cover = UiObject("Cover");
        cover->SetActive(false);
        const mrt::Ref<Game::BackgroundBlur> blur = UiObject("Blur")->AddComponent<Game::BackgroundBlur>();
        blur->cover = cover;
        std::vector<bool> heard;
        blur->BlurChanged.Add(mrt::Action<bool>::FromCallable([&](bool on) { heard.push_back(on); }));
        blur->SetBlurred(true);
        // The repeated wish must neither call the listener nor raise the count, which ends at 2
        // after three calls.
        blur->SetBlurred(true);
        EXPECT_TRUE(cover->get_activeSelf());
        EXPECT_TRUE(blur->get_IsBlurred());
        blur->SetBlurred(false);
        EXPECT_FALSE(cover->get_activeSelf());
        EXPECT_EQ(heard, (std::vector<bool>{true, false}));
        EXPECT_EQ(blur->get_ChangeCount(), 2);
    }

    // A cover's change of wish reaches the office's camera holder: its
    // listeners hear it and its blur effect is switched on (enabled for its
    // one capture) and off (released and disabled); a repeated wish of one
    // state switches nothing again.
    TEST_F(ScreenHelperTest, ACoversWishSwitchesTheOfficeHoldersBlur)
    {
        const mrt::Ref<VezozEngine::GameObject> camera = UiObject("Main Camera");
        const mrt::Ref<Game::CameraHolder> holder = camera->AddComponent<Game::CameraHolder>();
        holder->Blur = camera->AddComponent<Game::PluginHelpers::BlurBehind>();
        // Starts disabled, so that finding it enabled later shows the effect of the wish.
        holder->Blur->set_enabled(false);
        std::vector<bool> told;
        holder->add_BlurChanged(mrt::Action<bool>::FromCallable([&](bool on) { told.push_back(on); }));

        const mrt::Ref<Game::BackgroundBlur> blur = UiObject("Blur")->AddComponent<Game::BackgroundBlur>();
        blur->SetBlurred(true);
        EXPECT_TRUE(holder->Blur->GetActive());
        EXPECT_TRUE(holder->Blur->get_enabled()) << "waiting for its frame";
        blur->SetBlurred(true);
        // Two wishes for true are ended by a single false: a cover counts once, however often it
        // repeats itself.
        blur->SetBlurred(false);
        EXPECT_FALSE(holder->Blur->GetActive());
        EXPECT_FALSE(holder->Blur->get_enabled()) << "no capture after the switch went off";
        EXPECT_EQ(told, (std::vector<bool>{true, false}));

        // One cover over another (the load list over the menu, over the
        // hidden main screen's cover): the first one's end leaves the office
        // blurred while the other still wishes it.
        const mrt::Ref<VezozEngine::GameObject> under = UiObject("Under");
        const mrt::Ref<Game::BackgroundBlur> below = under->AddComponent<Game::BackgroundBlur>();
        below->SetBlurred(true);
        // Deactivating the object does not withdraw its wish, so the blur stays on until below
        // itself says false.
        under->SetActive(false);
        blur->SetBlurred(true);
        blur->SetBlurred(false);
        EXPECT_TRUE(holder->Blur->GetActive());
        below->SetBlurred(false);
        EXPECT_FALSE(holder->Blur->GetActive());

        // Without an office the wish is only recorded.
        const size_t toldBefore = told.size();
        // The holder goes with its camera; told must not grow, while IsBlurred still follows the
        // cover.
        VezozEngine::Object::DestroyImmediate(camera);
        blur->SetBlurred(true);
        EXPECT_TRUE(blur->get_IsBlurred());
        EXPECT_EQ(told.size(), toldBefore);
    }

    TEST_F(ScreenHelperTest, TheLookUpFindsTheRegisteredPanelOfATypeAndNothingOrTheDefaultWithoutOne)
    {
        Game::AppRoot::Get()->Panels = nullptr;
        EXPECT_FALSE(Game::ViewLookup::Find<Game::TouchBlocker>()) << "no panel host";
        // FindOrDefault hands out the same default object that DefaultPanelOf gives, compared by
        // identity.
        EXPECT_EQ(Game::ViewLookup::FindOrDefault<Game::IOverlayPanel>().Get(), Game::DefaultPanelOf<Game::IOverlayPanel>().Get());

        auto host = mrt::New<Game::RootPanelHost>();
        Game::AppRoot::Get()->Panels = host;
        const mrt::Ref<Game::TouchBlocker> blocker = UiObject("Blocker")->AddComponent<Game::TouchBlocker>();
        // A component in the scene is not enough; it has to be registered with the host under its
        // type.
        EXPECT_FALSE(Game::ViewLookup::Find<Game::TouchBlocker>());
        host->Register(blocker, mrt::TypeOf<Game::TouchBlocker>::Get());
        EXPECT_EQ(Game::ViewLookup::Find<Game::TouchBlocker>().Get(), blocker.Get());
        EXPECT_FALSE(Game::ViewLookup::Find<Game::BackgroundBlur>());
        EXPECT_FALSE(blocker->get_Enabled());
        blocker->set_Enabled(true);
        EXPECT_TRUE(Game::ViewLookup::Find<Game::TouchBlocker>()->get_Enabled());
    }

    TEST_F(ScreenHelperTest, AnElementGoesToAUiStateWithItsArgument)
    {
        LocaTest::UseFrameworkScripts();
        // The machine begins in InGame, so arriving in GamePicker below proves a change.
        const mrt::Ref<TallowinCommonCore::AppStateMachine> host =
            TallowinCommonCore::AppStateMachine::Create(mrt::Str("Screens"), Game::CreateUiStates(), mrt::Str(Game::UiStateNames::InGame));
        ASSERT_TRUE(host);
        Frame();
        const mrt::Ref<TallowinCommonCore::CommonUIElement> element = UiObject("Panel")->AddComponent<TallowinCommonCore::CommonUIElement>();
        // The element reaches the states through the machine set here, so this precedes its GoTo
        // calls.
        element->set_StateMachine(host);
        auto argument = mrt::New<Game::NoticeArgs>();
        element->GoToStateWithArgument(mrt::Str(Game::UiStateNames::GamePicker), argument);
        Frame();
        EXPECT_EQ(mrt::ToUtf8(host->get_CurrentStateName()), "GamePicker");
        // The argument stays readable as PendingData after the change and is the same object, not
        // a copy.
        EXPECT_EQ(host->get_PendingData().Get(), argument.Get());
        element->GoToState(mrt::Str(Game::UiStateNames::InGame));
        Frame();
        EXPECT_EQ(mrt::ToUtf8(host->get_CurrentStateName()), "InGame");
    }
}
