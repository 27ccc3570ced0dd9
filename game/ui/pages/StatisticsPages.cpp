/*
 * Fills two list pages, one with best results and one with achievements. On show, the records page
 * clears its old rows, fetches the records, and lets Fill sort them and create the rows directly.
 * The achievements page first builds a filtered, ordered list and hands it to a list builder that
 * it keeps between shows. Both orderings are stable, so entries that compare equal keep the order
 * in which their source gave them.
 */
#include "game/ui/pages/StatisticsPages.h"

#include <algorithm>
#include <vector>

#include "game/foundation/core/AchievementIdTable.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/ui/LiveObjects.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/model/data/SaveManager.h"
#include "game/model/root/AchievementService.h"
#include "game/flow/AppRoot.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/lists/SimpleRows.h"
#include "game/ui/pages/PageTexts.h"
#include "game/ui/widgets/TextWidgets.h"
#include "managed/common-framework/Core/VezozExtensions.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {

        // The company's name the record was stored with.
        mrt::Ref<mrt::String> LabelOf(const BestRecord& record)
        {
            // The stored value is loosely typed: a string is used directly, any other object
            // through ToString, and no value gives an empty label.
            if (const mrt::Ref<mrt::String> text = mrt::As<mrt::String>(record.value))
                return text;
            return record.value ? record.value->ToString() : mrt::String::Empty();
        }
    }

    BestRecordsPage::BestRecordsPage() { titleKey = mrt::Str(PageTexts::kRecordsTitle); }

    mrt::Ref<mrt::String> BestRecordsPage::get_PageId() { return PageTexts::S(PageTexts::kRecordsPageId); }

    mrt::Ref<SaveManager> BestRecordsPage::Saves()
    {
        if (!saveManager)
            saveManager = mrt::As<SaveManager>(RunningGame::Saves());
        return saveManager;
    }

    void BestRecordsPage::OnPageInit()
    {
        // Placeholder rows of the scene never show.
        if (IsLive(container))
            TallowinCommonCore::VezozExtensions::DestroyChildren(container);
    }

    void BestRecordsPage::OnPageShow()
    {
        // Rows from the previous show are removed first, otherwise each visit would add another
        // set below them.
        if (IsLive(container))
            TallowinCommonCore::VezozExtensions::DestroyChildren(container);
        const mrt::Ref<SaveManager> saves = Saves();
        // Without a save manager an empty list stands in, so the page shows its empty state.
        const mrt::Ref<mrt::List<mrt::Ref<BestRecord>>> records = saves ? saves->GetBestRecords() : mrt::New<mrt::List<mrt::Ref<BestRecord>>>();
        Fill(records);
        // Fill reorders this same list without changing its length, so the count still tells
        // whether there were records.
        if (IsLive(emptyState))
            emptyState->get_gameObject()->SetActive(records->Count() == 0);
    }

    void BestRecordsPage::Fill(const mrt::Ref<mrt::List<mrt::Ref<BestRecord>>>& records)
    {
        if (!records)
            return;
        // Sorting works on a copy of the references, which are then written back, so the caller's
        // list object itself ends up ordered.
        std::vector<mrt::Ref<BestRecord>> sorted;
        for (const mrt::Ref<BestRecord>& r : *records)
            sorted.push_back(r);
        // A null record counts as score 0. Scores 5, null, 7 become 7, 5, null, and two equal
        // scores keep their earlier order.
        std::stable_sort(sorted.begin(), sorted.end(), [](const mrt::Ref<BestRecord>& a, const mrt::Ref<BestRecord>& b) {
            return (a ? a->score : 0.0) > (b ? b->score : 0.0);
        });
        records->Clear();
        for (const mrt::Ref<BestRecord>& r : sorted)
            records->Add(r);
        // Checked only after the sort, so the list is ordered even when there is nothing to draw
        // the rows with.
        if (!IsLive(entryPrefab) || !IsLive(container))
            return;
        // The limit counts positions, not rows made: a null among the first ten uses up its place,
        // and only nine rows appear.
        for (int32_t i = 0; i < kShownRecords && i < records->Count(); ++i)
        {
            const mrt::Ref<BestRecord>& record = (*records)[i];
            if (!record)
                continue;
            const mrt::Ref<RecordEntry> entry = VE::Object::Instantiate<RecordEntry>(entryPrefab);
            entry->get_transform()->SetParent(container, true);
            entry->SetLabel(LabelOf(*record));
            entry->SetValue(TextFormat::TrimDecimal(record->score));
        }
    }

    void BestRecordsPage::Bind(mrt::ClassBuilder<BestRecordsPage>& c)
    {
        c.Field("entryPrefab", &BestRecordsPage::entryPrefab);
        c.Field("container", &BestRecordsPage::container);
        c.Field("emptyState", &BestRecordsPage::emptyState);
    }

    AchievementsPage::AchievementsPage() { titleKey = mrt::Str(PageTexts::kAchievementsTitle); }

    mrt::Ref<mrt::String> AchievementsPage::get_PageId() { return PageTexts::S(PageTexts::kAchievementsPageId); }

    // An injected service wins. The root's is not stored, so it is looked up on each call.
    mrt::Ref<IAchievementService> AchievementsPage::Service()
    {
        return achievementManager ? achievementManager : RunningGame::Achievements();
    }

    // Returns an empty list, never null, when there is no service or no definitions.
    mrt::Ref<mrt::List<mrt::Ref<Achievement>>> AchievementsPage::BuildShownList()
    {
        auto shown = mrt::New<mrt::List<mrt::Ref<Achievement>>>();
        const mrt::Ref<IAchievementService> service = Service();
        if (!service)
            return shown;
        // The unlocked state is kept beside each definition, so the service is asked once per
        // entry and the ordering below need not ask again.
        std::vector<std::pair<bool, mrt::Ref<Achievement>>> kept;
        if (const auto definitions = service->GetDefinitions())
            for (const mrt::Ref<Achievement>& d : *definitions)
            {
                if (!d)
                    continue;
                const bool unlocked = service->IsUnlocked(d->id);
                if (!d->isHidden || unlocked)
                    kept.emplace_back(unlocked, d);
            }
        // Moves unlocked entries to the front without disturbing the order inside either group.
        // With A locked, B unlocked, C hidden and locked, and D hidden but unlocked, C was already
        // dropped and the result is B, D, A.
        std::stable_partition(kept.begin(), kept.end(), [](const auto& entry) { return entry.first; });
        for (const auto& entry : kept)
            shown->Add(entry.second);
        return shown;
    }

    void AchievementsPage::OnPageShow()
    {
        // The builder is made on the first show and reused afterwards.
        if (!transitionRunner)
            transitionRunner = mrt::New<Filler>();
        // The builder is given the running game's container, or an empty new one when no game root
        // offers any, so its container is set before Build is called.
        if (!transitionRunner->container)
        {
            const mrt::Ref<injection::Container> running = RunningGame::Container();
            transitionRunner->container = running ? running : mrt::New<injection::Container>();
        }
        if (!IsLive(container) || !IsLive(entryPrefab))
            return;
        // A tap on an achievement changes nothing.
        transitionRunner->Build(entryPrefab, container, BuildShownList(), Filler::Selected::FromCallable([](mrt::Ref<AchievementEntryView>) {}),
                                nullptr, fillInterval);
    }

    // These names are what the fields are registered under; the builder and the service are left
    // out because the page finds them itself.
    void AchievementsPage::Bind(mrt::ClassBuilder<AchievementsPage>& c)
    {
        c.Field("container", &AchievementsPage::container);
        c.Field("entryPrefab", &AchievementsPage::entryPrefab);
        c.Field("fillInterval", &AchievementsPage::fillInterval);
        c.Field("compact", &AchievementsPage::compact);
    }
}
