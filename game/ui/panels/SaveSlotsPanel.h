#pragma once

// The one panel through which the player picks a save slot, in three modes
// over one list: the slot a new game is saved into (0; with a free slot the
// panel never shows), the load list (1: the autosave row, a row per slot,
// the new-game row while a numbered slot is free) and the choice between
// the cloud and the device copy of a slot (2). The panel reads and writes no
// save data itself: the game's saving saves and loads. A chosen slot whose save
// fails asks whether to try again rather than go on as if it were saved.

#include <cstdint>

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/flow/PanelServices.h"
#include "game/ui/panels/PanelBase.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace VezozEngine
{
    class GameObject;
    class Transform;
    namespace TextMesh
    {
        class MTX_CanvasText;
    }
}

namespace Game
{
    class BackgroundBlur;
    class DialogPanel;
    class IMenuSaving;
    class IRunningGame;
    class ISaveStore;
    class OverlayPanel;
    class SaveSlotEntry;
    class SlotSummary;

    // The list's own rows around the slots: the autosave placeholder and the
    // new-game row, each a caption, a button and a secondary button (a saved
    // slot is a SaveSlotEntry). A copy made
    // from a prefab finds its parts by name when it wakes ("Button",
    // "Secondary", "Caption", "Detail"); a row made under the hidden list
    // wakes when the list shows, so its click and secondary button are kept
    // until then.
    class SlotListRow : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(SlotListRow, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr const char16_t* kAutosaveTitleKey = u"slots_autosave_title";
        static constexpr const char16_t* kNewGameRowKey = u"slots_new_game_row";

        mrt::Ref<ButtonWidget> button;
        mrt::Ref<ButtonWidget> secondaryButton;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> caption;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> detail;
        // The slot the row stands for.
        mrt::Ref<mrt::String> slotName;
        // A free slot's row: what its button starts (the panel's new game).
        mrt::Function<void(mrt::Ref<mrt::String> slotName)> onNewGame;

        // A saved slot: the company and its save time (the autosave's title first).
        virtual void Setup(const mrt::Ref<SlotSummary>& info);
        // The free slot that a new game would take.
        virtual void SetupNewSlot(const mrt::Ref<mrt::String>& freeSlot);
        void SetSecondaryVisible(bool visible);
        void OnClick(mrt::Function<void()> action);
        void Awake();
        void Start();
        // The button's click: the row's action.
        void Clicked();

        static void Bind(mrt::ClassBuilder<SlotListRow>& c);

    private:
        mrt::Function<void()> clickAction;
        bool secondaryVisible = true;
    };

    class SaveSlotsPanel final : public PanelBase, public IModalView
    {
        MRT_CLASS(SaveSlotsPanel, PanelBase)
    public:
        using Slots = mrt::List<mrt::Ref<SlotSummary>>;
        using Callback = mrt::Function<void()>;

        static constexpr const char16_t* kNewGameTitleKey = u"slots_new_game_title";
        static constexpr const char16_t* kLoadTitleKey = u"slots_load_title";
        static constexpr const char16_t* kChoiceTitleKey = u"slots_choice_title";
        static constexpr const char16_t* kOverwriteKey = u"slots_overwrite_question";
        static constexpr const char16_t* kRetryKey = u"slots_save_failed_question";
        static constexpr float kDoubleTapSeconds = 0.1f;
        static constexpr const char* kDoubleTapWarning = "SaveSlotsPanel: a second tap on a slot within 0.1 s is ignored";
        static constexpr const char* kSavingLog = "SaveSlotsPanel: the new game is saved in slot ";
        static constexpr const char* kSaveFailedError = "SaveSlotsPanel: the new game could not be saved in slot ";
        static constexpr const char* kNewSlotLog = "SaveSlotsPanel: a new game can start in slot ";
        static constexpr const char* kLoadFailedError = "SaveSlotsPanel: the slot did not load: ";
        static constexpr const char* kDebugImportError = "SaveSlotsPanel: the downloaded save did not load";
        static constexpr const char* kDebugRequestError = "SaveSlotsPanel: the save could not be downloaded: ";
        static constexpr const char* kDefaultDebugUrl = "http://127.0.0.1:8080/save.json";

        SaveSlotsPanel();

        // Handed by the screen's installer; the running game is the root's when none is.
        mrt::Ref<IRunningGame> runningGame;
        mrt::Ref<IMenuSaving> menuSaving;
        mrt::Ref<ISaveStore> saveManager;
        mrt::Ref<IRunningGame> RunningGame();
        mrt::Ref<BackgroundBlur> cameraHolder;
        mrt::Ref<VezozEngine::Transform> listContent;
        mrt::Ref<SaveSlotEntry> slotEntryPrefab;
        mrt::Ref<SlotListRow> autosaveRowPrefab;
        mrt::Ref<SlotListRow> newSlotRowPrefab;
        mrt::Ref<VezozEngine::GameObject> backdrop;
        mrt::Ref<VezozEngine::GameObject> root;
        mrt::Ref<VezozEngine::GameObject> listModeObjects;
        mrt::Ref<VezozEngine::GameObject> choiceModeObjects;
        mrt::Ref<SaveSlotEntry> choiceEntryFirst;
        mrt::Ref<SaveSlotEntry> choiceEntrySecond;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> titleText;

        int32_t mode = 0;
        bool statusBarWasDocked = false;
        // The screen state the list showed the hidden bar in (none: it did not).
        mrt::Ref<mrt::String> statusBarShownIn;
        mrt::Ref<OverlayPanel> overlayPanel;
        mrt::Ref<DialogPanel> dialogPanel;
        mrt::Ref<mrt::List<mrt::Ref<SaveSlotEntry>>> slotEntries;
        float lastSlotClickTime;
        // The developers' import: the address its field edits.
        mrt::Ref<mrt::String> debugUrl;

        void ShowNewGameSlots(const mrt::Ref<Slots>& slots, Callback done);
        void ShowLoadSlots(const mrt::Ref<Slots>& slots);
        void ShowCopyChoice(const mrt::Ref<SlotSummary>& cloud, const mrt::Ref<SlotSummary>& local, Callback chooseCloud, Callback chooseLocal,
                            bool reopen);
        void OnSlotClicked(const mrt::Ref<mrt::String>& slotName);
        bool get_IsShown();
        void SetShown(bool shown);
        // The first of the slots "1" to "5" that no listed slot takes; null when all are taken.
        static mrt::Ref<mrt::String> FirstFreeSlotName(const mrt::Ref<Slots>& slots);
        void CloseSlots();
        void Finish(const Callback& done, bool resume);
        void OnCopyChosen(const Callback& choice, bool reopen);
        void SetModeObjects(int32_t value);
        // A saved slot's row, filled from its summary.
        mrt::Ref<SaveSlotEntry> CreateEntry(const mrt::Ref<SlotSummary>& slot);
        // The autosave placeholder or the new-game row.
        mrt::Ref<SlotListRow> CreateRow(const mrt::Ref<SlotListRow>& prefab);
        void BindFreeSlotMenu(const mrt::Ref<SlotListRow>& row, const mrt::Ref<mrt::String>& freeSlot);
        void ClearEntries();
        // The panel's own close: hidden and emptied.
        void Close();
        // Leaves the load list: closed, then the back action.
        void LeaveLoadList();
        // The developers' controls while the panel shows and the debug GUI
        // is on: the import address with its button, and a button that
        // clicks every slot row.
        void OnGUI();
        // Downloads the save at `debugUrl` through the game's web transport
        // and loads it as a slot load does; a failure writes one error line.
        void DebugImport();
        void ClickEveryRow();

        void OnElementAwake() override;
        void Update() override;
        void OnBackRequested() override;
        void RequestClose() override;

        bool IsModalShown() override { return get_IsShown(); }
        bool IsSaveSlotList() override { return true; }

        // What a slot entry shows of a summary: the summary's save time (the
        // game's clock in milliseconds since 1970) as the entry's local ticks.
        static mrt::Ref<SaveSlotMetadata> MetadataOf(const mrt::Ref<SlotSummary>& slot);
        // Fills an entry with a slot; the autosave's entry names it.
        static void ShowSlot(const mrt::Ref<SaveSlotEntry>& entry, const mrt::Ref<SlotSummary>& slot);
        // The entry's main button runs the action (its menu button is the entry's own).
        static void BindMain(const mrt::Ref<SaveSlotEntry>& entry, mrt::Function<void()> action);

        static void Bind(mrt::ClassBuilder<SaveSlotsPanel>& c);

    private:
        // A load went through: into the game, the panel closed.
        void OnLoaded();
        // The slot controller among the panel's children gets the game's
        // save store, the load of a slot and the list's refresh.
        void WireSlotController();
        void SetTitle(const char16_t* key);
        // Saves the new game into the slot: the slot, then its record with the ratings.
        void SaveNewGame(const mrt::Ref<mrt::String>& slotName, const Callback& done);
        void AskOverwrite(const mrt::Ref<mrt::String>& slotName, const Callback& done);
    };

    // The scene's slot panel, as the game's saving opens it.
    class SaveSlotsAnswer final : public ISaveSlotPanel
    {
        MRT_CLASS(SaveSlotsAnswer, ISaveSlotPanel)
    public:
        mrt::Ref<SaveSlotsPanel> panel;
        // The chosen slot is the company's save-slot name once the game is saved there.
        void ShowSave(mrt::Function<void(mrt::Ref<mrt::String> slotKey)> onChosen) override;
        void ShowLoad() override;
        void AskSlotSource(const mrt::Ref<SaveSlotMetadata>& cloud, const mrt::Ref<SaveSlotMetadata>& local, const mrt::Function<void()>& chooseCloud,
                           const mrt::Function<void()>& chooseLocal, bool noPause) override;
    };

    void RegisterSaveSlotsPanelClasses(mrt::Assembly& assembly);
}
