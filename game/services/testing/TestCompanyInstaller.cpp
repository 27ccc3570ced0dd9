/*
 * Builds a ready-made company that replaces the session's running one, and generates finished
 * games whose values mostly follow from an index. CreateCompany must have the injected company
 * factory and session, while the application root and the hint source only add optional steps.
 * AddGames hands the injected sources to the static CreateGame once per index, which draws
 * audience, platform, topic and genre through RandomTestElement and copies the research templates.
 * Those draws share the engine's random source, so their order decides which elements come out.
 */
#include "game/services/testing/TestCompanyInstaller.h"

#include <string>

#include "game/flow/SessionParts.h"
#include "game/model/data/EngineRandom.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/KnowledgeService.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/Character.h"
#include "game/rules/TutorialController.h"
#include "game/ui/lists/RunningGame.h"

namespace Game
{
    namespace
    {
        // A uniformly chosen element through the engine's shared random
        // source; none for a missing or empty list.
        template <class T> mrt::Ref<T> RandomTestElement(const mrt::Ref<mrt::List<mrt::Ref<T>>>& list)
        {
            if (!list || list->Count() == 0)
                return nullptr;
            const mrt::Ref<EngineRandom>& random = RunningGame::Random();
            // The index goes straight into the list, so Range must stay below its second argument;
            // with no random source the first element is taken. An empty list has returned earlier
            // and uses up no draw.
            const int32_t index = random ? random->Range(0, list->Count()) : 0;
            return (*list)[index];
        }
    }

    void TestResearchTemplates::Bind(mrt::ClassBuilder<TestResearchTemplates>& c)
    {
        c.Field("first", &TestResearchTemplates::first);
        c.Field("second", &TestResearchTemplates::second);
        c.Field("third", &TestResearchTemplates::third);
    }

    void TestCompanyInstaller::Install(injection::Container& container)
    {
        // Binds the existing component under its own class, so resolving that class yields this
        // object and not a new one.
        container.Bind(GetClass()).ToInstance(mrt::RefTo(this));
    }

    mrt::Ref<Company> TestCompanyInstaller::CreateCompany()
    {
        DirectorServices* services = SessionParts::ServicesOf(session.Get());
        // Checked before anything is created, so a failed call leaves the running company in
        // place.
        if (!companyFactory || !services)
            mrt::Throw<mrt::InvalidOperationException>("the test company installer has not been injected");
        mrt::Ref<Company> company = companyFactory->Create(mrt::Str(std::u16string_view(kCompanyName)));
        company->id = session->NewGuidString();
        // The company's draws restart from the seed it now names.
        company->randomSeed = 1;
        company->random = mrt::New<MersenneTwister>(1);
        company->randomDraws = 0;
        company->week = 1.0;
        company->researchPoints = kResearchPoints;
        // SetUpDebugCompany takes no company and works on the running one, so the new company has
        // to be in place before it is called.
        services->Company = company;
        if (appRoot)
            appRoot->SetUpDebugCompany();
        // The debug set-up gives any company its modest cash; the test
        // company is the rich one, so its own amount goes in after it.
        company->cash = kCash;
        if (hintSource && hintSource->Hints)
        {
            const auto hints = hintSource->Hints->GetAll();
            for (const mrt::Ref<HintRecord>& hint : *hints)
                if (hint && hint->Id)
                    company->seenHints->Add(hint->Id);
        }
        return company;
    }

    void TestCompanyInstaller::AddGames(const mrt::Ref<Company>& company, int32_t count)
    {
        if (!company)
            return;
        // The index starts at 0 in each call, whatever the list already holds, and a zero or
        // negative count adds nothing.
        for (int32_t i = 0; i < count; ++i)
            company->releasedGames->Add(CreateGame(projectFactory, genreSource, researchTemplates, company, i));
    }

    mrt::Ref<GameProject> TestCompanyInstaller::CreateGame(const mrt::Ref<GameProject::Factory>& projects, const mrt::Ref<GameGenres>& genres,
                                                           const mrt::Ref<TestResearchTemplates>& templates,
                                                           const mrt::Ref<Company>& company, int32_t index)
    {
        // Without a factory the project is constructed directly, so the method also works where
        // nothing has been injected.
        mrt::Ref<GameProject> game = projects ? projects->Create(company) : mrt::New<GameProject>(company);
        game->id = mrt::Str(std::string(kGameIdPrefix) + std::to_string(index));
        // The integer remainder keeps scores from 0 to 11: index 11 gives 11.0 and index 12 starts
        // again at 0.0. The reviews all carry the same score, so their average agrees with the
        // game's.
        const double score = index % 12;
        for (int32_t r = 0; r < kReviewsPerGame; ++r)
        {
            auto review = mrt::New<GameReview>();
            review->score = score;
            game->reviews->Add(review);
        }
        game->score = score;
        game->releaseWeek = index;

        auto audiences = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        for (const char16_t* text : KnowledgeService::kAudienceTexts)
            audiences->Add(mrt::Str(std::u16string_view(text)));
        game->audienceText = RandomTestElement(audiences);
        game->categoryText = mrt::Str(std::u16string_view(GameProject::kDefaultCategory));

        game->platforms = mrt::New<mrt::List<mrt::Ref<Platform>>>();
        // With no platforms to draw from this adds a null entry, so the list has one element
        // either way and its reader has to check it.
        game->platforms->Add(RandomTestElement(company ? company->ownPlatforms : nullptr));
        // Its sales are over: the generated games only fill the history.
        game->salesEnded = true;
        game->topic = RandomTestElement(company && company->gameData ? company->gameData->topics : nullptr);
        game->genre = genres ? RandomTestElement(genres->GetAll()) : nullptr;

        game->valuedResearch = mrt::New<mrt::List<mrt::Ref<ResearchItem>>>();
        // The lists are appended in the order first, second, third; without templates the new list
        // stays empty but is not null.
        if (templates)
            for (const auto& list : {templates->first, templates->second, templates->third})
                CopyResearchItems(game->valuedResearch, list);

        game->designPoints = 12;
        game->techPoints = 5;

        game->details->contributionTotal = kContributionBase;
        // Each member with an id gets 10000.0 * 1000.0 = 10,000,000; the id is the key, so a
        // member without one is skipped.
        if (company)
            for (const mrt::Ref<Character>& member : *company->staff)
                if (member && member->id)
                    game->details->contributions->Set(member->id, game->details->contributionTotal * 1000.0);
        return game;
    }

    void TestCompanyInstaller::CopyResearchItems(const mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>>& target,
                                                 const mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>>& source)
    {
        // A missing list adds nothing, and entries already in the target stay, which lets
        // CreateGame call this three times on one list.
        if (!target || !source)
            return;
        for (const mrt::Ref<ResearchItem>& item : *source)
        {
            auto copy = mrt::New<ResearchItem>();
            // A null entry still produces an item, one without an id, so the target grows by the
            // source's full count.
            copy->Id = item ? item->Id : nullptr;
            copy->Category = mrt::Str(std::u16string_view(kResearchType));
            copy->Kind = mrt::Str(std::u16string_view(kResearchState));
            target->Add(copy);
        }
    }

    void TestCompanyInstaller::DisableBehaviour(const mrt::Ref<VezozEngine::Behaviour>& behaviour)
    {
        if (behaviour)
            behaviour->set_enabled(false);
    }

    mrt::Ref<VezozEngine::Transform> TestCompanyInstaller::GetCachedComponent()
    {
        if (!m_CachedTransform)
            m_CachedTransform = get_transform();
        return m_CachedTransform;
    }

    void TestCompanyInstaller::Bind(mrt::ClassBuilder<TestCompanyInstaller>& c)
    {
        c.Field("appRoot", &TestCompanyInstaller::appRoot).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("session", &TestCompanyInstaller::session).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("companyFactory", &TestCompanyInstaller::companyFactory).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("projectFactory", &TestCompanyInstaller::projectFactory).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("hintSource", &TestCompanyInstaller::hintSource).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("genreSource", &TestCompanyInstaller::genreSource).Attr<injection::InjectAttribute>().NonSerialized();
        // The one field here without the inject attribute and the non-serialized mark, as its
        // value comes from the scene and not from the container.
        c.Field("researchTemplates", &TestCompanyInstaller::researchTemplates);
    }

    void RegisterTestCompanyInstallerClasses(mrt::Assembly& a)
    {
        a.Register<TestResearchTemplates>("Game", "TestResearchTemplates");
        a.Register<TestCompanyInstaller>("Game", "TestCompanyInstaller");
    }
}
