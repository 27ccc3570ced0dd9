#pragma once

// The game's scripted messages outside the event table: news fixed to
// calendar weeks and one-off messages that appear once a condition on the
// company holds. Each reaches a company once; the company keeps the record.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/company/NotificationCollection.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/model/root/RootServices.h"
#include "game/model/root/FollowUpNews.h"
#include "Platform/ManagedRuntime/Delegate.h"

namespace Game
{
    class Company;
    class GameConfig;
    class GameProject;
    class ISaveStore;
    class ITutorialHints;
    class Notification;

    // The keys a prepared notification was localized from, so that a
    // language change can localize it again in place: its text (formatted
    // with the arguments) and its header (null: the news header).
    struct PreparedTexts
    {
        mrt::Ref<mrt::String> textKey;
        mrt::Ref<mrt::String> headerKey;
        std::vector<mrt::Ref<mrt::String>> textArguments;
    };

    class DatedNewsTable;

    class DatedMessage final : public mrt::Object
    {
        MRT_CLASS(DatedMessage, mrt::Object)
    public:
        mrt::Ref<mrt::String> id;
        mrt::Ref<GameDate> date;
        mrt::Ref<Notification> notification;
        PreparedTexts texts;
        // The date becomes a week number without the time-scale factor.
        bool fixedDate = false;
        mrt::Function<mrt::Ref<Notification>(Company*)> builder;
    };

    class TriggeredMessage final : public mrt::Object
    {
        MRT_CLASS(TriggeredMessage, mrt::Object)
    public:
        mrt::Ref<mrt::String> id;
        mrt::Ref<Notification> notification;
        PreparedTexts texts;
        mrt::Function<bool(Company*)> condition;
        mrt::Function<mrt::Ref<Notification>(Company*)> builder;
    };

    class MessageCatalog final : public IDueNotificationSource, public injection::IInitialize
    {
        MRT_CLASS(MessageCatalog, IDueNotificationSource)
    public:
        static constexpr const char16_t* kNewsHeaderKey = u"news_header";
        static constexpr const char16_t* kSharedNote = u"news";
        static constexpr double kFollowUpDelay = 0.1;
        // The phrase keys of GetRelativeDatePhrase.
        static constexpr const char16_t* kTwoMonths = u"date_phrase_two_months";
        static constexpr const char16_t* kNextMonth = u"date_phrase_next_month";
        static constexpr const char16_t* kThisMonth = u"date_phrase_this_month";
        static constexpr const char16_t* kFewMonths = u"date_phrase_few_months";
        static constexpr const char16_t* kEndOfYear = u"date_phrase_end_of_year";
        static constexpr const char16_t* kLaterThisYear = u"date_phrase_later_this_year";
        static constexpr const char16_t* kMoreThanAYear = u"date_phrase_more_than_a_year";
        static constexpr const char16_t* kEarlyNextYear = u"date_phrase_early_next_year";
        static constexpr const char16_t* kLateNextYear = u"date_phrase_late_next_year";
        static constexpr const char16_t* kMiddleNextYear = u"date_phrase_middle_next_year";

        // The triggered messages' keys.
        static constexpr const char16_t* kFansHeaderKey = u"fans_milestone_header";
        static constexpr const char16_t* kFansTextKeys[2] = {u"fans_milestone_text_1", u"fans_milestone_text_2"};
        static constexpr double kFansThresholds[2] = {100000, 250000};
        static constexpr const char16_t* kRecognisedHeaderKey = u"studio_recognised_header";
        static constexpr const char16_t* kRecognisedTextKey = u"studio_recognised_text";
        static constexpr const char16_t* kSmallOfficeHeaderKey = u"small_office_header";
        static constexpr const char16_t* kSmallOfficeTextKey = u"small_office_text";
        static constexpr const char16_t* kNoEngineHeaderKey = u"no_engine_header";
        static constexpr const char16_t* kNoEngineTextKey = u"no_engine_text";
        static constexpr const char16_t* kFounderSwitchKey = u"founder_message_shown";
        static constexpr const char16_t* kFounderHeaderKey = u"founder_message_header";
        static constexpr const char16_t* kFounderTextKey = u"founder_message_text";
        static constexpr const char16_t* kFounderDefaultNameKey = u"founder_message_default_name";
        static constexpr const char16_t* kFounderIcon = u"icon_founder_letter";
        static constexpr double kFounderAudience = 2;
        static constexpr const char16_t* kTeamLeadsHeaderKey = u"team_leads_header";
        static constexpr const char16_t* kTeamLeadsTextKey = u"team_leads_text";
        static constexpr const char16_t* kCloudHeaderKey = u"cloud_ports_header";
        static constexpr const char16_t* kCloudTextKey = u"cloud_ports_text";
        // The dated news' own keys: the second news header, the sentences
        // that some announcements add about the company's own console, the
        // second page of the retrospective and the anniversary's header.
        static constexpr const char16_t* kSpecialNewsHeaderKey = u"news_header_special";
        static constexpr const char16_t* kSentenceJoiner = u" ";
        static constexpr const char16_t* kOwnConsoleRivalKey = u"news_own_console_rival";
        static constexpr const char16_t* kRaceOpenKey = u"news_console_race_open";
        static constexpr const char16_t* kOwnConsoleCompetesKey = u"news_own_console_competes";
        static constexpr const char16_t* kNoOwnConsoleKey = u"news_no_own_console";
        static constexpr const char16_t* kDevKitsOwnConsoleKey = u"news_dev_kits_own_console";
        static constexpr const char16_t* kDevKitsEveryoneKey = u"news_dev_kits_everyone";
        static constexpr const char16_t* kRetrospectiveSecondPageKey = u"news_industry_retrospective_b";
        static constexpr const char16_t* kAnniversaryHeaderKey = u"event_staff_notice_header";
        // The order in which one week's due entries are delivered (entry 17
        // comes only as the follow-up of entry 16).
        static constexpr int32_t kTimelineOrder[50] = {1,  2,  3,  4,  5,  7,  8,  9,  10, 6,  11, 12, 13, 14, 15, 16, 18,
                                                       19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 38, 39, 33,
                                                       34, 36, 37, 35, 40, 42, 43, 44, 51, 45, 46, 47, 48, 41, 49, 50};

        // The ids of the triggered messages, in list order.
        static constexpr const char16_t* kTriggerIds[8] = {u"trigger_fans_100k",     u"trigger_fans_250k",   u"trigger_recognised",
                                                           u"trigger_small_office",  u"trigger_no_engine",   u"trigger_founder",
                                                           u"trigger_team_leads",    u"trigger_cloud_ports"};

        MessageCatalog();

        // Held weakly: the director holds the catalogue.
        mrt::WeakRef<IGameSession> director;
        // The stored switch of the founder's message.
        mrt::Ref<ISaveStore> saveManager;
        // Its welcome switch suppresses the welcome letter.
        mrt::Ref<GameConfig> settings;
        // Shows the hints that go with some story messages.
        mrt::Ref<ITutorialHints> tutorial;
        // Raises the language change after which the prepared notifications are localized again.
        mrt::Ref<IRootServices> appRoot;
        // The entries in timeline order, and the follow-up that only a flag effect brings.
        mrt::Ref<mrt::List<mrt::Ref<DatedMessage>>> timeline;
        mrt::Ref<DatedMessage> followUp;
        mrt::Ref<mrt::List<mrt::Ref<TriggeredMessage>>> triggered;

        // Subscribes OnLanguageChanged to the root's language change, once
        // however often it runs, and builds the triggered messages (once).
        void Initialize() override;
        void BuildTriggeredMessages();
        // The dated entries from the game data's news table: the timeline in
        // its order and the follow-up; a table that does not read is logged
        // and leaves the timeline empty, so the game goes on without news.
        void BuildDatedMessages(const DatedNewsTable& table);
        bool BuildDatedMessages(std::string_view tableText, std::string& error);
        // The founder's letter after the first months, in the founder's name.
        static mrt::Ref<Notification> MakeFounderMessage(const mrt::Ref<mrt::String>& founderName);
        // Sets the text and header of every prepared notification (the
        // dated entries, the follow-up and the triggered messages) from its
        // keys in the current language. The objects stay the same, so one
        // already in a company's queue shows the new language; nothing else
        // of them changes.
        void OnLanguageChanged();
        // The prepared notification's text and header from its keys.
        static void LocalizePrepared(Notification& notification, const PreparedTexts& texts);

        mrt::Ref<mrt::List<mrt::Ref<Notification>>> CollectDue(Company* company) override;
        void AppendDue(Company* company, std::vector<mrt::Ref<Notification>>& due) override;
        const mrt::Ref<mrt::List<mrt::Ref<DatedMessage>>>& GetTimeline() const { return timeline; }
        void ScheduleFollowUpNews();
        int32_t GetWeeksOf(const mrt::Ref<GameDate>& date, bool unscaled) const;
        // The running game's length factor, which scales the dated entries as
        // it scales the platforms' dates (1 without a running game).
        float TimeScale() const;
        mrt::Ref<mrt::String> GetRelativeDatePhrase(const mrt::Ref<GameDate>& from, const mrt::Ref<GameDate>& to) const;
        mrt::Ref<mrt::String> GetRelativeDatePhraseFromTexts(const mrt::Ref<mrt::String>& from, const mrt::Ref<mrt::String>& to) const;
        static LocalText GetNewsHeader();

        // ---- story messages ----
        // The welcome letter unless the settings suppress it, then the
        // welcome command, for the running game's company or the given one.
        void ScheduleWelcomeMessages();
        void ScheduleWelcomeMessages(Company* company);
        void ScheduleSalesReaction(Company* company, const GameProject& game);
        // Null for a game that scored 7 or more; the caller schedules it.
        mrt::Ref<Notification> GetLowScoreMessage(const Company& company, const GameProject& game) const;
        // What the fans of the original say of a sequel or an expansion,
        // two to four weeks after its review.
        void ScheduleSequelReaction(Company* company, const GameProject& game, bool extension);
        void ScheduleOnceMessageA(Company* company);
        void ScheduleOnceMessageB(Company* company);
        // The story of the top office: three notices, the hint of the
        // second and the director's own follow-up. Notices scheduled before
        // a failing step stay scheduled.
        void ScheduleEventChain();
        void ScheduleEventChain(Company* company);
        // The side rooms of the headquarters, each introduced once per company.
        void AnnounceLeftRoom(Company* company);
        void AnnounceRightRoom(Company* company);

        static void Bind(mrt::ClassBuilder<MessageCatalog>& c);

        // Forgets the timeline's week index: the timeline was rebuilt in place.
        void InvalidateWeekIndex() { m_IndexedTimeline = nullptr; }

    private:
        // The timeline's entries by their week, each week's in timeline
        // order, so that a collection looks at the week's entries only; made
        // again when the list, its length or the time scale changes.
        const std::vector<int32_t>* TimelineEntriesOf(int32_t week);
        // Which of the first 64 triggered messages have their id in the fired
        // list (bit i: the triggered list's entry i). Found for every entry at
        // once and kept with the fired list (held, so that no other list
        // takes its address) and the triggered list (watched, not held: its
        // messages' conditions may lead back here) at their versions: a
        // change to either list finds them again. The ids are texts, which
        // never change in place.
        uint64_t FiredTriggers(const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& fired);

        mrt::Ref<mrt::Action<>> m_LanguageHandler;
        std::unordered_map<int32_t, std::vector<int32_t>> m_WeekIndex;
        const void* m_IndexedTimeline = nullptr;
        int32_t m_IndexedCount = 0;
        double m_IndexedScale = 0;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> m_FiredList;
        int32_t m_FiredVersion = 0;
        const void* m_FiredOf = nullptr;
        mrt::WeakRef<mrt::List<mrt::Ref<TriggeredMessage>>> m_FiredOfWatch;
        int32_t m_FiredOfVersion = 0;
        uint64_t m_FiredMask = 0;
    };

    // What the application root holds so that the follow-up flag effect reaches the catalogue.
    class CatalogFollowUpNews final : public IFollowUpNews
    {
        MRT_CLASS(CatalogFollowUpNews, IFollowUpNews)
    public:
        explicit CatalogFollowUpNews(const mrt::Ref<MessageCatalog>& catalog = nullptr) : catalog(catalog) {}
        void ScheduleFollowUpNews() override
        {
            if (mrt::Ref<MessageCatalog> c = catalog.Lock())
                c->ScheduleFollowUpNews();
        }
        mrt::WeakRef<MessageCatalog> catalog;
    };

    // The review's mails as the catalogue words them: the summary of the
    // first game's reviews and the low-score message.
    class CatalogReviewMail final : public IReviewMail
    {
        MRT_CLASS(CatalogReviewMail, IReviewMail)
    public:
        mrt::Ref<MessageCatalog> catalog;
        LocalText GetFirstGameMailText(Company* company, GameProject* project) override;
        mrt::Ref<Notification> GetRepeatCombinationMail(Company* company, GameProject* project) override;
        void ScheduleFollowUpMail(Company* company, GameProject* project, bool extension) override;
        static void Bind(mrt::ClassBuilder<CatalogReviewMail>& c);
    };

    void RegisterMessageCatalogClasses(mrt::Assembly& a);
}
