// The save slots' files: the summary beside each record, the saves with
// the ratings and the autosave, and the slot lists.

#include "game/flow/DirectorSaving.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/flow/DirectorSavingParts.h"
#include "game/flow/DirectorClock.h"
#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/flow/DirectorRecord.h"
#include "game/model/data/RulesSettings.h"
#include "game/model/data/SaveManager.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/KnowledgeService.h"

namespace Game
{
    namespace
    {
        constexpr const char* kNoSaveCallback = "GameDirector: saving without a company and without a callback";

        // The division is floored, so a moment before 1970 rounds down to the earlier second and
        // not toward zero: 1500 ms gives second 1, -500 ms gives second -1. gmtime_r makes the
        // text UTC, so it does not shift with the device's time zone. The pattern yields 19
        // characters for a four-digit year, which the buffer of 32 holds with its end mark.
        mrt::Ref<mrt::String> SaveTimeText(double ms)
        {
            const std::time_t seconds = static_cast<std::time_t>(std::floor(ms / 1000));
            std::tm parts{};
            gmtime_r(&seconds, &parts);
            char buffer[32];
            std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
            return mrt::Str(buffer);
        }
    }

    // Reads the running company as it stands at the call, so it has to run in the same step that
    // takes the record. Without a company only the slot and the time are filled, and the other
    // fields keep their defaults.
    mrt::Ref<SlotSummary> DirectorSaving::MakeSlotSummary(const mrt::Ref<mrt::String>& slot) const
    {
        auto summary = mrt::New<SlotSummary>();
        summary->slot = slot;
        if (records.services.Company)
        {
            summary->companyName = records.services.Company->name;
            summary->cash = records.services.Company->cash;
            summary->audience = records.services.Company->audience;
            summary->week = records.services.Company->week;
            summary->officeLevel = records.services.Company->officeLevel;
            summary->revenueShareActive = records.services.Company->progress && records.services.Company->progress->LevelChainOpen;
        }
        summary->saveTime = GameDate::NowMilliseconds();
        // Made from the stored number and not from a second look at the clock, so the text shown
        // and the value GetSaveSlots sorts by tell the same moment.
        summary->saveTimeText = SaveTimeText(summary->saveTime);
        return summary;
    }

    // The summary is stored under the slot's own name, the key by which GetSaveSlots finds it
    // again. The order counts: onDone runs last, so a callback that lists the slots comes after
    // the write and the flush. SaveGame passes cloud as false when the record itself reached only
    // the local store.
    void DirectorSaving::WriteSlotSummary(const mrt::Ref<SlotSummary>& summary, bool flush, mrt::Function<void()> onDone, bool cloud)
    {
        records.services.Saves->Write(summary->slot, jsonser::JsonConvert::SerializeObject(summary), cloud);
        if (flush)
            records.services.Saves->Flush();
        if (onDone)
            onDone();
    }

    // Runs the steps in a chain: the knowledge, then the ratings' own data, then the game's record
    // from the ratings' callback. With saveRatings false the first two are left out. Without a
    // company nothing is written, yet onDone still runs so that a waiting flow goes on; onDone
    // therefore means finished, not stored.
    void DirectorSaving::SaveWithRatings(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onDone, bool flush, bool saveRatings)
    {
        if (!records.services.Company)
        {
            if (onDone)
                onDone();
            else
                records.services.Log->Warning(mrt::Str(kNoSaveCallback));
            return;
        }
        // The lasting data of the player goes with every full save: the
        // knowledge slot here, the ratings' own data below.
        if (saveRatings && records.services.Knowledge)
            records.services.Knowledge->SaveKnowledge(nullptr);
        if (!saveRatings || !records.services.RatingService)
        {
            SaveGame(slot, std::move(onDone), flush);
            return;
        }
        // The callback may run after this method has returned. The reference it captures keeps the
        // director alive until then, which the bare this pointer would not do.
        const mrt::Ref<IGameSession> self(&director);
        records.services.RatingService->SaveOwnData([self, this, slot, onDone, flush] { SaveGame(slot, onDone, flush); });
    }

    // Saves twice: first the record alone without a flush, then, once that has succeeded, the full
    // save with knowledge, ratings and flush. If the first write fails, onFailed gets the message,
    // the flag turns true, and the done callback that follows stops there, so onSaved does not
    // run.
    void DirectorSaving::SaveIntoSlot(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onSaved, SaveFailed onFailed)
    {
        TakeSlot(slot);
        const mrt::Ref<IGameSession> self(&director);
        // A failed write reports and then calls back as done: that done
        // must not go on to the second save.
        auto failed = std::make_shared<bool>(false);
        SaveGame(
            slot,
            [self, this, slot, onSaved, failed] {
                if (!*failed)
                    SaveWithRatings(slot, onSaved, {.flush = true, .saveRatings = true});
            },
            false,
            [failed, onFailed](mrt::Ref<mrt::String> message) {
                *failed = true;
                if (onFailed)
                    onFailed(std::move(message));
            });
    }

    void DirectorSaving::AutoSave(mrt::Function<void()> onDone)
    {
        // Under this rule year 10 is still autosaved and year 11 no longer is. The null checks
        // stand before the reads they protect, and a missing company goes on to SaveWithRatings,
        // which handles it.
        if (records.services.RulesSettings && records.services.RulesSettings->LateFlopRisk && records.services.Company && records.services.Company->get_CurrentDate()->year > 10)
        {
            if (onDone)
                onDone();
            return;
        }
        // The autosave's files go to the disk on the store's writer thread:
        // its failures were only ever logged, and the game goes on meanwhile.
        const FileStore::DeferredWrites deferred;
        // The deferred object above has to be alive while this call starts its writes, so it must
        // stay declared before it and in the same scope.
        SaveWithRatings(mrt::Str(SavingState::kAutosaveSlot), std::move(onDone), {.flush = true, .saveRatings = true});
    }

    void DirectorSaving::SaveAndReload(mrt::Function<void()> onDone)
    {
        const mrt::Ref<IGameSession> self(&director);
        const bool immediate = false;
        // The load sits in the done callback because the store may answer later: started right
        // after the call, it could read the slot before the new record is there.
        SaveWithRatings(
            mrt::Str(SavingState::kAutosaveSlot), [self, this, onDone] { LoadGame(mrt::Str(SavingState::kAutosaveSlot), onDone, {}, immediate); },
            {.flush = true, .saveRatings = true});
    }

    void DirectorSaving::OpenSaveSlots(mrt::Function<void(mrt::Ref<mrt::String> slot)> onChosen)
    {
        // The clock stops even when there is no interface to show the panel, and nothing here
        // starts it again.
        areas.clock->PauseGame(true);
        if (records.services.Ui)
            records.services.Ui->GetPanel<ISaveSlotPanel>()->ShowSave(std::move(onChosen));
    }

    void DirectorSaving::OpenLoadSlots()
    {
        areas.clock->PauseGame(true);
        if (records.services.Ui)
            records.services.Ui->GetPanel<ISaveSlotPanel>()->ShowLoad();
    }

    // The autosave comes first whatever its age, then the numbered slots, newest first. With times
    // 100, 300 and 200 in slots 1, 2 and 3 the list is autosave, 2, 3, 1. Without a store the list
    // is empty, not null.
    mrt::Ref<mrt::List<mrt::Ref<SlotSummary>>> DirectorSaving::GetSaveSlots()
    {
        auto slots = mrt::New<mrt::List<mrt::Ref<SlotSummary>>>();
        if (!records.services.Saves)
            return slots;
        // Null stands for an absent, an empty and an unreadable summary alike, and the callers
        // below leave such a slot out.
        const auto read = [this](const mrt::Ref<mrt::String>& key) -> mrt::Ref<SlotSummary> {
            const mrt::Ref<mrt::String> text = records.services.Saves->Read(key);
            if (mrt::String::IsNullOrEmpty(text))
                return nullptr;
            try
            {
                return jsonser::JsonConvert::DeserializeObject<SlotSummary>(text);
            }
            catch (...)
            {
                // A damaged summary hides its slot from the list; the slot itself stays.
                records.services.Log->Error(mrt::Str(SavingParts::kRecordReadFailed) + mrt::Str(SavingParts::ExceptionText(std::current_exception()).c_str()));
                return nullptr;
            }
        };
        std::vector<mrt::Ref<SlotSummary>> numbered;
        // The keys are the texts "1" to "5"; a summary stored under another number would not be
        // listed.
        for (int32_t n = 1; n <= 5; ++n)
            if (mrt::Ref<SlotSummary> s = read(mrt::Str(std::to_string(n).c_str())))
                numbered.push_back(s);
        // Stable, so slots with equal times keep the order of their numbers.
        std::stable_sort(numbered.begin(), numbered.end(),
                         [](const mrt::Ref<SlotSummary>& a, const mrt::Ref<SlotSummary>& b) { return a->saveTime > b->saveTime; });
        if (mrt::Ref<SlotSummary> autosave = read(mrt::Str(SavingState::kAutosaveSlot)))
            slots->Add(autosave);
        for (const auto& s : numbered)
            slots->Add(s);
        return slots;
    }
}
