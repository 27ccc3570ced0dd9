#pragma once

// The director's saving: a new game, the director record written into save
// slots and applied back, the slot lists, the office shown again after a
// load, the support dump, and the stored switch and language. It works on
// the saving's record (SavingState) and, as it writes and applies the whole
// game, on every other area's record too.

#include <functional>
#include <string>
#include <vector>

#include "game/flow/DirectorState.h"
#include "game/model/company/KeptSaveTexts.h"

namespace Game
{
    class DirectorRecord;
    class SlotSummary;

    class DirectorSaving final
    {
    public:
        using LoadError = SavingState::LoadError;
        using SaveFailed = SavingState::SaveFailed;
        using ResearchItems = ResearchState::ResearchItems;

        // The records a save writes and a load applies: the services and
        // the company, the director's own and every area's.
        struct Records
        {
            DirectorServices& services;
            ClockState& clock;
            ContractsState& contracts;
            LabsState& labs;
            ResearchState& research;
            CreationState& creation;
            SavingState& saving;
            DirectorRunState& run;
        };

        // The director is what the company knows its game by, and what the
        // save's and load's waits keep alive; the other areas pause and
        // resume, show the due notices and go on with a creation.
        DirectorSaving(const Records& records, IGameSession& director, const DirectorAreas& areas) : records(records), director(director), areas(areas) {}
        DirectorSaving(const DirectorSaving&) = delete;
        DirectorSaving& operator=(const DirectorSaving&) = delete;

        void NewGame();
        // With kept texts for the write of SaveGame (see Company::ToSaveData).
        mrt::Ref<DirectorRecord> ToSaveData(KeptSaveTexts* keptTexts = nullptr);
        std::vector<mrt::Ref<jsonser::JsonConverter>> RecordConverters(bool legacy);
        mrt::Ref<mrt::String> SerializeState(const mrt::Ref<DirectorRecord>& record);
        std::string SerializeStateText(const mrt::Ref<DirectorRecord>& record);
        void SaveGame(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onDone, bool flush, SaveFailed onFailed = {});
        // How many released games' texts the last save kept for the next.
        size_t KeptTextCount() const { return m_KeptTexts.KeptCount(); }
        mrt::Ref<SlotSummary> MakeSlotSummary(const mrt::Ref<mrt::String>& slot) const;
        void WriteSlotSummary(const mrt::Ref<SlotSummary>& summary, bool flush, mrt::Function<void()> onDone, bool cloud);
        void SaveWithRatings(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onDone, bool flush, bool saveRatings);
        void SaveWithRatings(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onDone, const SaveSteps& steps)
        {
            SaveWithRatings(slot, std::move(onDone), steps.flush, steps.saveRatings);
        }
        void AutoSave(mrt::Function<void()> onDone = {});
        void TakeSlot(const mrt::Ref<mrt::String>& slot);
        // The player's save into a chosen slot: the slot becomes the
        // company's, the game is written, then saved again with the
        // player's lasting data and flushed. onFailed hears why nothing was
        // stored, and then nothing follows; onSaved runs once both are done.
        void SaveIntoSlot(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onSaved, SaveFailed onFailed);
        // Saves into the autosave slot and loads it straight back.
        void SaveAndReload(mrt::Function<void()> onDone);
        void OpenSaveSlots(mrt::Function<void(mrt::Ref<mrt::String> slot)> onChosen);
        void OpenLoadSlots();
        mrt::Ref<mrt::List<mrt::Ref<SlotSummary>>> GetSaveSlots();
        void LoadGame(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onDone, LoadError onError, bool immediate);
        mrt::Ref<DirectorRecord> ReadRecord(const mrt::Ref<mrt::String>& text, bool legacy, const LoadError& onError);
        void LoadFromText(const mrt::Ref<mrt::String>& text, mrt::Function<void()> onDone, LoadError onError, bool legacy = false);
        void LoadRecord(const mrt::Ref<DirectorRecord>& record, mrt::Function<void()> onDone, LoadError onError);
        void LoadState(const mrt::Ref<DirectorRecord>& r, mrt::Function<void()> onDone, LoadError onError);
        void SwitchOfficeResources(mrt::Function<void()> onDone);
        // The office of the loaded game is shown once its level's assets are in.
        void ShowRestoredOffice(mrt::Function<void()> onDone);
        void ReapplyState(mrt::Function<void()> onDone);
        void CopyStateToClipboard();
        bool GetPlayerSwitch();
        void SetPlayerSwitch(bool value);
        mrt::Ref<mrt::String> GetLanguage();
        void SetLanguage(const mrt::Ref<mrt::String>& code);
        mrt::Ref<SlotSummary> FindLatestSaveSlot();
        void ContinueLatestGame(LoadError onError);
        void ReturnToTitle();
        void SaveCurrentGame();
        void BeginNewGame(std::function<void()> started = {});
        void ResetAndStartNewGame();
        // The loading as the screens use it, made on first use; it reaches
        // the saving only while the director lives.
        mrt::Ref<class IGameLoading> GetGameLoading();
        // The autosave as the screens ask for it, the same way.
        mrt::Ref<class IAutoSave> GetAutoSave();

    private:
        // Debug builds: whether each kept text of this save's write is the
        // text of its game's record; when one is not, the stand-ins in the
        // record are made whole again.
        bool KeptTextsHold(const mrt::Ref<DirectorRecord>& record);

        Records records;
        IGameSession& director;
        const DirectorAreas& areas;
        // The last save's text size: a save's text is most of a megabyte
        // late in a career, and growing it anew at each autosave cost a copy
        // for every doubling. The text itself goes to the store, which keeps
        // it without a copy.
        size_t m_SaveTextSize = 0;
        // The released games' texts from the last save's write.
        KeptSaveTexts m_KeptTexts;
        mrt::Ref<mrt::Object> m_GameLoading;
        mrt::Ref<mrt::Object> m_AutoSave;
    };

    void RegisterDirectorSavingClasses(mrt::Assembly& assembly);
    // With the saving's autosave link (DirectorAutoSave.cpp).
    void RegisterAutoSaveLinkClasses(mrt::Assembly& assembly);
}
