#pragma once

// The pick pages' tests: a director of one company, and a page in a
// switcher of its own whose selections (the page shown again) are counted.

#include "game/GameAssembly.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/flow/AppRoot.h"
#include "game/ui/widgets/ViewSwitcher.h"

namespace PageTest
{
    class PageDirector final : public Game::IGameSession
    {
        MRT_CLASS(PageDirector, Game::IGameSession)
    public:
        mrt::Ref<Game::Company> GetCompany() override { return company; }
        mrt::Ref<mrt::String> NewGuidString() override { return mrt::Str("guid"); }
        double GetGameTimeMs() override { return 0; }
        double GetDevelopmentProgress() override { return 0; }
        mrt::Ref<Game::Company> company;

        // Once per test program.
        static void Register()
        {
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<PageDirector>("GameTests", "PageDirector");
                return true;
            }();
            (void)s_Registered;
        }
    };

    // The page alone in a switcher; each selection adds one to `shown`.
    inline mrt::Ref<Game::PlainViewSwitcher> SwitcherOf(const mrt::Ref<Game::SwitchableView>& page, int& shown)
    {
        page->appRoot = Game::AppRoot::Get();
        auto switcher = mrt::New<Game::PlainViewSwitcher>();
        auto views = mrt::New<Game::ViewSwitcher::ViewList>();
        views->Add(page);
        switcher->Init(views, page);
        switcher->add_SelectionChanged(Game::ViewSwitcher::ChangedHandler::FromCallable([&shown](mrt::Ref<Game::ViewSwitcher>) { ++shown; }));
        return switcher;
    }
}
