/*
 * Decides which messages a company gets and makes them as notifications. Initialize fills the
 * triggered messages and the timeline and starts listening for language changes; AppendDue then
 * picks what is due, records the ids in the company's fired lists and hands out the notifications,
 * triggered ones before dated ones. Prepared notifications belong to the catalogue and are handed
 * out as shared objects, so a language change rewrites their texts in place. A mask of fired
 * triggers and an index of the timeline by week spare repeated searches and are rebuilt when their
 * sources change.
 */
#include "game/model/messages/MessageCatalog.h"

#include <cmath>
#include <cstdlib>

#include "Platform/ManagedRuntime/Exception.h"
#include "game/foundation/core/DamagedContent.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/SaveStore.h"
#include "game/model/messages/Notification.h"
#include "managed/engine/Debug.h"
#include "game/model/messages/NotificationType.h"
#include "game/model/root/LanguageChanges.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/staff/Character.h"

namespace Game
{
    namespace
    {
        // Identity is tried first, then the length, and only then the characters. A null list
        // holds nothing, and two null ids count as the same.
        bool Holds(const mrt::Ref<Company::Texts>& list, const mrt::Ref<mrt::String>& id)
        {
            // Every message's id against every fired one, each time the due
            // messages are collected: a fired id is mostly the message's own
            // text, and another id mostly of another length, both told here.
            if (list)
                for (const auto& s : *list)
                    if (s.Get() == id.Get() || (s && id && s->Length() == id->Length() && mrt::String::Equals(s, id)))
                        return true;
            return false;
        }

        // The list is taken by reference so that a new one lands in the company's own field; a
        // plain copy of the pointer would lose the first recorded id.
        Company::Texts& Record(mrt::Ref<Company::Texts>& list)
        {
            if (!list)
                list = mrt::New<Company::Texts>();
            return *list;
        }

        LocalText Noted(const char16_t* key) { return LocalText::Lookup(mrt::Str(key), mrt::String::New(MessageCatalog::kSharedNote)); }

        // The first member of the staff; a company without staff fails, as
        // every message that names him does.
        const mrt::Ref<mrt::String>& FirstStaffName(const Company& c)
        {
            if (!c.staff)
                mrt::Throw<mrt::NullReferenceException>("The company has no staff list");
            return (*c.staff)[0]->name;
        }
        LocalText FirstStaffNameText(const Company& c)
        {
            // Called for its check of the staff list alone; the name it returns is not used.
            FirstStaffName(c);
            return (*c.staff)[0]->NameText();
        }

        // A game on two or more platforms that the press can pick for the
        // cloud story: one with the special feature, or any once the story
        // is due regardless.
        bool IsCloudPortCandidate(const Company& c, const GameProject& g)
        {
            // A game without details counts as one without the feature, and a game on a single
            // platform does not count, whatever the date.
            return g.platforms && g.platforms->Count() >= 2 && ((g.details && g.details->specialMarkerA) || c.HasReached(24, 2, 1));
        }
    }

    MessageCatalog::MessageCatalog()
        : timeline(mrt::New<mrt::List<mrt::Ref<DatedMessage>>>()), triggered(mrt::New<mrt::List<mrt::Ref<TriggeredMessage>>>())
    {
    }

    LocalText MessageCatalog::GetNewsHeader() { return LocalText::Lookup(mrt::String::New(kNewsHeaderKey), mrt::String::New(kSharedNote)); }

    void MessageCatalog::Initialize()
    {
        if (appRoot)
            ListenToLanguageChanges(*appRoot, m_LanguageHandler, this, &MessageCatalog::OnLanguageChanged);
        // The count keeps a second call from adding the same messages again; the timeline below is
        // guarded the same way.
        if (triggered->Count() == 0)
            BuildTriggeredMessages();
        if (timeline->Count() == 0 && settings && settings->MessageCatalogJson)
        {
            const mrt::Ref<mrt::String> text = settings->MessageCatalogJson->get_text();
            std::string error;
            // A failure here does not stop the start: it is logged and reported against the asset,
            // and the triggered messages built above still work.
            if (!BuildDatedMessages(text ? text->ToUtf8() : std::string(), error))
            {
                VezozEngine::Debug::LogError(mrt::Str("The dated news are left out: " + error));
                DamagedContent::Report(settings->MessageCatalogJson.Get(), error);
            }
        }
    }

    mrt::Ref<Notification> MessageCatalog::MakeFounderMessage(const mrt::Ref<mrt::String>& founderName)
    {
        LocalText name = founderName;
        // A missing name, or one equal to the default name in the present language, is replaced by
        // the looked-up key, so it follows a later language change. A name the player chose stays
        // a fixed piece.
        if (!founderName || founderName->Length() == 0 || mrt::String::Equals(founderName, StaticHelpers::LocaGet(mrt::Str(Company::kFounderNameKey))))
            name = Noted(kFounderDefaultNameKey);
        auto n = mrt::New<Notification>(Noted(kFounderHeaderKey), LocalText::Format(Noted(kFounderTextKey), {name}));
        n->type = NotificationType::Outcome;
        n->delay = 1;
        n->icon = mrt::Str(kFounderIcon);
        n->AddAudienceEffect(kFounderAudience);
        return n;
    }

    void MessageCatalog::BuildTriggeredMessages()
    {
        // Adds a message under the id at the given index. The reference it returns stays valid
        // because the list holds the message too; the callers use it to attach a builder or a
        // prepared notification.
        auto add = [this](int32_t index, mrt::Function<bool(Company*)> condition) -> TriggeredMessage& {
            auto m = mrt::New<TriggeredMessage>();
            m->id = mrt::Str(kTriggerIds[index]);
            m->condition = std::move(condition);
            triggered->Add(m);
            return *m;
        };
        // Makes the notification with empty texts and lets LocalizePrepared fill them, so the
        // first filling and the one after a language change take the same path. The keys and
        // arguments must be set before that call.
        auto prepare = [](TriggeredMessage& m, const char16_t* header, const char16_t* text, std::vector<mrt::Ref<mrt::String>> args) {
            m.texts.textKey = mrt::Str(text);
            m.texts.headerKey = mrt::Str(header);
            m.texts.textArguments = std::move(args);
            m.notification = mrt::New<Notification>(mrt::String::Empty(), mrt::String::Empty());
            LocalizePrepared(*m.notification, m.texts);
            return m.notification;
        };

        // 1, 2: the fan milestones, each once the department that looks after fans exists.
        for (int32_t i = 0; i < 2; ++i)
        {
            const double fans = kFansThresholds[i];
            // The index and the threshold are captured by value, since the condition is run long
            // after the loop has ended. Exactly the threshold is not enough; the audience must be
            // above it.
            TriggeredMessage& m = add(i, [i, fans](Company* c) {
                return (i == 0 ? c->HasResearchedTeamLeads() : c->HasResearchedMarketingDepartment()) && static_cast<double>(c->audience) > fans;
            });
            const mrt::Ref<Notification>& n = prepare(m, kFansHeaderKey, kFansTextKeys[i], {TextFormat::TrimDecimal(fans)});
            n->highlight = true;
            n->type = NotificationType::EventResult;
            n->category = 4;
        }

        // 3: the industry takes note of a studio that has moved out of its first office.
        add(2, [](Company* c) { return c->officeLevel >= 2 && c->HasReached(8, 2, 1); }).builder = [](Company* c) {
            // A builder is used where the text names something of the company, which is known only
            // when the message fires; the prepared messages need nothing but their keys and fixed
            // arguments.
            auto n = mrt::New<Notification>(Noted(kRecognisedHeaderKey), LocalText::Format(Noted(kRecognisedTextKey), {c->name}));
            n->type = NotificationType::YearlyEvent;
            n->category = 4;
            n->highlight = true;
            return n;
        };

        // 4: still in the first office and short of money in the fourth year.
        {
            // Exactly 1,000,000 in cash does not count as short of money.
            TriggeredMessage& m = add(3, [](Company* c) { return c->officeLevel == 1 && c->cash < 1000000 && c->HasReached(4, 7, 2); });
            const mrt::Ref<Notification>& n = prepare(m, kSmallOfficeHeaderKey, kSmallOfficeTextKey, {});
            n->type = NotificationType::Offer;
            n->showMarker = true;
            // The caption takes the key itself, not the text looked up; LocalizePrepared does not
            // touch it.
            n->caption = mrt::Str(kSmallOfficeHeaderKey);
        }

        // 5: two years in and no engine of its own.
        {
            // Only a list that exists and is empty counts as having no engine; a company whose
            // list is null does not get the message.
            TriggeredMessage& m = add(4, [](Company* c) { return c->HasReached(3, 1, 2) && c->researchBundles && c->researchBundles->Count() == 0; });
            const mrt::Ref<Notification>& n = prepare(m, kNoEngineHeaderKey, kNoEngineTextKey, {});
            n->type = NotificationType::General;
            n->showMarker = true;
            n->caption = mrt::Str(kNoEngineHeaderKey);
        }

        // 6: the founder's letter at the end of the first year, once for every game on this device.
        add(5, [this](Company* c) {
            // Without a save manager there is no switch to ask, and then only the company's own
            // fired list keeps the letter from coming again.
            return !IRootServices::IsPresentationSuppressed() && c->HasReached(1, 12, 3) &&
                   (!saveManager || mrt::String::IsNullOrEmpty(saveManager->Read(mrt::Str(kFounderSwitchKey))));
        }).builder = [this](Company* c) {
            // The switch is set when the letter is built, not when it is shown; from then on the
            // condition fails for other companies too.
            if (saveManager)
                saveManager->SetBool(mrt::Str(kFounderSwitchKey), true);
            return MakeFounderMessage(FirstStaffName(*c));
        };

        // 7: the first team leads.
        add(6, [](Company* c) { return c->HasResearchedTeamLeads(); }).builder = [](Company* c) {
            // The order of the arguments is fixed by the pattern: {0} is the first member of the
            // staff, {1} the company.
            auto n = mrt::New<Notification>(Noted(kTeamLeadsHeaderKey),
                                             LocalText::Format(Noted(kTeamLeadsTextKey), {FirstStaffNameText(*c), c->name}));
            n->type = NotificationType::RuleNotice;
            n->highlight = true;
            n->AddFlagEffect(mrt::Str(Notification::kFlagNames[9]), true);
            return n;
        };

        // 8: cloud saves and more than one game out on several platforms.
        add(7, [](Company* c) {
            if (!c->HasResearchedCloudSaves() || !c->releasedGames)
                return false;
            int32_t games = 0;
            for (const mrt::Ref<GameProject>& g : *c->releasedGames)
                if (g && IsCloudPortCandidate(*c, *g))
                    ++games;
            // One candidate is not enough, although it is already out on two platforms; the story
            // needs at least two such games.
            return games > 1;
        }).builder = [](Company*) {
            auto n = mrt::New<Notification>(Noted(kCloudHeaderKey), Noted(kCloudTextKey));
            n->delay = 2;
            n->highlight = true;
            n->type = NotificationType::EventResult;
            n->AddFlagEffect(mrt::Str(Notification::kFlagNames[10]), true);
            return n;
        };
    }

    void MessageCatalog::LocalizePrepared(Notification& notification, const PreparedTexts& texts)
    {
        // Without a text key the text stays as it is and only the header is set again; without a
        // header key the general news header is used.
        if (texts.textKey)
        {
            LocalText text = LocalText::Lookup(texts.textKey, mrt::String::New(kSharedNote));
            if (!texts.textArguments.empty())
            {
                // The arguments are plain strings and go in as fixed pieces, so only the pattern
                // around them changes with the language.
                std::vector<TextArg> args;
                for (const mrt::Ref<mrt::String>& arg : texts.textArguments)
                    args.emplace_back(LocalText(arg));
                text = LocalText::Format(text, args);
            }
            notification.SetText(text);
        }
        notification.SetHeader(texts.headerKey ? LocalText::Lookup(texts.headerKey, mrt::String::New(kSharedNote)) : GetNewsHeader());
    }

    void MessageCatalog::OnLanguageChanged()
    {
        // A message that has only a builder holds no notification and is passed over; its text is
        // looked up when it is built.
        auto refresh = [](const mrt::Ref<Notification>& notification, const PreparedTexts& texts) {
            if (notification && texts.textKey)
                LocalizePrepared(*notification, texts);
        };
        if (timeline)
            for (const mrt::Ref<DatedMessage>& m : *timeline)
                if (m)
                    refresh(m->notification, m->texts);
        if (followUp)
            refresh(followUp->notification, followUp->texts);
        if (triggered)
            for (const mrt::Ref<TriggeredMessage>& m : *triggered)
                if (m)
                    refresh(m->notification, m->texts);
    }

    int32_t MessageCatalog::GetWeeksOf(const mrt::Ref<GameDate>& date, bool unscaled) const
    {
        // The cast cuts any fraction, so the result is a whole week that can be compared with the
        // floored week of the company in AppendDue.
        return static_cast<int32_t>(GameDate::WeekNumber(date->year, date->month, date->week, TimeScale(), unscaled));
    }

    float MessageCatalog::TimeScale() const
    {
        // With no session running the dates count at their plain scale of 1.
        const mrt::Ref<IGameSession> running = director.Lock();
        return running ? running->GetTimeScaleFactor() : 1.0f;
    }

    mrt::Ref<mrt::List<mrt::Ref<Notification>>> MessageCatalog::CollectDue(Company* company)
    {
        std::vector<mrt::Ref<Notification>> found;
        // Asking is also firing: AppendDue records the ids, so a second call does not hand out the
        // same messages again.
        AppendDue(company, found);
        auto due = mrt::New<mrt::List<mrt::Ref<Notification>>>();
        for (const mrt::Ref<Notification>& n : found)
            due->Add(n);
        return due;
    }

    void MessageCatalog::AppendDue(Company* company, std::vector<mrt::Ref<Notification>>& due)
    {
        if (!company)
            mrt::Throw<mrt::NullReferenceException>("No company to collect messages for");
        // Bit i stands for the message at position i of the triggered list, null entries counted.
        uint64_t fired = FiredTriggers(company->firedTriggerIds);
        int32_t index = 0;
        for (const mrt::Ref<TriggeredMessage>& m : *triggered)
        {
            const int32_t i = index++;
            // The mask has 64 bits, so later positions are looked up by id. The fired test comes
            // before the condition, which is therefore not run again for a message already sent.
            if (!m || (i < 64 ? (fired >> i & 1) != 0 : Holds(company->firedTriggerIds, m->id)) || !m->condition || !m->condition(company))
                continue;
            // The id is recorded before the builder runs, so a builder already finds its own
            // message among the fired ones.
            Record(company->firedTriggerIds).Add(m->id);
            due.push_back(m->builder ? m->builder(company) : m->notification);
            // The mask is fetched again because the list has just grown. Another entry with the
            // same id is then seen as fired within this same pass.
            fired = FiredTriggers(company->firedTriggerIds);
        }
        // The company's week can have a fraction: 12.75 still belongs to week 12.
        const int32_t week = static_cast<int32_t>(std::floor(company->week));
        std::vector<mrt::Ref<DatedMessage>> selected;
        // Only entries of exactly this week are looked up, so one whose week was passed over is
        // not made up for later. The messages are copied out first because the pointer leads into
        // the week index, which a rebuild would clear while builders run.
        if (const std::vector<int32_t>* entries = TimelineEntriesOf(week))
            for (const int32_t i : *entries)
                if (const mrt::Ref<DatedMessage>& m = (*timeline)[i]; !Holds(company->firedTimelineIds, m->id))
                    selected.push_back(m);
        // All ids of the week are recorded before the first builder is called.
        for (const auto& m : selected)
            Record(company->firedTimelineIds).Add(m->id);
        // Here a ready notification goes before the builder, the other way round from the
        // triggered messages above.
        for (const auto& m : selected)
            due.push_back(m->notification ? m->notification : m->builder(company));
    }

    uint64_t MessageCatalog::FiredTriggers(const mrt::Ref<Company::Texts>& fired)
    {
        if (!fired)
            return 0;
        // The mask holds as long as both lists are the same objects at the same versions. The
        // triggered list is remembered by its bare address, so the watch is needed as well: a new
        // list could lie where a freed one was.
        if (m_FiredList.Get() != fired.Get() || m_FiredVersion != fired->Version() || m_FiredOf != triggered.Get() || !m_FiredOfWatch.IsAlive() ||
            m_FiredOfVersion != triggered->Version())
        {
            m_FiredMask = 0;
            int32_t i = 0;
            for (const mrt::Ref<TriggeredMessage>& m : *triggered)
            {
                // A shift by 64 or more is undefined for this type, so the mask stops here and
                // AppendDue asks by id from there on.
                if (i == 64)
                    break;
                // With the messages at positions 0 and 2 fired the mask is 5, and AppendDue reads
                // 5 >> 2 & 1 as 1. The one must be 64 bits wide, or the shift would fail for
                // higher positions.
                if (m && Holds(fired, m->id))
                    m_FiredMask |= uint64_t{1} << i;
                // Null entries are counted too, so that the bits keep step with the positions in
                // AppendDue.
                ++i;
            }
            m_FiredList = fired;
            m_FiredVersion = fired->Version();
            m_FiredOf = triggered.Get();
            m_FiredOfWatch = triggered;
            m_FiredOfVersion = triggered->Version();
        }
        return m_FiredMask;
    }

    const std::vector<int32_t>* MessageCatalog::TimelineEntriesOf(int32_t week)
    {
        if (!timeline)
            return nullptr;
        // The time scale belongs to the key because it moves scaled dates to other weeks. An entry
        // whose date is changed in place alters none of the three values and does not cause a
        // rebuild.
        if (m_IndexedTimeline != timeline.Get() || m_IndexedCount != timeline->Count() || m_IndexedScale != TimeScale())
        {
            m_WeekIndex.clear();
            // Positions are stored in rising order, so messages of the same week come out in the
            // order of the timeline.
            for (int32_t i = 0; i < timeline->Count(); ++i)
                if (const mrt::Ref<DatedMessage>& m = (*timeline)[i])
                    m_WeekIndex[GetWeeksOf(m->date, m->fixedDate)].push_back(i);
            m_IndexedTimeline = timeline.Get();
            m_IndexedCount = timeline->Count();
            m_IndexedScale = TimeScale();
        }
        // The pointer is good only until the next rebuild of the index; a week without entries
        // gives null.
        const auto found = m_WeekIndex.find(week);
        return found == m_WeekIndex.end() ? nullptr : &found->second;
    }

    void MessageCatalog::ScheduleFollowUpNews()
    {
        const mrt::Ref<IGameSession> running = director.Lock();
        mrt::Ref<Company> company = running ? running->GetCompany() : nullptr;
        if (!company || !followUp || !followUp->notification)
            return;
        // The shared notification is counted down in place once scheduled;
        // without this a later game of the same run would get it at once.
        followUp->notification->delay = kFollowUpDelay;
        if (!company->scheduledNotifications)
            company->scheduledNotifications = mrt::New<Company::Notifications>();
        // The company gets the catalogue's own object and no copy, so OnLanguageChanged still
        // reaches it while it waits.
        company->scheduledNotifications->Add(followUp->notification);
    }

    mrt::Ref<mrt::String> MessageCatalog::GetRelativeDatePhrase(const mrt::Ref<GameDate>& from, const mrt::Ref<GameDate>& to) const
    {
        // Both dates go to weeks with the time scale and back to a date, so the phrase speaks of
        // the months as they are played and not as they are written in the table.
        mrt::Ref<GameDate> f = Company::WeeksToDate(GetWeeksOf(from, false));
        mrt::Ref<GameDate> t = Company::WeeksToDate(GetWeeksOf(to, false));
        // Years are compared by their number alone: month 12 of year 3 to month 1 of year 4 is
        // early next year, not next month. In the following year months 1 to 3 are early, 4 to 7
        // the middle and 8 to 12 late.
        const char16_t* key;
        if (f->year == t->year)
        {
            // Within one year, from month 5 the distance to month 9 is 4 and gives a few months,
            // to month 11 it is 6 and gives later this year, and to month 12 the end of the year.
            // The week is left out of account.
            const int32_t d = t->month - f->month;
            if (d == 2)
                key = kTwoMonths;
            else if (d == 1)
                key = kNextMonth;
            else if (d == 0)
                key = kThisMonth;
            else if (d < 5)
                key = kFewMonths;
            else
                key = t->month == 12 ? kEndOfYear : kLaterThisYear;
        }
        else if (std::abs(t->year - f->year) > 1)
            key = kMoreThanAYear;
        else if (t->month < 4)
            key = kEarlyNextYear;
        else if (t->month > 7)
            key = kLateNextYear;
        else
            key = kMiddleNextYear;
        return StaticHelpers::LocaGetWithNote(mrt::String::New(key), mrt::String::New(kSharedNote));
    }

    mrt::Ref<mrt::String> MessageCatalog::GetRelativeDatePhraseFromTexts(const mrt::Ref<mrt::String>& from, const mrt::Ref<mrt::String>& to) const
    {
        return GetRelativeDatePhrase(GameDate::Parse(from), GameDate::Parse(to));
    }

    void MessageCatalog::Bind(mrt::ClassBuilder<MessageCatalog>& c)
    {
        // Only the injected members are bound; the timeline and the triggered messages are filled
        // by Initialize.
        c.Field("appRoot", &MessageCatalog::appRoot).Attr<injection::InjectAttribute>();
        c.Field("saveManager", &MessageCatalog::saveManager).Attr<injection::InjectAttribute>();
        c.Field("settings", &MessageCatalog::settings).Attr<injection::InjectAttribute>();
        c.Field("tutorial", &MessageCatalog::tutorial).Attr<injection::InjectAttribute>();
    }

    void RegisterMessageCatalogClasses(mrt::Assembly& a)
    {
        a.Register<DatedMessage>("Game", "DatedMessage");
        a.Register<TriggeredMessage>("Game", "TriggeredMessage");
        a.Register<MessageCatalog>("Game", "MessageCatalog");
        a.Register<CatalogFollowUpNews>("Game", "CatalogFollowUpNews");
        a.Register<CatalogReviewMail>("Game", "CatalogReviewMail");
    }
}
