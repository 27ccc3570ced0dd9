#pragma once

// What the model's tests share: stand-ins of the services the model gets
// by injection, and a container with them bound. Header only, included by
// the model's test programs (each also adds the game's test support).

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "Platform/Injection/Container.h"
#include "Platform/ManagedRuntime/Guid.h"
#include "game/GameAssembly.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/data/RulesSettings.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/company/Company.h"
#include "game/model/company/OfficeTable.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/staff/TrainingCatalog.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/ProjectSeams.h"
#include "game/model/staff/StaffSeams.h"
#include "game/model/staff/StaffViews.h"
#include "game/services/ServiceDefaults.h"

namespace ModelTest
{
    // The text of a golden record under a test's data folder; empty when it
    // cannot be read. With VZ_UPDATE_GOLDEN set (after an intended change of
    // the saved form) the file is first rewritten with `written`.
    inline std::string GoldenText(const std::string& path, const std::string& written)
    {
        if (std::getenv("VZ_UPDATE_GOLDEN"))
            std::ofstream(path, std::ios::binary) << written;
        std::ifstream in(path, std::ios::binary);
        std::stringstream golden;
        golden << in.rdbuf();
        return golden.str();
    }

    class StubDirector final : public Game::IGameSession
    {
        MRT_CLASS(StubDirector, Game::IGameSession)
    public:
        mrt::Ref<Game::Company> GetCompany() override { return company.Lock(); }
        mrt::Ref<mrt::String> NewGuidString() override { return mrt::Guid::NewGuid().ToString(); }
        double GetGameTimeMs() override { return 0; }
        double GetDevelopmentProgress() override { return progress; }
        mrt::WeakRef<Game::Company> company;
        double progress = 0;
    };

    // The running game as a step under test sees it: one company, held, at
    // game time 0, with one fixed id for whatever it makes.
    class OneCompany final : public Game::IGameSession
    {
        MRT_CLASS(OneCompany, Game::IGameSession)
    public:
        mrt::Ref<Game::Company> GetCompany() override { return company; }
        mrt::Ref<mrt::String> NewGuidString() override { return mrt::Str("g"); }
        double GetGameTimeMs() override { return 0; }
        double GetDevelopmentProgress() override { return 0; }
        float GetTimeScaleFactor() override { return timeScale; }
        mrt::Ref<Game::Company> company;
        float timeScale = 1.0f;
    };

    // Level n needs 100 x n points.
    class LinearLevels final : public Game::IExperienceLevels
    {
        MRT_CLASS(LinearLevels, Game::IExperienceLevels)
    public:
        int32_t GetLevel(double experience) override { return 1 + static_cast<int32_t>(experience / 100.0); }
        double GetThresholdAt(double level) override { return level * 100.0; }
        double GetLevelProgress(double experience) override { return std::fmod(experience, 100.0); }
    };

    // Answers each milestone query with the amount set for it and counts the asks.
    class StubMilestones final : public Game::IMilestoneNotifier
    {
        MRT_CLASS(StubMilestones, Game::IMilestoneNotifier)
    public:
        mrt::Nullable<double> Check(int32_t which, Game::Company*, Game::GameProject*) override
        {
            ++asked[which];
            return answers[which];
        }
        mrt::Nullable<double> answers[5];
        int asked[5] = {0, 0, 0, 0, 0};
    };

    class StubPlatforms final : public Game::IPlatformCatalog
    {
        MRT_CLASS(StubPlatforms, Game::IPlatformCatalog)
    public:
        StubPlatforms() : all(mrt::New<mrt::List<mrt::Ref<Game::Platform>>>()) {}
        mrt::Ref<mrt::List<mrt::Ref<Game::Platform>>> GetAllPlatforms() override { return all; }
        double GetAudienceFit(const mrt::Ref<mrt::List<mrt::Ref<Game::Platform>>>&, const mrt::Ref<mrt::String>&) override { return 1.0; }
        mrt::Ref<mrt::List<mrt::Ref<Game::Platform>>> all;
    };

    class StubFit final : public Game::IFitNotifier
    {
        MRT_CLASS(StubFit, Game::IFitNotifier)
    public:
        void RaiseLowFitNotice(Game::Company*, Game::GameProject*) override { ++raised; }
        int raised = 0;
    };

    class StubSales final : public Game::ISalesRules
    {
        MRT_CLASS(StubSales, Game::ISalesRules)
    public:
        double ComputeSalesScoreUnit(Game::GameProject*) override { return 2.0; }
    };

    class StubConfiguration final : public Game::IConfigurationSource
    {
        MRT_CLASS(StubConfiguration, Game::IConfigurationSource)
    public:
        StubConfiguration() : items(mrt::New<mrt::List<mrt::Ref<Game::ConfigurationItem>>>()) {}
        mrt::Ref<mrt::List<mrt::Ref<Game::ConfigurationItem>>> GetItems() override { return items; }
        mrt::Ref<mrt::List<mrt::Ref<Game::ConfigurationItem>>> items;
    };

    inline void RegisterStubs()
    {
        static const bool s_Done = [] {
            mrt::Assembly& a = *mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
            a.Register<StubDirector>("ModelTest", "StubDirector");
            a.Register<OneCompany>("ModelTest", "OneCompany");
            a.Register<LinearLevels>("ModelTest", "LinearLevels");
            a.Register<StubMilestones>("ModelTest", "StubMilestones");
            a.Register<StubPlatforms>("ModelTest", "StubPlatforms");
            a.Register<StubFit>("ModelTest", "StubFit");
            a.Register<StubSales>("ModelTest", "StubSales");
            a.Register<StubConfiguration>("ModelTest", "StubConfiguration");
            return true;
        }();
        (void)s_Done;
    }

#ifdef VZ_SOURCE_DIR
    // The office table the game ships (data/game/settings/OfficeTable.json), read
    // and checked as the game reads it; the tests derive office costs from it.
    // (Test programs know the source folder; the fuzz targets that share this
    // header do not, and go without it.)
    inline mrt::Ref<Game::OfficeTable> ShippedOfficeTable()
    {
        std::ifstream in(std::string(VZ_SOURCE_DIR) + "/data/game/" + Game::OfficeTable::kFileName, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        mrt::Ref<Game::OfficeTable> table = Game::OfficeTable::Read(text.str(), error);
        if (!table)
            throw std::runtime_error(error);
        return table;
    }
#endif

    inline mrt::Ref<Game::GameGenreType> Genre(const char* id) { return mrt::New<Game::GameGenreType>(mrt::Str(id), mrt::Str(std::string("genre_") + id)); }

    // The model's world in one container: every service bound as a single.
    struct World
    {
        // Before any stand-in is made.
        bool registered = (RegisterStubs(), true);
        mrt::Ref<injection::Container> container = mrt::New<injection::Container>();
        mrt::Ref<StubDirector> director = mrt::New<StubDirector>();
        mrt::Ref<LinearLevels> levels = mrt::New<LinearLevels>();
        mrt::Ref<StubMilestones> milestones = mrt::New<StubMilestones>();
        mrt::Ref<StubPlatforms> platforms = mrt::New<StubPlatforms>();
        mrt::Ref<StubFit> fit = mrt::New<StubFit>();
        mrt::Ref<StubConfiguration> configuration = mrt::New<StubConfiguration>();
        mrt::Ref<Game::GameDataRegistry> data = mrt::New<Game::GameDataRegistry>();
        mrt::Ref<Game::GameGenres> genres = mrt::New<Game::GameGenres>();

        // The world's objects hold each other through what was injected.
        ~World() { container->Dispose(); }
        World(const World&) = delete;
        World& operator=(const World&) = delete;

        World()
        {
            const char* ids[6] = {"action", "puzzle", "sport", "adventure", "strategy", "casual"};
            mrt::Ref<Game::GameGenreType>* slots[6] = {&genres->genre0, &genres->genre1, &genres->genre2,
                                                       &genres->genre3, &genres->genre4, &genres->genre5};
            for (int i = 0; i < 6; ++i)
                *slots[i] = Genre(ids[i]);
            container->Bind<injection::Container>().ToInstance(container);
            container->Bind<Game::IGameSession>().ToInstance(director);
            container->Bind<Game::IExperienceLevels>().ToInstance(levels);
            container->Bind<Game::IViewRegistry>().ToInstance(mrt::New<Game::NoViews>());
            container->Bind<Game::IMilestoneNotifier>().ToInstance(milestones);
            container->Bind<Game::IPlatformCatalog>().ToInstance(platforms);
            container->Bind<Game::IFitNotifier>().ToInstance(fit);
            container->Bind<Game::ISalesRules>().ToInstance(mrt::New<StubSales>());
            container->Bind<Game::IConfigurationSource>().ToInstance(configuration);
            // The data as given: its rules' levels are not wired here.
            container->Bind<Game::GameDataRegistry>().ToMethod([held = data](const injection::InjectionContext&) { return mrt::Ref<mrt::Object>(held); });
            container->Bind<Game::GameGenres>().ToInstance(genres);
            container->Bind<Game::ResearchIdConverter>().Single();
            container->Bind<Game::ResearchBundleConverter>().Single();
            container->Bind<Game::ResearchValueConverter>().Single();
            container->BindFactory<Game::GameProject::Factory>();
            container->BindFactory<Game::Company::Factory>();
            container->Bind<Game::IReleaseProcessor>().ToInstance(mrt::New<Game::NeutralReleaseProcessor>());
            container->Bind<Game::TrainingCatalog>().ToInstance(mrt::New<Game::TrainingCatalog>());
            container->Bind<Game::BalancingSettings>().ToInstance(mrt::New<Game::BalancingSettings>());
            container->Bind<Game::GameConfig>().ToInstance(mrt::New<Game::GameConfig>());
#ifdef VZ_SOURCE_DIR
            container->Bind<Game::OfficeTable>().ToInstance(ShippedOfficeTable());
#endif
        }

        // A new company as a new game makes it, injected and running.
        mrt::Ref<Game::Company> NewCompany(const char* name = "Test Co")
        {
            mrt::Ref<Game::Company> c = container->Resolve<Game::Company::Factory>()->Create(mrt::Str(name));
            director->company = c;
            return c;
        }
    };
}
