// The director record written: the game's state to its record, the
// record to its text, the save that stores it, and the support dump.

#include "game/flow/DirectorSaving.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "game/flow/DirectorSavingParts.h"
#include "game/flow/DirectorContracts.h"
#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/flow/DirectorRecord.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanySave.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/rules/PlatformCatalog.h"
#include "managed/engine/Device/SystemInfo.h"

namespace Game
{
    namespace
    {
        constexpr const char16_t* kSavedEvent = u"Game saved";
        constexpr const char* kSerializeFailed = "GameDirector: the game could not be written: ";
        constexpr const char* kSlotWriteFailed = "GameDirector: the save slot could not be written: ";
        constexpr const char* kKeptTextStale = "GameDirector: the kept save text of the game '";
        constexpr const char* kKeptTextStaleEnd = "' differs from its record; the save is written afresh";

        // An item without an override is written with 0.0. The caller must have ruled out null,
        // since the item is taken by reference.
        mrt::Ref<PendingItemRecord> ToPendingRecord(const ResearchItem& item)
        {
            auto r = mrt::New<PendingItemRecord>();
            r->Id = item.Id;
            r->LastWorkMs = item.LastWorkMs;
            r->Progress = item.Progress;
            r->Kind = item.Kind;
            r->Assignee = item.Assignee;
            r->DurationOverride = item.DurationOverride.hasValue ? item.DurationOverride.Value() : 0.0;
            return r;
        }
    }

    mrt::Ref<DirectorRecord> DirectorSaving::ToSaveData(KeptSaveTexts* keptTexts)
    {
        auto r = mrt::New<DirectorRecord>();
        // The work delivered since staff work last asked goes into the record.
        areas.contracts->GetContractWork();
        // Read after the call above, so that the work just delivered is in the contract. The state
        // holds the contract as a plain object, hence the cast to the type the record stores.
        r->contract = mrt::As<Contract>(records.contracts.ActiveContract);
        r->engine = records.research.EngineInDevelopment;
        r->labProjectA = records.labs.LabProjectA;
        r->researchRuns = records.research.ActiveResearch;
        r->labProjectB = records.labs.LabProjectB;
        r->runInfo = records.run.RunInfo;
        r->elapsed = records.clock.ElapsedGameMs;
        r->savedSpeed = records.clock.SavedGameSpeed;
        r->pausedByGame = records.clock.IsPausedByGame;
        r->companyLabel = records.services.Company ? records.services.Company->label : nullptr;
        r->staffActions = records.creation.RunningStaffActions;
        r->creationStep = records.creation.CreationStep;
        r->pausedByInterface = records.clock.IsPausedByInterface;
        r->speed = records.clock.GameSpeed;
        r->interfaceState = records.run.UiState;
        r->formatVersion = SavingState::kRecordVersion;
        // Made before the catalogue is checked, so a game without a catalogue saves an empty list
        // and not null. Each entry is a fresh copy of the area's four values, and later changes to
        // the area do not reach it.
        r->areaValues = mrt::New<mrt::List<mrt::Ref<AreaValueRecord>>>();
        if (records.services.ItemCatalog)
            for (const mrt::Ref<ConfigurationItem>& area : *records.services.ItemCatalog->GetAllItems())
            {
                if (!area)
                    continue;
                auto v = mrt::New<AreaValueRecord>();
                v->id = area->id;
                v->rating = area->Rating;
                v->value = area->GameValue;
                v->experience = area->experience;
                r->areaValues->Add(v);
            }
        r->currentItem = records.creation.CurrentDevelopmentItem;
        r->company = records.services.Company ? records.services.Company->ToSaveData(keptTexts) : nullptr;
        // The registry's items keep no per-game counter yet: the list stays empty.
        r->itemCounters = mrt::New<mrt::List<mrt::Ref<ItemCounterRecord>>>();
        // Unlike the area values, this list is made only when the source list exists. Null entries
        // are dropped, so positions in the record can differ from those in the running game.
        if (records.creation.PendingDevelopmentItems)
        {
            r->pendingItems = mrt::New<mrt::List<mrt::Ref<PendingItemRecord>>>();
            for (const mrt::Ref<ResearchItem>& item : *records.creation.PendingDevelopmentItems)
                if (item)
                    r->pendingItems->Add(ToPendingRecord(*item));
        }
        r->firstJob = records.run.firstJob;
        r->secondJob = records.run.secondJob;
        r->runningActivity = records.run.runningActivity;
        r->decisionState = records.run.DecisionState;
        return r;
    }

    // Builds new converters at each call, bound to the platforms and topics the weekly processor
    // holds at that moment. Without a processor they are still added, but with no catalogue set.
    // The writing methods here pass legacy as false, which leaves out the converter for the genre
    // weight table.
    std::vector<mrt::Ref<jsonser::JsonConverter>> DirectorSaving::RecordConverters(bool legacy)
    {
        std::vector<mrt::Ref<jsonser::JsonConverter>> converters;
        auto platforms = mrt::New<PlatformJsonConverter>();
        if (records.services.WeeklyProcessor)
            platforms->Catalog = records.services.WeeklyProcessor->Platforms;
        converters.push_back(platforms);
        auto topics = mrt::New<TopicRefConverter>();
        if (records.services.WeeklyProcessor)
            topics->topicRegistry = records.services.WeeklyProcessor->Topics;
        converters.push_back(topics);
        if (legacy)
            converters.push_back(mrt::New<GenreWeightTableJsonConverter>());
        return converters;
    }

    mrt::Ref<mrt::String> DirectorSaving::SerializeState(const mrt::Ref<DirectorRecord>& record)
    {
        return mrt::String::FromUtf8(SerializeStateText(record));
    }

    std::string DirectorSaving::SerializeStateText(const mrt::Ref<DirectorRecord>& record)
    {
        return jsonser::JsonConvert::SerializeObjectText(record, RecordConverters(false));
    }

    // Takes the record, turns it into UTF-8 text and gives that to the store; the summary follows
    // only from the store's answer. A failed write calls onFailed and then onDone. A record that
    // cannot be serialized is logged and thrown on instead, before the store is touched, and
    // neither callback runs.
    void DirectorSaving::SaveGame(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onDone, bool flush, SaveFailed onFailed)
    {
        // The kept texts go through Begin, ToSaveData, Lend, Serialize and Keep in this order
        // within each save.
        m_KeptTexts.Begin();
        const mrt::Ref<DirectorRecord> record = ToSaveData(&m_KeptTexts);
        if (records.services.OneTimeLog)
            records.services.OneTimeLog->Report(records.services.Company, mrt::Str(kSavedEvent));
        // Room for the last save's size and some growth.
        std::string text;
        // After a save of 800,000 bytes this reserves 900,000, so a game that has grown by up to
        // an eighth is written without the buffer being moved.
        text.reserve(m_SaveTextSize + m_SaveTextSize / 8);
        try
        {
            jsonser::JsonSerializer serializer(RecordConverters(false));
            jsonser::KeptTexts kept;
            m_KeptTexts.Lend(kept);
            // Only a pointer is set, so the local kept has to live until the last use of the
            // serializer.
            serializer.Kept = &kept;
            serializer.Serialize(record, text);
#ifndef NDEBUG
            // Checked in debug builds only, since it serializes every lent game again and so gives
            // up the time the kept texts spare. On false the check has already put the whole games
            // back into the record, which is why the second pass can run without kept texts.
            if (!KeptTextsHold(record))
            {
                m_KeptTexts.Clear();
                serializer.Kept = nullptr;
                serializer.Serialize(record, text);
            }
#endif
            // Has to come before the text is moved into the store.
            m_KeptTexts.Keep(text, kept);
        }
        catch (...)
        {
            // A broken pass leaves no text to rely on, so the next save starts with none kept and
            // writes all games in full.
            m_KeptTexts.Clear();
            records.services.Log->Error(mrt::Str(kSerializeFailed) + mrt::Str(SavingParts::ExceptionText(std::current_exception()).c_str()));
            throw;
        }
        // Taken here because the move below leaves the text without a dependable size.
        m_SaveTextSize = text.size();
        // The summary tells the record's moment: the store answers a frame
        // or more later, when the game has gone on.
        const mrt::Ref<SlotSummary> summary = MakeSlotSummary(slot);
        records.services.Saves->SaveSlotUtf8(
            slot, std::move(text), [this, summary, flush, onDone] { WriteSlotSummary(summary, flush, onDone, true); },
            [this, summary, flush, onDone, onFailed](mrt::Ref<mrt::String> message, bool localWritten) {
                // Counts as a successful save: onFailed is not called, and the summary is written
                // with cloud off to match the record.
                if (localWritten)
                {
                    // Only the cloud copy is missing: the slot is there.
                    WriteSlotSummary(summary, flush, onDone, false);
                    return;
                }
                // Nothing was stored: a summary would list a save that is not there.
                records.services.Log->Error(mrt::Str(kSlotWriteFailed) + (message ? message : mrt::String::Empty()));
                // Must run before onDone: SaveIntoSlot sets its flag here and reads it in the done
                // callback to hold back the second save.
                if (onFailed)
                    onFailed(message ? message : mrt::String::Empty());
                if (onDone)
                    onDone();
            });
    }

    bool DirectorSaving::KeptTextsHold(const mrt::Ref<DirectorRecord>& record)
    {
        const std::vector<KeptSaveTexts::Lent> lent = m_KeptTexts.LentTexts();
        if (lent.empty())
            return true;
        // A game's record written alone is the text it has inside the save:
        // the same converters, and the same walk a few levels higher.
        jsonser::JsonSerializer fresh(RecordConverters(false));
        // Runs parallel to lent: records[k] belongs to lent[k]. Each game is therefore added
        // before its text is compared, even when the text proves right. The name hides the member,
        // hence this->records below.
        std::vector<mrt::Ref<GameProjectSaveRecord>> records;
        bool hold = true;
        for (const KeptSaveTexts::Lent& l : lent)
        {
            records.push_back(l.game->ToSaveData());
            if (fresh.Serialize(records.back()) == *l.text)
                continue;
            // The loop goes on after a mismatch, so every stale game is logged by name.
            hold = false;
            this->records.services.Log->Error(mrt::Str(kKeptTextStale) + (l.game->name ? l.game->name : mrt::String::Empty()) + mrt::Str(kKeptTextStaleEnd));
        }
        if (hold)
            return true;
        // Every stand-in made whole again: the save is written afresh.
        const mrt::Ref<CompanySaveRecord::Projects>& games = record->company->releasedGames;
        for (int32_t i = 0; i < games->Count(); ++i)
            for (size_t k = 0; k < lent.size(); ++k)
                if ((*games)[i].Get() == lent[k].standIn)
                    (*games)[i] = records[k];
        return false;
    }

    void DirectorSaving::CopyStateToClipboard()
    {
        // A record that cannot be written leaves the device lines on their own.
        mrt::Ref<mrt::String> record;
        try
        {
            // Called without kept texts, so the dump contains every released game in full.
            record = SerializeState(ToSaveData());
        }
        catch (...)
        {
            record = nullptr;
        }
        // The parts stand in a fixed order: the record, the separator, the interface's state text,
        // then the device model and system. A missing record or interface adds an empty text, and
        // the rest is still given.
        mrt::Ref<mrt::String> text = (record ? record : mrt::String::Empty()) + mrt::Str(SavingState::kClipboardSeparator) +
                                     ((records.services.Ui && records.services.Ui->StateText) ? records.services.Ui->StateText : mrt::String::Empty()) + mrt::Str(SavingState::kClipboardDeviceLabel) +
                                     VezozEngine::SystemInfo::get_deviceModel() + mrt::Str(" ") +
                                     VezozEngine::SystemInfo::get_operatingSystem();
        if (records.services.Clipboard)
            records.services.Clipboard->SetText(text);
    }
}
