#pragma once

// The headquarters' side rooms on the office panel: one entry per open room
// with its title, its head (portrait, name, a bar and a number), a slider for
// the room's share of its capacity and the resulting monthly amount. Moving
// a slider writes the share into the company's progress record; tapping an
// entry takes the office camera to its room; the entry of the room in view
// is highlighted.
//
// A room's head is the lab's running project (the labs' record's `LabProjectA`
// for the left room, `LabProjectB` for the right one): its icon, its name,
// its progress and its work done (total less remaining).

#include <cstdint>
#include <limits>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace injection
{
    class Container;
}

namespace TallowinCommonCore
{
    class Logger;
}

namespace VezozEngine
{
    class GameObject;
    class Transform;
    namespace UI
    {
        class Button;
        class Image;
        class Slider;
    }
    namespace TextMesh
    {
        class MTX_TextBase;
    }
}

namespace Game
{
    class AppRoot;
    class IGameSession;
    class ISpriteLookup;
    class LabelWithBadge;
    class OfficeView;
    class ResearchItem;

    class RoomPanelEntry final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(RoomPanelEntry, TallowinCommonCore::CommonBehaviour)
    public:
        using SliderCallback = mrt::Action<double>;

        RoomPanelEntry();

        mrt::Ref<ISpriteLookup> assetLookup;
        mrt::Ref<VezozEngine::UI::Button> button;
        mrt::Ref<VezozEngine::UI::Image> portrait;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        mrt::Ref<LabelWithBadge> valueText;
        mrt::Ref<VezozEngine::UI::Image> bar;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> titleText;
        // Three texts that always show the same amount.
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::TextMesh::MTX_TextBase>>> amountTexts;
        mrt::Ref<VezozEngine::UI::Slider> slider;
        // Shown while the entry is highlighted (the highlight's animator has
        // no player here).
        mrt::Ref<VezozEngine::GameObject> highlight;
        // Shown when the slider is set, hidden once no finger is down.
        mrt::Ref<VezozEngine::GameObject> bubble;
        // Which room the entry belongs to: the right room's kind marks right entries.
        mrt::Ref<mrt::String> kind;

        // The last refresh's values.
        mrt::Ref<mrt::String> cachedPortrait;
        mrt::Ref<mrt::String> cachedName;
        double cachedBar = std::numeric_limits<double>::quiet_NaN();
        double cachedValueSource = std::numeric_limits<double>::quiet_NaN();
        int64_t cachedAmount = std::numeric_limits<int64_t>::min();
        double cachedSliderPercent = std::numeric_limits<double>::quiet_NaN();
        double amount = 0;
        bool hasHead = false;
        bool highlighted = false;
        bool created = false;

        void Start();
        void Update();

        bool IsRight() const;
        void SetTitle(const mrt::Ref<mrt::String>& text);
        void SetName(const mrt::Ref<mrt::String>& text);
        // The number in the default decimal form.
        void SetValueText(double value);
        // Percent: the fill is value / 100.
        void SetBar(double percent);
        // The lookup's sprite for the name, else the one of that file name.
        void SetPortrait(const mrt::Ref<mrt::String>& fileName);
        void SetHead(ResearchItem* head);
        void SetAmount(double value);
        void RefreshAmountTexts();
        // The slider at percent / 100 (its listeners hear of it), the bubble shown.
        void SetSliderValue(double percent);
        // Every slider change calls back with the value in percent.
        void AddSliderListener(const mrt::Ref<SliderCallback>& callback);
        // The button's one listener.
        void SetButtonAction(const mrt::Ref<mrt::Action<>>& action);
        void SetHighlighted(bool on);
        void Show();
        void Hide();

        static void Bind(mrt::ClassBuilder<RoomPanelEntry>& c);
    };

    class RoomPanel final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(RoomPanel, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr int32_t kLeftRoom = 0;
        static constexpr int32_t kRightRoom = 2;

        RoomPanel();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<IGameSession> director;
        mrt::Ref<OfficeView> officeView;
        mrt::Ref<injection::Container> container;
        // One mark per room 0, 1 and 2, shown for the room in view.
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::GameObject>>> roomIndicator;
        mrt::Ref<AppRoot> appRoot;
        // Hidden when the panel is enabled; the entries are its copies.
        mrt::Ref<RoomPanelEntry> templateEntry;
        mrt::Ref<VezozEngine::Transform> entriesParent;
        mrt::Ref<RoomPanelEntry> leftEntry;
        mrt::Ref<RoomPanelEntry> rightEntry;

        void OnEnable();
        void EnsureLeftEntry();
        void EnsureRightEntry();
        void RefreshEntry(const mrt::Ref<RoomPanelEntry>& entry);
        void ApplyRoom(mrt::Nullable<int32_t> room);
        void Localize();
        void OnSliderChanged(const mrt::Ref<RoomPanelEntry>& entry, double percent);
        void FocusLeftRoom();
        void FocusRightRoom();
        const mrt::Ref<RoomPanelEntry>& get_LeftEntry() const { return leftEntry; }
        const mrt::Ref<RoomPanelEntry>& get_RightEntry() const { return rightEntry; }

        static void Bind(mrt::ClassBuilder<RoomPanel>& c);

    private:
        mrt::Ref<RoomPanelEntry> CreateEntry(double percent);
        void EnsureEntry(bool right);
        mrt::Ref<mrt::Action<>> languageHandler;
    };

    void RegisterRoomPanelClasses(mrt::Assembly& assembly);
}
