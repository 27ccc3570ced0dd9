/*
 * Builds the small game the flow's tests run against. A RulesWorld starts from the model's world,
 * fills the composition's settings with that world's data and genres, puts a TestDirector in the
 * session's place and then builds the weekly processor. The model and the composition share the
 * same data, genres and company, so what a test changes through one is seen by the other. The
 * helper methods add areas, staff and platforms to the lists the rules read, and tests steer time,
 * progress and research by writing the director's public fields.
 */
#pragma once

// Stand-ins the flow's tests fill by hand: a director with a company, a
// time-scale factor, research runs and a development progress; and a rules
// world: the model's world with a weekly processor wired to small settings,
// a catalogue of development areas and the genres.

#include "game/model/data/GenreWeightTable.h"
#include "game/model/data/RulesSettings.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/Topic.h"
#include "game/model/staff/Character.h"
#include "game/rules/PlatformCatalog.h"
#include "game/model/DirectorSeams.h"
#include "game/model/data/MersenneTwister.h"
#include "testing/GameWorld.h"

#include <memory>
#include "testing/TestClasses.h"

namespace FlowTest
{
    // The getters hand out the public fields as they are at the time of the call, so a test can
    // change a value between two steps of the rules without rebuilding anything. GetActiveResearch
    // returns the same list object each time, which makes items added to it visible at once.
    class TestDirector final : public Game::IGameSession
    {
        MRT_CLASS(TestDirector, Game::IGameSession)
    public:
        mrt::Ref<Game::Company> GetCompany() override { return company; }
        // Each call returns the same text, so ids drawn from this director cannot tell two objects
        // apart. A test that looks things up by id has to set its own.
        mrt::Ref<mrt::String> NewGuidString() override { return mrt::String::New(u"00000000-0000-0000-0000-000000000000"); }
        double GetGameTimeMs() override { return nowMs; }
        double GetDevelopmentProgress() override { return progress; }
        float GetTimeScaleFactor() override { return timeScale; }
        mrt::Ref<mrt::List<mrt::Ref<Game::ResearchItem>>> GetActiveResearch() override { return research; }

        mrt::Ref<Game::Company> company;
        float timeScale = 1.0f;
        double progress = 0;
        double nowMs = 0;
        mrt::Ref<mrt::List<mrt::Ref<Game::ResearchItem>>> research = mrt::New<mrt::List<mrt::Ref<Game::ResearchItem>>>();
    };

    // Registers the stand-ins once, in a test assembly of their own.
    inline void RegisterFlowTestClasses()
    {
        TestClasses::Register("FlowTests.dll", [](mrt::Assembly& a) {
            a.Register<TestDirector>("FlowTest", "TestDirector");
        });
    }

    inline mrt::Ref<mrt::String> S(const char* text) { return mrt::Str(text); }

    struct RulesWorld
    {
        ModelTest::World model;
        mrt::Ref<TestDirector> director;
        // The composition's weekly processor and platform catalogue over
        // the model's data and genres, under this test's director.
        std::unique_ptr<GameTest::GameWorld> game;
        mrt::Ref<Game::WeeklyProcessor> rules;
        mrt::Ref<Game::PlatformCatalog> catalog = mrt::New<Game::PlatformCatalog>();
        mrt::Ref<Game::Company> company;
        mrt::Ref<Game::GameProject> project;

        RulesWorld()
        {
            RegisterFlowTestClasses();
            director = mrt::New<TestDirector>();
            game = std::make_unique<GameTest::GameWorld>();
            auto items = mrt::New<Game::DevelopmentConfig>();
            items->genres = model.genres;
            game->settings->developmentConfig = items;
            game->settings->gameDataRegistry = model.data;
            game->settings->platformCatalog = catalog;
            catalog->Balancing = game->settings->balancingSettings;
            game->Substitute<Game::IGameSession>(director).Substitute<Game::GameGenres>(model.genres).Build();
            rules = game->Get<Game::WeeklyProcessor>();
            company = model.NewCompany();
            director->company = company;
            model.director->company = company;
            // A fixed seed makes the company's draws repeat from run to run. Changing it, or
            // adding a draw to the rules, shifts the random numbers that follow.
            company->random = mrt::New<Game::MersenneTwister>(int32_t{7});
            project = company->CreateGameProject();
            project->topic = mrt::New<Game::Topic>(S("space"), S("topic_space"));
            // The first five weights differ, so a result shows which of them was applied; the
            // sixth equals the first.
            project->topic->GenreFit = mrt::New<Game::GenreWeightTable>(1.0, 0.9, 0.8, 0.7, 0.6, 1.0);
            project->genre = model.genres->genre0;
            project->categoryText = S("medium");
        }

        // A development area of the catalogue's first stage.
        mrt::Ref<Game::ConfigurationItem> AddArea(const char* id, double weightA, double weightB, double rating, const char* kind = "plain")
        {
            auto area = mrt::New<Game::ConfigurationItem>();
            area->id = S(id);
            area->kind = S(kind);
            area->WeightA = weightA;
            area->WeightB = weightB;
            area->Rating = rating;
            area->genreWeights = mrt::New<Game::GenreWeightTable>(1.0, 1.0, 1.0, 1.0, 1.0, 1.0);
            rules->ItemCatalog->stage1Items->Add(area);
            return area;
        }

        static mrt::Ref<Game::GameGenreType> Genre(const char* id) { return ModelTest::Genre(id); }

        static mrt::Ref<Game::ResearchItem> Item(const char* id, const char16_t* kind, mrt::Nullable<int32_t> level = {})
        {
            auto item = mrt::New<Game::ResearchItem>();
            item->Id = S(id);
            item->Kind = mrt::String::New(kind);
            item->Level = level;
            return item;
        }

        // Both skills get the same value, so a result does not depend on which of them a rule
        // reads. An empty workload is passed on as empty, which is not the same as a workload of
        // 0.
        mrt::Ref<Game::Character> Hire(const char* id, double skill, mrt::Nullable<double> workload)
        {
            mrt::Ref<Game::Character> member = company->CreateFounder(S(id));
            member->designSkill = skill;
            member->techSkill = skill;
            member->condition->workload = workload;
            company->staff->Add(member);
            return member;
        }

        // A market platform of the catalogue's first list.
        mrt::Ref<Game::Platform> MarketPlatform(const char* id, const char* release, const char* end, double start, double endSize)
        {
            auto p = mrt::New<Game::Platform>();
            p->id = S(id);
            p->name = S(id);
            p->ReleaseDate = Game::GameDate::Parse(S(release));
            p->EndDate = Game::GameDate::Parse(S(end));
            p->StartSize = start;
            p->EndSize = endSize;
            catalog->PlatformsA->Add(p);
            return p;
        }

        // Adds blank platforms to the project alone; they have no id or dates and do not enter the
        // catalogue. This suits rules that depend on how many platforms a project has. Repeated
        // calls add up, and a count of 0 or less adds none.
        void AddPlatforms(int count)
        {
            for (int i = 0; i < count; ++i)
                project->platforms->Add(mrt::New<Game::Platform>());
        }
    };
}
