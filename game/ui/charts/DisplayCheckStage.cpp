/*
 * Shows a hidden stage when enough fingers touch the screen, then fills its displays once with
 * fixed sample figures. Update moves through three states: hidden, shown but empty, and filled.
 * Fill drives the displays through the calls they offer and skips a part that is not set, so a
 * stage may hold only some of them.
 */
#include "game/ui/charts/DisplayCheckStage.h"

#include <vector>

#include "managed/engine/Input/Input.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;

    void DisplayCheckStage::Update()
    {
        if (!stage)
            return;
        if (!stage->get_activeSelf())
        {
            if (VE::Input::get_touchCount() >= kFingers)
                stage->SetActive(true);
            // Leaves even when the stage was just switched on, which puts the filling off to a
            // later Update.
            return;
        }
        // Set once and not cleared here, so a stage that is hidden and shown again keeps its
        // figures and gets no second set of bars.
        if (!filled)
        {
            Fill();
            filled = true;
        }
    }

    void DisplayCheckStage::Fill()
    {
        if (card)
        {
            card->SetTitle(mrt::Str("Pixel Quest"));
            card->SetLeftText(mrt::Str("Total 12.5K"));
            card->SetRightText(mrt::Str("Chart #3"));
            for (const double height : {0.35, 0.8, 1.0, 0.6})
            {
                const mrt::Ref<VE::Transform> column = card->AddMarker();
                const mrt::Ref<ChartBar> bar = card->AddBar(true);
                bar->AttachTo(column);
                bar->SetHeightScale(height);
            }
            // Opened without animation, because the animated way is refused while a card is not
            // ready.
            card->SetExpanded(true, false);
        }
        if (chart)
        {
            const mrt::Ref<PlatformSalesRecord> record = mrt::New<PlatformSalesRecord>();
            record->secondValues = mrt::New<mrt::List<double>>();
            const double weeks[][2] = {{40, 10}, {75, 30}, {120, 55}, {150, 80}, {132, 95}, {90, 60}};
            for (const auto& w : weeks)
            {
                record->weeklyValues->Add(w[0]);
                record->secondValues->Add(w[1]);
            }
            chart->set_Record(record);
            // Read after the record is set. Each bar's height is its value divided by this scale:
            // with a scale of 150, a value of 120 gives 0.8.
            const double scale = chart->Scale();
            for (const auto& w : weeks)
            {
                const mrt::Ref<VE::Transform> column = chart->CreateColumn();
                // Both bars of a week share one column; series 0 takes the weekly value, series 1
                // the second value.
                for (int series = 0; series < 2; ++series)
                {
                    const mrt::Ref<ChartBar> bar = chart->CreateBar(series == 0);
                    bar->AttachTo(column);
                    bar->SetHeightScale(w[series] / scale);
                }
            }
            chart->UpdateGuideLines();
            chart->SetFill(0.7f);
            chart->SetText(mrt::Str("Market heat 104"));
        }
        if (focus)
        {
            const std::vector<float> values{50, 25, 25};
            focus->SetValues(&values);
            focus->UpdateShareBar();
        }
        if (review)
        {
            VE::TextMesh::RtlTextSetter::SetCanvasText(review->commentText, mrt::Str("Charming, if a little short."));
            VE::TextMesh::RtlTextSetter::SetCanvasText(review->scoreText, mrt::Str("7"));
            // Three full stars, one half and the rest empty: with five stars that is 3.5, or seven
            // halves.
            for (int32_t i = 0; i < review->stars->Count(); ++i)
                (*review->stars)[i]->SetState(i < 3 ? StarIcon::kFull : i == 3 ? StarIcon::kHalf : StarIcon::kEmpty);
            if (review->doneMarker)
                review->doneMarker->SetActive(true);
            if (review->topScore)
                review->topScore->SetActive(false);
        }
    }

    void DisplayCheckStage::Bind(mrt::ClassBuilder<DisplayCheckStage>& c)
    {
        c.Field("stage", &DisplayCheckStage::stage);
        c.Field("card", &DisplayCheckStage::card);
        c.Field("chart", &DisplayCheckStage::chart);
        c.Field("focus", &DisplayCheckStage::focus);
        c.Field("review", &DisplayCheckStage::review);
        c.Method("Update", &DisplayCheckStage::Update);
    }

    void RegisterDisplayCheckStageClasses(mrt::Assembly& a) { a.Register<DisplayCheckStage>("Game", "DisplayCheckStage"); }
}
