#pragma once

// The game's achievements: the 35 definitions and their conditions, the
// unlock record in the persistent data, the reports to the social platform
// and to analytics, and the reconciliation with the platform's record.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/flow/DirectorSeams.h"
#include "game/foundation/core/AchievementIdTable.h"
#include "game/model/root/AchievementService.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    class AnalyticsEvents;
    class Company;
    class GameConfig;
    class GameGenres;
    class GameProject;
    class SaveManager;
    class SocialService;
    class PlatformAchievement;
    class AchievementData;

    // What the conditions read of a company, taken from the model once per
    // check: the status code is 3 once the company is out of a debt it was
    // warned of; its one counter is its fans; a member's category is 1 for a
    // specialist of a development item, 2 for one qualified for a facility
    // of the headquarters, its variant the member's gender; progress flag A
    // is the second office's item bought, B a lab or a facility of the
    // headquarters; a game's record flag is the review's top hit and a
    // review is marked when it gave full marks. The model keeps no extra
    // flag of a game: it reads false.
    struct AchievementFacts
    {
        struct ReleasedGame
        {
            std::u16string name;
            // Index in GameGenres.GetAll; -1 when none.
            int32_t primaryGenre = -1;
            double genreFit = 0;
            std::u16string topicId;
            double reviewScore = 0;
            double unitsSold = 0;
            bool positiveWeekRevenue = false;
            int32_t markedReviews = 0;
            bool extraFlag = false;
            bool recordFlag = false;
            bool revenueDivisorEmpty = true;
            // The latch of definitions 17 and 18; null: none can be kept.
            bool* latch = nullptr;
        };
        int32_t statusCode = 0;
        std::vector<int32_t> counterCounts;
        std::vector<int32_t> staffCategories;
        std::vector<int32_t> staffVariants;
        int32_t staffCount = 0;
        int32_t officeLevel = 1;
        bool progressFlagA = false;
        bool progressFlagB = false;
        std::vector<ReleasedGame> released;

        const ReleasedGame* Latest() const { return released.empty() ? nullptr : &released.back(); }
    };

    class AchievementReportParameters final : public mrt::Object
    {
        MRT_CLASS(AchievementReportParameters, mrt::Object)
    public:
        mrt::Ref<mrt::String> achievementId;
        mrt::Ref<mrt::String> get_AchievementId() const { return achievementId; }
        static void Bind(mrt::ClassBuilder<AchievementReportParameters>& c);
    };

    class AchievementManager final : public IAchievementService
    {
        MRT_CLASS(AchievementManager, IAchievementService)
    public:
        using FactCondition = bool (AchievementManager::*)(const AchievementFacts&) const;
        using Delay = mrt::Function<void(mrt::Function<void()> action, float seconds)>;

        AchievementManager();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<SaveManager> saveManager;
        mrt::Ref<AnalyticsEvents> analytics;
        mrt::Ref<GameGenres> genres;
        mrt::Ref<GameConfig> config;
        mrt::Ref<SocialService> social;
        // The delayed call of the sync; the root behaviour's by default.
        Delay delayed;

        std::array<mrt::Ref<Achievement>, 35> achievements;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> reportedIds;
        mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<Achievement>>> definitions;

        void BuildDefinitions();
        void AddDefinition(const mrt::Ref<Achievement>& definition);
        const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<Achievement>>>& get_Definitions() const { return definitions; }
        mrt::Ref<Achievement> GetDefinition(const mrt::Ref<mrt::String>& id) const;
        bool IsUnlocked(const mrt::Ref<Achievement>& definition);
        bool IsDisabled() const;
        mrt::Ref<mrt::List<mrt::Ref<Achievement>>> GetNewlyMetDefinitions(Company* company);
        void Unlock(const mrt::Ref<Achievement>& definition);
        void Report(const mrt::Ref<Achievement>& definition);
        // A signed-in platform told of an unlock no report of this run has
        // told it of (no analytics: the unlock is no report).
        void TellPlatformOfUnlock(const mrt::Ref<Achievement>& definition);
        void RequestSync();
        void SyncWithPlatform(const mrt::Ref<mrt::List<mrt::Ref<PlatformAchievement>>>& platformAchievements);
        void ResetAll();

        // The model's and the screens' seam: by id.
        bool Report(const mrt::Ref<mrt::String>& achievementId) override;
        bool IsUnlocked(const mrt::Ref<mrt::String>& achievementId) override;
        mrt::Ref<mrt::List<mrt::Ref<Achievement>>> GetDefinitions() override;
        void CallGameServiceOperation() override;

        // The facts of a company as the model holds them.
        AchievementFacts ReadFacts(Company* company);
        // Whether definition n (1..35) holds for the facts.
        bool Holds(int32_t number, const AchievementFacts& facts) const;

        static void Bind(mrt::ClassBuilder<AchievementManager>& c);

    private:
        mrt::Ref<AchievementData> Data();
        mrt::Ref<TallowinCommonCore::Logger> Log() const;
        bool ReportedThisRun(const mrt::Ref<mrt::String>& id) const;
        // The latches of 17 and 18, by game, while the model has no place for them.
        std::map<const GameProject*, bool> m_Latches;
        std::vector<mrt::Ref<GameProject>> m_LatchOwners;
    };

    // The director's seam over the manager: what its check unlocks (the
    // toast shows it) reaches the platform in the same run, not only at the
    // next sign-in's sync.
    class DirectorAchievements final : public IAchievementManager
    {
        MRT_CLASS(DirectorAchievements, IAchievementManager)
    public:
        mrt::Ref<AchievementManager> manager;
        mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>> GetNewlyMet(Company* company) override;
        void Unlock(const mrt::Ref<mrt::Object>& definition) override;
        static void Bind(mrt::ClassBuilder<DirectorAchievements>& c);
    };

    void RegisterAchievementManagerClasses(mrt::Assembly& assembly);
}
