#pragma once

// The game's rules service: the weekly step, game release, the calendar of
// data dates, the development rates and item costs, the availability lists
// and the dispatch of event answers. One instance, made and filled by the
// container; it keeps no state of its own between weeks besides its
// services and the event registrations.

#include <vector>

#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/rules/GameEvent.h"
#include "game/rules/SalesSeams.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/model/root/PriceFactors.h"
#include "game/model/staff/StaffViews.h"
#include "managed/common-framework/Core/Logger.h"
#include "game/model/data/ResearchItem.h"

namespace Game
{
    class BalancingSettings;
    class Character;
    class Company;
    class ConfigurationItem;
    class CompanyAnnouncements;
    class DevelopmentConfig;
    class DevelopmentSettings;
    class ExperienceLevels;
    class GameDataRegistry;
    class GameDate;
    class GameGenreType;
    class GameGenres;
    class GameProject;
    class GenreWeights;
    class MarketTrend;
    class Notification;
    class OfficeTable;
    class OneTimeLog;
    class PlatformCatalog;
    class ResearchItem;
    class ReviewCalculator;
    class RulesSettings;
    class SalesSimulator;
    class TextFormat;
    class Topic;
    class TutorialController;

    class WeeklyProcessor final : public IPriceFactors
    {
        MRT_CLASS(WeeklyProcessor, IPriceFactors)
    public:
        WeeklyProcessor();
        ~WeeklyProcessor() override;

        // Services, in the order the container fills them. The director is
        // reached through its seam. The announcements, sales, trend and
        // reviews live in the container; they are held weakly so that this
        // header needs only their names.
        mrt::Ref<TallowinCommonCore::Logger> Log;
        mrt::Ref<IGameSession> Director;
        mrt::WeakRef<CompanyAnnouncements> Announcements;
        mrt::WeakRef<SalesSimulator> Sales;
        mrt::WeakRef<Game::MarketTrend> MarketTrend;
        mrt::Ref<RulesSettings> Settings;
        mrt::Ref<OneTimeLog> Reporter;
        mrt::Ref<PlatformCatalog> Platforms;
        mrt::Ref<TextFormat> Formatter;
        mrt::Ref<TutorialController> Tutorial;
        mrt::WeakRef<ReviewCalculator> Reviews;
        mrt::Ref<GameDataRegistry> Registry;
        mrt::Ref<IViewRegistry> Views;
        mrt::Ref<DevelopmentSettings> Balance;
        mrt::Ref<DevelopmentConfig> ItemCatalog;
        mrt::Ref<Game::ExperienceLevels> ExperienceLevels;
        // The topic list of all topics.
        mrt::Ref<GameDataRegistry> Topics;
        mrt::Ref<GameGenres> Genres;
        // The offices' rents and prices (the office and facility events read them too).
        mrt::Ref<OfficeTable> Offices;
        mrt::Ref<mrt::List<mrt::Ref<IEventSource>>> EventRegistrations;

        // Bonus of the project's quality credits, by whole credit.
        static const double kFeatureBonus[8];

        // --- development rates and item costs (DevelopmentRates.cpp) ---
        // Fixed texts of the game data: the four size texts (smallest first),
        // the item kinds and the engine part that eases multi-platform work.
        static constexpr const char16_t* kSize1 = u"casual";
        static constexpr const char16_t* kSize2 = u"medium";
        static constexpr const char16_t* kSize3 = u"large";
        static constexpr const char16_t* kSize4 = u"huge";
        static constexpr const char16_t* kAreaItemKind = u"area";
        static constexpr const char16_t* kResearchItemKind = u"research";
        static constexpr const char16_t* kMultiPlatformPartId = u"multi_platform";
        static constexpr const char* kWrongKindError = "WeeklyProcessor: the item is no development area item";
        static constexpr const char* kNaNExperienceError = "WeeklyProcessor: the experience of the project's items is not a number";
        static constexpr const char* kNoLevelsError = "WeeklyProcessor: none of the area's items has a level";
        static constexpr const char* kNaNStaffFactorError = "WeeklyProcessor: the staff factor is not a number";

        double GetPointsRateA(GameProject* project, ResearchItem* item);
        double GetPointsRateB(GameProject* project, ResearchItem* item);
        double GetPointsRate(GameProject* project, ResearchItem* item, bool skillA);
        double GetPointsRateC(GameProject* project, ResearchItem* item);
        double GetItemCost(GameProject* project, ResearchItem* item);
        double GetPlatformCountFactor(GameProject* project, bool ignoreEngineDiscount);
        double GetMultiPlatformFactor(GameProject* project);
        double GetDevelopmentWeeksDone(GameProject* project);
        mrt::Ref<ConfigurationItem> FindAreaDefinition(const mrt::Ref<mrt::String>& id);
        mrt::Ref<ResearchItem> FindResearchItem(const mrt::Ref<mrt::String>& id);
        int32_t GetSizeRank(GameProject* project);
        double GetSizeRateFactor(GameProject* project);
        double GetFeatureBonus(GameProject* project);
        double GetStaffFactor(Company* company, ConfigurationItem* area, bool skillA);
        mrt::Nullable<double> GetStaffWorkload(Character* character, GameProject* project);
        double GetItemExperienceScore(ResearchItem* item);
        double GetCoverageScore(GameProject* project, const std::vector<mrt::Ref<ResearchItem>>& items, double rating);
        // The project's base of the research rate (its RateCBase), from the
        // balance: by size and audience, and by the research items it carries.
        double GetResearchBase(GameProject* project);
        // The quality credits a finished stage item earns the company's
        // current project (negative for weight on an area that does not fit);
        // 0 for any other item.
        double GetStageCredit(Company* company, ResearchItem* item);
        // Adds them, keeping the project's credits within the balance's range.
        void AddStageCredit(Company* company, ResearchItem* item);

        // --- availability lists and label texts (AvailabilityLists.cpp) ---
        // The genre that stays closed until the genre-unlock item is researched.
        static constexpr const char16_t* kLockedGenreId = u"strategy";
        static constexpr const char* kUnknownAudienceError = "WeeklyProcessor: unknown audience ";
        static constexpr const char16_t* kSizeNameKeys[4] = {u"size_name_1", u"size_name_2", u"size_name_3", u"size_name_4"};
        static constexpr const char16_t* kAudienceTextKeys[3] = {u"audience_text_young", u"audience_text_everyone", u"audience_text_mature"};
        static constexpr const char16_t* kAudienceLabelKeys[3] = {u"audience_label_young", u"audience_label_everyone", u"audience_label_mature"};
        static constexpr const char16_t* kAudienceNote = u"audience name";
        static constexpr const char16_t* kAudienceDescriptionKeys[3] = {u"audience_description_young", u"audience_description_everyone",
                                                                         u"audience_description_mature"};

        mrt::Ref<mrt::List<mrt::Ref<GameGenreType>>> GetAvailableGenres(Company* company);
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> GetDevelopmentItems(Company* company);
        // The development items offered without being researched: the
        // always-offered ones, once development is unlocked (every other
        // development item is one of the company's researched items).
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> GetUnresearchedDevelopmentItems(Company* company);
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> GetOptionalDevelopmentItems();
        // The percentage of its features' work a focus area's share of the
        // stage covers: each feature asks for an even third of the stage, so
        // one feature at an even share is served in full; 100 without features.
        static constexpr double kFeatureWorkShare = 100.0 / 3.0;
        double GetFocusShare(GameProject* project, const mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>>& features, double share) const;
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> GetLabProjectTemplates(Company* company, int32_t labKind);
        static bool IsBeingResearched(IGameSession* director, ResearchItem* item);
        // Every topic once; in the company's seeded order while topics are shuffled.
        mrt::Ref<mrt::List<mrt::Ref<Topic>>> GetTopicOrder(Company* company);
        // At most four topics the company neither knows nor researches.
        mrt::Ref<mrt::List<mrt::Ref<Topic>>> GetTopicResearchOffers(Company* company);
        static int32_t GetAudienceIndex(const mrt::Ref<mrt::String>& audience);
        static double GetAudienceWeight(const mrt::Ref<GenreWeights>& weights, const mrt::Ref<mrt::String>& audience);
        mrt::Ref<mrt::String> GetSizeName(const mrt::Ref<mrt::String>& size);
        mrt::Ref<mrt::String> GetLocalizedTextFor(const mrt::Ref<mrt::String>& audience);
        // A size text's name or, for any other text, its audience's, in lower case.
        mrt::Ref<mrt::String> GetLocalizedLowerText(const mrt::Ref<mrt::String>& text);
        static mrt::Ref<mrt::String> GetAudienceLabel(const mrt::Ref<mrt::String>& audience);
        // Who the audience is, in a short line; an unknown audience reads as everyone.
        static mrt::Ref<mrt::String> GetAudienceDescription(const mrt::Ref<mrt::String>& audience);
        // The size's localized name in lower case (its key: the prefix and the size text).
        static constexpr const char16_t* kSizeNameKeyPrefix = u"creation_size_";
        static mrt::Ref<mrt::String> GetSizeDisplayName(const mrt::Ref<mrt::String>& size);

        // --- event answer dispatch (EventDispatch.cpp) ---
        void RegisterEvent(const mrt::Ref<IEventSource>& source);
        // The notification's effects, then, with a choice, the answer to its event.
        void ApplyNotificationAnswer(const mrt::Ref<Notification>& notification, mrt::Nullable<int32_t> choice, int32_t extra);
        // The job definitions on offer to the company in a work mode. The
        // registry holds no job definitions yet, so none is on offer.
        mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>> GetJobOffers(Company* company, int32_t workMode);
        // The first registered source holding the notification's event gets the answer;
        // a non-zero extra marks an answer taken automatically.
        void DispatchEventAnswer(const mrt::Ref<Notification>& notification, int32_t choice, int32_t extra);

        // --- calendar ---
        // Weeks from 1/1/1 of a "Y/M/W" text, stretched by the run's
        // time-scale factor unless unscaled. Any other number of pieces is 0;
        // a piece that is no integer raises FormatException.
        double ParseDateToWeeks(const mrt::Ref<mrt::String>& dateText, bool unscaled);
        double GetWeeksOf(const mrt::Ref<GameDate>& date, bool unscaled);
        // Year, month and week as the two above read them, to game weeks.
        double DateToWeeks(int32_t year, int32_t month, int32_t week, bool unscaled);
        // The announcements' wording of the distance between two dates.
        mrt::Ref<mrt::String> GetRelativeDateText(const mrt::Ref<GameDate>& from, const mrt::Ref<GameDate>& to);

        // --- weekly step (WeeklyProcessing.cpp) ---
        // Declarations of the weekly step go here.
        static constexpr const char16_t* kSharedNote = u"weekly processing";
        static constexpr const char16_t* kMonthlyCostsKey = u"cash_log_monthly_costs";
        static constexpr const char16_t* kRevenueShareKey = u"cash_log_revenue_share";
        static constexpr const char16_t* kRecurringChargeLabel = u"Recurring charge";
        static constexpr const char16_t* kMidYearInvitationHeader = u"midyear_event_invitation";
        static constexpr const char16_t* kMidYearEntryHeaderKey = u"midyear_event_entry_header";
        static constexpr const char16_t* kMidYearEntryTextKey = u"midyear_event_entry_text";
        static constexpr const char16_t* kMidYearResultHeader = u"midyear_event_result";
        static constexpr const char16_t* kMidYearMessageHeaderKey = u"midyear_event_message_header";
        static constexpr const char16_t* kMidYearEnteredKey = u"midyear_event_entered_result";
        static constexpr const char16_t* kMidYearAmountKey = u"midyear_event_amount";
        static constexpr const char16_t* kMidYearUnplacedKey = u"midyear_event_unplaced";
        static constexpr const char16_t* kMidYearFirstPlaceKey = u"midyear_event_first_place";
        static constexpr const char16_t* kMidYearPlaceKey = u"midyear_event_place";
        static constexpr const char16_t* kNewsHeaderKey = u"platform_news_header";
        static constexpr const char16_t* kPlatformReleaseKey = u"platform_release_text";
        static constexpr const char16_t* kPlatformReleaseButtonKey = u"platform_release_button";
        static constexpr const char16_t* kPlatformLeavingKey = u"platform_leaving_soon_text";
        static constexpr const char16_t* kPlatformEndedKey = u"platform_ended_text";
        static constexpr const char16_t* kPlatformEndedOneKey = u"platform_ended_one_game_text";
        static constexpr const char16_t* kPlatformEndedManyKey = u"platform_ended_games_text";
        static constexpr const char16_t* kWeekProcessedEvent = u"week processed";

        // The sales week and monthly payments while no sales simulation is set (tests).
        mrt::Ref<IWeeklySales> WeeklySales;
        // The week's sales: the linked simulation, else `WeeklySales`; null
        // with neither.
        mrt::Ref<IWeeklySales> WeekSales() const;

        void ProcessWeek(const mrt::Ref<Company>& company, mrt::Nullable<double> week = {});
        void AdvanceNotificationDelays(const mrt::Ref<Company>& company);
        double GetMonthlyCosts(const mrt::Ref<Company>& company);
        void PayMonthlyCosts(const mrt::Ref<Company>& company);
        void ResolveMidYearEvent(const mrt::Ref<Company>& company);
        void AnnouncePlatformEnds(const mrt::Ref<Company>& company, const mrt::Ref<mrt::List<mrt::Ref<Platform>>>& platforms, double week);
        // The platforms whose release week is the whole part of the week join the company's lists.
        void ReleasePlatforms(const mrt::Ref<Company>& company, double week);

        // --- release and discard (GameRelease.cpp) ---
        // Declarations of game release and discard go here.
        static constexpr const char16_t* kReleaseStartedEvent = u"game_release_started";
        static constexpr const char16_t* kReleaseFinishedEvent = u"game_release_finished";
        // The contract category whose game is judged on its review score.
        static constexpr const char16_t* kProjectContractCategory = u"project";
        static constexpr const char16_t* kSpecialGameNameA = u"Vezoz Quest";
        static constexpr const char16_t* kSpecialGameNameB = u"Tallowin Tales";
        static constexpr const char* kProjectClosedUnset = "WeeklyProcessor: no project-closed callback is set";
        static constexpr const char* kNoCurrentProject = "WeeklyProcessor: there is no game in development to close";
        // What the release asks of the director (the running contract, the
        // release notice, the project-closed callback); neutral while unset.
        // Held weakly like the other services that live in the container.
        mrt::WeakRef<class IReleaseDirector> ReleaseDirector;
        void ReleaseGame(Company* company);
        void DiscardGame(Company* company);
        // Once a game is out the office's menu offers the research and the
        // staff's tasks: the research command, the staff commands with their
        // courses, and, from the third office on, the lab work.
        static void OpenStaffCommands(Company& company);

        // The price factors the model reads.
        double GetFactorForText(const mrt::Ref<mrt::String>& sizeText) override;
        double GetProjectFactor(GameProject* project) override;

        static void Bind(mrt::ClassBuilder<WeeklyProcessor>& c);

    private:
        // 0..3 for the four size texts, 4 for any other text and for none.
        // Asked for each member every frame, nearly always of the project's
        // one size text: the last text is held with its answer. Texts never
        // change, and the one held cannot be freed for another to take its
        // place, so the same text has the same answer.
        int32_t SizeColumnOf(const mrt::Ref<mrt::String>& text);
        mrt::Ref<mrt::String> m_SizeText;
        int32_t m_SizeColumn = 4;
    };

    void RegisterWeeklyProcessorClasses(mrt::Assembly& a);
}
