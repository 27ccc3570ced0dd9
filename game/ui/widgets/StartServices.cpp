/*
 * Backs the new company panel with components whose fields the scene fills, plus a static helper
 * for the founder name. Texts are paired by list index, start choices reach a company as a fresh
 * copy, and the notification flag is worked out only inside Refresh, so readers see the state of
 * the last call. The Bind functions tie field names to members, and RegisterStartServiceClasses
 * makes the three components known to the assembly.
 */
#include "game/ui/widgets/StartServices.h"

#include "game/model/DirectorSeams.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/root/PlatformAccount.h"
#include "managed/common-framework/Core/Logger.h"
#include "game/ui/lists/RunningGame.h"

namespace Game
{
    NameTable::NameTable() : keys(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()), texts(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()) {}

    void NameTable::Add(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& text)
    {
        // Both lists must grow together, since Lookup pairs their entries by index alone.
        keys->Add(key);
        texts->Add(text);
    }

    mrt::Ref<mrt::String> NameTable::Lookup(const mrt::Ref<mrt::String>& key)
    {
        // Stops at the end of the shorter list, so with three keys and two texts the third key is
        // unknown. Of duplicate keys the first one wins.
        for (int32_t i = 0; i < keys->Count() && i < texts->Count(); ++i)
            if (mrt::String::Equals((*keys)[i], key))
                return (*texts)[i];
        TallowinCommonCore::Logger::For<NameTable>()->Error(mrt::Str(kUnknownKeyError) + (key ? key : mrt::String::Empty()));
        return nullptr;
    }

    void NameTable::Bind(mrt::ClassBuilder<NameTable>& c)
    {
        c.Field("keys", &NameTable::keys);
        c.Field("texts", &NameTable::texts);
    }

    StartOptions::StartOptions() : choices(mrt::New<StartChoices>()) {}

    void StartOptions::ApplyTo(Company& company) const
    {
        // The company gets a choices object even when there are none here: a default one, which
        // replaces whatever it held before.
        auto copy = mrt::New<StartChoices>();
        if (choices)
        {
            copy->extraCash = choices->extraCash;
            copy->extraStaff = choices->extraStaff;
            copy->extraResearch = choices->extraResearch;
            copy->extraFans = choices->extraFans;
        }
        company.startChoices = copy;
    }

    void StartOptions::Bind(mrt::ClassBuilder<StartOptions>& c) { c.Field("choices", &StartOptions::choices); }

    void NotificationTrigger::Refresh(const mrt::Ref<mrt::Object>& pending)
    {
        const mrt::Ref<Company> company = gameDirector ? gameDirector->GetCompany() : nullptr;
        // A missing director, company or queue counts as nothing waiting, so only the pending
        // object can then set the flag.
        hasPending = static_cast<bool>(pending) || (company && company->notificationQueue && company->notificationQueue->Count() > 0);
    }

    void NotificationTrigger::Bind(mrt::ClassBuilder<NotificationTrigger>& c) { c.Field("gameDirector", &NotificationTrigger::gameDirector); }

    mrt::Ref<mrt::String> NameDefaults::GetFounderName()
    {
        // A missing account and a null or empty alias both fall through to the localized default.
        if (const mrt::Ref<IPlatformAccount> account = RunningGame::PlatformAccount())
            if (const mrt::Ref<mrt::String> alias = account->GetPlayerAlias(); !mrt::String::IsNullOrEmpty(alias))
                return alias;
        return StaticHelpers::LocaGet(mrt::Str(kFounderNameKey));
    }

    void RegisterStartServiceClasses(mrt::Assembly& a)
    {
        a.Register<NameTable>("Game", "NameTable");
        a.Register<StartOptions>("Game", "StartOptions");
        a.Register<NotificationTrigger>("Game", "NotificationTrigger");
    }
}
