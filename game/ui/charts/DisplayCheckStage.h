#pragma once

// The stage of the widget-check screen's game-time displays: a sales card,
// a platform chart, the focus sliders and a review card on a canvas kept
// hidden (the other screen checks see the screen without it) until three
// fingers touch the screen, then filled with sample figures the frame
// after, once their parts woke.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/ui/charts/GameCard.h"
#include "game/ui/charts/PlatformChart.h"
#include "game/ui/widgets/FocusSliders.h"
#include "game/ui/widgets/ReviewWidgets.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace Game
{
    class DisplayCheckStage : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(DisplayCheckStage, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr int32_t kFingers = 3;
        mrt::Ref<VezozEngine::GameObject> stage;
        mrt::Ref<GameCard> card;
        mrt::Ref<PlatformChart> chart;
        mrt::Ref<FocusSliderGroup> focus;
        mrt::Ref<ReviewCard> review;

        void Update();
        // The sample figures.
        void Fill();

        static void Bind(mrt::ClassBuilder<DisplayCheckStage>& c);

    private:
        bool filled = false;
    };

    void RegisterDisplayCheckStageClasses(mrt::Assembly& assembly);
}
