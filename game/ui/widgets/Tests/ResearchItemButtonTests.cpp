/*
 * Checks how ResearchItemButton shows a research record, and that UiClick plays through the sound
 * service of the app root. The cost display and the sound service are state of the shared root, so
 * tests switch them on there and TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/foundation/core/TextFormat.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/model/data/ResearchItem.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/SoundService.h"
#include "game/ui/widgets/ResearchItemButton.h"

namespace ResearchItemButtonTestsFile
{
    using namespace WidgetTest;
    using Game::ResearchItemButton;
    using TallowinCommonCore::LogLevel;

    // Records the names of the sounds it is asked to play and ignores the two numbers.
    class ClickSound final : public Game::ISoundService
    {
        MRT_CLASS(ClickSound, Game::ISoundService)
    public:
        std::vector<std::string> played;
        void Play(const mrt::Ref<mrt::String>& name, double, double) override { played.push_back(mrt::ToUtf8(name)); }
    };

    class ResearchItemButtonTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            // SetUp runs before each test, but a local static is initialised once per process, so
            // the class is registered a single time.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<ClickSound>("GameTests", "ResearchClickSound");
                return true;
            }();
            (void)s_Registered;
            WidgetFixture::SetUp();
            mrt::Ref<VE::GameObject> go = ButtonObject("Research");
            button = go->AddComponent<ResearchItemButton>();
            button->Awake();
            button->costText = UiObject("Cost", go)->AddComponent<MTX_CanvasText>();
            button->costText->set_Text(mrt::Str("-"));
        }
        void TearDown() override
        {
            // The root outlives the test. Left as they are, the display flag and the recorder
            // would carry over into the next test.
            Game::AppRoot::Get()->costDisplay = false;
            Game::AppRoot::Get()->sound = nullptr;
            WidgetFixture::TearDown();
        }
        mrt::Ref<ResearchItemButton> button;
    };

    TEST_F(ResearchItemButtonTest, ARecordShowsItsNameAndWithTheCostDisplayItsCostANullRecordOnlyWarns)
    {
        // A text set beforehand shows that a null record leaves the label alone and does not blank
        // it.
        button->SetText(mrt::Str("before"));
        button->SetItem(nullptr);
        EXPECT_EQ(Count(LogLevel::Warning), 1);
        EXPECT_EQ(mrt::ToUtf8(button->get_label()->get_Text()), "before");

        mrt::Ref<Game::ResearchItem> item = mrt::New<Game::ResearchItem>();
        item->Name = mrt::Str("research_3d_graphics");
        item->PriceOverride = 0.0;
        item->Level = 2;
        button->SetItem(item);
        EXPECT_EQ(mrt::ToUtf8(button->get_label()->get_Text()), "research_3d_graphics") << "the key as its text: no table is loaded";
        EXPECT_EQ(mrt::ToUtf8(button->costText->get_Text()), "-") << "no cost without the display";

        Game::AppRoot::Get()->costDisplay = true;
        // The cost is written while the record is being set, so the same record has to be set
        // again after the display is switched on.
        button->SetItem(item);
        EXPECT_EQ(mrt::ToUtf8(button->costText->get_Text()), mrt::ToUtf8(Game::TextFormat::ShortNumber(item->PriceForProject(nullptr))));
        EXPECT_NE(mrt::ToUtf8(button->costText->get_Text()), "-");
    }

    TEST_F(ResearchItemButtonTest, TheClickFrontPlaysTheRootsClickSound)
    {
        // Played before the recorder is installed. This call must get by without it, and the list
        // below may hold one click, not two.
        Game::UiClick::Play();
        mrt::Ref<ClickSound> sound = mrt::New<ClickSound>();
        Game::AppRoot::Get()->sound = sound;
        Game::UiClick::Play();
        EXPECT_EQ(sound->played, (std::vector<std::string>{"click"}));
    }
}
