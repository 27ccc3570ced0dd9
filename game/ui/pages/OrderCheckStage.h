#pragma once

// The widget-check screen's stage of the research order page: the page and
// its price widget on a canvas kept hidden (the other screen checks see the
// screen without it) until a tap lands in the screen's bottom left corner,
// where nothing else takes taps; then the page shows for a company of its
// own (cash 800,000, the first tier completed) in the game's English texts,
// which nothing else on this screen reads; the stage writes its cash
// beside the page every frame.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/DirectorSeams.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace VezozEngine
{
    class GameObject;
}
namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace Game
{
    class ResearchOrderPage;

    // The stage's company and the research it started.
    class OrderCheckDirector final : public IGameSession
    {
        MRT_CLASS(OrderCheckDirector, IGameSession)
    public:
        mrt::Ref<Company> company;
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> running = mrt::New<mrt::List<mrt::Ref<ResearchItem>>>();

        mrt::Ref<Company> GetCompany() override { return company; }
        mrt::Ref<mrt::String> NewGuidString() override { return mrt::Str("order-check"); }
        double GetGameTimeMs() override { return 0; }
        double GetDevelopmentProgress() override { return 0; }
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> GetActiveResearch() override { return running; }
        void StartResearchItem(const mrt::Ref<ResearchItem>& item) override { running->Add(item); }
    };

    class OrderCheckStage : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(OrderCheckStage, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr float kCornerPixels = 6.0f;
        static constexpr double kCash = 800000.0;

        mrt::Ref<VezozEngine::GameObject> stage;
        mrt::Ref<ResearchOrderPage> page;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> cashText;

        void Update();

        static void Bind(mrt::ClassBuilder<OrderCheckStage>& c);

    private:
        mrt::Ref<OrderCheckDirector> director;
        double shownCash = -1;
    };

    void RegisterOrderCheckStageClasses(mrt::Assembly& assembly);
}
