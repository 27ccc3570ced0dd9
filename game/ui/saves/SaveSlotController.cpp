/*
 * Runs the actions on a save slot: export to a code, import from a code and delete. OpenMenu
 * stores the tapped slot in `selected`, and the later steps read it from there, so it has to run
 * before them. Export loads the main text and four parts, then uploads them as one package; import
 * fetches a package, shows it beside the slot's present contents and writes it under the target
 * key. The work is chains of callbacks which mostly hold the controller weakly, so a late answer
 * finds it gone and stops. The dialog's mode tracks how far a transfer has come.
 */
#include "game/ui/saves/SaveSlotController.h"

#include <array>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/flow/PanelServices.h"
#include "game/foundation/core/RelativeTimeText.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/ui/saves/SaveTransferDialog.h"
#include "managed/engine/Debug.h"
#include "managed/engine/Scripting/GameObject.h"
#include "game/ui/lists/RunningGame.h"

namespace Game
{
    namespace
    {
        using SlotFailedCallback = mrt::Function<void(mrt::Ref<mrt::String>)>;

        // Null and empty count alike as blank, so callers need no null check of their own.
        bool IsBlankSlotText(const mrt::Ref<mrt::String>& s) { return !s || s->Length() == 0; }
        bool IsSlotKey(const mrt::Ref<mrt::String>& a, const char16_t* b) { return a && a->View() == std::u16string_view(b); }
        // Builds the key a part is stored under: the slot's key, the part letter, then the number,
        // so part 2 of a slot ends in the letter and 2. Loading, writing and deleting all go
        // through here, which keeps them on the same keys; callers pass 1 to 4.
        mrt::Ref<mrt::String> SlotPartKey(const mrt::Ref<mrt::String>& key, int32_t k)
        {
            return mrt::Str(mrt::ToUtf8(key) + mrt::ToUtf8(mrt::Str(SaveManager::kPartKeyLetter)) + std::to_string(k));
        }
        mrt::Ref<mrt::String> ControllerText(const char16_t* key) { return StaticHelpers::LocaGet(mrt::Str(key)); }
    }

    // The state of one run of LoadParts and LoadPart, shared by their callbacks. It lives as long
    // as a pending callback holds it.
    struct SaveSlotController::PartsLoad
    {
        // Part k sits at index k - 1. An entry stays null when its part was blank or failed to
        // load.
        std::array<mrt::Ref<mrt::String>, 4> parts;
        mrt::Ref<mrt::String> key;
        // The source the main text's load reported; the parts are asked for with the same one.
        int32_t source = 0;
        mrt::Function<void()> done;
        SlotFailedCallback failed;
    };

    // Fills in the references that are still null from the children; one that is already set is
    // kept.
    void SaveSlotController::Awake()
    {
        const mrt::Ref<VezozEngine::GameObject> go = get_gameObject();
        if (!slotMenu)
            slotMenu = go->GetComponentInChildren<SlotActionsPopup>(true);
        if (!dialog)
            dialog = go->GetComponentInChildren<SaveTransferDialog>(true);
        if (!webRequests)
            webRequests = go->GetComponentInChildren<SaveTransferRequests>(true);
    }

    // Wires the menu's buttons and hides both menu and dialog until a slot is chosen. It works on
    // the references Awake fills, so it must run after it.
    void SaveSlotController::Start()
    {
        const mrt::WeakRef<SaveSlotController> weak(mrt::Ref<SaveSlotController>(this));
        const auto bind = [&weak](const mrt::Ref<ButtonWidget>& b, void (SaveSlotController::*method)()) {
            // The handler copies `weak`, since it outlives this call while the outer lambda's
            // reference does not. Holding the controller weakly also keeps a button from keeping
            // it alive.
            if (b)
                b->BindClick(ButtonWidget::Handler::FromCallable([weak, method] {
                    if (mrt::Ref<SaveSlotController> c = weak.Lock())
                        (c.Get()->*method)();
                }));
        };
        if (slotMenu)
        {
            bind(slotMenu->exportButton, &SaveSlotController::OpenExport);
            bind(slotMenu->importButton, &SaveSlotController::OpenImport);
            bind(slotMenu->deleteButton, &SaveSlotController::ConfirmDelete);
            slotMenu->get_gameObject()->SetActive(false);
        }
        if (dialog)
            dialog->get_gameObject()->SetActive(false);
    }

    void SaveSlotController::OpenMenu(const mrt::Ref<SaveSlotMetadata>& metadata, bool isEmpty)
    {
        // Stored before the checks, because DisplayTitle below reads `selected`. Null metadata
        // therefore clears the selection and leaves the menu as it was.
        selected = metadata;
        if (!slotMenu || !metadata)
            return;
        slotMenu->get_gameObject()->SetActive(true);
        slotMenu->SetTitle(isEmpty ? ControllerText(SlotActionsPopup::kImportKey) : DisplayTitle());
        // An empty slot has nothing to export or delete, and the redirect slot cannot be imported
        // into. A slot that is both shows none of the three buttons.
        const bool special = IsSlotKey(metadata->slotKey, SaveManager::kRedirectSlotKey);
        if (slotMenu->exportButton)
            slotMenu->exportButton->get_gameObject()->SetActive(!isEmpty);
        if (slotMenu->importButton)
            slotMenu->importButton->get_gameObject()->SetActive(!special);
        if (slotMenu->deleteButton)
            slotMenu->deleteButton->get_gameObject()->SetActive(!isEmpty);
        if (dialog)
            dialog->SetSlotKey(metadata->slotKey);
    }

    // Joins company name, separator and the relative save time. A missing name counts as empty, so
    // the title then begins with the separator; with no selection the title is empty.
    mrt::Ref<mrt::String> SaveSlotController::DisplayTitle()
    {
        if (!selected)
            return mrt::Str("");
        const mrt::Ref<mrt::String> when = RelativeTimeText::ToRelativeText(mrt::DateTime(selected->savedAt, mrt::DateTimeKind::Local));
        return mrt::Str((selected->companyName ? mrt::ToUtf8(selected->companyName) : std::string()) + mrt::ToUtf8(mrt::Str(kTitleSeparator)) +
                        mrt::ToUtf8(when));
    }

    void SaveSlotController::OpenDialog(int32_t mode)
    {
        // The menu closes even when there is no dialog to open in its place.
        if (slotMenu)
            slotMenu->get_gameObject()->SetActive(false);
        if (!dialog)
            return;
        dialog->get_gameObject()->SetActive(true);
        // The dialog gets the slot before the mode, so the slot is already there when the mode
        // changes.
        dialog->SetSlot(selected);
        dialog->SetMode(mode);
    }

    void SaveSlotController::OpenExport() { OpenDialog(SaveTransferDialog::ConfirmExport); }

    void SaveSlotController::OpenImport() { OpenDialog(SaveTransferDialog::EnterCode); }

    // Asks before deleting, through the `confirm` callback if one is set and otherwise through the
    // running game's dialog panel. With neither at hand nothing is deleted.
    void SaveSlotController::ConfirmDelete()
    {
        if (slotMenu)
            slotMenu->get_gameObject()->SetActive(false);
        const mrt::WeakRef<SaveSlotController> weak(mrt::Ref<SaveSlotController>(this));
        mrt::Function<void()> yes = [weak] {
            // The slot is taken from `selected` when the answer comes, not when the question is
            // put.
            if (mrt::Ref<SaveSlotController> c = weak.Lock())
                c->DeleteSelected();
        };
        if (confirm)
            return confirm(DisplayTitle(), ControllerText(kDeleteQuestionKey), yes);
        if (const mrt::Ref<IPanelHost> panels = RunningGame::Panels())
            if (const mrt::Ref<IDialogPanel> ask = panels->GetPanel<IDialogPanel>())
                ask->ShowWithDefaultButtons(DisplayTitle(), ControllerText(kDeleteQuestionKey), nullptr, yes, nullptr, true);
    }

    void SaveSlotController::Refresh()
    {
        if (refreshSlots)
            refreshSlots();
    }

    // Guards the steps that use the store and the dialog without further checks. A missing one is
    // logged and the caller gives up.
    bool SaveSlotController::Ready()
    {
        if (saveManager && dialog)
            return true;
        VezozEngine::Debug::LogError(mrt::Str(kNotWired));
        return false;
    }

    namespace
    {
        // The busy overlay over the slots while a delete runs.
        void ShowBusy(bool shown)
        {
            // Without a running panel host or an overlay panel this does nothing, and the delete
            // goes on without the overlay.
            if (const mrt::Ref<IPanelHost> panels = RunningGame::Panels())
                if (const mrt::Ref<IOverlayPanel> overlay = panels->GetPanel<IOverlayPanel>())
                    overlay->SetShown(shown, !shown);
        }
    }

    void SaveSlotController::DeleteSelected()
    {
        if (!selected || !Ready())
            return;
        const mrt::WeakRef<SaveSlotController> weak(mrt::Ref<SaveSlotController>(this));
        // Goes up before the delete starts, since a store that answers at once would run the
        // callbacks, and their hiding of the overlay, inside DeleteSlot.
        ShowBusy(true);
        DeleteSlot(
            selected->slotKey,
            [weak] {
                // The overlay comes down before the controller is looked up; the other way round,
                // a controller that has gone would leave it over the screen.
                ShowBusy(false);
                mrt::Ref<SaveSlotController> c = weak.Lock();
                if (!c)
                    return;
                // The emptied slot goes to the cloud copy too before the list shows it.
                if (auto* manager = dynamic_cast<SaveManager*>(c->saveManager.Get()))
                    manager->Flush([weak] {
                        if (mrt::Ref<SaveSlotController> again = weak.Lock())
                            again->Refresh();
                    }, true);
                else
                {
                    // Another kind of store is flushed without a callback, so the list is
                    // refreshed straight after.
                    c->saveManager->Flush();
                    c->Refresh();
                }
            },
            [weak](mrt::Ref<mrt::String> message) {
                ShowBusy(false);
                mrt::Ref<SaveSlotController> c = weak.Lock();
                if (!c)
                    return;
                // The list is refreshed on failure too: the metadata entry was blanked before the
                // chain began, and some of the texts may already be empty.
                c->Refresh();
                VezozEngine::Debug::LogError(mrt::Str(kDeleteFailedPrefix + (message ? mrt::ToUtf8(message) : std::string())));
            });
    }

    // Blanks the metadata entry, then overwrites the slot text and its four parts with empty text
    // one after another. The store must be set, which DeleteSelected checks through Ready. Exactly
    // which texts are emptied after a failure depends on the step: a failure at k = 2 leaves the
    // slot text and part 1 emptied, and parts 2 to 4 are not reached or not confirmed.
    void SaveSlotController::DeleteSlot(const mrt::Ref<mrt::String>& key, mrt::Function<void()> done, SlotFailedCallback failed)
    {
        saveManager->Write(key, mrt::Str(""), true);
        auto next = std::make_shared<mrt::Function<void(int32_t)>>();
        // The chain holds the store itself, not the controller, so a delete under way can finish
        // after the controller has gone.
        const mrt::Ref<ISaveStore> store = saveManager;
        // Slot text first, then parts 1 to 4; the first failure ends the chain.
        *next = [store, key, done, failed, weakNext = std::weak_ptr(next)](int32_t k) {
            // Steps 0 to 4 write, so 5 means that all five texts were stored.
            if (k == 5)
            {
                if (done)
                    done();
                return;
            }
            const mrt::Ref<mrt::String> target = k == 0 ? key : SlotPartKey(key, k);
            // The function knows itself only weakly, since a strong reference inside it would form
            // a cycle and never be freed. The success callback takes a strong one, which carries
            // the chain over to the next step.
            const std::shared_ptr<mrt::Function<void(int32_t)>> self = weakNext.lock();
            store->SaveSlot(
                target, mrt::Str(""),
                [self, k] {
                    if (self)
                        (*self)(k + 1);
                },
                [failed](mrt::Ref<mrt::String> message, bool) {
                    if (failed)
                        failed(message);
                });
        };
        // The chain holds itself until its last step.
        auto keep = next;
        (*next)(0);
        (void)keep;
    }

    void SaveSlotController::Export()
    {
        if (!Ready())
            return;
        // The mode is set before the load starts. A store that answers at once could otherwise
        // have its code or error screen replaced by the exporting one.
        dialog->SetMode(SaveTransferDialog::Exporting);
        const mrt::WeakRef<SaveSlotController> weak(mrt::Ref<SaveSlotController>(this));
        LoadPackage(
            selected ? selected->slotKey : nullptr,
            [weak](mrt::Ref<SaveSlotPackage> p) {
                if (mrt::Ref<SaveSlotController> c = weak.Lock())
                    c->Upload(p);
            },
            [weak](mrt::Ref<mrt::String> m) {
                if (mrt::Ref<SaveSlotController> c = weak.Lock())
                    c->ShowExportError(m);
            });
    }

    // Loads the slot text first, then the parts, and builds the package once the last part has
    // answered. Only a failure of the slot text or of a redirect reaches `failed`; a part that
    // cannot be loaded is left out.
    void SaveSlotController::LoadPackage(const mrt::Ref<mrt::String>& key, mrt::Function<void(mrt::Ref<SaveSlotPackage>)> onPackage, SlotFailedCallback failed)
    {
        const mrt::WeakRef<SaveSlotController> weak(mrt::Ref<SaveSlotController>(this));
        saveManager->LoadSlot(
            key,
            [weak, key, onPackage, failed](mrt::Ref<mrt::String> text, int32_t source) {
                mrt::Ref<SaveSlotController> c = weak.Lock();
                if (!c)
                    return;
                auto load = std::make_shared<PartsLoad>();
                load->failed = failed;
                // `load` owns `done`, so `done` may hold `load` only weakly or neither would be
                // freed. The part callbacks keep it alive until `done` has run.
                const std::weak_ptr<PartsLoad> weakLoad = load;
                load->done = [weak, key, text, onPackage, weakLoad] {
                    mrt::Ref<SaveSlotController> again = weak.Lock();
                    const std::shared_ptr<PartsLoad> l = weakLoad.lock();
                    if (!again || !l)
                        return;
                    // Metadata and main text come from the key that was asked for, even when a
                    // redirect made the parts come from another slot.
                    auto package = mrt::New<SaveSlotPackage>();
                    package->metadata = again->saveManager->Read(key);
                    package->mainText = text;
                    package->part1 = l->parts[0];
                    package->part2 = l->parts[1];
                    package->part3 = l->parts[2];
                    package->part4 = l->parts[3];
                    if (onPackage)
                        onPackage(package);
                };
                c->LoadParts(key, load, source);
            },
            failed, 0, true);
    }

    // Settles which slot the parts belong to, then starts at part 1. An ordinary key is used as it
    // is; the redirect key is first resolved to the slot named in its text.
    void SaveSlotController::LoadParts(const mrt::Ref<mrt::String>& key, const std::shared_ptr<PartsLoad>& load, int32_t source)
    {
        if (!IsSlotKey(key, SaveManager::kRedirectSlotKey))
        {
            load->key = key;
            load->source = source;
            LoadPart(load, 1);
            return;
        }
        // The special slot's parts are those of the slot its text names.
        const mrt::WeakRef<SaveSlotController> weak(mrt::Ref<SaveSlotController>(this));
        saveManager->LoadSlot(
            key,
            [weak, load, source](mrt::Ref<mrt::String> text, int32_t) {
                mrt::Ref<SaveSlotController> c = weak.Lock();
                if (!c)
                    return;
                const mrt::Ref<SaveSlotMetadata> named = ParseMetadata(text);
                // Refusing a redirect that names itself limits this to one hop: the key passed on
                // below is not the redirect key, so the next call goes straight to the parts.
                if (!named || IsBlankSlotText(named->slotKey) || IsSlotKey(named->slotKey, SaveManager::kRedirectSlotKey))
                {
                    if (load->failed)
                        load->failed(mrt::Str(kSelfRedirect));
                    return;
                }
                c->LoadParts(named->slotKey, load, source);
            },
            load->failed, 0, true);
    }

    // Loads part k and calls itself for k + 1, so the parts arrive in order and 5 ends the run.
    void SaveSlotController::LoadPart(const std::shared_ptr<PartsLoad>& load, int32_t k)
    {
        if (k == 5)
        {
            if (load->done)
                load->done();
            return;
        }
        const mrt::WeakRef<SaveSlotController> weak(mrt::Ref<SaveSlotController>(this));
        const auto next = [weak, load, k] {
            if (mrt::Ref<SaveSlotController> c = weak.Lock())
                c->LoadPart(load, k + 1);
        };
        saveManager->LoadSlot(
            SlotPartKey(load->key, k),
            [load, k, next](mrt::Ref<mrt::String> text, int32_t) {
                // A blank text leaves the entry null, the same result as a failed load.
                if (!IsBlankSlotText(text))
                    load->parts[static_cast<size_t>(k - 1)] = text;
                next();
            },
            [next](mrt::Ref<mrt::String>) { next(); }, load->source, true);
    }

    void SaveSlotController::Upload(const mrt::Ref<SaveSlotPackage>& package)
    {
        // A missing request component is reported with the same message as a missing package.
        if (!package || !webRequests)
            return ShowExportError(mrt::Str(kNoPackage));
        const mrt::WeakRef<SaveSlotController> weak(mrt::Ref<SaveSlotController>(this));
        webRequests->Post(package, mrt::Action<mrt::Ref<mrt::String>>::FromCallable([weak](mrt::Ref<mrt::String> code) {
                              if (mrt::Ref<SaveSlotController> c = weak.Lock(); c && c->dialog)
                              {
                                  c->dialog->SetMode(SaveTransferDialog::ShowCode);
                                  c->dialog->SetCode(code);
                              }
                          }),
                          mrt::Action<mrt::Ref<mrt::String>>::FromCallable([weak](mrt::Ref<mrt::String> m) {
                              if (mrt::Ref<SaveSlotController> c = weak.Lock())
                                  c->ShowExportError(m);
                          }));
    }

    void SaveSlotController::ShowExportError(const mrt::Ref<mrt::String>& text)
    {
        // Logged before the dialog check, so the error is on record even where no dialog can show
        // it.
        VezozEngine::Debug::Log(mrt::Str(kExportErrorPrefix + (text ? mrt::ToUtf8(text) : std::string())));
        if (!dialog)
            return;
        dialog->SetMode(SaveTransferDialog::ExportFailed);
        dialog->SetMessage(text);
    }

    // Normalises the code in place as well as checking it: spaces at the ends go and a missing
    // prefix is put in front. The length is measured after that, so a code typed without its
    // prefix passes when prefix and typed text together reach kCodeLength. On false the text may
    // already have been changed.
    bool SaveSlotController::IsValidCode(mrt::Ref<mrt::String>& text)
    {
        if (!text)
            return false;
        text = text->Trim();
        if (text->Length() == 0)
            return false;
        if (!text->StartsWith(SaveTransferRequests::kCodePrefix))
            text = mrt::Str(std::u16string(SaveTransferRequests::kCodePrefix) + std::u16string(text->View()));
        return text->Length() == SaveTransferRequests::kCodeLength;
    }

    void SaveSlotController::FetchByCode(const mrt::Ref<mrt::String>& text)
    {
        // A copy, because IsValidCode rewrites its argument; the error message below still quotes
        // the text as it was typed.
        mrt::Ref<mrt::String> code = text;
        if (!IsValidCode(code) || !webRequests)
            return ShowImportError(mrt::Str(std::u16string(kInvalidCodePrefix) + (text ? std::u16string(text->View()) : std::u16string())));
        const mrt::WeakRef<SaveSlotController> weak(mrt::Ref<SaveSlotController>(this));
        webRequests->Get(code, mrt::Action<mrt::Ref<SaveSlotPackage>>::FromCallable([weak](mrt::Ref<SaveSlotPackage> p) {
                             if (mrt::Ref<SaveSlotController> c = weak.Lock())
                                 c->ShowDownload(p);
                         }),
                         mrt::Action<mrt::Ref<mrt::String>>::FromCallable([weak](mrt::Ref<mrt::String> m) {
                             if (mrt::Ref<SaveSlotController> c = weak.Lock())
                                 c->ShowImportError(m);
                         }));
        // The answer may already be in (a local service answers at once).
        if (dialog && dialog->mode == SaveTransferDialog::EnterCode)
            dialog->SetMode(SaveTransferDialog::Importing);
    }

    // Turns blank text and text the deserializer throws on into the same null, so callers have one
    // case to handle.
    mrt::Ref<SaveSlotMetadata> SaveSlotController::ParseMetadata(const mrt::Ref<mrt::String>& text)
    {
        if (IsBlankSlotText(text))
            return nullptr;
        try
        {
            return mrt::As<SaveSlotMetadata>(jsonser::JsonSerializer().Deserialize(mrt::ToUtf8(text), mrt::TypeOf<SaveSlotMetadata>::Get()));
        }
        catch (...)
        {
            return nullptr;
        }
    }

    void SaveSlotController::ShowDownload(const mrt::Ref<SaveSlotPackage>& package)
    {
        // A downloaded metadata text that does not parse writes nothing.
        if (!Ready())
            return;
        const mrt::Ref<SaveSlotMetadata> incoming = package ? ParseMetadata(package->metadata) : nullptr;
        if (!incoming)
            return ShowImportError(mrt::Str(kUnreadableDownload));
        // Read afresh from the store rather than taken from `selected`. An empty slot's blank
        // entry parses to null, and the dialog then gets no other slot.
        const mrt::Ref<SaveSlotMetadata> existing = selected ? ParseMetadata(saveManager->Read(selected->slotKey)) : nullptr;
        if (!dialog)
            return;
        dialog->SetMode(SaveTransferDialog::ConfirmImport);
        dialog->SetDownload(package);
        dialog->SetSlot(incoming);
        dialog->SetOtherSlot(existing);
    }

    void SaveSlotController::ShowImportError(const mrt::Ref<mrt::String>& text)
    {
        if (!dialog)
            return;
        dialog->SetMode(SaveTransferDialog::ImportFailed);
        dialog->SetMessage(text);
    }

    // Writes the package into the slot and asks for it to be loaded only after the last part is
    // stored. `option` is passed on inverted: true records the save with `imported` false, and
    // false records it with true.
    void SaveSlotController::Import(const mrt::Ref<mrt::String>& key, const mrt::Ref<SaveSlotPackage>& package, bool option)
    {
        if (!Ready())
            return;
        VezozEngine::Debug::Log(mrt::Str(kImportLine));
        const mrt::WeakRef<SaveSlotController> weak(mrt::Ref<SaveSlotController>(this));
        WritePackage(
            key, package, !option,
            [weak, key] {
                if (mrt::Ref<SaveSlotController> c = weak.Lock(); c && c->loadSlot)
                    c->loadSlot(key);
            },
            // A slot written half-way is not loaded: the list shows what is there.
            [weak](mrt::Ref<mrt::String> message) {
                VezozEngine::Debug::LogError(mrt::Str(kImportFailedPrefix + (message ? mrt::ToUtf8(message) : std::string())));
                if (mrt::Ref<SaveSlotController> c = weak.Lock())
                    c->Refresh();
            });
    }

    // Stores a package under `key`: metadata entry, main text, then the parts. Metadata that does
    // not parse is turned down before anything is written.
    void SaveSlotController::WritePackage(const mrt::Ref<mrt::String>& key, const mrt::Ref<SaveSlotPackage>& package, bool flag,
                                          mrt::Function<void()> done, SlotFailedCallback failed)
    {
        const mrt::Ref<SaveSlotMetadata> metadata = package ? ParseMetadata(package->metadata) : nullptr;
        if (!metadata)
        {
            if (failed)
                failed(mrt::Str(kUnreadableDownload));
            return;
        }
        // The package still carries the key of the slot it was exported from; the metadata has to
        // name the slot it now goes to.
        metadata->slotKey = key;
        auto parts = std::make_shared<std::array<mrt::Ref<mrt::String>, 4>>();
        const mrt::Ref<mrt::String>* given[4] = {&package->part1, &package->part2, &package->part3, &package->part4};
        // All texts are retargeted before the first write, and the shared array keeps them alive
        // through the chain of callbacks.
        for (size_t k = 0; k < 4; ++k)
            (*parts)[k] = RetargetSave(*given[k], key, flag);
        const mrt::Ref<mrt::String> main = RetargetSave(package->mainText, key, flag);
        saveManager->Write(key, mrt::Str(jsonser::JsonSerializer().Serialize(metadata)), true);
        const mrt::WeakRef<SaveSlotController> weak(mrt::Ref<SaveSlotController>(this));
        // The parts begin only when the main text is stored, so a failure here leaves the slot's
        // old parts untouched.
        saveManager->SaveSlot(
            key, main ? main : mrt::Str(""),
            [weak, key, parts, done, failed] {
                if (mrt::Ref<SaveSlotController> c = weak.Lock())
                    c->WriteParts(key, parts, 1, done, failed);
            },
            [failed](mrt::Ref<mrt::String> message, bool) {
                if (failed)
                    failed(message);
            });
    }

    // Writes part k, then calls itself for k + 1; 5 means all four are stored. The first failure
    // ends the chain, and parts already written stay.
    void SaveSlotController::WriteParts(const mrt::Ref<mrt::String>& key, std::shared_ptr<std::array<mrt::Ref<mrt::String>, 4>> parts, int32_t k,
                                        mrt::Function<void()> done, SlotFailedCallback failed)
    {
        if (k == 5)
        {
            if (done)
                done();
            return;
        }
        const mrt::Ref<mrt::String> text = (*parts)[static_cast<size_t>(k - 1)];
        const mrt::WeakRef<SaveSlotController> weak(mrt::Ref<SaveSlotController>(this));
        saveManager->SaveSlot(
            SlotPartKey(key, k), text ? text : mrt::Str(""),
            [weak, key, parts, k, done, failed] {
                if (mrt::Ref<SaveSlotController> c = weak.Lock())
                    c->WriteParts(key, parts, k + 1, done, failed);
            },
            [failed](mrt::Ref<mrt::String> message, bool) {
                if (failed)
                    failed(message);
            });
    }

    // Makes a save text belong to `key` and marks whether it was imported. With key "b" and flag
    // true, {"slotKey":"a","options":{"x":1}} becomes
    // {"slotKey":"b","options":{"x":1,"imported":true}}. Blank text comes back unchanged.
    mrt::Ref<mrt::String> SaveSlotController::RetargetSave(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& key, bool flag)
    {
        if (IsBlankSlotText(text))
            return text;
        // With exceptions turned off, malformed text gives a discarded value to test for. The
        // ordered type keeps the fields in the order they came in.
        nlohmann::ordered_json record = nlohmann::ordered_json::parse(mrt::ToUtf8(text), nullptr, false);
        // A part that is no record stays as it came.
        if (record.is_discarded() || !record.is_object())
            return text;
        const std::string slot = key ? mrt::ToUtf8(key) : std::string();
        record["slotKey"] = slot;
        // The nested record is retargeted where there is one; none is made up.
        if (const auto nested = record.find("progress"); nested != record.end() && nested->is_object())
            (*nested)["slotKey"] = slot;
        // Indexing adds a null entry when there are no options yet. The check below turns that, or
        // any other value that is not an object, into an empty object; existing options are kept.
        nlohmann::ordered_json& options = record["options"];
        if (!options.is_object())
            options = nlohmann::ordered_json::object();
        options["imported"] = flag;
        return mrt::Str(record.dump());
    }

    // Makes these fields and the two start-up methods known to reflection under the given names.
    // The strings are separate from the C++ names, so renaming a member does not change them. The
    // store and the callbacks are not bound here.
    void SaveSlotController::Bind(mrt::ClassBuilder<SaveSlotController>& c)
    {
        c.Field("slotMenu", &SaveSlotController::slotMenu);
        c.Field("dialog", &SaveSlotController::dialog);
        c.Field("webRequests", &SaveSlotController::webRequests);
        c.Method("Awake", &SaveSlotController::Awake);
        c.Method("Start", &SaveSlotController::Start);
    }

    void RegisterSaveSlotControllerClasses(mrt::Assembly& a) { a.Register<SaveSlotController>("Game", "SaveSlotController"); }
}
