#pragma once

// Small widgets with a little behaviour of their own: a button that also
// reports where it is dragged, the button that opens a save slot's menu, the
// genre grade list of a platform row and a layout that switches between two
// x positions and widths.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/model/data/KnowledgeService.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Events/VezozEvent.h"
#include "managed/ui/EventSystems/EventInterfaces.h"

namespace VezozEngine
{
    class RectTransform;
}

namespace Game
{
    class SaveSlotMetadata;
    class GameGenreType;
    class GameGenres;
    class GenreChip;

    // An event with one position.
    class PositionEvent final : public VezozEngine::Events::VezozEvent<VezozEngine::Vector2>
    {
        MRT_CLASS(PositionEvent, VezozEngine::Events::VezozEvent<VezozEngine::Vector2>)
    };

    class DragPositionRelay final : public ButtonWidget, public VezozEngine::UI::IDragHandler, public VezozEngine::UI::IEndDragHandler
    {
        MRT_CLASS(DragPositionRelay, ButtonWidget)
    public:
        DragPositionRelay();

        mrt::Ref<PositionEvent> onDrag;
        mrt::Ref<PositionEvent> onEndDrag;

        // The pointer in the parent's local space while it drags, else (0, 0).
        VezozEngine::Vector2 GetLocalPoint(const mrt::Ref<VezozEngine::UI::PointerEventData>& eventData);
        void OnDrag(const mrt::Ref<VezozEngine::UI::PointerEventData>& eventData) override;
        // The event system still reports a drag during the end-drag call.
        void OnEndDrag(const mrt::Ref<VezozEngine::UI::PointerEventData>& eventData) override;

        static void Bind(mrt::ClassBuilder<DragPositionRelay>& c);
    };

    // The scene's save-slot controller as the slot buttons reach it: it opens
    // the menu of one slot.
    class SaveSlotMenuHost : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(SaveSlotMenuHost, TallowinCommonCore::CommonBehaviour)
    public:
        // isEmpty: the menu of a free slot (only the import).
        virtual void OpenMenu(const mrt::Ref<SaveSlotMetadata>& slot, bool isEmpty) { (void)slot, (void)isEmpty; }
        static void Bind(mrt::ClassBuilder<SaveSlotMenuHost>&) {}
    };

    class SlotMenuButton final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(SlotMenuButton, TallowinCommonCore::CommonBehaviour)
    public:
        // Kept with the prefab; the button's own operations do not read it.
        mrt::Ref<mrt::Object> owner;
        mrt::Ref<ButtonWidget> button;

        // Without a slot only the kept slot is cleared. (Bind is the class's
        // registration, so the slot is bound under its own name.)
        void BindSlot(const mrt::Ref<SaveSlotMetadata>& slot);
        // Nothing before a slot is bound.
        void OnClick();
        const mrt::Ref<ButtonWidget>& get_Button() const { return button; }
        const mrt::Ref<SaveSlotMetadata>& get_Slot() const { return slot; }

        static void Bind(mrt::ClassBuilder<SlotMenuButton>& c);

    private:
        mrt::Ref<SaveSlotMetadata> slot;
    };

    class GenreGradeList final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(GenreGradeList, TallowinCommonCore::CommonBehaviour)
    public:
        using Grades = KnowledgeService::GenreTexts;
        using Genres = mrt::List<mrt::Ref<GameGenreType>>;

        mrt::Ref<GameGenres> genres;
        // One chip per genre, in the genres' order.
        mrt::Ref<mrt::List<mrt::Ref<GenreChip>>> rows;

        // No grades hide the list; a genre that is not allowed hides its chip.
        void Show(const mrt::Ref<Grades>& grades, const mrt::Ref<Genres>& allowed);
        void Hide();

        static void Bind(mrt::ClassBuilder<GenreGradeList>& c);
    };

    class TwoStateLayout final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(TwoStateLayout, TallowinCommonCore::CommonBehaviour)
    public:
        float onX = 0;
        float onWidth = 0;
        float offX = 0;
        float offWidth = 0;

        void Awake();
        // Only the x position and the width change.
        void SetState(bool on);

        static void Bind(mrt::ClassBuilder<TwoStateLayout>& c);

    private:
        mrt::Ref<VezozEngine::RectTransform> rect;
    };

    // The same genre: one object, or two with one id.
    bool IsSameGenre(const GameGenreType* a, const GameGenreType* b);

    void RegisterInteractionWidgetClasses(mrt::Assembly& assembly);
}
