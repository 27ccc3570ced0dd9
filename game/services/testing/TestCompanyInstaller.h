#pragma once

// A developer component for test scenes and tools: it binds itself into the
// container and sets up a rich company (plenty of cash, the debug staff,
// every hint seen) or fills a company with generated released games.
// Nothing in the game's own flow calls it.

#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ResearchItem.h"
#include "game/services/Installers.h"

namespace Game
{
    class IGameSession;
    class GameGenres;
    class TutorialController;

    // The research items every generated game is given, copied from three lists.
    class TestResearchTemplates final : public mrt::Object
    {
        MRT_CLASS(TestResearchTemplates, mrt::Object)
    public:
        using Items = mrt::List<mrt::Ref<ResearchItem>>;
        mrt::Ref<Items> first = mrt::New<Items>();
        mrt::Ref<Items> second = mrt::New<Items>();
        mrt::Ref<Items> third = mrt::New<Items>();
        static void Bind(mrt::ClassBuilder<TestResearchTemplates>& c);
    };

    class TestCompanyInstaller final : public SceneInstaller
    {
        MRT_CLASS(TestCompanyInstaller, SceneInstaller)
    public:
        static constexpr const char16_t* kCompanyName = u"Test Company";
        static constexpr const char* kGameIdPrefix = "test_game_";
        static constexpr const char16_t* kResearchType = u"test";
        static constexpr const char16_t* kResearchState = u"researched";
        static constexpr double kCash = 10000000.0;
        static constexpr int32_t kResearchPoints = 1000;
        static constexpr int32_t kReviewsPerGame = 5;
        static constexpr double kContributionBase = 10000.0;

        // Injected.
        mrt::Ref<AppRoot> appRoot;
        // The running session: its ids, and the company it plays.
        mrt::Ref<IGameSession> session;
        mrt::Ref<Company::Factory> companyFactory;
        mrt::Ref<GameProject::Factory> projectFactory;
        mrt::Ref<TutorialController> hintSource;
        mrt::Ref<GameGenres> genreSource;
        // Set by the scene; none gives the games empty research lists.
        mrt::Ref<TestResearchTemplates> researchTemplates;

        // Replaces the session's company with a new rich one and returns it.
        mrt::Ref<Company> CreateCompany();
        // Appends count generated games to the company's released games.
        void AddGames(const mrt::Ref<Company>& company, int32_t count);

        static mrt::Ref<GameProject> CreateGame(const mrt::Ref<GameProject::Factory>& projects, const mrt::Ref<GameGenres>& genres,
                                                const mrt::Ref<TestResearchTemplates>& templates, const mrt::Ref<Company>& company,
                                                int32_t index);
        static void CopyResearchItems(const mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>>& target,
                                      const mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>>& source);
        static void DisableBehaviour(const mrt::Ref<VezozEngine::Behaviour>& behaviour);

        // The installer's own transform, looked up once.
        mrt::Ref<VezozEngine::Transform> GetCachedComponent();

        static void Bind(mrt::ClassBuilder<TestCompanyInstaller>& c);

    protected:
        void Install(injection::Container& container) override;

    private:
        mrt::Ref<VezozEngine::Transform> m_CachedTransform;
    };

    void RegisterTestCompanyInstallerClasses(mrt::Assembly& assembly);
}
