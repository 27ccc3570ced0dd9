#pragma once

// The dialog through which a slot moves to another device with a transfer
// code: export shows the code the service gave, import asks for a code,
// shows the downloaded slot beside the one it would replace and writes it
// after the player confirms. It only shows and collects; every step of the
// transfer is the save-slot controller's, which moves it from mode to mode.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/DirectorSeams.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/SelectableListItem.h"
#include "game/foundation/ui/TextInputWidgets.h"
#include "game/foundation/ui/ToggleWidgets.h"
#include "game/model/data/SaveManager.h"
#include "game/model/root/SoundService.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace VezozEngine::TextMesh
{
    class MTX_CanvasText;
}

namespace Game
{
    class LinkText;
    class SaveSlotController;
    class SaveSlotEntry;

    // The system clipboard: the window's while one exists, else the process's.
    class SystemClipboard final : public IClipboard
    {
        MRT_CLASS(SystemClipboard, IClipboard)
    public:
        void SetText(const mrt::Ref<mrt::String>& text) override;
        mrt::Ref<mrt::String> GetText() override;
    };

    class SaveTransferDialog final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(SaveTransferDialog, TallowinCommonCore::CommonBehaviour)
    public:
        enum Mode : int32_t
        {
            ConfirmExport = 0,
            Exporting = 1,
            ShowCode = 2,
            ExportFailed = 3,
            EnterCode = 4,
            Importing = 5,
            ConfirmImport = 6,
            ImportFailed = 7,
        };

        static constexpr const char16_t* kExportKey = u"transfer_export";
        static constexpr const char16_t* kImportKey = u"transfer_import";
        static constexpr const char16_t* kExportExplanationKey = u"transfer_export_explanation";
        static constexpr const char16_t* kCodeExplanationKey = u"transfer_code_explanation";
        static constexpr const char16_t* kImportExplanationKey = u"transfer_import_explanation";
        static constexpr const char16_t* kTermsSentenceKey = u"transfer_terms_sentence";
        static constexpr const char16_t* kImportOptionKey = u"transfer_import_option";
        static constexpr const char16_t* kReplaceKey = u"transfer_replace";
        static constexpr const char16_t* kCloseKey = u"transfer_close";
        static constexpr const char16_t* kWaitingKey = u"transfer_waiting";
        // The terms' own name, which the sentence names.
        static constexpr const char16_t* kTermsNameKey = u"transfer_terms_name";
        // The bool of an entry button's animator that gives it the
        // highlighted look: the list items' selected look.
        static constexpr const char* kEntryHighlightParameter = SelectableListItemBase::kSelectedParameter;
        // The service's terms page: a setting, this its built-in value.
        static inline std::u16string termsAddressSetting = u"https://www.vezoz.example/transfer-terms";

        SaveTransferDialog();

        mrt::Ref<ISoundService> sound;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> titleText;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> subtitleText;
        mrt::Ref<ButtonWidget> confirmButton;
        mrt::Ref<ButtonWidget> cancelButton;
        mrt::Ref<ButtonWidget> closeButton;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> messageText;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> codeCaption;
        mrt::Ref<VezozEngine::GameObject> busyIndicator;
        mrt::Ref<SaveSlotEntry> singleEntry;
        mrt::Ref<LinkText> termsLink;
        mrt::Ref<mrt::String> termsAddress;
        mrt::Ref<SelectableButtonWidget> checkbox;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> checkboxLabel;
        mrt::Ref<VezozEngine::GameObject> pairContainer;
        mrt::Ref<SaveSlotEntry> existingEntry;
        mrt::Ref<SaveSlotEntry> incomingEntry;
        mrt::Ref<VezozEngine::GameObject> warningObject;
        mrt::Ref<TextInputWidget> codeInput;
        mrt::Ref<VezozEngine::GameObject> codeFrame;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> codeText;
        int32_t mode = ConfirmExport;
        mrt::Ref<mrt::String> message;
        mrt::Ref<mrt::String> code;
        mrt::Ref<SaveSlotMetadata> slot;
        mrt::Ref<SaveSlotMetadata> otherSlot;
        mrt::Ref<SaveSlotController> controller;
        mrt::Ref<SaveSlotPackage> download;
        bool checked = false;
        mrt::Ref<mrt::String> slotKey;
        // Null: the system clipboard.
        mrt::Ref<IClipboard> clipboard;

        void SetMode(int32_t value);
        void SetCode(const mrt::Ref<mrt::String>& value);
        void SetMessage(const mrt::Ref<mrt::String>& value);
        void SetSlot(const mrt::Ref<SaveSlotMetadata>& value);
        void SetOtherSlot(const mrt::Ref<SaveSlotMetadata>& value);
        void SetDownload(const mrt::Ref<SaveSlotPackage>& value);
        void SetSlotKey(const mrt::Ref<mrt::String>& value) { slotKey = value; }
        void SetChecked(bool value);
        void SetTitle(const mrt::Ref<mrt::String>& text);

        bool CanConfirm();
        void UpdateConfirmButton();
        void Refresh();
        void OnConfirm();
        void OnToggleChecked();
        void Close();
        void Start();
        void Update();

        static void Bind(mrt::ClassBuilder<SaveTransferDialog>& c);

    private:
        void ShowEntry(const mrt::Ref<SaveSlotEntry>& entry, const mrt::Ref<SaveSlotMetadata>& metadata);
        mrt::Ref<mrt::String> InputText();
        bool started = false;
    };

    void RegisterSaveTransferDialogClasses(mrt::Assembly& assembly);
}
