#pragma once

// Stand-ins the flow's tests fill by hand: a director with a company, a
// time-scale factor, research runs and a development progress.

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/services/GameServices.h"

namespace FlowTest
{
    class TestDirector final : public Game::IGameDirector
    {
        MRT_CLASS(TestDirector, Game::IGameDirector)
    public:
        mrt::Ref<Game::Company> GetCompany() override { return company; }
        mrt::Ref<mrt::String> NewGuidString() override { return mrt::String::New(u"00000000-0000-0000-0000-000000000000"); }
        double GetGameTimeMs() override { return 0; }
        double GetDevelopmentProgress() override { return progress; }
        float GetTimeScaleFactor() override { return timeScale; }
        mrt::Ref<mrt::List<mrt::Ref<Game::ResearchItem>>> GetActiveResearch() override { return research; }

        mrt::Ref<Game::Company> company;
        float timeScale = 1.0f;
        double progress = 0;
        mrt::Ref<mrt::List<mrt::Ref<Game::ResearchItem>>> research;
    };

    // Registers the stand-ins once, in a test assembly of their own.
    void RegisterFlowTestClasses();
}
