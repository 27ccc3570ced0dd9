#pragma once

// The headless office in one container for the view tests: a company on a
// clock the test moves, a registry with every figure part, and staff made
// by hand with the office's services.

#include <string>

#include "game/model/staff/Tests/OfficeTestSupport.h"
#include "game/model/data/RulesSettings.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/CharacterView.h"
#include "game/model/staff/TrainingCatalog.h"
#include "game/foundation/core/GameTimeScheduler.h"
#include "game/ui/headless/HeadlessViewRegistry.h"
#include "game/ui/headless/HeadlessWidgets.h"
#include "game/model/staff/OfficeSeams.h"
#include "game/model/staff/StaffViews.h"
#include "game/services/ServiceDefaults.h"

namespace OfficeTest
{
    // Every position the office reads, and every part the figure factory
    // composes for the four poses of facing seats.
    inline void FillRegistry(Game::AssetRegistry* assets)
    {
        for (int i = 0; i < 102; ++i)
            assets->entries->Add(PoseAsset("entry" + std::to_string(i)));
        for (const char* p : {"work", "break", "alt", "stand"})
        {
            for (const char* t : {"_base", "_body_a", "_body_b", "_cloth_1", "_cloth_2", "_cloth_3", "_cloth_4", "_cloth_5", "_cloth_6"})
                assets->entries->Add(PoseAsset(std::string(p) + t));
            for (int n = 1; n <= 12; ++n)
            {
                assets->entries->Add(PoseAsset(std::string(p) + "_n" + std::to_string(n) + "_head"));
                assets->entries->Add(PoseAsset(std::string(p) + "_n" + std::to_string(n) + "_detail"));
            }
        }
    }

    struct ViewWorld : FigureWorld
    {
        mrt::Ref<Game::Company> company = mrt::New<Game::Company>();
        mrt::Ref<Game::HeadlessViewRegistry> registry;
        mrt::Ref<Game::HeadlessPointsDisplay> display;
        mrt::Ref<Game::HeadlessBubbleLayer> layer;

        ViewWorld()
        {
            Game::GameTimeScheduler::Running()->Clear();
            FillRegistry(assets.Get());
            Game::InstallHeadlessOffice(*container);
            registry = mrt::As<Game::HeadlessViewRegistry>(container->Resolve<Game::IViewRegistry>());
            display = mrt::As<Game::HeadlessPointsDisplay>(container->Resolve<Game::IPointsDisplay>());
            layer = mrt::As<Game::HeadlessBubbleLayer>(container->Resolve<Game::IBubbleLayer>());
            director->company = company;
            company->currentProject = mrt::New<Game::GameProject>();
        }
        ~ViewWorld()
        {
            Game::GameTimeScheduler::Running()->Clear();
            // The staff made here hold the registry, whose views hold them.
            if (registry && registry->views)
                registry->views->Clear();
            company->staff->Clear();
        }

        mrt::Ref<Game::Character> Hire(int32_t seat, const char* id = "staff")
        {
            mrt::Ref<Game::Character> c = mrt::New<Game::Character>();
            c->id = mrt::Str(id);
            c->name = mrt::Str(std::string("Member ") + id);
            c->seat = seat;
            // Figures then play at the rate of their assets.
            c->speedSkill = 1;
            c->director = director;
            c->viewRegistry = registry;
            c->settings = config;
            c->releaseProcessor = mrt::New<Game::NeutralReleaseProcessor>();
            c->balancing = mrt::New<Game::BalancingSettings>();
            c->trainingCatalog = container->Resolve<Game::TrainingCatalog>();
            c->condition->appearanceA = 1;
            c->condition->appearanceB = 4;
            company->staff->Add(c);
            return c;
        }
        mrt::Ref<Game::CharacterView> ViewOf(Game::Character* c) { return mrt::As<Game::CharacterView>(registry->FindOrCreateView(c, false)); }

        // Game time moves in steps of the tick, the tweens and the views with it.
        void Advance(double ms, double tick = 100)
        {
            for (double done = 0; done < ms; done += tick)
            {
                director->now += tick;
                Game::GameTimeScheduler::Update(tick);
                registry->UpdateViews();
            }
        }
    };
}
