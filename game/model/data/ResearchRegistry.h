#pragma once

// The designated research records of the game data, their categories, their
// unlock conditions and follow-up actions, and the unlock and feature passes
// that make records available to the running company.

#include <array>
#include <functional>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/data/ResearchItem.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    class Company;
    class ExperienceLevels;

    enum class ResearchCategory : int32_t
    {
        Graphics = 0,
        Sound = 2,
        GameDesign = 3,
        StoryTelling = 4,
        None = 5,
        EngineTech = 6,
        ArtificialIntelligence = 7,
        PlatformSupport = 9,
        MarketReach = 10,
        HardwareLab = 11,
    };

    class ResearchRegistry final : public mrt::Object
    {
        MRT_CLASS(ResearchRegistry, mrt::Object)
    public:
        using Items = mrt::List<mrt::Ref<ResearchItem>>;

        static constexpr const char16_t* kSeparator = u" ";
        static constexpr const char16_t* kUnlockIntroKey = u"research_unlocked_intro";
        static constexpr const char16_t* kUnlockHeaderKey = u"research_unlocked_header";
        static constexpr const char16_t* kUnlockHeaderNote = u"notification header";
        static constexpr const char16_t* kUnlockSound = u"research_unlocked";
        static constexpr const char16_t* kFeatureHeaderKey = u"feature_announcement_header";
        static constexpr const char16_t* kFeatureGrantedKey = u"feature_granted_header";
        static constexpr const char16_t* kLevelNameKey = u"research_level_name";
        static constexpr const char16_t* kPatternA = u"research_pattern_a";
        static constexpr const char16_t* kPatternB = u"research_pattern_b";
        static constexpr const char16_t* kNoCategoryText = u"none";
        static constexpr int32_t kUnlockType = 18;
        // The fixed research ids the conditions read, K1 .. K10.
        static const char16_t* const kConditionIds[10];
        static const char16_t* const kLevelIds[6];
        static constexpr const char16_t* kTimelineT1 = u"timeline_t1";
        static constexpr const char16_t* kTimelineT2 = u"timeline_t2";
        static constexpr const char16_t* kCategoryT3 = u"hardcore";
        static constexpr const char16_t* kCategoryT4 = u"casual";

        ResearchRegistry();

        mrt::Ref<TallowinCommonCore::Logger> Log;
        // Designated record n is at n - 1.
        std::array<mrt::Ref<ResearchItem>, 81> D;
        std::array<mrt::Ref<ResearchItem>, 6> L;
        std::array<mrt::Ref<ResearchItem>, 11> F;
        mrt::Ref<Items> LevelItems;
        mrt::Ref<Items> AllResearchItems;
        mrt::Ref<Items> FeatureItems;

        // What the conditions read.
        mrt::Ref<ExperienceLevels> experience;
        // The records the weekly processing handles itself.
        std::function<mrt::Ref<Items>(Company*)> handledResearchItems;
        // Hint of D77's action.
        std::function<void()> showDesignatedHint;

        const mrt::Ref<ResearchItem>& d(int32_t n) const { return D.at(static_cast<size_t>(n - 1)); }
        const mrt::Ref<ResearchItem>& f(int32_t n) const { return F.at(static_cast<size_t>(n - 1)); }
        const mrt::Ref<ResearchItem>& l(int32_t n) const { return L.at(static_cast<size_t>(n - 1)); }

        void Initialize();
        void RefreshItemNames();
        const mrt::Ref<Items>& get_AllResearchItems() const { return AllResearchItems; }

        mrt::Ref<Items> GetCategoryItems(ResearchCategory c) const;
        mrt::Ref<Items> GetUncategorizedItems() const;
        mrt::Ref<Items> GetStartItems() const;
        mrt::Ref<Items> GetItemsOfCategory(ResearchCategory c) const;
        mrt::Ref<mrt::String> GetCategoryName(ResearchCategory c) const;
        ResearchCategory ParseCategory(const mrt::Ref<mrt::String>& text) const;
        ResearchCategory GetCategoryOfItem(const mrt::Ref<ResearchItem>& item) const;
        static const mrt::Ref<mrt::List<ResearchCategory>>& CategoryDisplayOrder();
        static mrt::Ref<mrt::String> ExperienceKey(ResearchCategory c);

        void UnlockNewResearchItems(Company* company);
        void AnnounceFeatureItems(Company* company);

        static void Bind(mrt::ClassBuilder<ResearchRegistry>& c);

    private:
        void WireConditions();
        // A requirement that fails counts as not holding: the pass runs inside
        // the game tick and must not end the rest of it.
        bool Holds(const mrt::Ref<ResearchItem>& item, Company* company) const;
        double CategoryLevel(ResearchCategory c) const;
        double ResearchLevel(Company* company, const char16_t* id) const;
    };

    void RegisterResearchRegistryClasses(mrt::Assembly& a);
}
