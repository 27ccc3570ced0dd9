/*
 * Draws one save slot from its metadata and runs the popup with the actions for a slot. SetSlot is
 * the way in: it stores the metadata, passes the values through the setters and binds the menu
 * button, whose click hands the stored slot to the scene's SaveSlotMenuHost. Widgets that are not
 * assigned are skipped, so the same class serves layouts with fewer parts. The popup sets itself
 * up in OnEnable, which Start runs again once the buttons are ready.
 */
#include "game/ui/saves/SaveSlotEntry.h"

#include <string>

#include "Platform/ManagedRuntime/Format.h"
#include "game/foundation/core/GameDate.h"
#include "game/foundation/core/RelativeTimeText.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/root/LanguageChanges.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace
    {
        using VezozEngine::TextMesh::RtlTextSetter;

        mrt::Ref<mrt::String> EntryText(const char16_t* key) { return StaticHelpers::LocaGet(mrt::Str(key)); }

        void SetEntryText(const mrt::Ref<VezozEngine::TextMesh::MTX_TextBase>& text, const mrt::Ref<mrt::String>& value)
        {
            if (text)
                text->set_Text(value);
        }
    }

    SaveSlotEntry::SaveSlotEntry()
    {
        logger = TallowinCommonCore::Logger::For<SaveSlotEntry>();
        // Starts as an empty list, not null; until sprites are assigned, any level is out of range
        // in SetLevelIcon and logs an error.
        levelSprites = mrt::New<mrt::List<mrt::Ref<VezozEngine::Sprite>>>();
    }

    void SaveSlotEntry::SetName(const mrt::Ref<mrt::String>& text)
    {
        if (nameText)
            RtlTextSetter::SetCanvasText(nameText, text);
    }

    void SaveSlotEntry::SetCompanyName(const mrt::Ref<mrt::String>& text)
    {
        if (companyNameText)
            RtlTextSetter::SetCanvasText(companyNameText, text);
    }

    void SaveSlotEntry::SetSaveTime(const mrt::Ref<mrt::String>& text)
    {
        if (saveTimeText)
            RtlTextSetter::SetCanvasText(saveTimeText, text);
    }

    void SaveSlotEntry::SetAudience(int64_t audience)
    {
        // The shortened number goes into a localized pattern, so the words around it come from the
        // translation. The count passes through double, which is exact up to 2^53.
        SetEntryText(audienceText, mrt::Format(EntryText(kAudiencePatternKey), TextFormat::ShortNumber(static_cast<double>(audience))));
    }

    void SaveSlotEntry::SetMoney(double money)
    {
        if (!moneyText)
            return;
        moneyText->set_Text(TextFormat::ShortNumber(money));
        // Zero counts as positive: 0 takes positiveColor, -1 takes negativeColor.
        moneyText->set_Color(money >= 0 ? positiveColor : negativeColor);
    }

    void SaveSlotEntry::SetDate(const mrt::Ref<GameDate>& date)
    {
        if (!date)
            return;
        // The arguments go in as year, month, week. A translation may reorder {0}, {1} and {2} but
        // not change what each stands for; kDateNote says so in words.
        const mrt::Ref<mrt::String> pattern = StaticHelpers::LocaGetWithNote(mrt::Str(kDatePatternKey), mrt::Str(kDateNote));
        SetEntryText(dateText, mrt::Format(pattern, date->year, date->month, date->week));
    }

    void SaveSlotEntry::SetLevelIcon(int32_t level)
    {
        const int32_t count = levelSprites ? levelSprites->Count() : 0;
        // Levels count from 1, the list from 0: with 5 sprites, level 1 shows index 0 and level 5
        // index 4, while 0 and 6 are logged and leave the earlier icon.
        if (level < 1 || level > count)
        {
            logger->Error(mrt::Str(kLevelError + std::to_string(level)));
            return;
        }
        if (levelIcon)
            levelIcon->set_sprite((*levelSprites)[level - 1]);
    }

    void SaveSlotEntry::SetMarker(bool on)
    {
        if (VezozEngine::Object::op_Implicit(marker))
            marker->get_gameObject()->SetActive(on);
    }

    void SaveSlotEntry::SetSlot(const mrt::Ref<SaveSlotMetadata>& metadata)
    {
        // Null is stored too, before the return: the widgets keep what they showed, but a menu
        // click then finds no slot and does nothing.
        slot = metadata;
        if (!metadata)
            return;
        // Both sides are turned into UTF-8 strings, so the match is on the characters; a missing
        // key counts as an ordinary slot.
        const bool special = metadata->slotKey && mrt::ToUtf8(metadata->slotKey) == mrt::ToUtf8(mrt::Str(SaveManager::kRedirectSlotKey));
        SetName(special ? EntryText(kSpecialSlotNameKey) : mrt::Str(""));
        SetSaveTime(RelativeTimeText::ToRelativeText(mrt::DateTime(metadata->savedAt, mrt::DateTimeKind::Local)));
        SetCompanyName(metadata->companyName);
        SetAudience(metadata->fans);
        SetMoney(metadata->cash);
        SetDate(Company::WeeksToDate(metadata->weekCounter));
        SetLevelIcon(metadata->officeLevel);
        SetMarker(metadata->progressFlag);
        if (menuButton)
        {
            // Held weakly, so the button does not keep the entry alive and a click after the entry
            // is gone does nothing. The handler carries no metadata; OnMenuClicked reads slot at
            // the time of the click.
            const mrt::WeakRef<SaveSlotEntry> weak(mrt::Ref<SaveSlotEntry>(this));
            menuButton->BindClick(ButtonWidget::Handler::FromCallable([weak] {
                if (mrt::Ref<SaveSlotEntry> e = weak.Lock())
                    e->OnMenuClicked();
            }));
        }
    }

    void SaveSlotEntry::OnMenuClicked()
    {
        if (!slot)
            return;
        // The host is looked up by its base type at the click, so the entry needs no reference to
        // the controller behind it. False means the slot is not empty.
        if (const mrt::Ref<SaveSlotMenuHost> host = VezozEngine::Object::FindObjectOfType<SaveSlotMenuHost>())
            host->OpenMenu(slot, false);
    }

    void SaveSlotEntry::Bind(mrt::ClassBuilder<SaveSlotEntry>& c)
    {
        c.Field("nameText", &SaveSlotEntry::nameText);
        c.Field("companyNameText", &SaveSlotEntry::companyNameText);
        c.Field("saveTimeText", &SaveSlotEntry::saveTimeText);
        c.Field("levelIcon", &SaveSlotEntry::levelIcon);
        c.Field("mainButton", &SaveSlotEntry::mainButton);
        c.Field("menuButton", &SaveSlotEntry::menuButton);
        c.Field("audienceText", &SaveSlotEntry::audienceText);
        c.Field("dateText", &SaveSlotEntry::dateText);
        c.Field("moneyText", &SaveSlotEntry::moneyText);
        c.Field("levelSprites", &SaveSlotEntry::levelSprites);
        c.Field("marker", &SaveSlotEntry::marker);
        c.Field("negativeColor", &SaveSlotEntry::negativeColor);
        c.Field("positiveColor", &SaveSlotEntry::positiveColor);
    }

    void SlotActionsPopup::Start()
    {
        // Set before the call, because OnEnable uses it to get past its check for unready buttons.
        m_Started = true;
        OnEnable();
    }

    // The first showing can run this twice: on enable, if the buttons are ready, and again from
    // Start. One assigned button without its inner button puts off the whole setup. Later showings
    // run it in full, so the captions are renewed each time.
    void SlotActionsPopup::OnEnable()
    {
        // Shown with the scene, the popup wakes before its buttons have found their parts.
        if (!m_Started)
            for (const mrt::Ref<ButtonWidget>& b : {exportButton, importButton, deleteButton, cancelButton, closeButton})
                if (b && !b->get_button())
                    return;
        if (appRoot)
            ListenToLanguageChanges(*appRoot, m_LanguageHandler, this, &SlotActionsPopup::Localize);
        Localize();
        const mrt::WeakRef<SlotActionsPopup> weak(mrt::Ref<SlotActionsPopup>(this));
        // Only these two are bound here; export, import and delete just get their captions in this
        // class.
        for (const mrt::Ref<ButtonWidget>& b : {cancelButton, closeButton})
            if (b)
                b->BindClick(ButtonWidget::Handler::FromCallable([weak] {
                    if (mrt::Ref<SlotActionsPopup> p = weak.Lock())
                        p->Close();
                }));
    }

    // Also the handler for language changes, so an open popup is recaptioned at once. The title is
    // not touched and keeps the text last given to SetTitle.
    void SlotActionsPopup::Localize()
    {
        if (exportButton)
            exportButton->SetText(EntryText(kExportKey));
        if (importButton)
            importButton->SetText(EntryText(kImportKey));
        if (deleteButton)
            deleteButton->SetText(EntryText(kDeleteKey));
    }

    void SlotActionsPopup::SetTitle(const mrt::Ref<mrt::String>& text)
    {
        if (titleText)
            titleText->set_Text(text);
    }

    void SlotActionsPopup::Close()
    {
        if (sound)
            sound->PlayClick();
        // The popup is only deactivated, so showing it again goes through OnEnable.
        SetActiveIfChanged(mrt::Ref<VezozEngine::Component>(this), false);
    }

    void SlotActionsPopup::Bind(mrt::ClassBuilder<SlotActionsPopup>& c)
    {
        c.Field("appRoot", &SlotActionsPopup::appRoot);
        c.Field("sound", &SlotActionsPopup::sound);
        c.Field("titleText", &SlotActionsPopup::titleText);
        c.Field("exportButton", &SlotActionsPopup::exportButton);
        c.Field("importButton", &SlotActionsPopup::importButton);
        c.Field("deleteButton", &SlotActionsPopup::deleteButton);
        c.Field("cancelButton", &SlotActionsPopup::cancelButton);
        c.Field("closeButton", &SlotActionsPopup::closeButton);
        c.Method("Start", &SlotActionsPopup::Start);
        c.Method("OnEnable", &SlotActionsPopup::OnEnable);
    }

    void RegisterSaveSlotEntryClasses(mrt::Assembly& a)
    {
        a.Register<SaveSlotEntry>("Game", "SaveSlotEntry");
        a.Register<SlotActionsPopup>("Game", "SlotActionsPopup");
    }
}
