#pragma once

// The yearly show's result: its effects are applied as the panel opens
// (bonus points, the sales boost, new fans), then presented: the result
// figure rolls up, small figures fill the booked stand's picture and the
// three gains count up one after another. A tap outside runs it all
// sixteen times as fast; continue closes it.

#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/rules/YearlyEvent.h"
#include "game/ui/StepSequencer.h"
#include "game/ui/panels/PanelBase.h"
#include "managed/engine/Scripting/GameObject.h"

namespace VezozEngine
{
    class Sprite;
}

namespace VezozEngine::UI
{
    class Image;
}

namespace Game
{
    class EventOption;
    class EventTierWidget;
    class GainRowWidget;
    class IRunningGame;
    class NoticeArgs;

    class YearlyEventResultPanel final : public PanelBase
    {
        MRT_CLASS(YearlyEventResultPanel, PanelBase)
    public:
        using Sprites = mrt::List<mrt::Ref<VezozEngine::Sprite>>;

        static constexpr int32_t kMaxPoints = 200;
        // A point fades in from clear to this much black over the fade time.
        static constexpr float kPointAlpha = 0.25f;
        static constexpr float kPointFadeTime = 0.3f;
        static constexpr int32_t kGainRows = 3;
        static constexpr const char16_t* kContinueKey = u"midyear_result_continue";
        static constexpr const char16_t* kTierFourKey = u"midyear_result_main_hall";
        static constexpr const char16_t* kTierKey = u"midyear_result_stand";
        static constexpr const char16_t* kGainKeys[kGainRows] = {u"midyear_gain_bonus", u"midyear_gain_fans", u"midyear_gain_sales"};
        static constexpr const char16_t* kValuePrefix = u"+";
        // The figure counter's rolls run under this coroutine tag.
        static constexpr const char* kCounterTag = "midyear_result_counter";
        // The figure counter's steps: the figure divided by each, in order.
        static constexpr double kCounterDivisors[10] = {20, 15, 10, 9, 6, 4, 2.2, 1.8, 1.2, 1};

        YearlyEventResultPanel();

        mrt::Ref<IRunningGame> runningGame;
        mrt::Ref<ButtonWidget> continueButton;
        // The figure counter: a `RollingNumber` rolls to each step, any other
        // component's text shows the step's number.
        mrt::Ref<VezozEngine::Component> figureCounter;
        mrt::Ref<VezozEngine::GameObject> gainsArea;
        mrt::Ref<mrt::List<mrt::Ref<GainRowWidget>>> gainRows;
        mrt::Ref<VezozEngine::UI::Image> pointTemplate;
        mrt::Ref<Sprites> centreSprites;
        mrt::Ref<Sprites> sideSpritesB;
        mrt::Ref<Sprites> sideSpritesA;
        mrt::Ref<mrt::List<mrt::Ref<EventTierWidget>>> tierWidgets;

        float sequenceDuration = 10.0f;
        float introDelay = 1.0f;
        float gainsDelay = 2.0f;
        float counterStepTime = 0.1f;
        float gainRowDelay = 0.5f;
        float pulseScale = 1.2f;
        float pulseDuration = 0.1f;
        float fastForwardFactor = 16.0f;
        float counterRollTime = 0.35f;

        // The presentation's clock: `seconds` of engine time (the panel's
        // waits count it times the speed factor). Update runs it.
        void Advance(float seconds);
        void Update() override;

        float get_SpeedFactor() const { return speedFactor; }
        void set_SpeedFactor(float value) { speedFactor = value; }
        double get_ResultFigure() const { return resultFigure; }
        const YearlyEventGains& get_Gains() const { return gains; }
        const mrt::Ref<EventOption>& get_BookedOffer() const { return bookedOffer; }
        int64_t get_CounterValue() const { return counterValue; }
        int32_t get_PointsSpawned() const { return pointsSpawned; }
        const std::vector<mrt::Ref<VezozEngine::UI::Image>>& get_PointPool() const { return pointPool; }
        bool get_IsContinueShown() const;

        mrt::Ref<EventTierWidget> GetTierWidget(const mrt::Ref<EventOption>& offer) const;
        void ShowTier(const mrt::Ref<EventOption>& offer);
        void SpawnPoint();
        mrt::Ref<VezozEngine::UI::Image> GetPooledPoint();
        void HideAllPoints();
        void SetContinueShown(bool shown);

        void OnContinue();
        void Close();

        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        void OnOutsideTap(int32_t count) override;
        void OnLanguageChanged() override;

        static void Bind(mrt::ClassBuilder<YearlyEventResultPanel>& c);

    private:
        struct CountUp
        {
            mrt::Ref<GainRowWidget> row;
            double value = 0;
            bool isLast = false;
            float elapsed = 0;
            mrt::Ref<mrt::String> lastText;
        };
        // The sequence's steps, by their index in it.
        enum class Step : int32_t
        {
            Intro,
            GainsDelay,
            AreaShown,
            Rows,
            LastWait,
            Done,
        };
        void StartCountUp(int32_t row, double value);
        void StepCountUps(float seconds);
        void StepCounter(float seconds);
        void StopCounter();
        void ShowCounterText();
        void RollCounterTo(int64_t value);
        void StepStream(float seconds);
        void StepFades(float seconds);
        float StreamInterval() const;
        double StreamStep() const;

        mrt::Ref<NoticeArgs> request;
        mrt::Ref<EventOption> bookedOffer;
        double resultFigure = 0;
        YearlyEventGains gains;
        std::vector<mrt::Ref<VezozEngine::UI::Image>> pointPool;
        // Each pooled point's fade, 0 (clear) to 1 (faded in), beside it.
        std::vector<float> pointFade;
        std::vector<CountUp> countUps;
        float speedFactor = 1.0f;
        // The steps' waits, in time times the speed factor; a long frame ends several.
        mrt::Ref<StepSequencer> sequence = StepSequencer::Of(Step::Done);
        int32_t nextRow = 0;
        // The figure counter and the stream, once the intro has passed.
        bool presenting = false;
        int32_t counterStep = 0;
        float counterWait = 0;
        int64_t counterValue = 0;
        double streamTotal = 0;
        float streamWait = 0;
        int32_t pointsSpawned = 0;
    };

    void RegisterYearlyEventResultPanelClasses(mrt::Assembly& assembly);
}
