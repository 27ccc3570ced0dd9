#include "game/model/messages/MessageCatalog.h"

#include <cmath>
#include <cstdlib>

#include "Platform/ManagedRuntime/Exception.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"
#include "game/model/root/LanguageChanges.h"

namespace Game
{
    namespace
    {
        bool Holds(const mrt::Ref<Company::Texts>& list, const mrt::Ref<mrt::String>& id)
        {
            if (list)
                for (const auto& s : *list)
                    if (mrt::String::Equals(s, id))
                        return true;
            return false;
        }

        Company::Texts& Record(mrt::Ref<Company::Texts>& list)
        {
            if (!list)
                list = mrt::New<Company::Texts>();
            return *list;
        }
    }

    MessageCatalog::MessageCatalog()
        : timeline(mrt::New<mrt::List<mrt::Ref<DatedMessage>>>()), triggered(mrt::New<mrt::List<mrt::Ref<TriggeredMessage>>>())
    {
    }

    mrt::Ref<mrt::String> MessageCatalog::GetNewsHeader()
    {
        return StaticHelpers::LocaGetWithNote(mrt::String::New(kNewsHeaderKey), mrt::String::New(kSharedNote));
    }

    void MessageCatalog::Initialize()
    {
        if (!appRoot)
            return;
        ListenToLanguageChanges(*appRoot, m_LanguageHandler, this, &MessageCatalog::OnLanguageChanged);
    }

    void MessageCatalog::LocalizePrepared(Notification& notification, const PreparedTexts& texts)
    {
        if (texts.textKey)
        {
            mrt::Ref<mrt::String> text = StaticHelpers::LocaGetWithNote(texts.textKey, mrt::String::New(kSharedNote));
            if (!texts.textArguments.empty())
            {
                auto args = StaticHelpers::ObjectArray::New(static_cast<int32_t>(texts.textArguments.size()));
                for (size_t i = 0; i < texts.textArguments.size(); ++i)
                    (*args)[static_cast<int32_t>(i)] = texts.textArguments[i];
                text = StaticHelpers::FormatArgs(text, args);
            }
            notification.text = text;
        }
        notification.header = texts.headerKey ? StaticHelpers::LocaGetWithNote(texts.headerKey, mrt::String::New(kSharedNote)) : GetNewsHeader();
    }

    void MessageCatalog::OnLanguageChanged()
    {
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
        const int32_t weeks = date->year * 48 + date->month * 4 + date->week - 53;
        if (unscaled)
            return weeks;
        return static_cast<int32_t>(std::nearbyint(weeks * timeScale));
    }

    mrt::Ref<mrt::List<mrt::Ref<Notification>>> MessageCatalog::CollectDue(Company* company)
    {
        if (!company)
            mrt::Throw<mrt::NullReferenceException>("No company to collect messages for");
        auto due = mrt::New<mrt::List<mrt::Ref<Notification>>>();
        for (const mrt::Ref<TriggeredMessage>& m : *triggered)
        {
            if (!m || Holds(company->firedTriggerIds, m->id) || !m->condition || !m->condition(company))
                continue;
            Record(company->firedTriggerIds).Add(m->id);
            due->Add(m->builder ? m->builder(company) : m->notification);
        }
        const int32_t week = static_cast<int32_t>(std::floor(company->week));
        std::vector<mrt::Ref<DatedMessage>> selected;
        for (const mrt::Ref<DatedMessage>& m : *timeline)
            if (m && !Holds(company->firedTimelineIds, m->id) && GetWeeksOf(m->date, m->fixedDate) == week)
                selected.push_back(m);
        for (const auto& m : selected)
            Record(company->firedTimelineIds).Add(m->id);
        for (const auto& m : selected)
            due->Add(m->notification ? m->notification : m->builder(company));
        return due;
    }

    void MessageCatalog::ScheduleFollowUpNews()
    {
        mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        if (!company || !followUp || !followUp->notification)
            return;
        // The shared notification is counted down in place once scheduled;
        // without this a later game of the same run would get it at once.
        followUp->notification->delay = kFollowUpDelay;
        if (!company->scheduledNotifications)
            company->scheduledNotifications = mrt::New<Company::Notifications>();
        company->scheduledNotifications->Add(followUp->notification);
    }

    mrt::Ref<mrt::String> MessageCatalog::GetRelativeDatePhrase(const mrt::Ref<GameDate>& from, const mrt::Ref<GameDate>& to) const
    {
        mrt::Ref<GameDate> f = Company::WeeksToDate(GetWeeksOf(from, false));
        mrt::Ref<GameDate> t = Company::WeeksToDate(GetWeeksOf(to, false));
        const char16_t* key;
        if (f->year == t->year)
        {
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
        c.Field("director", &MessageCatalog::director);
        c.Field("appRoot", &MessageCatalog::appRoot).Attr<injection::InjectAttribute>();
        c.Field("timeScale", &MessageCatalog::timeScale);
    }

    void RegisterMessageCatalogClasses(mrt::Assembly& a)
    {
        a.Register<DatedMessage>("Game", "DatedMessage");
        a.Register<TriggeredMessage>("Game", "TriggeredMessage");
        a.Register<MessageCatalog>("Game", "MessageCatalog");
        a.Register<CatalogFollowUpNews>("Game", "CatalogFollowUpNews");
    }
}
