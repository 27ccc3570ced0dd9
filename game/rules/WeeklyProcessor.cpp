/*
 * Turns calendar dates into game weeks and describes the service class to the container and the
 * reflection layer. Date texts and date objects both end in DateToWeeks, the one place here that
 * brings in the director's time scale, so the two give the same week for the same numbers. The
 * constructor makes only the list of event registrations; the bound services are filled in later,
 * and until the director is there dates count at a scale of 1.
 */
#include "game/rules/WeeklyProcessor.h"

#include <cmath>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Format.h"
#include "game/rules/CompanyAnnouncements.h"
#include "game/model/data/GenreWeightTable.h"
#include "game/model/data/RulesSettings.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/company/OfficeTable.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/messages/Notification.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/TutorialController.h"

namespace Game
{
    // Valid indexes are 0 to 7, so a lookup has to be limited to that range. The steps grow
    // unevenly, from 2 up to 40, which is why this is a table and not a formula.
    const double WeeklyProcessor::kFeatureBonus[8] = {2, 5, 7, 10, 15, 20, 30, 40};

    WeeklyProcessor::WeeklyProcessor() : EventRegistrations(mrt::New<mrt::List<mrt::Ref<IEventSource>>>()) {}

    WeeklyProcessor::~WeeklyProcessor() = default;

    // --- calendar ---

    double WeeklyProcessor::ParseDateToWeeks(const mrt::Ref<mrt::String>& dateText, bool unscaled)
    {
        // The order is year, month, week: "3/5/2" is year 3, month 5, week 2. A text such as "3/5"
        // has two pieces and gives 0 without an error.
        std::vector<mrt::Ref<mrt::String>> parts = dateText->Split(u'/');
        if (parts.size() != 3)
            return 0;
        const int32_t year = mrt::ParseInt32(parts[0]);
        const int32_t month = mrt::ParseInt32(parts[1]);
        const int32_t week = mrt::ParseInt32(parts[2]);
        return DateToWeeks(year, month, week, unscaled);
    }

    double WeeklyProcessor::DateToWeeks(int32_t year, int32_t month, int32_t week, bool unscaled)
    {
        // The factor is passed along even for an unscaled request; WeekNumber gets the flag and
        // decides.
        return GameDate::WeekNumber(year, month, week, Director ? Director->GetTimeScaleFactor() : 1.0f, unscaled);
    }

    // The date's own numbers are what its text would parse back to; the
    // text is not made and parsed again every week.
    double WeeklyProcessor::GetWeeksOf(const mrt::Ref<GameDate>& date, bool unscaled)
    {
        // A missing date raises the managed null-reference exception rather than counting as week
        // 0.
        if (!date)
            mrt::ThrowNullReference();
        return DateToWeeks(date->year, date->month, date->week, unscaled);
    }

    mrt::Ref<mrt::String> WeeklyProcessor::GetRelativeDateText(const mrt::Ref<GameDate>& from, const mrt::Ref<GameDate>& to)
    {
        // Held weakly, so the service may be gone; the call then raises instead of returning an
        // empty wording.
        mrt::Ref<CompanyAnnouncements> announcements = Announcements.Lock();
        if (!announcements)
            mrt::ThrowNullReference();
        return announcements->GetRelativeDateText(from, to);
    }

    void WeeklyProcessor::Bind(mrt::ClassBuilder<WeeklyProcessor>& c)
    {
        // The weakly held services are not in this list, so this binding does not ask for them to
        // be injected. The code that uses them has to test the lock's result.
        c.Field("Log", &WeeklyProcessor::Log).Attr<injection::InjectAttribute>();
        c.Field("Director", &WeeklyProcessor::Director).Attr<injection::InjectAttribute>();
        c.Field("Settings", &WeeklyProcessor::Settings).Attr<injection::InjectAttribute>();
        c.Field("Reporter", &WeeklyProcessor::Reporter).Attr<injection::InjectAttribute>();
        c.Field("Platforms", &WeeklyProcessor::Platforms).Attr<injection::InjectAttribute>();
        c.Field("Formatter", &WeeklyProcessor::Formatter).Attr<injection::InjectAttribute>();
        c.Field("Tutorial", &WeeklyProcessor::Tutorial).Attr<injection::InjectAttribute>();
        c.Field("Registry", &WeeklyProcessor::Registry).Attr<injection::InjectAttribute>();
        c.Field("Views", &WeeklyProcessor::Views).Attr<injection::InjectAttribute>();
        c.Field("Balance", &WeeklyProcessor::Balance).Attr<injection::InjectAttribute>();
        c.Field("ItemCatalog", &WeeklyProcessor::ItemCatalog).Attr<injection::InjectAttribute>();
        c.Field("ExperienceLevels", &WeeklyProcessor::ExperienceLevels).Attr<injection::InjectAttribute>();
        c.Field("Topics", &WeeklyProcessor::Topics).Attr<injection::InjectAttribute>();
        c.Field("Genres", &WeeklyProcessor::Genres).Attr<injection::InjectAttribute>();
        c.Field("Offices", &WeeklyProcessor::Offices).Attr<injection::InjectAttribute>();
        // Bound without the inject attribute, as the constructor already makes this list.
        c.Field("EventRegistrations", &WeeklyProcessor::EventRegistrations);
        c.Method("ParseDateToWeeks", &WeeklyProcessor::ParseDateToWeeks, {"dateText", "unscaled"});
        c.Method("GetWeeksOf", &WeeklyProcessor::GetWeeksOf, {"date", "unscaled"});
    }

    void RegisterWeeklyProcessorClasses(mrt::Assembly& a)
    {
        RegisterRulesSettingsClasses(a);
        RegisterGenreWeightTableClasses(a);
        RegisterGameEventClasses(a);
        a.Register<WeeklyProcessor>("Game", "WeeklyProcessor");
    }
}
