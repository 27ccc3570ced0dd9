#pragma once

// The catalogue of the game's 45 scripted and random events, the event
// check that runs every tenth of a game week, and the small services the
// events share. One object, made by the composition root; the records are
// built once by Initialize and never change afterwards. Everything the
// events remember lives in the company (its CompanyProgress record and its
// scheduled notifications), so that it is saved with the company.
//
// The events are defined in groups, one source file each; a group sets the
// functions of its records (see game/events/README.md).

#include <array>
#include <vector>

#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Format.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/events/EventServices.h"
#include "game/rules/GameEvent.h"
#include "game/model/company/NotificationCollection.h"
#include "game/model/messages/LocalText.h"
#include "managed/common-framework/Core/Logger.h"
#include "game/model/root/AnalyticsService.h"
#include "game/model/staff/StaffViews.h"

namespace Game
{
    class Character;
    class Company;
    class CompanyProgress;
    class DevelopmentConfig;
    class GameConfig;
    class GameDataRegistry;
    class GameGenres;
    class GameProject;
    class IAnalyticsService;
    class IGameSession;
    class IViewRegistry;
    class MessageCatalog;
    class MilestoneNotifier;
    class RatingPrompt;
    class ResearchItem;
    class Notification;
    class OneTimeLog;
    class TutorialController;
    class WeeklyProcessor;

    class EventDefinitions final : public IEventSource, public injection::IInitialize
    {
        MRT_CLASS(EventDefinitions, IEventSource)
    public:
        using Events = mrt::List<mrt::Ref<GameEvent>>;
        using Notifications = mrt::List<mrt::Ref<Notification>>;
        using Done = mrt::Function<void()>;

        static constexpr int32_t kEventCount = 45;
        // Game time, in ms, of one week.
        static constexpr double kWeekMs = 4000;

        EventDefinitions();
        ~EventDefinitions() override;

        // ---- the 45 records, by catalogue number ----
        mrt::Ref<GameEvent> ReleasedGameBonusOffer;        // 1
        mrt::Ref<GameEvent> DevelopmentBonusOffer;         // 2
        mrt::Ref<GameEvent> DevelopmentBonusPayout;        // 3
        mrt::Ref<GameEvent> ProjectVariantOffer;           // 4
        mrt::Ref<GameEvent> ProjectVariantPayout;          // 5
        mrt::Ref<GameEvent> OfficeExpansionOffer;          // 6
        mrt::Ref<GameEvent> EmergencyLoanOffer;            // 7
        mrt::Ref<GameEvent> ReleasedGameAdvanceOffer;      // 8
        mrt::Ref<GameEvent> ProjectInvestorOffer;          // 9
        mrt::Ref<GameEvent> SaveRestoreQuestion;           // 10
        mrt::Ref<GameEvent> OfficeLevelThreeOffer;         // 11
        mrt::Ref<GameEvent> OfficeLevelFourOffer;          // 12
        mrt::Ref<GameEvent> FacilityOfferOne;              // 13
        mrt::Ref<GameEvent> FacilityOfferTwo;              // 14
        mrt::Ref<GameEvent> StaffDismissalQuestion;        // 15
        mrt::Ref<GameEvent> EnjoymentQuestion;             // 16
        mrt::Ref<GameEvent> RatingRequest;                 // 17
        mrt::Ref<GameEvent> StaffCostRequest;              // 18
        mrt::Ref<GameEvent> LookalikeNameDemand;           // 19
        mrt::Ref<GameEvent> PostReleaseOffer;              // 20
        mrt::Ref<GameEvent> TopicOffer;                    // 21
        mrt::Ref<GameEvent> PaidServiceOffer;              // 22
        mrt::Ref<GameEvent> TeamSpendingProposal;          // 23
        mrt::Ref<GameEvent> StaffDealProposal;             // 24
        mrt::Ref<GameEvent> StaffGameStatement;            // 25
        mrt::Ref<GameEvent> AudienceReaction;              // 26
        mrt::Ref<GameEvent> TeamActivityProposal;          // 27
        mrt::Ref<GameEvent> ConsequenceNotice;             // 28
        mrt::Ref<GameEvent> LargeFeeRequest;               // 29
        mrt::Ref<GameEvent> OfficeItemProposal;            // 30
        mrt::Ref<GameEvent> OfficeItemSecondProposal;      // 31
        mrt::Ref<GameEvent> OfficeItemFinalNotice;         // 32
        mrt::Ref<GameEvent> ResearchSponsorOffer;          // 33
        mrt::Ref<GameEvent> ResearchSponsorResult;         // 34
        mrt::Ref<GameEvent> ResearchAnnouncementQuestion;  // 35
        mrt::Ref<GameEvent> FollowUpQuestion;              // 36
        mrt::Ref<GameEvent> FollowUpNotice;                // 37
        mrt::Ref<GameEvent> MediaInterviewRequest;         // 38
        mrt::Ref<GameEvent> MediaInterviewFollowUp;        // 39
        mrt::Ref<GameEvent> MediaFeatureOffer;             // 40
        mrt::Ref<GameEvent> MediaGenreQuiz;                // 41
        mrt::Ref<GameEvent> EngineOffer;                   // 42
        mrt::Ref<GameEvent> EngineClaim;                   // 43
        mrt::Ref<GameEvent> ShareSaleOffer;                // 44
        mrt::Ref<GameEvent> ShareBuybackOffer;             // 45

        // The record of catalogue number 1..45 (null before Initialize).
        const mrt::Ref<GameEvent>& GetEvent(int32_t number) const;

        // ---- injected ----
        mrt::Ref<IGameSession> Director;
        mrt::Ref<Game::WeeklyProcessor> WeeklyProcessor;
        mrt::Ref<IViewRegistry> ViewRegistry;
        mrt::Ref<MessageCatalog> MessageCatalogue;
        mrt::Ref<Game::TutorialController> TutorialController;
        mrt::Ref<IAnalyticsService> Analytics;
        mrt::Ref<IGameResultController> ResultController;
        mrt::Ref<Game::OneTimeLog> OneTimeLog;
        mrt::Ref<GameConfig> Settings;
        // Used by the later events.
        mrt::Ref<GameDataRegistry> DataRegistry;
        mrt::Ref<GameGenres> Genres;
        mrt::Ref<DevelopmentConfig> DesignConfig;
        mrt::Ref<Game::MilestoneNotifier> MilestoneNotifier;
        // The rating prompt's platform side (made with its defaults on first use).
        mrt::Ref<RatingPrompt> Rating;
        // The content settings' switch for the follow-up question's addendum.
        bool FeedbackAddendum = false;

        // ---- catalogue constants ----
        // The office and facility prices come from the office table at
        // initialisation (SetOfficePrices).
        int64_t OfficeExpansionPrice = 0;
        double LoanRepaymentFactor = 1.8;
        int64_t AdvanceFee = 25000;
        double InvestorFeeRate = 0.05;
        int64_t OfficeLevelThreePrice = 0;
        int64_t OfficeLevelFourPrice = 0;
        int64_t FacilityOnePrice = 0;
        int64_t FacilityTwoPrice = 0;
        // The amounts of events 18, 19, 27, 29 and 30.
        std::array<int64_t, 5> FurtherAmounts{50000, 120000, 90000, 200000, 90000};
        // The staff activity: each member gets a copy of the template, tagged.
        mrt::Ref<ResearchItem> TeamActivityTemplate;
        static constexpr const char16_t* kTeamActivityId = u"team_activity";
        static constexpr const char16_t* kTeamActivityTag = u"team_activity";
        // The achievement the sponsor awards for a game of the first genre.
        static constexpr const char16_t* kSponsorAchievementId = u"market_mover";

        // ---- building ----
        // The move prices of offices 2, 3 and 4 and the two facility prices,
        // from the weekly processor's office table (an error without one).
        void SetOfficePrices();
        // Registers the catalogue as an event source and creates the 45 records.
        void Initialize() override;
        // The 45 records in list order; built on the first call, the same list afterwards.
        mrt::Ref<Events> GetEvents() override;

        // ---- the event check ----
        mrt::Ref<Notifications> CheckEvents(Company* company);
        // What CheckEvents finds, appended to due.
        void CheckEvents(Company* company, std::vector<mrt::Ref<Notification>>& due);
        bool IsEligible(GameEvent* event);
        void MarkFired(GameEvent* event);
        mrt::Ref<Notifications> CheckRandomEvent(Company* company);
        // What CheckRandomEvent finds, appended to due.
        void CheckRandomEvent(Company* company, std::vector<mrt::Ref<Notification>>& due);
        // What the company asks for when it collects its due notifications.
        mrt::Ref<IDueNotificationSource> AsDueSource();

        // ---- shared services of the events ----
        // Pauses the game after a frame delay and shows the pages at once.
        void ShowNow(const mrt::Ref<Notification>& notification, Done done = {});
        // Shows one after another; done runs after the first answer.
        void ShowSequence(const mrt::Ref<Notifications>& notifications, Done done = {});
        bool IsProjectInEventWindow();
        mrt::Ref<mrt::String> GetCompanyNameMaybeMisspelt();
        static mrt::Ref<mrt::String> SwapNameLetters(const mrt::Ref<mrt::String>& name);
        void ScheduleStaffNotice();
        // The save-restore question's analytics answer, for the game's end,
        // which asks it and acts on the answer itself.
        void SendSaveRestoreAnswer(bool load) const;

        // ---- the office moves' services ----
        // The offer spacing the three moves share: 80000 game ms after the last offer.
        bool OfficeOfferAllowed();
        void ScheduleOfficeMovedNotice();
        void ScheduleTopOfficeNotice();
        // Saves into the company's checkpoint slot of its office level, then
        // the automatic save.
        void SaveOfficeSlot();
        void RefreshOffice();
        // The office view's move to the company's new level.
        void MoveOffice();
        // Closes the result panel and shows the office again.
        void ReturnToOffice();
        // The scene's result panel when the panels hold one, else the
        // injected controller (which runs each action at once).
        mrt::Ref<IGameResultController> ResultPanel();

        // ---- the rescue deals' services ----
        // A repayment notice showing one amount and changing the cash by another.
        mrt::Ref<Notification> MakeRepayment(double shownAmount, double change, double delayWeeks);
        // floor(|cash| x the office level's factor / 1000) x 1000.
        static double ComputeLoanAmount(const Company& company);

        // ---- texts of the event groups ----
        // The note the option texts share (the shared note of most texts is StaticHelpers::kDefaultNote).
        static constexpr const char16_t* kOptionNote = u"answer option";
        // Shared by the follow-up of a refused variant offer and texts of the office moves.
        static constexpr const char16_t* kOfficeStoryNote = u"office story: company";
        // Each text keeps what it is made of, so that a queued notification
        // reads in the language of the moment when it is shown.
        static LocalText Text(const char16_t* key);
        // With the shared note, or with a note of its own.
        static LocalText Noted(const char16_t* key);
        static LocalText Noted(const char16_t* key, const char16_t* note);
        // The key itself, where a notification names a key (its summary key).
        static mrt::Ref<mrt::String> Key(const char16_t* key);
        static LocalText Format(const LocalText& pattern, std::initializer_list<TextArg> args);
        // The amount in its short form ("5K").
        static LocalText Amount(double value);
        // A notification with the header-only constructor and this text, carrying
        // the event's id (null: no event) so that its answer reaches the event.
        static mrt::Ref<Notification> Make(const GameEvent* source, const LocalText& header, const LocalText& text);

        // ---- helpers of the event groups ----
        // The running company; a missing one raises NullReferenceException.
        Company& GetCompany() const;
        CompanyProgress& State() const;
        double ElapsedGameMs() const;
        // One draw of the company's generator: every random decision of the
        // events goes through here, in the order the events make them.
        double NextRandom() const;
        double NextRandom(Company& company) const;
        // Where the draws come from; empty: Company::NextRandom. Tests script it.
        mrt::Function<double(Company&)> RandomSource;
        // min(count - 1, floor(r * count)) with one draw made before the list is
        // looked at; -1 for an empty list.
        int32_t PickRandomIndex(int32_t count) const;
        template <class T> T PickRandom(const mrt::Ref<mrt::List<T>>& list) const
        {
            const int32_t count = list ? list->Count() : 0;
            const int32_t index = PickRandomIndex(count);
            return index < 0 ? T{} : (*list)[index];
        }
        template <class T> static mrt::Ref<mrt::List<T>> SkipFirst(const mrt::Ref<mrt::List<T>>& list)
        {
            auto rest = mrt::New<mrt::List<T>>();
            for (int32_t i = 1; list && i < list->Count(); ++i)
                rest->Add((*list)[i]);
            return rest;
        }
        // Schedules on the company's list (delay from the notification).
        void Schedule(const mrt::Ref<Notification>& notification) const;
        // Sends an analytics event with one boolean parameter named "value".
        void SendAnswer(const char16_t* eventName, bool value) const;
        void Send(const char16_t* eventName, const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>& parameters) const;

        static const mrt::Ref<TallowinCommonCore::Logger>& Log();
        static void Bind(mrt::ClassBuilder<EventDefinitions>& c);

    private:
        // The groups, in catalogue order; each fills the functions of its records.
        void DefineEarlyBonusEvents();      // 1 to 5
        void DefineOfficeEvents();          // 6, 10, 11, 12
        void DefineRescueEvents();          // 7, 8, 9
        void DefineFacilityEvents();        // 13, 14
        void DefineDismissalEvent();        // 15
        void DefineLaterEvents();           // 16 to 45

        mrt::Ref<Events> m_List;
        mrt::Ref<IDueNotificationSource> m_DueSource;
    };

    void RegisterEventDefinitionsClasses(mrt::Assembly& a);
}
