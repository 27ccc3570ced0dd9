#pragma once

// The chart of a platform card: the platform's weekly figures in two series
// (red and green), two guide lines at 66 and 99, a gauge of its momentum and
// a status line. The controller builds and updates the charts from the
// simulation's platform records, animates their bars on the game clock and,
// as a game-time ticker, moves each record's momentum by its lifecycle
// figure.

#include <cstdint>
#include <string>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/ui/charts/SalesChartBoard.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace VezozEngine
{
    class RectTransform;
}
namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}
namespace VezozEngine::UI
{
    class Image;
}

namespace Game
{
    // One platform's sales as the simulation keeps them for its chart.
    class PlatformSalesRecord final : public mrt::Object
    {
        MRT_CLASS(PlatformSalesRecord, mrt::Object)
    public:
        mrt::Ref<mrt::String> id;
        mrt::Nullable<double> lifecycleFigure;
        mrt::Ref<mrt::List<double>> weeklyValues = mrt::New<mrt::List<double>>();
        // The second series' figure of the week in progress.
        double runningSecondValue = 0;
        mrt::Ref<mrt::List<double>> secondValues;
        // Kept within -0.3 .. 1.3.
        double momentum = 0;
        static void Bind(mrt::ClassBuilder<PlatformSalesRecord>& c);
    };

    class PlatformChart : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(PlatformChart, VezozEngine::MonoBehaviour)
    public:
        using Bars = mrt::List<mrt::Ref<ChartBar>>;
        using Lines = mrt::List<mrt::Ref<VezozEngine::RectTransform>>;
        using Columns = mrt::List<mrt::Ref<VezozEngine::GameObject>>;
        static constexpr double kMinScale = 99;
        static constexpr VezozEngine::Color kFirstColour{1, 0, 0, 1};
        static constexpr VezozEngine::Color kSecondColour{86 / 255.0f, 216 / 255.0f, 86 / 255.0f, 1};

        PlatformChart();

        mrt::Ref<PlatformSalesRecord> record;
        // Exactly two: at 66 and at 99.
        mrt::Ref<Lines> guideLines;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> statusText;
        mrt::Ref<VezozEngine::UI::Image> gauge;
        mrt::Ref<VezozEngine::Transform> columnParent;
        mrt::Ref<ChartBar> barTemplate;
        mrt::Ref<VezozEngine::GameObject> columnTemplate;
        mrt::Ref<VezozEngine::RectTransform> chartArea;
        mrt::Ref<Bars> secondBars;
        mrt::Ref<Bars> firstBars;
        mrt::Ref<Columns> columns;

        const mrt::Ref<PlatformSalesRecord>& get_Record() const { return record; }
        void set_Record(mrt::Ref<PlatformSalesRecord> value) { record = std::move(value); }
        void SetFill(float amount);
        void SetText(const mrt::Ref<mrt::String>& text);
        void HideTemplates();
        // A chart built before its first frame keeps its bars.
        void Start();
        void Clear();
        mrt::Ref<ChartBar> CreateBar(bool firstSeries);
        mrt::Ref<VezozEngine::Transform> CreateColumn();
        // max(99, the largest weekly value).
        double Scale() const;
        void UpdateGuideLines();

        static void Bind(mrt::ClassBuilder<PlatformChart>& c);
    };

    class PlatformChartController : public TallowinCommonCore::CommonBehaviour, public ITicker
    {
        MRT_CLASS(PlatformChartController, TallowinCommonCore::CommonBehaviour)
    public:
        using Charts = mrt::List<mrt::Ref<PlatformChart>>;
        static constexpr double kMinMomentum = -0.3;
        static constexpr double kMaxMomentum = 1.3;

        PlatformChartController();

        mrt::Ref<IGameSession> director;
        mrt::Ref<TallowinCommonCore::Logger> logger;
        float firstSeriesDuration = 0.3f;
        float secondSeriesDuration = 0.4f;
        mrt::Ref<SalesChartBoard> board;
        mrt::Ref<Charts> charts;

        void Start();
        bool UsesGameTime() override { return true; }
        bool IsGameTime() { return true; }
        void Tick(double gameMs) override;
        float GetTime();

        mrt::Ref<PlatformChart> FindChart(const mrt::Ref<mrt::String>& id);
        void Build(const mrt::Ref<PlatformSalesRecord>& record);
        void BuildSingle(const mrt::Ref<PlatformSalesRecord>& record);
        void BuildAll(const mrt::Ref<PlatformSalesRecord>& record);
        void AddWeek(const mrt::Ref<PlatformSalesRecord>& record);
        void UpdateLast(const mrt::Ref<PlatformSalesRecord>& record);
        void Remove(const mrt::Ref<PlatformSalesRecord>& record);
        void ClearAll();
        static void SetStatusText(const mrt::Ref<PlatformChart>& chart, mrt::Nullable<double> figure);
        // The momentum moves by the lifecycle band; the gauge follows.
        void TickOne(PlatformSalesRecord& record, double gameMs);
        std::string TweenTag() const;

        static void Bind(mrt::ClassBuilder<PlatformChartController>& c);

    private:
        mrt::Ref<IGameSession> Director();
        mrt::Ref<PlatformChart> BuiltChart(const mrt::Ref<mrt::String>& id) const;
        void Animate(const mrt::Ref<ChartBar>& bar, double target, float duration, float from);
        SalesChartBoard::Tweens tweens;
        bool registered = false;
    };

    void RegisterPlatformChartClasses(mrt::Assembly& assembly);
}
