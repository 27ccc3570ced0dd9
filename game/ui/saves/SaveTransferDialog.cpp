/*
 * Leads the player through sending or receiving a save, one mode at a time. The setters for the
 * mode and its data end in Refresh, which works out from the stored fields what is visible, which
 * texts show and whether confirm is enabled. Taps go the other way: OnConfirm asks CanConfirm,
 * then calls the controller's Export, FetchByCode or Import, or closes the dialog. Start binds the
 * buttons, so taps have no effect before it has run, and Update follows the code while it is being
 * typed.
 */
#include "game/ui/saves/SaveTransferDialog.h"

#include "game/foundation/core/StaticHelpers.h"
#include "game/ui/saves/SaveSlotController.h"
#include "game/ui/saves/SaveSlotEntry.h"
#include "game/ui/widgets/LinkText.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/IMGUI/GUIUtility.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/CanvasText.h"

namespace Game
{
    namespace
    {
        mrt::Ref<mrt::String> TransferDialogText(const char16_t* key) { return StaticHelpers::LocaGet(mrt::Str(key)); }

        void ShowDialogPart(const mrt::Ref<VezozEngine::GameObject>& go, bool on)
        {
            if (VezozEngine::Object::op_Implicit(go))
                go->SetActive(on);
        }
        void ShowDialogPart(const mrt::Ref<VezozEngine::Component>& c, bool on)
        {
            if (VezozEngine::Object::op_Implicit(c))
                c->get_gameObject()->SetActive(on);
        }
        void SetDialogText(const mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText>& t, const mrt::Ref<mrt::String>& text)
        {
            if (t)
                t->set_Text(text);
        }
        mrt::Ref<mrt::String> CodeWithoutPrefix(const mrt::Ref<mrt::String>& code)
        {
            return code ? code->Replace(SaveTransferRequests::kCodePrefix, u"") : mrt::Str("");
        }
    }

    void SystemClipboard::SetText(const mrt::Ref<mrt::String>& text) { VezozEngine::GUIUtility::set_systemCopyBuffer(text); }
    mrt::Ref<mrt::String> SystemClipboard::GetText()
    {
        const mrt::Ref<mrt::String> text = VezozEngine::GUIUtility::get_systemCopyBuffer();
        // A null from the engine becomes an empty string, so callers need no null check.
        return text ? text : mrt::String::Empty();
    }

    SaveTransferDialog::SaveTransferDialog()
    {
        termsAddress = mrt::Str(termsAddressSetting);
        message = mrt::Str("");
        code = mrt::Str("");
    }

    void SaveTransferDialog::SetMode(int32_t value)
    {
        mode = value;
        // Only ConfirmImport starts ticked: there the box is an option handed to Import. In
        // ConfirmExport and EnterCode it stands for the terms, and the player has to tick it to go
        // on. It is set before Refresh, which reads it for the confirm button.
        SetChecked(value == ConfirmImport);
        Refresh();
    }

    void SaveTransferDialog::SetCode(const mrt::Ref<mrt::String>& value)
    {
        code = value;
        Refresh();
    }

    void SaveTransferDialog::SetMessage(const mrt::Ref<mrt::String>& value)
    {
        message = value;
        Refresh();
    }

    void SaveTransferDialog::SetSlot(const mrt::Ref<SaveSlotMetadata>& value)
    {
        slot = value;
        Refresh();
    }

    void SaveTransferDialog::SetOtherSlot(const mrt::Ref<SaveSlotMetadata>& value)
    {
        otherSlot = value;
        Refresh();
    }

    // The package is only kept here until OnConfirm passes it to Import. Refresh does not read it;
    // the entry on screen comes from slot, which has to be set separately.
    void SaveTransferDialog::SetDownload(const mrt::Ref<SaveSlotPackage>& value)
    {
        download = value;
        Refresh();
    }

    // The field decides and the checkbox only shows it. The confirm button is not updated here, so
    // the caller has to do that, as SetMode and OnToggleChecked do.
    void SaveTransferDialog::SetChecked(bool value)
    {
        checked = value;
        if (checkbox)
            checkbox->SetSelected(value);
    }

    void SaveTransferDialog::SetTitle(const mrt::Ref<mrt::String>& text) { SetDialogText(titleText, text); }

    mrt::Ref<mrt::String> SaveTransferDialog::InputText() { return codeInput ? codeInput->GetText() : nullptr; }

    // Decides both whether the button is enabled and whether a tap counts. ConfirmImport passes
    // with or without the tick, as the box is only an option there. Modes not listed, such as
    // Exporting and Importing, refuse, so a tap while the dialog is busy starts nothing.
    bool SaveTransferDialog::CanConfirm()
    {
        switch (mode)
        {
        case ShowCode:
        case ExportFailed:
        case ConfirmImport:
        case ImportFailed:
            return true;
        case ConfirmExport:
            return checked;
        case EnterCode:
        {
            // A local reference, because IsValidCode replaces the text it is given; the input
            // field keeps what was typed.
            mrt::Ref<mrt::String> text = InputText();
            return checked && SaveSlotController::IsValidCode(text);
        }
        default:
            return false;
        }
    }

    void SaveTransferDialog::UpdateConfirmButton()
    {
        if (confirmButton)
            confirmButton->SetInteractable(CanConfirm());
    }

    // The entry must not be null; Refresh tests it before calling. With null metadata the entry
    // keeps the values it showed before.
    void SaveTransferDialog::ShowEntry(const mrt::Ref<SaveSlotEntry>& entry, const mrt::Ref<SaveSlotMetadata>& metadata)
    {
        entry->SetSlot(metadata);
        const mrt::Ref<ButtonWidget>& button = entry->get_MainButton();
        if (!button || !VezozEngine::Object::op_Implicit(button))
            return;
        // Shown highlighted; entries here only show: their button takes no tap.
        const mrt::Ref<VezozEngine::Animator> animator = button->GetComponent<VezozEngine::Animator>();
        if (VezozEngine::Object::op_Implicit(animator))
            animator->SetBool(mrt::Str(kEntryHighlightParameter), true);
        button->SetInteractable(false);
    }

    void SaveTransferDialog::Refresh()
    {
        UpdateConfirmButton();

        // One entry shows when nothing is replaced, two when otherSlot is set. In the pair,
        // otherSlot is the save already there and slot the incoming one; the confirm caption
        // changes to the replace text by the same test.
        const bool single = mode == ConfirmExport || (mode == ConfirmImport && !otherSlot);
        const bool pair = mode == ConfirmImport && otherSlot;
        ShowDialogPart(mrt::Ref<VezozEngine::Component>(singleEntry), single);
        ShowDialogPart(pairContainer, pair);
        // Filled only after its visibility is set, and only when it is really active. While the
        // dialog itself is hidden this step is skipped, so a Refresh has to follow once it is
        // shown.
        if (singleEntry && singleEntry->get_isActiveAndEnabled())
            ShowEntry(singleEntry, slot);
        if (VezozEngine::Object::op_Implicit(pairContainer) && pairContainer->get_activeInHierarchy())
        {
            if (existingEntry)
                ShowEntry(existingEntry, otherSlot);
            if (incomingEntry)
                ShowEntry(incomingEntry, slot);
        }

        ShowDialogPart(codeFrame, mode == ShowCode || mode == EnterCode);
        ShowDialogPart(mrt::Ref<VezozEngine::Component>(messageText), mode == ExportFailed || mode == ImportFailed);
        SetDialogText(messageText, message);
        ShowDialogPart(mrt::Ref<VezozEngine::Component>(codeCaption), mode == ShowCode);
        SetDialogText(codeText, CodeWithoutPrefix(code));
        ShowDialogPart(mrt::Ref<VezozEngine::Component>(codeText), mode == ShowCode);
        ShowDialogPart(mrt::Ref<VezozEngine::Component>(codeInput), mode == EnterCode);
        ShowDialogPart(busyIndicator, mode == Exporting || mode == Importing);
        ShowDialogPart(mrt::Ref<VezozEngine::Component>(checkbox), mode == ConfirmExport || mode == EnterCode || mode == ConfirmImport);
        // In ConfirmImport slot is the incoming save, so the warning is about its content and not
        // about the save it replaces.
        ShowDialogPart(warningObject, mode == ConfirmImport && slot && slot->get_HasExtraContent());

        const mrt::Ref<mrt::String> terms = StaticHelpers::FormatArgs(TransferDialogText(kTermsSentenceKey), {TransferDialogText(kTermsNameKey)});
        // A null title or label leaves the widget's text alone. While busy, the title of the step
        // before therefore stays; the label is left null only in modes where the checkbox is
        // hidden.
        mrt::Ref<mrt::String> title, subtitle = mrt::Str(""), label, caption;
        switch (mode)
        {
        case ConfirmExport:
            title = TransferDialogText(kExportKey), subtitle = TransferDialogText(kExportExplanationKey), label = terms, caption = TransferDialogText(kExportKey);
            break;
        case ShowCode:
            title = TransferDialogText(kExportKey), subtitle = TransferDialogText(kCodeExplanationKey), caption = TransferDialogText(kCloseKey);
            break;
        case ExportFailed:
            title = TransferDialogText(kExportKey), caption = TransferDialogText(kCloseKey);
            break;
        case EnterCode:
            title = TransferDialogText(kImportKey), subtitle = TransferDialogText(kImportExplanationKey), label = terms, caption = TransferDialogText(kImportKey);
            break;
        case ConfirmImport:
            title = TransferDialogText(kImportKey), label = TransferDialogText(kImportOptionKey), caption = otherSlot ? TransferDialogText(kReplaceKey) : TransferDialogText(kImportKey);
            break;
        case ImportFailed:
            title = TransferDialogText(kImportKey), caption = TransferDialogText(kCloseKey);
            break;
        default:
            caption = TransferDialogText(kWaitingKey);
            break;
        }
        if (title)
            SetTitle(title);
        SetDialogText(subtitleText, subtitle);
        if (label)
            SetDialogText(checkboxLabel, label);
        if (confirmButton && caption)
            confirmButton->SetText(caption);
        ShowDialogPart(mrt::Ref<VezozEngine::Component>(subtitleText), subtitle && subtitle->Length() > 0);

        // Runs on each Refresh in this mode, not once: a setter called while the code is showing
        // writes the clipboard again. The code is copied as it stands, while codeText shows it
        // through CodeWithoutPrefix.
        if (mode == ShowCode && code)
        {
            const mrt::Ref<IClipboard> target = clipboard ? clipboard : mrt::Ref<IClipboard>(mrt::New<SystemClipboard>());
            target->SetText(code);
        }
    }

    void SaveTransferDialog::OnConfirm()
    {
        // Asked anew at the tap instead of trusting the button's state, since the input may have
        // changed after the last Update.
        if (!CanConfirm())
        {
            if (confirmButton)
                confirmButton->Shake();
            return;
        }
        switch (mode)
        {
        case ConfirmExport:
            if (controller)
                controller->Export();
            break;
        case EnterCode:
            if (controller)
                controller->FetchByCode(InputText());
            break;
        case ConfirmImport:
            // Import gets the target key, the package and the tick as they stand now. Unlike the
            // export and code steps, which leave the dialog open, this one closes it right after
            // the call.
            if (controller)
                controller->Import(slotKey, download, checked);
            Close();
            break;
        case ShowCode:
        case ExportFailed:
        case ImportFailed:
            Close();
            break;
        default:
            break;
        }
    }

    void SaveTransferDialog::OnToggleChecked()
    {
        if (sound)
            sound->PlayClick();
        SetChecked(!checked);
        UpdateConfirmButton();
    }

    // Only hides the dialog; mode, code, slots and package stay until they are set again.
    void SaveTransferDialog::Close()
    {
        if (sound)
            sound->PlayClick();
        SetActiveIfChanged(mrt::Ref<VezozEngine::Component>(this), false);
    }

    void SaveTransferDialog::Start()
    {
        // A repeated call does nothing, so the handlers are bound once.
        if (started)
            return;
        started = true;
        const mrt::WeakRef<SaveTransferDialog> weak(mrt::Ref<SaveTransferDialog>(this));
        // Each handler keeps a weak reference and the method to call, so the buttons do not keep
        // the dialog alive and a late click is dropped.
        const auto bind = [&weak](const mrt::Ref<ButtonWidget>& b, void (SaveTransferDialog::*method)()) {
            if (b)
                b->BindClick(ButtonWidget::Handler::FromCallable([weak, method] {
                    if (mrt::Ref<SaveTransferDialog> d = weak.Lock())
                        (d.Get()->*method)();
                }));
        };
        bind(confirmButton, &SaveTransferDialog::OnConfirm);
        bind(cancelButton, &SaveTransferDialog::Close);
        bind(closeButton, &SaveTransferDialog::Close);
        bind(checkbox, &SaveTransferDialog::OnToggleChecked);
        // A controller set before Start is kept; the scene is searched only when there is none.
        if (!controller)
            controller = VezozEngine::Object::FindObjectOfType<SaveSlotController>();
        // The address is handed over once; a later change of termsAddress does not reach the link.
        if (termsLink)
            termsLink->set_Url(termsAddress);
    }

    void SaveTransferDialog::Update()
    {
        // The typed text is polled, and the button is touched only when its state no longer
        // matches the text. Without the tick no polling is needed: SetMode and OnToggleChecked
        // have already disabled the button.
        if (mode == EnterCode && checked && confirmButton)
        {
            mrt::Ref<mrt::String> text = InputText();
            if (confirmButton->IsInteractable() != SaveSlotController::IsValidCode(text))
                UpdateConfirmButton();
        }
        // A pasted full code shows without its prefix.
        if (codeInput && codeInput->get_isActiveAndEnabled())
        {
            const mrt::Ref<mrt::String> text = InputText();
            // This does not change whether the code is valid, as IsValidCode puts a missing prefix
            // back.
            if (text && text->StartsWith(SaveTransferRequests::kCodePrefix))
                codeInput->SetText(CodeWithoutPrefix(text));
        }
    }

    // Besides the widgets, mode and termsAddress are registered. The slots, code, package and
    // controller are not; they are filled in at run time.
    void SaveTransferDialog::Bind(mrt::ClassBuilder<SaveTransferDialog>& c)
    {
        c.Field("sound", &SaveTransferDialog::sound);
        c.Field("titleText", &SaveTransferDialog::titleText);
        c.Field("subtitleText", &SaveTransferDialog::subtitleText);
        c.Field("confirmButton", &SaveTransferDialog::confirmButton);
        c.Field("cancelButton", &SaveTransferDialog::cancelButton);
        c.Field("closeButton", &SaveTransferDialog::closeButton);
        c.Field("messageText", &SaveTransferDialog::messageText);
        c.Field("codeCaption", &SaveTransferDialog::codeCaption);
        c.Field("busyIndicator", &SaveTransferDialog::busyIndicator);
        c.Field("singleEntry", &SaveTransferDialog::singleEntry);
        c.Field("termsLink", &SaveTransferDialog::termsLink);
        c.Field("termsAddress", &SaveTransferDialog::termsAddress);
        c.Field("checkbox", &SaveTransferDialog::checkbox);
        c.Field("checkboxLabel", &SaveTransferDialog::checkboxLabel);
        c.Field("pairContainer", &SaveTransferDialog::pairContainer);
        c.Field("existingEntry", &SaveTransferDialog::existingEntry);
        c.Field("incomingEntry", &SaveTransferDialog::incomingEntry);
        c.Field("warningObject", &SaveTransferDialog::warningObject);
        c.Field("codeInput", &SaveTransferDialog::codeInput);
        c.Field("codeFrame", &SaveTransferDialog::codeFrame);
        c.Field("codeText", &SaveTransferDialog::codeText);
        c.Field("mode", &SaveTransferDialog::mode);
        c.Method("Start", &SaveTransferDialog::Start);
        c.Method("Update", &SaveTransferDialog::Update);
    }

    void RegisterSaveTransferDialogClasses(mrt::Assembly& a)
    {
        a.Register<SystemClipboard>("Game", "SystemClipboard");
        a.Register<SaveTransferDialog>("Game", "SaveTransferDialog");
    }
}
