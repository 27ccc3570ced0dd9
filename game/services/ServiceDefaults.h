/*
 * Answers the game's service interfaces with neutral results such as an empty list, a zero rating
 * or a switch that is off. Where a method defined here takes a completion callback it still calls
 * it, so a flow that waits for the answer goes on. Some classes override nothing and rely wholly
 * on what their interface implements. The save store does more: it keeps texts and switches for
 * the life of the object and counts the flushes, uploads and saves asked of it, which can be read
 * from its public fields.
 */
#pragma once

// The do-nothing and recording defaults of the game's seams, bound where no
// later subsystem provides the real service.

#include <map>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/flow/DirectorSeams.h"
#include "game/flow/RootDefaults.h"
#include "game/foundation/core/GameTimeSeam.h"
#include "game/model/company/ProjectSeams.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/model/data/SaveStore.h"
#include "game/model/root/AchievementService.h"
#include "game/model/root/AnalyticsService.h"
#include "game/model/root/FollowUpNews.h"
#include "game/model/root/PlatformAccount.h"
#include "game/model/root/PriceFactors.h"
#include "game/model/root/SoundService.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/staff/StaffSeams.h"
#include "game/model/staff/StaffViews.h"
#include "game/rules/SalesSeams.h"

namespace Game
{
    class Character;
    class Company;
    class ConfigurationItem;
    class GameProject;

    class NoFitNotices final : public IFitNotifier
    {
        MRT_CLASS(NoFitNotices, IFitNotifier)
    public:
        void RaiseLowFitNotice(Company*, GameProject*) override {}
    };

    // There are no overrides here, so each call gets the behaviour that IReleaseProcessor itself
    // implements. A change to the interface's own bodies changes this default too.
    class NeutralReleaseProcessor final : public IReleaseProcessor
    {
        MRT_CLASS(NeutralReleaseProcessor, IReleaseProcessor)
    };

    class NoGameUiController final : public IGameUiController
    {
        MRT_CLASS(NoGameUiController, IGameUiController)
    public:
        void RefreshStatusFor(Company*) override {}
        void PresentQueuedNotifications(Company*, mrt::Function<void()> onDone) override
        {
            // The callback runs inside this call, so a caller must have its own state ready before
            // it asks for the notifications.
            if (onDone)
                onDone();
        }
    };

    class FullRateOptions final : public IPlayerOptions
    {
        MRT_CLASS(FullRateOptions, IPlayerOptions)
    public:
        bool IsReducedTickerRate() override { return false; }
    };

    class NoAchievementManager final : public IAchievementManager
    {
        MRT_CLASS(NoAchievementManager, IAchievementManager)
    public:
        // A new empty list on each call, not null: a caller can loop over it at once, and adding
        // to it does not reach the next caller.
        mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>> GetNewlyMet(Company*) override { return mrt::New<mrt::List<mrt::Ref<mrt::Object>>>(); }
        void Unlock(const mrt::Ref<mrt::Object>&) override {}
    };

    class NoRatings final : public IRatingService
    {
        MRT_CLASS(NoRatings, IRatingService)
    public:
        double GetRating(ConfigurationItem*, GameProject*) override { return 0; }
        void RecordTraining(const mrt::Ref<mrt::Object>&) override {}
        void SaveOwnData(mrt::Function<void()> onDone) override
        {
            // Nothing is saved, but the callback must still run, or a caller waiting for the save
            // would never continue.
            if (onDone)
                onDone();
        }
    };

    class NoGameTimeScheduler final : public IGameTimeScheduler
    {
        MRT_CLASS(NoGameTimeScheduler, IGameTimeScheduler)
    public:
        void Update(double) override {}
    };

    class DefaultReleaseRules final : public IReleaseRules
    {
        MRT_CLASS(DefaultReleaseRules, IReleaseRules)
    };

    class DefaultReviewMail final : public IReviewMail
    {
        MRT_CLASS(DefaultReviewMail, IReviewMail)
    };

    class NoReleaseDirector final : public IReleaseDirector
    {
        MRT_CLASS(NoReleaseDirector, IReleaseDirector)
    };

    class MemoryTutorialMode final : public ITutorialModeStore
    {
        MRT_CLASS(MemoryTutorialMode, ITutorialModeStore)
    public:
        // Mode 2 turns the hints off and mode 1 makes them per game. Any other value, the initial
        // 0 included, answers false to both questions.
        bool IsHintsOff() override { return mode == 2; }
        bool IsPerGameMode() override { return mode == 1; }
        int32_t mode = 0;
    };

    class MemorySaveStore final : public ISaveStore
    {
        MRT_CLASS(MemorySaveStore, ISaveStore)
    public:
        void LoadSlot(const mrt::Ref<mrt::String>& slot, LoadDone done) override;
        void SaveSlot(const mrt::Ref<mrt::String>& slot, const mrt::Ref<mrt::String>& text, SaveDone done) override;
        // Only counts, since the maps already hold the texts and nothing is written outside the
        // object.
        void Flush() override { ++flushes; }
        void FlushWithUpload() override
        {
            // An upload is also a flush: after one Flush and one FlushWithUpload, flushes is 2 and
            // uploads is 1.
            ++flushes;
            ++uploads;
        }
        void FetchCloud(const mrt::Function<void()>& done) override
        {
            ++cloudFetches;
            // The interface's own implementation deals with the callback; this override adds the
            // count and nothing else.
            ISaveStore::FetchCloud(done);
        }
        bool GetBool(const mrt::Ref<mrt::String>& key, bool fallback) override;
        void SetBool(const mrt::Ref<mrt::String>& key, bool value) override;
        mrt::Ref<TutorialRecord> GetTutorialRecord() override;
        bool GetNotificationSwitch(int32_t category) override
        {
            const auto found = notificationSwitches.find(category);
            // A category that was never set gets its own default. The lookup uses find and not the
            // index operator, so asking does not create an entry that would hide a default.
            return found != notificationSwitches.end() ? found->second : NotificationSwitchDefault(category);
        }
        void SetNotificationSwitch(int32_t category, bool value) override { notificationSwitches[category] = value; }
        void SavePersistentData() override { ++persistentSaves; }
        mrt::Ref<mrt::String> Read(const mrt::Ref<mrt::String>& key) override;
        void Write(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& text, bool alsoCloud) override;
        using ISaveStore::LoadSlot;
        using ISaveStore::SaveSlot;

        // Used by Read and Write, and separate from slots: the same name in both maps stands for
        // two independent texts.
        std::map<std::string, std::string> values;
        // Makes every slot save report a failure.
        bool failSaves = false;

        // Null until GetTutorialRecord is first called, unless a record is put here beforehand.
        mrt::Ref<TutorialRecord> tutorialRecord;
        int persistentSaves = 0;

        // Used by LoadSlot and SaveSlot. An entry placed here directly is found by the next load
        // as if it had been saved.
        std::map<std::string, std::string> slots;
        std::map<std::string, bool> switches;
        std::map<int32_t, bool> notificationSwitches;
        int flushes = 0;
        int uploads = 0;
        int cloudFetches = 0;
        // Makes every slot load report a failure.
        bool failLoads = false;
    };

    void RegisterServiceDefaultsClasses(mrt::Assembly& assembly);
}
