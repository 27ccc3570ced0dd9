#pragma once

// The player's standing: the best result of each company the player ran
// (at most the ten highest, highest first) and the achievements, unlocked
// ones first and hidden ones only once unlocked. Both pages build their list
// anew each time they show.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/ui/pages/PageBase.h"

namespace VezozEngine
{
    class Component;
    class Transform;
}

namespace Game
{
    class Achievement;
    class AchievementEntryView;
    class BestRecord;
    class IAchievementService;
    class RecordEntry;
    class SaveManager;

    class BestRecordsPage final : public PageBase
    {
        MRT_CLASS(BestRecordsPage, PageBase)
    public:
        static constexpr int32_t kShownRecords = 10;

        BestRecordsPage();

        mrt::Ref<SaveManager> saveManager;
        mrt::Ref<RecordEntry> entryPrefab;
        mrt::Ref<VezozEngine::Transform> container;
        mrt::Ref<VezozEngine::Component> emptyState;

        mrt::Ref<mrt::String> get_PageId() override;
        void OnPageInit() override;
        void OnPageShow() override;
        // Sorts the list in place, highest first, and shows the first ten.
        void Fill(const mrt::Ref<mrt::List<mrt::Ref<BestRecord>>>& records);

        static void Bind(mrt::ClassBuilder<BestRecordsPage>& c);

    private:
        mrt::Ref<SaveManager> Saves();
    };

    class AchievementsPage final : public PageBase
    {
        MRT_CLASS(AchievementsPage, PageBase)
    public:
        using Filler = ItemListBuilder<AchievementEntryView, Achievement>;

        AchievementsPage();

        mrt::Ref<Filler> transitionRunner;
        // Unset: the running root's.
        mrt::Ref<IAchievementService> achievementManager;
        mrt::Ref<VezozEngine::Transform> container;
        mrt::Ref<AchievementEntryView> entryPrefab;
        float fillInterval = 0.02f;
        // Kept for the scene; nothing of the page reads it.
        bool compact = false;

        mrt::Ref<mrt::String> get_PageId() override;
        void OnPageShow() override;
        // The definitions shown: the visible ones and the unlocked hidden
        // ones, unlocked first.
        mrt::Ref<mrt::List<mrt::Ref<Achievement>>> BuildShownList();

        static void Bind(mrt::ClassBuilder<AchievementsPage>& c);

    private:
        mrt::Ref<IAchievementService> Service();
    };
}
