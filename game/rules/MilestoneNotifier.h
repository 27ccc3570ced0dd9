#pragma once

// The sales events of a game on sale: units-sold milestones, the sponsor's
// reaction, the top-hit celebration. Each schedules its notification and
// gives a bonus factor that the weekly sales turn into extra potential. A
// game asks at most one granted event a week (GameProject::CheckSalesMilestones).

#include <array>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/messages/LocalText.h"
#include "game/model/company/ProjectSeams.h"
#include "game/model/root/PriceFactors.h"
#include "game/rules/SalesSeams.h"
#include "managed/common-framework/Core/Logger.h"
#include "game/model/data/ResearchItem.h"

namespace Game
{
    class Company;
    class GameProject;
    class ResearchItem;

    class MediaContact;

    class FanNameEntry final : public mrt::Object
    {
        MRT_CLASS(FanNameEntry, mrt::Object)
    public:
        FanNameEntry() = default;
        FanNameEntry(mrt::Ref<mrt::String> first, mrt::Ref<mrt::String> second, mrt::Ref<mrt::String> group)
            : FirstPart(std::move(first)), SecondPart(std::move(second)), GroupText(std::move(group))
        {
        }
        mrt::Ref<mrt::String> FirstPart;
        mrt::Ref<mrt::String> SecondPart;
        mrt::Ref<mrt::String> GroupText;
        static void Bind(mrt::ClassBuilder<FanNameEntry>& c);
    };

    class MilestoneNotifier final : public IMilestoneNotifier
    {
        MRT_CLASS(MilestoneNotifier, IMilestoneNotifier)
    public:
        static constexpr const char16_t* kMilestoneTag = u"milestone";
        static constexpr const char16_t* kEventTag = u"sales_event";
        static constexpr const char* kNoReviewsError = "MilestoneNotifier: a top hit without reviews has no quote";

        // Check's query numbers, in the order the weekly event check asks them.
        static constexpr int32_t kMilestones = 1;
        static constexpr int32_t kSponsorReaction = 2;
        static constexpr int32_t kTopHit = 3;
        static constexpr int32_t kPerfectScore = 4;

        static const std::array<double, 3> kSmallThresholds;
        static const std::array<double, 3> kSmallBonus;
        static const std::array<double, 6> kLargeThresholds;
        static const std::array<double, 6> kLargeBonus;

        MilestoneNotifier();

        // Injected.
        // GetFactorForText and the platform-count factor (GetProjectFactor).
        mrt::Ref<IPriceFactors> Rules;
        mrt::Ref<IProjectItemFit> Items;
        mrt::Ref<TallowinCommonCore::Logger> Log;
        // The development timing's phase units.
        int32_t PhaseUnits = 1;

        mrt::Nullable<double> Check(int32_t which, Company* company, GameProject* project) override;

        mrt::Nullable<double> CheckMilestones(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game);
        double RollSponsorReaction(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game);
        mrt::Nullable<double> CheckTopHitEvent(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game);
        // Null when no development item qualifies.
        LocalText BuildFanLetter(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game);
        LocalText GetItemRemark(const mrt::Ref<Company>& company, const mrt::Ref<ResearchItem>& item);
        mrt::Ref<mrt::List<mrt::Ref<FanNameEntry>>> GetFanNames(const mrt::Ref<Company>& company);
        // The media contacts: ten, eight more after year 9, five more after year 15.
        mrt::Ref<mrt::List<mrt::Ref<MediaContact>>> GetContacts(Company* company);
        // Always no value.
        mrt::Nullable<double> CheckPerfectScoreEvent(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game);

        // The threshold's key in the milestone flags (MilestoneMark::KeyFor).
        static mrt::Ref<mrt::String> MilestoneKey(double threshold);

        static void Bind(mrt::ClassBuilder<MilestoneNotifier>& c);
    };

    void RegisterMilestoneNotifierClasses(mrt::Assembly& assembly);
}
