/*
 * Builds the 45 hint records with their localized texts, decides whether a hint may still appear,
 * and queues it as a notification on the current company. The trigger methods lead into ShowHint,
 * which asks ShouldShow, adds the notification and then calls MarkShown. Seen ids live in two
 * lists, one on the company and one in the persistent record, and the tutorial mode decides which
 * of them counts. Two small caches answer repeated questions about the same hint without a search.
 * BuildHints has to run before the triggers, because they read the records it makes.
 */
#include "game/rules/TutorialController.h"

#include "game/model/company/ReleaseSeams.h"
#include "game/rules/DragBlockers.h"
#include "game/rules/ReviewCalculator.h"
#include "game/foundation/core/GameTimeScheduler.h"

#include <algorithm>
#include <string>

#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/SalesSimulator.h"
#include "game/model/root/LanguageChanges.h"
#include "game/model/data/SaveStore.h"
#include "game/rules/ResourceAssetLoader.h"
#include "game/rules/ResourcePathTable.h"

namespace Game
{
    using TallowinCommonCore::Logger;

    namespace
    {
        using Texts = mrt::List<mrt::Ref<mrt::String>>;

        // Compares ids by their text, so equal strings in different objects match. A missing list
        // holds nothing.
        bool Holds(const mrt::Ref<Texts>& list, const mrt::Ref<mrt::String>& id)
        {
            if (list)
                for (const auto& s : *list)
                    if (mrt::String::Equals(s, id))
                        return true;
            return false;
        }

        bool HasNumber(std::initializer_list<int32_t> numbers, int32_t n)
        {
            return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
        }
    }

    void HintRecord::Bind(mrt::ClassBuilder<HintRecord>& c)
    {
        c.Field("Id", &HintRecord::Id);
        c.Field("Header", &HintRecord::Header);
        c.Field("Text", &HintRecord::Text);
        c.Field("Kind", &HintRecord::Kind);
    }

    // Returns a new list on each call, so callers may change it freely. Leaving out hint 15 shifts
    // what follows: hint 16 stands at index 14, so an index here can't be turned into a hint
    // number by adding one.
    mrt::Ref<mrt::List<mrt::Ref<HintRecord>>> HintSet::GetAll() const
    {
        auto all = mrt::New<mrt::List<mrt::Ref<HintRecord>>>();
        for (int32_t n = 1; n <= kCount; ++n)
            if (n != 15)
                all->Add(Hint(n));
        return all;
    }

    TutorialController::TutorialController() : log(Logger::For<TutorialController>()) {}

    // Before the hints are built this gives an empty list instead of null, so callers can loop
    // over the result without a check.
    mrt::Ref<mrt::List<mrt::Ref<HintRecord>>> TutorialController::GetAllHints() const
    {
        return Hints ? Hints->GetAll() : mrt::New<mrt::List<mrt::Ref<HintRecord>>>();
    }

    mrt::Ref<mrt::List<mrt::Ref<HintRecord>>> TutorialController::GetSeenHints(Company* company) const
    {
        auto seen = mrt::New<mrt::List<mrt::Ref<HintRecord>>>();
        if (!company || !company->seenHints)
            return seen;
        // Taken once before the loop, because each call builds a new list.
        const auto all = GetAllHints();
        for (const mrt::Ref<mrt::String>& id : *company->seenHints)
        {
            mrt::Ref<HintRecord> found;
            for (const mrt::Ref<HintRecord>& record : *all)
                if (record && mrt::String::Equals(record->Id, id))
                {
                    found = record;
                    break;
                }
            // An id that matches no record is reported and skipped, and the rest of the list still
            // comes through. A null id is written as empty text in the message.
            if (found)
                seen->Add(found);
            else if (log)
                log->ErrorMessage(TallowinCommonCore::LogCategory::General, mrt::Str(kUnknownSeenHint) + (id ? id : mrt::String::Empty()));
        }
        return seen;
    }

    // Gives ids such as "hint4". Marked hints are stored under this text, so another form would no
    // longer match ids already in the seen lists.
    mrt::Ref<mrt::String> TutorialController::HintId(int32_t n) { return mrt::Str("hint" + std::to_string(n)); }

    mrt::Ref<mrt::String> TutorialController::GetSharedTerm() { return ITutorialHints::GetSharedTerm(); }

    // Returns the lookup itself instead of finished text, so that the language can still change
    // before it is shown. Number 20 uses the key "Hint20Header" alone, while number 4 also passes
    // the shared note.
    LocalText TutorialController::HeaderText(int32_t n)
    {
        mrt::Ref<mrt::String> headerKey = mrt::Str("Hint" + std::to_string(n) + "Header");
        return HasNumber({20, 31, 36, 43, 44}, n) ? LocalText::Lookup(headerKey) : LocalText::Lookup(headerKey, mrt::Str(kSharedNote));
    }

    // The numbers listed have a body that is a pattern, into which the shared term is formatted;
    // the others are plain lookups. Hint 40 is such a pattern too, but is looked up without the
    // note. A number missing from this list would never have its term filled in.
    LocalText TutorialController::BodyText(int32_t n)
    {
        mrt::Ref<mrt::String> textKey = mrt::Str("Hint" + std::to_string(n) + "Text");
        if (!HasNumber({1, 10, 14, 18, 21, 24, 31, 32, 39, 40}, n))
            return LocalText::Lookup(textKey);
        const LocalText pattern = n == 40 ? LocalText::Lookup(textKey) : LocalText::Lookup(textKey, mrt::Str(kPatternNote));
        return LocalText::Format(pattern, {ITutorialHints::SharedTermText()});
    }

    // Writes the texts as they read now; the record keeps them until the next call. Id and Kind
    // stay untouched, so a change of language can't affect which hints count as seen.
    void TutorialController::Localize(int32_t n, HintRecord& record) const
    {
        record.Header = HeaderText(n).Shown();
        record.Text = BodyText(n).Shown();
    }

    void TutorialController::BuildHints()
    {
        // A language change gives the hint records their new texts in place.
        if (appRoot)
            ListenToLanguageChanges(*appRoot, m_LanguageHandler, this, &TutorialController::RefreshHintTexts);
        // A new set also retires the lookup cache, which compares the set it was filled from with
        // the current one.
        Hints = mrt::New<HintSet>();
        for (int32_t n = 1; n <= HintSet::kCount; ++n)
        {
            auto record = mrt::New<HintRecord>();
            record->Id = HintId(n);
            // Hints 32 and 45 get Kind 0, which makes ShowHint replace their own header with the
            // common one.
            record->Kind = (n == 32 || n == 45) ? 0 : 1;
            Localize(n, *record);
            Hints->Hints[static_cast<size_t>(n - 1)] = record;
        }
    }

    // Changes the existing records instead of making new ones, so lists handed out earlier show
    // the new texts as well. The handler is registered before the set is made, hence the check for
    // null.
    void TutorialController::RefreshHintTexts()
    {
        if (!Hints)
            return;
        for (int32_t n = 1; n <= HintSet::kCount; ++n)
            if (const mrt::Ref<HintRecord>& record = Hints->Hint(n))
                Localize(n, *record);
    }

    namespace
    {
        // True only for the same list object at the same version. Any change to the list that
        // moves its version, even adding another hint, makes this false, so false means "search
        // the list", not "absent".
        bool StillHolds(const mrt::Ref<Texts>& list, const mrt::Ref<Texts>& then, int32_t version)
        {
            return list && list.Get() == then.Get() && list->Version() == version;
        }
    }

    // Compares the id by reference, which is quick but misses an equal text in another object.
    // Callers therefore fall back to Holds when this is false.
    bool TutorialController::KnownInGame(const mrt::Ref<mrt::String>& id, const Company* company) const
    {
        return company && m_LastMarked.id.Get() == id.Get() && StillHolds(company->seenHints, m_LastMarked.game, m_LastMarked.gameVersion);
    }

    bool TutorialController::KnownEverSeen(const mrt::Ref<mrt::String>& id, const TutorialRecord* record) const
    {
        return record && m_LastMarked.id.Get() == id.Get() && StillHolds(record->SeenHintIds, m_LastMarked.everSeen, m_LastMarked.everSeenVersion);
    }

    // Decides whether a hint may still appear, and is more than a query: on some paths it marks
    // the hint and can save. Per-game mode looks only at the company's list, so a new company sees
    // its hints again; otherwise a hint seen in any game stays away.
    bool TutorialController::ShouldShow(const mrt::Ref<mrt::String>& id)
    {
        // Skipping by configuration leaves the seen lists alone, so these hints can still appear
        // once it is turned off.
        if (config && config->SkipHints)
            return false;
        // With hints turned off a requested hint is marked as seen, so it doesn't turn up later
        // when hints are on again.
        if (tutorialModeStore && tutorialModeStore->IsHintsOff())
        {
            MarkShown(id);
            return false;
        }
        const bool perGame = tutorialModeStore && tutorialModeStore->IsPerGameMode();
        mrt::Ref<Company> company = gameDirector ? gameDirector->GetCompany() : nullptr;
        if (!perGame && saveManager)
        {
            const mrt::Ref<TutorialRecord> record = saveManager->GetTutorialRecord();
            // Already in both lists: marking it would change nothing.
            if (KnownEverSeen(id, record.Get()) && KnownInGame(id, company.Get()))
                return false;
            // Seen in an earlier game but perhaps not in this one. Marking it copies the id into
            // the current company's list, from which GetSeenHints reads.
            if (Holds(record->SeenHintIds, id))
            {
                MarkShown(id);
                return false;
            }
        }
        return !company || !(KnownInGame(id, company.Get()) || Holds(company->seenHints, id));
    }

    // Adds the id to both lists, each at most once, and remembers their state for the quick
    // checks. The persistent list is filled in per-game mode too, so leaving that mode keeps what
    // was seen.
    void TutorialController::MarkShown(const mrt::Ref<mrt::String>& id)
    {
        mrt::Ref<Company> company = gameDirector ? gameDirector->GetCompany() : nullptr;
        if (company)
        {
            if (!company->seenHints)
                company->seenHints = mrt::New<Texts>();
            if (!KnownInGame(id, company.Get()) && !Holds(company->seenHints, id))
                company->seenHints->Add(id);
        }
        const mrt::Ref<TutorialRecord> record = saveManager ? saveManager->GetTutorialRecord() : nullptr;
        // Without a record this counts as seen, which skips both the adding and the saving. False
        // therefore implies that the record and saveManager exist.
        const bool everSeen = !record || KnownEverSeen(id, record.Get()) || Holds(record->SeenHintIds, id);
        if (!everSeen)
            record->SeenHintIds->Add(id);
        // Remembered as the lists stand once the hint is in them (before the
        // save, which might change what the store holds).
        m_LastMarked.id = id;
        m_LastMarked.game = company ? company->seenHints : nullptr;
        // Read after the id was added. The version from before would differ from the list's
        // current one, and the quick check would never succeed.
        m_LastMarked.gameVersion = company ? company->seenHints->Version() : 0;
        m_LastMarked.everSeen = record ? record->SeenHintIds : nullptr;
        m_LastMarked.everSeenVersion = record ? record->SeenHintIds->Version() : 0;
        // Saves only when the persistent list gained an id, so repeated calls for a known hint
        // write nothing.
        if (!everSeen)
            saveManager->SavePersistentData();
    }

    void TutorialController::ShowHint(const mrt::Ref<HintRecord>& hint, mrt::Nullable<double> delay, const mrt::Ref<mrt::String>& iconName)
    {
        if (!hint || !ShouldShow(hint->Id))
            return;
        // A hint of the set keeps what its texts are made of, so that it
        // reads in the language of the moment while it waits.
        LocalText header = hint->Header, body = hint->Text;
        // Finds the hint's number by reference, because the texts are built from the number. A
        // record outside the set keeps the plain header and body it carries.
        if (Hints)
            for (int32_t i = 1; i <= HintSet::kCount; ++i)
                if (Hints->Hint(i) == hint)
                {
                    header = HeaderText(i);
                    body = BodyText(i);
                }
        // Comes after the search so that it also overrides the header found there. The body stays
        // the hint's own.
        if (hint->Kind != 1)
            header = LocalText::Lookup(mrt::Str(kCommonHeaderKey));
        auto n = mrt::New<Notification>(header, body, LocalText::Lookup(mrt::Str(kConfirmKey)), delay.HasValue() ? delay.Value() : 0.0);
        n->type = kHintType;
        if (iconName && iconName->Length() > 0)
            n->icon = iconName;
        n->highlight = hint->Kind == 0 || hint->Kind == 1;
        n->extraFlag = hint->Kind == 1;
        // The notification is queued on the company, so a current company is required from here
        // on.
        mrt::Ref<Company> company = gameDirector->GetCompany();
        if (!company->scheduledNotifications)
            company->scheduledNotifications = mrt::New<Company::Notifications>();
        company->scheduledNotifications->Add(n);
        // Marked when queued, not when displayed. A second request during the delay is then
        // refused and can't queue the hint twice.
        MarkShown(hint->Id);
    }

    // Finds the record by id and passes it on without an icon. An id that no record has does
    // nothing.
    void TutorialController::ShowHint(const mrt::Ref<mrt::String>& hintId, double delayWeeks)
    {
        if (!Hints)
            return;
        const auto& records = Hints->Hints;
        // The cached entry counts only for the same id object and the same set. The record at the
        // kept index and its id object are then compared as well, since either may have been
        // replaced since.
        if (hintId && m_LastFound.asked.Get() == hintId.Get() && m_LastFound.set.Get() == Hints.Get())
        {
            const mrt::Ref<HintRecord>& record = records[m_LastFound.index];
            if (record.Get() == m_LastFound.record.Get() && record->Id.Get() == m_LastFound.id.Get())
                return ShowHint(record, delayWeeks, nullptr);
        }
        for (size_t i = 0; i < records.size(); ++i)
            if (const mrt::Ref<HintRecord>& record = records[i]; record && mrt::String::Equals(record->Id, hintId))
            {
                // The index counts from zero, so "hint14" is kept with 13. The record's id is kept
                // apart from the id asked for, as the two may be different objects with equal
                // text.
                m_LastFound = {hintId, Hints, i, record, record->Id};
                return ShowHint(record, delayWeeks, nullptr);
            }
    }

    // Needs the built set and a number from 1 to 45; the bounds-checked access throws for others.
    void TutorialController::ShowHintNumber(int32_t n, mrt::Nullable<double> delay) { ShowHint(Hints->Hint(n), delay, nullptr); }

    void TutorialController::ShowHint4(double delay)
    {
        const mrt::Ref<HintRecord>& hint = Hints->Hint(4);
        // Asked here as well because ShowHint doesn't report whether it queued anything, and
        // afterwards the hint is already marked. Without this check each later call would schedule
        // the follow-up again.
        if (!ShouldShow(hint->Id))
            return;
        ShowHint(hint, delay, nullptr);
        // Bind doesn't list notificationBuilder among the injected fields, so it has to be
        // assigned separately. While it is null the hint appears without its follow-up.
        if (notificationBuilder && gameDirector && gameDirector->GetCompany())
            notificationBuilder->ScheduleHint4FollowUp(gameDirector->GetCompany().Get(), delay);
    }

    // A delay of 2 puts hint 10 at 2 and hint 44 at 3. Each is checked on its own, so hint 44 can
    // still come when hint 10 was seen before.
    void TutorialController::ShowHint10(double delay, bool revenueShareActive)
    {
        ShowHintNumber(10, delay);
        if (revenueShareActive)
            ShowHintNumber(44, delay + 1);
    }

    // Calls ShowHint directly because ShowHintNumber passes no icon. The delay is the float 0.3
    // widened to double, which differs slightly from the double 0.3.
    void TutorialController::ShowHint23() { ShowHint(Hints->Hint(23), static_cast<double>(0.3f), mrt::Str(kHint23Icon)); }

    void TutorialController::ReportHintPlaceholder() { log->ErrorCategory2048(mrt::Str(kPlaceholderText)); }

    // The fields marked for injection are supplied from outside and must be there before
    // Initialize builds the hints. The log and the hint set are listed without the mark, since
    // this class makes them itself.
    void TutorialController::Bind(mrt::ClassBuilder<TutorialController>& c)
    {
        c.Field("log", &TutorialController::log);
        c.Field("gameDirector", &TutorialController::gameDirector).Attr<injection::InjectAttribute>();
        c.Field("config", &TutorialController::config).Attr<injection::InjectAttribute>();
        c.Field("tutorialModeStore", &TutorialController::tutorialModeStore).Attr<injection::InjectAttribute>();
        c.Field("saveManager", &TutorialController::saveManager).Attr<injection::InjectAttribute>();
        c.Field("appRoot", &TutorialController::appRoot).Attr<injection::InjectAttribute>();
        c.Field("Hints", &TutorialController::Hints);
        c.Implements<injection::IInitialize>();
    }

    // Registers the hint classes and passes the same assembly on to the helpers of the other
    // rules, so one call covers them all.
    void RegisterGameRulesClasses(mrt::Assembly& a)
    {
        a.Register<HintRecord>("Game", "HintRecord");
        a.Register<HintSet>("Game", "HintSet");
        a.Register<TutorialController>("Game", "TutorialController");
        a.Register<TutorialLink>("Game", "TutorialLink");
        RegisterDragBlockerClasses(a);
        RegisterGameTimeSchedulerClasses(a);
        RegisterResourceAssetLoaderClasses(a);
        RegisterResourcePathTableClasses(a);
        RegisterPlatformCatalogClasses(a);
        RegisterReviewCalculatorClasses(a);
        RegisterSalesSimulatorClasses(a);
    }
}
