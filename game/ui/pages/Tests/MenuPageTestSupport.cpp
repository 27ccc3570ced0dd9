/*
 * Each test gets a world of its own: a temporary save folder, a save manager with a counting
 * cloud, a director, a manual clock and a page header. SetUp builds these on top of the panel
 * fixture and makes the world's root the current one; TearDown undoes it in an order that lets
 * delayed work finish first. The remaining helpers initialise pages and make or read buttons.
 */
#include "game/ui/pages/Tests/MenuPageTestSupport.h"

#include <cstdlib>

#include "game/GameAssembly.h"
#include "game/ui/widgets/PanelHeader.h"
#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"
#include "managed/text-mesh/components/TextBase.h"

namespace PageTest
{
    // May be called for each test; the static lets only the first call register the class.
    void RegisterPageTestClasses()
    {
        static const bool s_Registered = [] {
            mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<CountingCloud>("PageTest", "CountingCloud");
            return true;
        }();
        (void)s_Registered;
    }

    void PageFixture::SetUp()
    {
        RegisterPageTestClasses();
        PanelFixture::SetUp();
        LocaTest::UseFrameworkScripts();
        DirectorTest::ManualClock::Install();
        // mkdtemp writes the unique name over the X marks in place, so the pattern must be a
        // writable array.
        char pattern[] = "/tmp/vz-pages-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The folder is set before the save manager is made, so that its files belong to this
        // test.
        Game::FileStore::DataFolder = folder;
        world = std::make_unique<DirectorTest::DirectorWorld>();
        saves = mrt::New<Game::SaveManager>();
        cloud = mrt::New<CountingCloud>();
        saves->cloudStore = cloud;
        director().Saves = saves;
        director().Ui = nullptr;
        // The world's root is the running one while the test runs.
        fixtureRoot = root;
        root = Game::AppRoot::Get();
        root->Director = world->director;
        root->Panels = host;

        const mrt::Ref<VE::GameObject> bar = UiObject("Header");
        header = bar->AddComponent<Game::PanelHeader>();
        header->titleText = UiObject("Title", bar)->AddComponent<MTX_CanvasText>();
        header->backButton = ButtonIn(bar, "BackButton");
    }

    void PageFixture::TearDown()
    {
        // Delayed steps run while the world, header and saves still exist; after the resets below
        // they would have nothing to work on.
        for (int i = 0; i < 3; ++i)
            Game::AppRoot::StepFrameDelays();
        root->LanguageChanged.Clear();
        root = fixtureRoot;
        header = nullptr;
        saves = nullptr;
        world.reset();
        DirectorTest::ManualClock::Uninstall();
        Game::FileStore::DataFolder.clear();
        std::error_code ec;
        // The overload with an error code does not throw, so a failed removal cannot break off the
        // rest of the teardown.
        std::filesystem::remove_all(folder, ec);
        PanelFixture::TearDown();
    }

    void PageFixture::InitPage(const mrt::Ref<Game::PageBase>& page)
    {
        // The page's request to switch is only recorded, and its index dropped; no other page is
        // really shown.
        page->Init([this](Game::PageBase* target, int32_t) { opened.push_back(target); }, header);
    }

    mrt::Ref<Game::SelectableButtonWidget> PageFixture::Toggle(const char* name)
    {
        const mrt::Ref<VE::GameObject> go = ButtonObject(name);
        const mrt::Ref<Game::SelectableButtonWidget> toggle = go->AddComponent<Game::SelectableButtonWidget>();
        toggle->selectionMarker = UiObject("Selected", go);
        return toggle;
    }

    std::string PageFixture::Text(const mrt::Ref<Game::ButtonWidget>& button)
    {
        return mrt::ToUtf8(button->get_label()->get_Text());
    }
}
