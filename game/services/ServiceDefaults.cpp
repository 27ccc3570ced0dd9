/*
 * Implements the in-memory save store and names the default service classes to the runtime's
 * reflection. The store keys its maps by UTF-8 text, so an entry is found again by any string with
 * the same characters, not just by the same string object. Slot loads and saves answer through
 * their callback before the call returns, and the flags failLoads and failSaves turn those answers
 * into failures.
 */
#include "game/services/ServiceDefaults.h"

#include "Platform/Injection/Container.h"
#include "game/flow/GameFlowStates.h"
#include "game/model/data/EngineRandom.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/SideNotificationState.h"
#include "game/model/DirectorSeams.h"
#include "game/model/root/SpecialEvents.h"
#include "game/rules/ResourceAssetLoader.h"
#include "game/rules/PlatformCatalog.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/flow/PanelServices.h"
#include "managed/common-framework/Flow/AppStateMachine.h"

namespace Game
{
    namespace
    {
        // Null becomes the empty string, so a null key and an empty key share one entry, and a
        // null text is stored as an empty one.
        std::string KeyOf(const mrt::Ref<mrt::String>& s) { return s ? s->ToUtf8() : std::string(); }
    }

    void MemorySaveStore::LoadSlot(const mrt::Ref<mrt::String>& slot, LoadDone done)
    {
        // The text has no other way out than the callback, so without one the load ends before the
        // map is searched.
        if (!done)
            return;
        if (failLoads)
            return done(false, nullptr);
        auto it = slots.find(KeyOf(slot));
        // A slot that was never saved is a successful load with null text. Only failLoads reports
        // false.
        done(true, it == slots.end() ? nullptr : mrt::Str(it->second));
    }

    void MemorySaveStore::SaveSlot(const mrt::Ref<mrt::String>& slot, const mrt::Ref<mrt::String>& text, SaveDone done)
    {
        // A failed save returns before the map is touched, so the slot keeps the text it had.
        if (failSaves)
        {
            if (done)
                done(false);
            return;
        }
        slots[KeyOf(slot)] = KeyOf(text);
        if (done)
            done(true);
    }

    bool MemorySaveStore::GetBool(const mrt::Ref<mrt::String>& key, bool fallback)
    {
        auto it = switches.find(KeyOf(key));
        // A stored false wins over a fallback of true; the fallback counts only for a key that was
        // never set.
        return it == switches.end() ? fallback : it->second;
    }

    mrt::Ref<mrt::String> MemorySaveStore::Read(const mrt::Ref<mrt::String>& key)
    {
        auto it = values.find(KeyOf(key));
        return it == values.end() ? nullptr : mrt::Str(it->second);
    }

    // The last argument is ignored: the text goes into the same map with or without it.
    void MemorySaveStore::Write(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& text, bool)
    {
        values[KeyOf(key)] = KeyOf(text);
    }

    void MemorySaveStore::SetBool(const mrt::Ref<mrt::String>& key, bool value) { switches[KeyOf(key)] = value; }

    mrt::Ref<TutorialRecord> MemorySaveStore::GetTutorialRecord()
    {
        if (!tutorialRecord)
            tutorialRecord = mrt::New<TutorialRecord>();
        // Checked apart from the record, because tutorialRecord is a public field and may have
        // been set to a record without a list. Callers get the shared record itself, so what they
        // add to it is there on the next call.
        if (!tutorialRecord->SeenHintIds)
            tutorialRecord->SeenHintIds = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        return tutorialRecord;
    }

    void RegisterServiceDefaultsClasses(mrt::Assembly& a)
    {
        a.Register<NoFitNotices>("Game", "NoFitNotices");
        a.Register<NoViews>("Game", "NoViews");
        a.Register<NoAchievements>("Game", "NoAchievements");
        a.Register<SilentSound>("Game", "SilentSound");
        a.Register<RecordingAnalytics>("Game", "RecordingAnalytics");
        a.Register<NoPlayerAccount>("Game", "NoPlayerAccount");
        a.Register<NoTutorialHints>("Game", "NoTutorialHints");
        a.Register<NoFollowUpNews>("Game", "NoFollowUpNews");
        a.Register<NeutralPriceFactors>("Game", "NeutralPriceFactors");
        a.Register<NeutralReleaseProcessor>("Game", "NeutralReleaseProcessor");
        a.Register<NoRatings>("Game", "NoRatings");
        a.Register<NoGameUiController>("Game", "NoGameUiController");
        a.Register<FullRateOptions>("Game", "FullRateOptions");
        a.Register<NoAchievementManager>("Game", "NoAchievementManager");
        a.Register<NoGameTimeScheduler>("Game", "NoGameTimeScheduler");
        a.Register<DefaultReleaseRules>("Game", "DefaultReleaseRules");
        a.Register<DefaultReviewMail>("Game", "DefaultReviewMail");
        a.Register<NoReleaseDirector>("Game", "NoReleaseDirector");
        a.Register<MemoryTutorialMode>("Game", "MemoryTutorialMode");
        a.Register<MemorySaveStore>("Game", "MemorySaveStore");
    }
}
