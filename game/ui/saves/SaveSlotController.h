#pragma once

// Behind the save-slot screen's entries: the slot menu, deleting a slot with
// all its parts, and moving a slot to another device. Export loads the slot
// with its parts as a package and uploads it for a transfer code; import
// fetches the package of a typed code, shows it beside the slot it would
// replace and writes it, retargeted to that slot, after the player confirms.

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/data/SaveManager.h"
#include "game/model/data/SaveStore.h"
#include "game/model/data/SaveTransfer.h"
#include "game/ui/saves/SaveSlotEntry.h"

namespace Game
{
    class SaveTransferDialog;

    class SaveSlotController final : public SaveSlotMenuHost
    {
        MRT_CLASS(SaveSlotController, SaveSlotMenuHost)
    public:
        static constexpr const char16_t* kTitleSeparator = u" \u2013 ";
        static constexpr const char16_t* kDeleteQuestionKey = u"slots_delete_question";
        static constexpr const char* kExportErrorPrefix = "Save transfer: export failed: ";
        static constexpr const char16_t* kNoPackage = u"The save could not be read for sending.";
        static constexpr const char16_t* kSelfRedirect = u"The autosave names itself as its slot; there is nothing to send.";
        static constexpr const char16_t* kInvalidCodePrefix = u"This is not a transfer code: ";
        static constexpr const char16_t* kUnreadableDownload = u"The downloaded save could not be read.";
        static constexpr const char* kImportLine = "Save transfer: importing a downloaded save";
        static constexpr const char* kImportFailedPrefix = "Save transfer: import failed: ";
        static constexpr const char* kDeleteFailedPrefix = "Save transfer: delete failed: ";
        static constexpr const char* kNotWired = "SaveSlotController: no save store or transfer dialog is set; nothing is done.";

        mrt::Ref<ISaveStore> saveManager;
        mrt::Ref<SlotActionsPopup> slotMenu;
        mrt::Ref<SaveTransferDialog> dialog;
        mrt::Ref<SaveTransferRequests> webRequests;
        mrt::Ref<SaveSlotMetadata> selected;
        // The screen's slot list anew (the director's refresh) and the load
        // of a slot into the game (the save-slot panel's); set by the scene.
        mrt::Function<void()> refreshSlots;
        mrt::Function<void(mrt::Ref<mrt::String> slotKey)> loadSlot;
        // Asks before a delete; null deletes only through the dialog panel of the root.
        mrt::Function<void(mrt::Ref<mrt::String> title, mrt::Ref<mrt::String> text, mrt::Function<void()> onYes)> confirm;

        void Awake();
        void Start();

        void OpenMenu(const mrt::Ref<SaveSlotMetadata>& metadata, bool isEmpty) override;
        mrt::Ref<mrt::String> DisplayTitle();
        void OpenExport();
        void OpenImport();
        void ConfirmDelete();
        void DeleteSelected();
        void DeleteSlot(const mrt::Ref<mrt::String>& key, mrt::Function<void()> done, mrt::Function<void(mrt::Ref<mrt::String>)> failed);

        void Export();
        void LoadPackage(const mrt::Ref<mrt::String>& key, mrt::Function<void(mrt::Ref<SaveSlotPackage>)> onPackage,
                         mrt::Function<void(mrt::Ref<mrt::String>)> failed);
        void Upload(const mrt::Ref<SaveSlotPackage>& package);
        void ShowExportError(const mrt::Ref<mrt::String>& text);

        void FetchByCode(const mrt::Ref<mrt::String>& text);
        // Trims, puts the prefix in front when it is missing (the caller's
        // text is replaced) and accepts exactly 12 characters.
        static bool IsValidCode(mrt::Ref<mrt::String>& text);
        void ShowDownload(const mrt::Ref<SaveSlotPackage>& package);
        void ShowImportError(const mrt::Ref<mrt::String>& text);
        void Import(const mrt::Ref<mrt::String>& key, const mrt::Ref<SaveSlotPackage>& package, bool option);
        void WritePackage(const mrt::Ref<mrt::String>& key, const mrt::Ref<SaveSlotPackage>& package, bool flag, mrt::Function<void()> done,
                          mrt::Function<void(mrt::Ref<mrt::String>)> failed);
        // The save record with its slot keys set to key and its import flag
        // to flag; every member it does not set is kept as it stands.
        static mrt::Ref<mrt::String> RetargetSave(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& key, bool flag);
        // The metadata text as a record; null when it is empty or does not parse.
        static mrt::Ref<SaveSlotMetadata> ParseMetadata(const mrt::Ref<mrt::String>& text);

        static void Bind(mrt::ClassBuilder<SaveSlotController>& c);

    private:
        struct PartsLoad;
        void LoadParts(const mrt::Ref<mrt::String>& key, const std::shared_ptr<PartsLoad>& load, int32_t source);
        void LoadPart(const std::shared_ptr<PartsLoad>& load, int32_t k);
        void WriteParts(const mrt::Ref<mrt::String>& key, std::shared_ptr<std::array<mrt::Ref<mrt::String>, 4>> parts, int32_t k,
                        mrt::Function<void()> done, mrt::Function<void(mrt::Ref<mrt::String>)> failed);
        void Refresh();
        // The menu hidden, the dialog shown on the selected slot in the mode.
        void OpenDialog(int32_t mode);
        // The save store and the dialog are there; else one error line.
        bool Ready();
    };

    void RegisterSaveSlotControllerClasses(mrt::Assembly& assembly);
}
