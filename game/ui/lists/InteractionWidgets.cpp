/*
 * Glue between small UI parts and whatever listens to them. A drag is turned into a point and
 * raised through one of two events; a click on a slot button looks up the scene's host and hands
 * it the bound slot; the grade list pairs its chips with the known genres by index and gives each
 * chip it shows its grade. The layout works on a rect it caches in Awake, so Awake has to run
 * before SetState.
 */
#include "game/ui/lists/InteractionWidgets.h"

#include "game/foundation/ui/WidgetParts.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/SaveManager.h"
#include "game/ui/lists/GenreViews.h"
#include "managed/engine/Object.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/EventSystems/EventData.h"

namespace Game
{
    namespace VE = VezozEngine;
    using WidgetParts::Required;

    // Ids are compared by their text, so two separate records of one genre match. Two nulls count
    // as the same through the pointer test; a null against a record does not, and neither do two
    // different records when either lacks an id.
    bool IsSameGenre(const GameGenreType* a, const GameGenreType* b)
    {
        if (a == b)
            return true;
        return a && b && a->id && b->id && a->id->View() == b->id->View();
    }

    DragPositionRelay::DragPositionRelay() : onDrag(mrt::New<PositionEvent>()), onEndDrag(mrt::New<PositionEvent>()) {}

    VE::Vector2 DragPositionRelay::GetLocalPoint(const mrt::Ref<VE::UI::PointerEventData>& eventData)
    {
        VE::Vector2 local(0.0f, 0.0f);
        if (!eventData || !eventData->dragging)
            return local;
        const mrt::Ref<VE::Transform> parent = get_transform()->get_parent();
        const mrt::Ref<VE::RectTransform> parentRect = mrt::As<VE::RectTransform>(parent);
        // A parent that is no RectTransform and a failed conversion both end in a fresh zero, so
        // nothing half written to local gets out. Listeners cannot tell this from a real (0, 0).
        if (!parentRect || !VE::RectTransformUtility::ScreenPointToLocalPointInRectangle(parentRect, eventData->position, nullptr, &local))
            return VE::Vector2(0.0f, 0.0f);
        return local;
    }

    void DragPositionRelay::OnDrag(const mrt::Ref<VE::UI::PointerEventData>& eventData)
    {
        if (onDrag)
            onDrag->Invoke(GetLocalPoint(eventData));
    }

    void DragPositionRelay::OnEndDrag(const mrt::Ref<VE::UI::PointerEventData>& eventData)
    {
        if (onEndDrag)
            onEndDrag->Invoke(GetLocalPoint(eventData));
    }

    void DragPositionRelay::Bind(mrt::ClassBuilder<DragPositionRelay>& c)
    {
        c.Field("onDrag", &DragPositionRelay::onDrag);
        c.Field("onEndDrag", &DragPositionRelay::onEndDrag);
        c.Method("GetLocalPoint", &DragPositionRelay::GetLocalPoint, {"eventData"});
    }

    void GenreGradeList::Show(const mrt::Ref<Grades>& grades, const mrt::Ref<Genres>& allowed)
    {
        get_gameObject()->SetActive(bool(grades));
        if (!grades)
            return;
        const mrt::Ref<Genres> all = Required(genres).GetAll();
        for (int32_t i = 0; i < all->Count(); ++i)
        {
            // A genre's index is also its chip's index, so the walk ends where the chips do.
            if (!rows || i >= rows->Count() || !(*rows)[i])
                break;
            GenreChip& chip = *(*rows)[i];
            const mrt::Ref<GameGenreType>& genre = (*all)[i];
            // A null allowed list leaves this false, so it hides the chips rather than permitting
            // every genre.
            bool isAllowed = false;
            if (allowed)
                for (const mrt::Ref<GameGenreType>& g : *allowed)
                    isAllowed = isAllowed || IsSameGenre(g.Get(), genre.Get());
            chip.get_gameObject()->SetActive(isAllowed);
            if (!isAllowed)
                continue;
            // Stays null when no entry matches, which the chip takes as ungraded. The loop does
            // not stop at a match, so of several entries with one id the last wins.
            mrt::Ref<mrt::String> grade;
            for (const auto& entry : *grades)
                if (IsSameGenre(entry.Key.Get(), genre.Get()))
                    grade = entry.Value;
            chip.Show(genre, grade);
        }
    }

    void GenreGradeList::Hide() { get_gameObject()->SetActive(false); }

    void SlotMenuButton::BindSlot(const mrt::Ref<SaveSlotMetadata>& value)
    {
        // Stored before the test, so binding null also silences a handler bound earlier: OnClick
        // reads the slot at click time and returns without one.
        slot = value;
        if (!slot || !button)
            return;
        // A strong reference in the handler would let the button keep this object alive. With a
        // weak one, a click after the object is gone does nothing.
        const mrt::WeakRef<SlotMenuButton> self(mrt::Ref<SlotMenuButton>(this));
        button->BindClick(ButtonWidget::Handler::FromCallable([self] {
            if (const mrt::Ref<SlotMenuButton> held = self.Lock())
                held->OnClick();
        }));
    }

    void SlotMenuButton::OnClick()
    {
        if (!slot)
            return;
        const mrt::Ref<SaveSlotMenuHost> controller =
            mrt::As<SaveSlotMenuHost>(VE::Object::FindObjectOfType(mrt::TypeOf<SaveSlotMenuHost>::Get()->GetTypeObject()));
        if (controller)
            controller->OpenMenu(slot, true);
    }

    void SlotMenuButton::Bind(mrt::ClassBuilder<SlotMenuButton>& c)
    {
        c.Field("owner", &SlotMenuButton::owner);
        c.Field("button", &SlotMenuButton::button);
        c.Method("BindSlot", &SlotMenuButton::BindSlot, {"slot"});
        c.Method("OnClick", &SlotMenuButton::OnClick);
    }

    void GenreGradeList::Bind(mrt::ClassBuilder<GenreGradeList>& c)
    {
        c.Field("rows", &GenreGradeList::rows);
        c.Method("Hide", &GenreGradeList::Hide);
    }

    void TwoStateLayout::Awake() { rect = mrt::As<VE::RectTransform>(get_transform()); }

    void TwoStateLayout::SetState(bool on)
    {
        VE::RectTransform& target = Required(rect);
        // Read, change one axis, write back, so the other axes survive: with onX 40, a position of
        // (5, 7, 0) becomes (40, 7, 0).
        VE::Vector3 position = target.get_localPosition();
        position.x = on ? onX : offX;
        target.set_localPosition(position);
        VE::Vector2 size = target.get_sizeDelta();
        size.x = on ? onWidth : offWidth;
        target.set_sizeDelta(size);
    }

    void TwoStateLayout::Bind(mrt::ClassBuilder<TwoStateLayout>& c)
    {
        c.Field("onX", &TwoStateLayout::onX);
        c.Field("onWidth", &TwoStateLayout::onWidth);
        c.Field("offX", &TwoStateLayout::offX);
        c.Field("offWidth", &TwoStateLayout::offWidth);
        c.Method("Awake", &TwoStateLayout::Awake);
        c.Method("SetState", &TwoStateLayout::SetState, {"on"});
    }

    void RegisterInteractionWidgetClasses(mrt::Assembly& a)
    {
        a.Register<PositionEvent>("Game", "PositionEvent").Serializable();
        a.Register<DragPositionRelay>("Game", "DragPositionRelay");
        a.Register<SaveSlotMenuHost>("Game", "SaveSlotMenuHost");
        a.Register<SlotMenuButton>("Game", "SlotMenuButton");
        a.Register<GenreGradeList>("Game", "GenreGradeList");
        a.Register<TwoStateLayout>("Game", "TwoStateLayout");
    }
}
