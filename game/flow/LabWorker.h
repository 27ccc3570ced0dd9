#pragma once

// A worker of one of the two labs of the largest office: it walks to its
// workplace, builds up activity from the lab's budget and turns game time
// into work points for the company's own platforms, the lab's project or
// research.

#include <vector>

#include "Platform/ManagedRuntime/Function.h"
#include "game/model/company/LabWorkerData.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/OfficeSeams.h"
#include "game/rules/SalesSeams.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class Company;
    class GameDirector;
    class IGameSession;

    // The walk of a worker to its workplace: the legs of its path and the
    // progress value the figure's animation follows.
    class LabWalker final : public mrt::Object
    {
        MRT_CLASS(LabWalker, mrt::Object)
    public:
        struct Leg
        {
            int32_t path;
            double durationMs;
        };
        std::vector<Leg> Legs;
        mrt::Ref<mrt::String> AnimationName;
        double Progress = 0;
        double Intensity = 0;
        // Updates seen; a movement is told at the start of every worker update.
        int32_t Notified = 0;
        void Notify() { ++Notified; }
    };

    class LabWorker final : public ILabWorkerRecord
    {
        MRT_CLASS(LabWorker, ILabWorkerRecord)
    public:
        static constexpr int32_t kSlotsPerLab = 13;
        static constexpr const char16_t* kFigurePrefix = u"LabWorker";
        static constexpr const char16_t* kWalkAnimation = u"lab_walk";
        static constexpr const char16_t* kPlatformKind = u"lab";
        static constexpr const char16_t* kResearchKind = u"research";
        static constexpr const char16_t* kLabBKind = u"lab_b";
        static constexpr const char* kLegsNote = "LabWorker: a workplace reached in legs";

        // The waypoint paths (indices of the office scene's path table) a
        // workplace is reached by: one, or two legs walked one after the
        // other; a compound path (legs) is noted in the log.
        struct PathPlan
        {
            LabWalker::Leg first;
            LabWalker::Leg second;
            bool legs;
            bool twoLegs;
        };
        static PathPlan PathFor(int32_t labKind, int32_t slot);

        LabWorker() : LabWorker(0, 0) {}
        LabWorker(int32_t labKind, int32_t slot);
        explicit LabWorker(const mrt::Ref<LabWorkerData>& record);

        // Injected. The director owns the workers (through its company's lab
        // lists): a weak back reference, or the two would keep each other.
        mrt::WeakRef<GameDirector> Director;
        mrt::Ref<IPointsDisplay> Hud;
        mrt::Ref<ISalesDisplay> StageUi;
        mrt::Ref<GameDataRegistry> Registry;
        mrt::Ref<IOfficeSound> Sound;
        mrt::Ref<ILabOffice> Office;

        double ActivityRampMs = 22000;
        double OutputRate = 1.0;
        mrt::Function<mrt::Ref<ResearchItem>()> LabProjectSource;
        mrt::Function<double()> BudgetShareSource;
        int32_t Slot = 0;
        int32_t LabKind = 0;
        mrt::Ref<LabPointAccumulator> pointAccumulator;
        double Activity = 0;
        double Visibility = 0;
        double BarValue = 0;
        float BarAlpha = 0;
        // 0: no symbol; 6: the working symbol.
        int32_t BubbleSymbol = 0;
        double FigureX = 0;
        double FigureY = 0;
        mrt::Ref<mrt::String> FigureName;
        mrt::Ref<LabWalker> Walker;
        mrt::Nullable<double> lastTickMs;
        mrt::Ref<MersenneTwister> Random;
        mrt::Ref<LabWorkerData> restoreRecord;
        mrt::Ref<mrt::List<mrt::Ref<LabWalker>>> Listeners;

        void Init();
        void CreateBubble();
        void SetSlot(int32_t slot);
        void BuildPath();
        // Once per director tick.
        void Update();
        void WorkStep(double elapsedMs);
        mrt::Ref<LabWorkerData> ToSaveData() override;
        void Restore();
        // Leaves the company's lab list.
        void Remove(Company* company);

        // The workers of the open labs of a level-4 office: 13 per lab, made
        // once, or rebuilt from the records a load left in the lab lists.
        static void EnsureWorkers(Company* company, const mrt::Function<void(LabWorker&)>& inject);
        // The director's lab fields and the company's budget shares for a worker of the lab kind.
        static void Wire(LabWorker& worker, const mrt::Ref<GameDirector>& director);
        // The same for the session the office shows; a session that is not
        // the game's leaves the worker as it is.
        static void Wire(LabWorker& worker, IGameSession* session);

        static void Bind(mrt::ClassBuilder<LabWorker>& c);

    private:
        void SpawnPointSymbol(const char16_t* kind);
        Company* RunningCompany() const;
    };

    void RegisterLabWorkerClasses(mrt::Assembly& assembly);
}
