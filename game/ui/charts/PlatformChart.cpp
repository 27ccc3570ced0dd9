/*
 * Turns the platform sales records into columns of paired bars and keeps them in step as weeks
 * pass. A build looks up the platform's card through the board, hands the record to the chart on
 * it and adds that chart to the controller's list. Later calls and clock ticks look only in that
 * list, matching by record id, so a platform has to be built before it can be updated. The record
 * is shared, not copied: the controller trims and extends its week lists while drawing them. Bar
 * heights are fractions of one scale per chart, which also places the guide lines.
 */
#include "game/ui/charts/PlatformChart.h"

#include <algorithm>

#include "game/foundation/core/StaticHelpers.h"
#include "game/ui/charts/ChartTexts.h"
#include "game/ui/widgets/PanelHeader.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Object.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"
#include "game/ui/lists/RunningGame.h"

namespace Game
{
    namespace VE = VezozEngine;

    void PlatformSalesRecord::Bind(mrt::ClassBuilder<PlatformSalesRecord>& c)
    {
        c.Field("id", &PlatformSalesRecord::id);
        c.Field("lifecycleFigure", &PlatformSalesRecord::lifecycleFigure);
        c.Field("weeklyValues", &PlatformSalesRecord::weeklyValues);
        c.Field("runningSecondValue", &PlatformSalesRecord::runningSecondValue);
        c.Field("secondValues", &PlatformSalesRecord::secondValues);
        c.Field("momentum", &PlatformSalesRecord::momentum);
    }

    // All four lists exist from construction, so clearing or counting works on a chart that was
    // never built.
    PlatformChart::PlatformChart()
        : guideLines(mrt::New<Lines>()), secondBars(mrt::New<Bars>()), firstBars(mrt::New<Bars>()), columns(mrt::New<Columns>())
    {
    }

    void PlatformChart::SetFill(float amount)
    {
        if (gauge)
            gauge->set_fillAmount(amount);
    }

    void PlatformChart::SetText(const mrt::Ref<mrt::String>& text) { VE::TextMesh::RtlTextSetter::SetCanvasText(statusText, text); }

    // Also clears the chart, so it must not run on one that has already been built.
    void PlatformChart::HideTemplates()
    {
        if (barTemplate)
            barTemplate->get_gameObject()->SetActive(false);
        if (columnTemplate)
            columnTemplate->SetActive(false);
        Clear();
    }

    void PlatformChart::Start()
    {
        // A record can be set by a build that runs before this first frame. In that case only the
        // templates are hidden, because the full clear would destroy the columns just made.
        if (!record)
        {
            HideTemplates();
            return;
        }
        if (barTemplate)
            barTemplate->get_gameObject()->SetActive(false);
        if (columnTemplate)
            columnTemplate->SetActive(false);
    }

    // Returns the chart to its empty look, with a full gauge and no status text. Only the columns
    // are destroyed explicitly; the bar lists are just emptied, as the builders attach the bars to
    // those columns. The record stays set.
    void PlatformChart::Clear()
    {
        for (const mrt::Ref<VE::GameObject>& column : *columns)
            if (VE::Object::op_Implicit(column))
                VE::Object::Destroy(column);
        columns->Clear();
        firstBars->Clear();
        secondBars->Clear();
        SetFill(1);
        SetText(mrt::String::Empty());
    }

    mrt::Ref<ChartBar> PlatformChart::CreateBar(bool firstSeries)
    {
        const mrt::Ref<ChartBar> bar = VE::Object::Instantiate(barTemplate, columnParent);
        // The template is kept inactive and a clone inherits that state, so each bar has to be
        // switched on.
        bar->get_gameObject()->SetActive(true);
        // A new bar is flat, with a vertical scale of 0, until a height is set or animated. The
        // caller still has to attach it to its column and add it to the matching bar list.
        bar->get_transform()->set_localScale(VE::Vector3(1, 0, 1));
        bar->SetColor(firstSeries ? kFirstColour : kSecondColour);
        return bar;
    }

    mrt::Ref<VE::Transform> PlatformChart::CreateColumn()
    {
        const mrt::Ref<VE::GameObject> column = VE::Object::Instantiate(columnTemplate, columnParent);
        column->SetActive(true);
        // The column count later tells how many weeks are drawn, so each column must be entered
        // here.
        columns->Add(column);
        return column->get_transform();
    }

    double PlatformChart::Scale() const
    {
        // Starting from the minimum keeps the divisor above zero, even with no record or no weeks.
        // Only the first series counts; the second is drawn on the same scale without affecting
        // it.
        double scale = kMinScale;
        if (record)
            for (const double v : *record->weeklyValues)
                scale = std::max(scale, v);
        return scale;
    }

    // Places the lines at their share of the chart's height. With a height of 200 and a scale of
    // 99 they sit at 133.3 and 200; if a week reaches 198, they drop to 66.7 and 100. Call it
    // again whenever the weekly values change.
    void PlatformChart::UpdateGuideLines()
    {
        if (!chartArea || guideLines->Count() < 2)
            return;
        const double height = chartArea->get_rect().get_height();
        const double scale = Scale();
        (*guideLines)[0]->set_anchoredPosition(VE::Vector2(0, static_cast<float>(height * 66 / scale)));
        (*guideLines)[1]->set_anchoredPosition(VE::Vector2(0, static_cast<float>(height * 99 / scale)));
    }

    // The bar and column lists are not registered, as they are filled only while the chart is
    // built and updated.
    void PlatformChart::Bind(mrt::ClassBuilder<PlatformChart>& c)
    {
        c.Field("record", &PlatformChart::record);
        c.Field("guideLines", &PlatformChart::guideLines);
        c.Field("statusText", &PlatformChart::statusText);
        c.Field("gauge", &PlatformChart::gauge);
        c.Field("columnParent", &PlatformChart::columnParent);
        c.Field("barTemplate", &PlatformChart::barTemplate);
        c.Field("columnTemplate", &PlatformChart::columnTemplate);
        c.Field("chartArea", &PlatformChart::chartArea);
        c.Method("Start", &PlatformChart::Start);
    }

    PlatformChartController::PlatformChartController() : logger(TallowinCommonCore::Logger::For<PlatformChartController>()), charts(mrt::New<Charts>()) {}

    std::string PlatformChartController::TweenTag() const
    {
        // The object's address keeps the tags of two live controllers apart, so each can stop its
        // own tweens.
        return std::string(ChartTexts::kPlatformTweenTag) + "_" + std::to_string(reinterpret_cast<uintptr_t>(this));
    }

    mrt::Ref<IGameSession> PlatformChartController::Director()
    {
        if (director)
            return director;
        return RunningGame::Director();
    }

    void PlatformChartController::Start()
    {
        // The flag keeps a repeated start from registering the ticker again, which could advance
        // the momentum more than once per tick.
        if (!registered)
        {
            ChartClock::Register(Director(), this);
            registered = true;
        }
    }

    float PlatformChartController::GetTime() { return ChartClock::Now(Director().Get()); }

    void PlatformChartController::Tick(double gameMs)
    {
        // The clock can still hold a reference after the engine object has been destroyed, so such
        // a tick is ignored.
        if (!VE::Object::op_Implicit(mrt::Ref<VE::Object>(this)))
            return;
        for (const mrt::Ref<PlatformChart>& chart : *charts)
            if (chart->record)
                TickOne(*chart->record, gameMs);
    }

    void PlatformChartController::TickOne(PlatformSalesRecord& record, double dt)
    {
        // Without a figure the momentum stands still, but the gauge is still refreshed.
        if (record.lifecycleFigure.hasValue)
        {
            const double v = record.lifecycleFigure.value;
            // Below 33 the momentum gains 0.04 per 500 units of game time, and from 33 up to 66 it
            // gains 0.02. From 66 through 99 it holds. Above 99 it loses 0.02 per 350 units, and
            // above 122 it loses 0.04. A figure of 50 with dt 1000 thus adds 0.04, and 110 with dt
            // 700 takes 0.04 away.
            if (v < 33)
                record.momentum += dt * 0.04 / 500;
            else if (v < 66)
                record.momentum += dt * 0.02 / 500;
            else if (v <= 99)
                ;
            else if (v <= 122)
                record.momentum -= dt * 0.02 / 350;
            else
                record.momentum -= dt * 0.04 / 350;
        }
        record.momentum = std::clamp(record.momentum, kMinMomentum, kMaxMomentum);
        // The gauge shows only 0 to 1, while the momentum may run past both ends. From 1.3 it must
        // first lose 0.3 before the gauge moves, which at the slower fall takes 5250 units of game
        // time.
        if (const mrt::Ref<PlatformChart> chart = BuiltChart(record.id))
            chart->SetFill(static_cast<float>(std::clamp(record.momentum, 0.0, 1.0)));
    }

    // Searches the board's cards, whether or not the chart has been built, and includes inactive
    // children so that a hidden chart is found too. Gives null without a board, a matching
    // platform card or a chart on it.
    mrt::Ref<PlatformChart> PlatformChartController::FindChart(const mrt::Ref<mrt::String>& id)
    {
        if (!board)
            return nullptr;
        const mrt::Ref<GameCard> card = board->FindCard([&id](GameCard& c) { return c.get_Kind() == 3 && mrt::String::Equals(c.gameId, id); });
        if (!card)
            return nullptr;
        return card->get_gameObject()->GetComponentInChildren<PlatformChart>(true);
    }

    // Looks only among charts already built, so a null here means that the platform still needs a
    // build.
    mrt::Ref<PlatformChart> PlatformChartController::BuiltChart(const mrt::Ref<mrt::String>& id) const
    {
        for (const mrt::Ref<PlatformChart>& chart : *charts)
            if (chart->record && mrt::String::Equals(chart->record->id, id))
                return chart;
        return nullptr;
    }

    void PlatformChartController::Animate(const mrt::Ref<ChartBar>& bar, double target, float duration, float from)
    {
        // The tween holds the bar weakly and tests it on every step, since the bar's week can
        // leave the window or its chart can be cleared while the tween is running.
        const mrt::WeakRef<ChartBar> weak(bar);
        const auto step = FloatAction::FromCallable([weak](float h) {
            const mrt::Ref<ChartBar> b = weak.Lock();
            if (VE::Object::op_Implicit(mrt::Ref<VE::Object>(b)))
                b->SetHeightScale(h);
        });
        SalesChartBoard::StartTween(TweenTag(), tweens,
                                    StaticHelpers::TweenWithClock(ChartClock::Of(Director()), step, nullptr, from, static_cast<float>(target), duration, 0.0f));
    }

    // A single week grows in from zero, while a longer history appears at full height at once. A
    // record without weeks leaves the chart untouched and unlisted.
    void PlatformChartController::Build(const mrt::Ref<PlatformSalesRecord>& record)
    {
        if (!record || record->weeklyValues->Count() == 0)
            return;
        if (record->weeklyValues->Count() == 1)
            BuildSingle(record);
        else
            BuildAll(record);
    }

    void PlatformChartController::BuildSingle(const mrt::Ref<PlatformSalesRecord>& record)
    {
        const mrt::Ref<PlatformChart> chart = FindChart(record->id);
        if (!chart)
            return;
        chart->set_Record(record);
        const mrt::Ref<VE::Transform> column = chart->CreateColumn();
        const mrt::Ref<ChartBar> red = chart->CreateBar(true);
        red->AttachTo(column);
        // A first week of 49.5 grows to half height, 49.5 / 99.
        Animate(red, (*record->weeklyValues)[0] / PlatformChart::kMinScale, firstSeriesDuration, 0.0f);
        chart->firstBars->Clear();
        chart->firstBars->Add(red);
        // The green bar stays flat for now, but it must be in the list so that later updates find
        // a bar for this week.
        const mrt::Ref<ChartBar> green = chart->CreateBar(false);
        green->AttachTo(column);
        chart->secondBars->Clear();
        chart->secondBars->Add(green);
        chart->UpdateGuideLines();
        if (!charts->Contains(chart))
            charts->Add(chart);
        if (!record->secondValues)
        {
            // A zero entry pairs with the green bar, keeping the second series as long as the
            // first.
            record->secondValues = mrt::New<mrt::List<double>>();
            record->secondValues->Add(0);
        }
    }

    void PlatformChartController::BuildAll(const mrt::Ref<PlatformSalesRecord>& record)
    {
        const mrt::Ref<PlatformChart> chart = FindChart(record->id);
        if (!chart)
            return;
        chart->set_Record(record);
        chart->SetFill(static_cast<float>(std::clamp(record->momentum, 0.0, 1.0)));
        const double scale = chart->Scale();
        const mrt::Ref<PlatformChart::Bars> first = mrt::New<PlatformChart::Bars>();
        const mrt::Ref<PlatformChart::Bars> second = mrt::New<PlatformChart::Bars>();
        const int32_t seconds = record->secondValues ? record->secondValues->Count() : 0;
        for (int32_t i = 0; i < record->weeklyValues->Count(); ++i)
        {
            // Each drawn week needs both values, so drawing stops at the first week that lacks the
            // second. Five weekly values with three second values give three columns and one
            // logged error for index 3.
            if (i >= seconds)
            {
                logger->Error(mrt::Str(ChartTexts::kMissingSecondValueError) + mrt::Str(std::to_string(i)));
                break;
            }
            const mrt::Ref<VE::Transform> column = chart->CreateColumn();
            const mrt::Ref<ChartBar> red = chart->CreateBar(true);
            red->AttachTo(column);
            red->SetHeightScale((*record->weeklyValues)[i] / scale);
            first->Add(red);
            const mrt::Ref<ChartBar> green = chart->CreateBar(false);
            green->AttachTo(column);
            green->SetHeightScale((*record->secondValues)[i] / scale);
            second->Add(green);
        }
        chart->UpdateGuideLines();
        chart->firstBars = first;
        chart->secondBars = second;
        if (!charts->Contains(chart))
            charts->Add(chart);
    }

    // Expects the new week to be at the end of weeklyValues already. A platform not yet built is
    // built instead, and the column check below then normally ends the call. The status text is
    // refreshed even when no week is added.
    void PlatformChartController::AddWeek(const mrt::Ref<PlatformSalesRecord>& record)
    {
        mrt::Ref<PlatformChart> chart = BuiltChart(record->id);
        if (!chart)
        {
            Build(record);
            chart = BuiltChart(record->id);
        }
        SetStatusText(chart, record->lifecycleFigure);
        if (!chart)
            return;
        // This is the record's own list, so trimming it below shortens the record itself.
        mrt::List<double>& weekly = *record->weeklyValues;
        // As many columns as weeks means the newest week is already drawn, so a repeated call adds
        // nothing.
        if (chart->columns->Count() >= weekly.Count())
            return;
        const mrt::Ref<VE::Transform> column = chart->CreateColumn();
        // The bars grow on the scale of the weeks before the oldest leaves the
        // window, so a peak in it still sets the heights of this week's step.
        const double scale = chart->Scale();
        // One week beyond the window drops the oldest from the values, bars and columns together.
        // All of them must lose their front entry in the same step, because the loops below pair
        // bars with values by index.
        if (weekly.Count() >= SalesChartBoard::kWeekWindow + 1)
        {
            if (chart->firstBars->Count() > 0)
                chart->firstBars->RemoveAt(0);
            if (chart->secondBars->Count() > 0)
                chart->secondBars->RemoveAt(0);
            weekly.RemoveAt(0);
            if (record->secondValues && record->secondValues->Count() > 0)
                record->secondValues->RemoveAt(0);
            const mrt::Ref<VE::GameObject> oldest = (*chart->columns)[0];
            chart->columns->RemoveAt(0);
            VE::Object::Destroy(oldest);
        }
        if (!record->secondValues)
            record->secondValues = mrt::New<mrt::List<double>>();
        mrt::Ref<ChartBar> green;
        // The value and its green bar are added together, and only if the series is shorter than
        // the weeks. The running figure moves into the list and starts again from zero.
        if (record->secondValues->Count() < weekly.Count())
        {
            record->secondValues->Add(record->runningSecondValue);
            record->runningSecondValue = 0;
            green = chart->CreateBar(false);
            green->AttachTo(column);
            chart->secondBars->Add(green);
        }
        // Older bars move too, because the new week can raise the scale: a week of 99 falls from
        // height 1 to 0.5 when the scale goes from 99 to 198. Each starts at its present height to
        // avoid a jump. The new red bar joins the list only afterwards, so it gets a single tween,
        // from zero.
        for (int32_t i = 0; i < chart->firstBars->Count() && i < weekly.Count(); ++i)
        {
            const mrt::Ref<ChartBar>& bar = (*chart->firstBars)[i];
            Animate(bar, weekly[i] / scale, firstSeriesDuration, static_cast<float>(bar->GetHeightScale()));
        }
        const mrt::Ref<ChartBar> red = chart->CreateBar(true);
        red->AttachTo(column);
        Animate(red, weekly[weekly.Count() - 1] / scale, firstSeriesDuration, 0.0f);
        chart->firstBars->Add(red);
        // Unlike the red one, a new green bar is already in its list, so this loop also grows it.
        for (int32_t j = 0; j < chart->secondBars->Count() && j < record->secondValues->Count(); ++j)
        {
            const mrt::Ref<ChartBar>& bar = (*chart->secondBars)[j];
            Animate(bar, (*record->secondValues)[j] / scale, secondSeriesDuration, static_cast<float>(bar->GetHeightScale()));
        }
        // Red takes the first place in the column and green the second, ahead of whatever else the
        // column template contains.
        red->get_transform()->SetSiblingIndex(0);
        if (green)
            green->get_transform()->SetSiblingIndex(1);
        chart->UpdateGuideLines();
    }

    // Overwrites the newest second value with the running figure and sets its bar at once, without
    // a tween. Does nothing for a platform that is not built or has no second values.
    void PlatformChartController::UpdateLast(const mrt::Ref<PlatformSalesRecord>& record)
    {
        const mrt::Ref<PlatformChart> chart = BuiltChart(record->id);
        if (!chart || !record->secondValues || record->secondValues->Count() == 0)
            return;
        (*record->secondValues)[record->secondValues->Count() - 1] = record->runningSecondValue;
        if (chart->secondBars->Count() > 0)
            (*chart->secondBars)[chart->secondBars->Count() - 1]->SetHeightScale(record->runningSecondValue / chart->Scale());
        SetStatusText(chart, record->lifecycleFigure);
    }

    // Tweens are not stopped here; their steps test whether the bar still exists.
    void PlatformChartController::Remove(const mrt::Ref<PlatformSalesRecord>& record)
    {
        const mrt::Ref<PlatformChart> chart = BuiltChart(record->id);
        if (!chart)
            return;
        chart->Clear();
        charts->Remove(chart);
    }

    void PlatformChartController::ClearAll()
    {
        for (const mrt::Ref<PlatformChart>& chart : *charts)
            chart->Clear();
        charts->Clear();
        SalesChartBoard::StopTweens(TweenTag(), tweens);
    }

    // Accepts a null chart, which the weekly update relies on when a build found no card. A
    // missing figure is shown as 0.
    void PlatformChartController::SetStatusText(const mrt::Ref<PlatformChart>& chart, mrt::Nullable<double> figure)
    {
        if (!chart)
            return;
        chart->SetText(StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(std::u16string_view(ChartTexts::kPlatformStatusKey))),
                                                 {figure.GetValueOrDefault(0.0)}));
    }

    void PlatformChartController::Bind(mrt::ClassBuilder<PlatformChartController>& c)
    {
        c.Field("director", &PlatformChartController::director);
        c.Field("firstSeriesDuration", &PlatformChartController::firstSeriesDuration);
        c.Field("secondSeriesDuration", &PlatformChartController::secondSeriesDuration);
        c.Field("board", &PlatformChartController::board);
        c.Method("Start", &PlatformChartController::Start);
        c.Method("ClearAll", &PlatformChartController::ClearAll);
    }

    void RegisterPlatformChartClasses(mrt::Assembly& a)
    {
        a.Register<PlatformSalesRecord>("Game", "PlatformSalesRecord");
        a.Register<PlatformChart>("Game", "PlatformChart");
        a.Register<PlatformChartController>("Game", "PlatformChartController");
    }
}
