#pragma once

// One save slot on screen: the slot's name (only the special slot has one),
// its company, cash, audience, in-game date, office level icon and marker,
// and how long ago it was saved in the player's language. The menu button
// opens the slot's actions through the scene's slot menu host. The same
// entry shows slots inside the transfer dialog and the copy choice.
//
// SlotActionsPopup is that menu: export, import and delete, captioned in
// the current language, closed with the click sound.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/model/data/SaveManager.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/SoundService.h"
#include "game/ui/lists/InteractionWidgets.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/Color.h"

namespace VezozEngine
{
    class Sprite;
    namespace TextMesh
    {
        class MTX_CanvasText;
        class MTX_TextBase;
    }
    namespace UI
    {
        class Image;
    }
}

namespace TallowinCommonCore
{
    class Logger;
}

namespace Game
{
    class GameDate;

    class SaveSlotEntry final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(SaveSlotEntry, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr const char16_t* kSpecialSlotNameKey = u"slots_special_slot_name";
        static constexpr const char16_t* kAudiencePatternKey = u"slots_audience_pattern";
        static constexpr const char16_t* kDatePatternKey = u"slots_date_pattern";
        static constexpr const char16_t* kDateNote = u"save slot date: {0} year, {1} month, {2} week";
        static constexpr const char* kLevelError = "SaveSlotEntry: no level icon for office level ";

        SaveSlotEntry();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> companyNameText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> saveTimeText;
        mrt::Ref<VezozEngine::UI::Image> levelIcon;
        mrt::Ref<ButtonWidget> mainButton;
        mrt::Ref<ButtonWidget> menuButton;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> audienceText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> dateText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> moneyText;
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::Sprite>>> levelSprites;
        mrt::Ref<VezozEngine::Component> marker;
        VezozEngine::Color negativeColor{218.0f / 255.0f, 0.0f, 0.0f, 1.0f};
        VezozEngine::Color positiveColor{15.0f / 255.0f, 199.0f / 255.0f, 92.0f / 255.0f, 1.0f};
        mrt::Ref<SaveSlotMetadata> slot;

        const mrt::Ref<ButtonWidget>& get_MainButton() const { return mainButton; }
        const mrt::Ref<ButtonWidget>& get_MenuButton() const { return menuButton; }

        // Null changes nothing.
        void SetSlot(const mrt::Ref<SaveSlotMetadata>& metadata);
        void SetName(const mrt::Ref<mrt::String>& text);
        void SetCompanyName(const mrt::Ref<mrt::String>& text);
        void SetSaveTime(const mrt::Ref<mrt::String>& text);
        void SetAudience(int64_t audience);
        void SetMoney(double money);
        void SetDate(const mrt::Ref<GameDate>& date);
        // 1 .. the number of level sprites; another level logs and keeps the icon.
        void SetLevelIcon(int32_t level);
        void SetMarker(bool on);
        void OnMenuClicked();

        static void Bind(mrt::ClassBuilder<SaveSlotEntry>& c);
    };

    class SlotActionsPopup final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(SlotActionsPopup, TallowinCommonCore::CommonBehaviour)
    public:
        // The export and import words are the transfer dialog's titles too.
        static constexpr const char16_t* kExportKey = u"transfer_export";
        static constexpr const char16_t* kImportKey = u"transfer_import";
        static constexpr const char16_t* kDeleteKey = u"slots_delete";

        mrt::Ref<AppRoot> appRoot;
        mrt::Ref<ISoundService> sound;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> titleText;
        mrt::Ref<ButtonWidget> exportButton;
        mrt::Ref<ButtonWidget> importButton;
        mrt::Ref<ButtonWidget> deleteButton;
        mrt::Ref<ButtonWidget> cancelButton;
        mrt::Ref<ButtonWidget> closeButton;

        // A showing before its buttons woke waits for Start.
        void Start();
        void OnEnable();
        void Localize();
        void SetTitle(const mrt::Ref<mrt::String>& text);
        void Close();

        static void Bind(mrt::ClassBuilder<SlotActionsPopup>& c);

    private:
        mrt::Ref<mrt::Action<>> m_LanguageHandler;
        bool m_Started = false;
    };

    void RegisterSaveSlotEntryClasses(mrt::Assembly& assembly);
}
