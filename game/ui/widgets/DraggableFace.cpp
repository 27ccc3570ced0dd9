/*
 * Moves staff faces between slots by drag and drop. The beginning of a drag records the face in
 * the static Current and raises an event, on which the slot holding that face either replaces it
 * with a copy or empties itself. A drop places the face in the new slot and so changes the slot
 * the face names; the end of the drag compares that slot with the home slot and either destroys
 * the face or places it again one frame later. Slot and face point at each other, and
 * StaffSlot::Place is where both sides are set together.
 */
#include "game/ui/widgets/DraggableFace.h"

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "Platform/Injection/Injectable.h"
#include "game/model/DirectorSeams.h"
#include "game/foundation/core/CoroutineKitRunner.h"
#include "game/foundation/ui/LiveObjects.h"
#include "game/model/company/Company.h"
#include "game/model/staff/Character.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/ui/EventSystems/EventData.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/EngineTypes.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "Platform/Injection/Container.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VezozEngine::TextMesh::RtlTextSetter;

    namespace
    {

        // One frame, then the face goes back to its slot.
        class SettleRoutine final : public corokit::ICoroutine
        {
        public:
            explicit SettleRoutine(mrt::Ref<DraggableFace> face) : face(std::move(face)) {}
            bool MoveNext() override
            {
                // The first call only asks for the wait that get_Current names; the second, a
                // frame later, does the work and ends the routine.
                if (step++ == 0)
                    return true;
                // The reference keeps the object's memory, but the engine may have destroyed the
                // face during the wait.
                if (IsLive(face))
                    face->Settle();
                return false;
            }
            float get_Current() override { return corokit::CoroutineScheduler::WaitForOneFrame; }
            void Dispose() override { step = 2; }
            void Reset() override { step = 0; }

        private:
            mrt::Ref<DraggableFace> face;
            int step = 0;
        };

        // Ids of 0 and below count as the first pointer, id 1 and up do not. Missing event data is
        // not a second finger either, so a caller that reads the data has to test it itself.
        bool SecondFinger(const mrt::Ref<VE::UI::PointerEventData>& eventData) { return eventData && eventData->pointerId > 0; }
    }

    // StaffSlot

    void StaffSlot::Awake()
    {
        // The argument true lets the search find a face on an inactive child as well.
        if (!IsLive(initialCard))
            initialCard = get_gameObject()->GetComponentInChildren<DraggableFace>(true);
        // A destroyed card can still be a non-null reference; turning it into nullptr here makes
        // the plain null test on the next line enough.
        face = IsLive(initialCard) ? initialCard : nullptr;
        SetOccupied(face != nullptr);
        HideHighlight();
    }

    void StaffSlot::Start()
    {
        // A second Start would otherwise subscribe the slot twice and overwrite the handlers
        // OnDestroy needs for the removal.
        if (startedHandler)
            return;
        // The events are static and outlive the slots. A strong reference in the handlers would
        // keep the slot alive for as long as it is subscribed.
        mrt::WeakRef<StaffSlot> weak{mrt::Ref<StaffSlot>(this)};
        startedHandler = mrt::Action<>::FromCallable([weak] {
            if (mrt::Ref<StaffSlot> self = weak.Lock(); self && IsLive(self))
                self->OnDragStarted();
        });
        endedHandler = mrt::Action<>::FromCallable([weak] {
            if (mrt::Ref<StaffSlot> self = weak.Lock(); self && IsLive(self))
                self->HideHighlight();
        });
        DraggableFace::add_DragStarted(startedHandler);
        DraggableFace::add_DragEnded(endedHandler);
    }

    void StaffSlot::OnDestroy()
    {
        // Removal needs the very delegates that Start added, which is why they are kept in fields.
        DraggableFace::remove_DragStarted(startedHandler);
        DraggableFace::remove_DragEnded(endedHandler);
    }

    // Emptying also lets go of the face but does not destroy it, as it may be the one being
    // dragged. Occupying leaves the face field to the caller; Place sets it right afterwards.
    void StaffSlot::SetOccupied(bool occupied)
    {
        isOccupied = occupied;
        if (IsLive(emptyIndicator))
            emptyIndicator->get_gameObject()->SetActive(!occupied);
        if (IsLive(occupiedIndicator))
            occupiedIndicator->SetActive(occupied);
        if (!occupied)
            face = nullptr;
    }

    void StaffSlot::HideHighlight()
    {
        if (IsLive(dropHighlight))
            dropHighlight->SetActive(false);
    }

    void StaffSlot::OnPointerEnter(const mrt::Ref<VE::UI::PointerEventData>& eventData)
    {
        // Without a drag in progress a pointer merely passing over the slot lights nothing.
        if (!SecondFinger(eventData) && DraggableFace::get_Current() && IsLive(dropHighlight))
            dropHighlight->SetActive(true);
    }

    void StaffSlot::OnPointerExit(const mrt::Ref<VE::UI::PointerEventData>& eventData)
    {
        if (!SecondFinger(eventData))
            HideHighlight();
    }

    // Runs in each subscribed slot for each drag; only the slot whose own face is the dragged
    // object, compared by identity, goes on.
    void StaffSlot::OnDragStarted()
    {
        const mrt::Ref<DraggableFace> dragged = DraggableFace::get_Current();
        if (!dragged || !IsLive(face) || dragged.Get() != face.Get())
            return;
        // A source slot keeps an identical face; the dragged one leaves.
        if (keepsOriginal)
            face = CreateCopy();
        else
            SetOccupied(false);
    }

    mrt::Ref<DraggableFace> StaffSlot::CreateCopy()
    {
        // OnBeginDrag raises its event before it moves, highlights or unblocks the face, so the
        // parent is still the one in the slot and the copy is cloned in its resting state.
        const mrt::Ref<VE::Transform> parent = face->get_transform()->get_parent();
        const mrt::Ref<VE::GameObject> clone =
            mrt::As<VE::GameObject>(VE::Object::Instantiate(face->get_gameObject(), parent, true));
        const mrt::Ref<DraggableFace> copy = IsLive(clone) ? clone->GetComponent<DraggableFace>() : nullptr;
        // Without a usable clone the slot goes on naming the dragged face, so it is not left
        // empty.
        if (!IsLive(copy))
            return face;
        if (container)
            container->Inject(copy);
        copy->director = face->director;
        // The slot fields are not serialized, so cloning does not carry them over. With both set
        // to this slot, OnEndDrag can tell a face that was dropped nowhere else.
        copy->slot = mrt::Ref<StaffSlot>(this);
        copy->homeSlot = mrt::Ref<StaffSlot>(this);
        // Comes after the director is set, because the setter looks the member up through it to
        // choose the portrait.
        copy->set_CharacterId(face->get_CharacterId());
        clone->set_name(face->get_gameObject()->get_name());
        return copy;
    }

    // Takes over a face from wherever it is: parent, rectangle, the face's own slot field, then
    // the panel's refresh and the shown name. It neither destroys nor moves a face already here;
    // OnDrop deals with that one first.
    void StaffSlot::Place(const mrt::Ref<DraggableFace>& placed, bool animate)
    {
        if (!IsLive(placed))
            return;
        SetOccupied(true);
        face = placed;
        mrt::Ref<VE::RectTransform> at = IsLive(anchor) ? anchor : get_CachedRectTransform();
        // The face caches its rect in Awake, so one that has not woken yet is reached through its
        // transform.
        mrt::Ref<VE::RectTransform> faceRect = placed->get_Rect() ? placed->get_Rect() : mrt::As<VE::RectTransform>(placed->get_transform());
        faceRect->SetParent(get_transform(), true);
        // The face covers the slot, whatever place it was laid out for
        // before (a row's cell, the drag): with no size of its own (the
        // placed face's size delta is zero) it is the slot's size.
        // Pivoted as the anchor is, the face lies on the anchor's rectangle.
        faceRect->set_anchorMin(VE::Vector2(0.0f, 0.0f));
        faceRect->set_anchorMax(VE::Vector2(1.0f, 1.0f));
        faceRect->set_pivot(at->get_pivot());
        placed->SetBlocksRaycasts(true);
        // The position is the world place of the pivot, so anchors and pivot are set first;
        // changing them afterwards would shift the face again.
        faceRect->set_position(at->get_position());
        placed->PlaceInSlot(mrt::Ref<StaffSlot>(this), animate);
        ShowStaff(placed->get_Character().Get());
    }

    // Unlike SetOccupied(false), this destroys the face's object too.
    void StaffSlot::ClearSlot()
    {
        if (IsLive(face))
            VE::Object::Destroy(face->get_gameObject());
        SetOccupied(false);
    }

    // Copies the portrait from the placed face instead of looking it up, so the face field has to
    // be set before the call. A null member clears both portrait and name.
    void StaffSlot::ShowStaff(Character* staff)
    {
        const bool shown = IsLive(face) && staff;
        if (IsLive(faceImage))
            faceImage->set_sprite(shown && IsLive(face->faceImage) ? face->faceImage->get_sprite() : nullptr);
        if (IsLive(nameText))
            RtlTextSetter::SetCanvasText(nameText, shown && staff->name ? staff->name : mrt::String::Empty());
    }

    void StaffSlot::OnDrop(const mrt::Ref<VE::UI::PointerEventData>& eventData)
    {
        mrt::Ref<DraggableFace> dragged = DraggableFace::get_Current();
        if (!dragged || SecondFinger(eventData))
            return;
        // A refused face keeps its slot and stays Current, so OnEndDrag still sends it back or
        // removes it.
        if (!acceptsDrops)
        {
            TallowinCommonCore::Logger::For<StaffSlot>()->Warning(get_gameObject()->get_name() + mrt::Str(kRefusedDrop));
            return;
        }
        HideHighlight();
        if (IsLive(face) && face.Get() != dragged.Get())
        {
            // Read before Place below overwrites it. Say X from slot 1 is dropped on slot 2, which
            // holds Y: X still names slot 1, although OnDragStarted emptied it, so Y is placed in
            // slot 1 and then X in slot 2. An ordinary slot that gets its own face back was
            // emptied the same way and skips this branch.
            const mrt::Ref<StaffSlot> source = dragged->slot;
            if (IsLive(source) && source->keepsOriginal)
                VE::Object::Destroy(face->get_gameObject());
            else if (IsLive(source))
                source->Place(face, true);
        }
        Place(dragged, true);
        DraggableFace::set_Current(nullptr);
    }

    // DraggableFace

    void DraggableFace::Awake()
    {
        rect = mrt::As<VE::RectTransform>(get_transform());
        canvasGroup = get_gameObject()->GetComponent<VE::CanvasGroup>();
    }

    void DraggableFace::set_CharacterId(const mrt::Ref<mrt::String>& id)
    {
        // Stored first, since get_Character searches by this field. An id that matches nobody
        // passes null to the sprite source.
        characterId = id;
        if (s_FaceSprites == nullptr || !IsLive(faceImage))
            return;
        mrt::Ref<Character> member = get_Character();
        faceImage->set_sprite(s_FaceSprites(member.Get()));
    }

    // Searches the company's staff anew on each call, so a member who left is no longer found;
    // null also when there is no director, company or staff list.
    mrt::Ref<Character> DraggableFace::get_Character()
    {
        const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        if (!company || !company->staff)
            return nullptr;
        for (const mrt::Ref<Character>& member : *company->staff)
        {
            if (member && mrt::String::Equals(member->id, characterId))
                return member;
        }
        return nullptr;
    }

    void DraggableFace::SetBlocksRaycasts(bool on)
    {
        if (IsLive(canvasGroup))
            canvasGroup->set_blocksRaycasts(on);
    }

    void DraggableFace::SetHighlight(bool on)
    {
        // Unlike the optional images, the highlight is required: a face without one throws as soon
        // as it is dragged.
        if (!highlight)
            mrt::ThrowNullReference();
        highlight->SetActive(on);
    }

    void DraggableFace::ReturnHome()
    {
        if (!homeSlot)
            mrt::ThrowNullReference();
        homeSlot->Place(mrt::Ref<DraggableFace>(this), true);
        rect->set_sizeDelta(VE::Vector2(0.0f, 0.0f));
    }

    void DraggableFace::PlaceInSlot(const mrt::Ref<StaffSlot>& target, bool animate)
    {
        slot = target;
        // A settle still waiting would place the face once more a frame later. The tag is shared
        // by all faces, so this stops whichever settle is pending.
        corokit::CoroutineScheduler::StopByTag(kSettleTag);
        if (IsLive(panelAnchor))
        {
            if (mrt::Ref<StaffAssignmentHost> host = panelAnchor->GetComponentInParent<StaffAssignmentHost>())
                host->RefreshAssignment(animate);
        }
        // With anchors stretched over the slot, the size is the slot's size plus this delta: in a
        // slot 80 wide, a leftover delta of 20 would make the face 100 wide.
        rect->set_sizeDelta(VE::Vector2(0.0f, 0.0f));
    }

    void DraggableFace::Settle()
    {
        // The slot is the new one after a drop, otherwise the one the face was taken from; placing
        // it there also brings it back from the drag layer and marks the slot occupied again.
        if (IsLive(slot))
            slot->Place(mrt::Ref<DraggableFace>(this), true);
        rect->set_sizeDelta(VE::Vector2(0.0f, 0.0f));
    }

    void DraggableFace::OnBeginDrag(const mrt::Ref<VE::UI::PointerEventData>& eventData)
    {
        // A face destroyed while it was dragged (its panel rebuilt under the
        // finger) never ends its drag: it holds up no other.
        if (SecondFinger(eventData) || (s_Current && IsLive(s_Current)))
            return;
        // Set before the event, because the slots' handlers read Current to find out whose face is
        // leaving.
        s_Current = mrt::Ref<DraggableFace>(this);
        TallowinCommonCore::CommonUtils::SafeInvoke(s_DragStarted.Handlers());
        // The dragged face lies under the pointer; if it caught the raycasts, the slot beneath
        // would get neither the hover nor the drop.
        SetBlocksRaycasts(false);
        if (dragLayer)
            get_transform()->SetParent(dragLayer->get_transform(), true);
        SetHighlight(true);
    }

    void DraggableFace::OnDrag(const mrt::Ref<VE::UI::PointerEventData>& eventData)
    {
        if (SecondFinger(eventData) || !eventData)
            return;
        // Uses the screen position as a world position, which relies on a canvas whose units are
        // pixels: a pointer at (640, 360) puts the pivot at (640, 360, 0).
        get_transform()->set_position(VE::Vector3(eventData->position.x, eventData->position.y, 0.0f));
    }

    void DraggableFace::OnEndDrag(const mrt::Ref<VE::UI::PointerEventData>& eventData)
    {
        if (SecondFinger(eventData))
            return;
        // Relies on a drop having been handled already, since Place is what changes the slot
        // field.
        if (VE::Object::op_Equality(mrt::Ref<VE::Object>(slot), mrt::Ref<VE::Object>(homeSlot)))
        {
            // A copy dragged back where it came from: the slot keeps its own.
            // The drag is over all the same, or no face could be dragged again.
            if (s_Current.Get() == this)
                s_Current = nullptr;
            VE::Object::Destroy(get_gameObject());
            return;
        }
        SetBlocksRaycasts(true);
        CoroutineKitRunner::Install();
        // The tag is what lets PlaceInSlot cancel the routine if the face is placed before the
        // frame is over.
        corokit::CoroutineScheduler::Run(std::make_shared<SettleRoutine>(mrt::Ref<DraggableFace>(this)), std::string(kSettleTag));
        // Cleared before the event, so that listeners to the end of the drag no longer see one in
        // progress.
        s_Current = nullptr;
        SetHighlight(false);
        TallowinCommonCore::CommonUtils::SafeInvoke(s_DragEnded.Handlers());
        rect->set_sizeDelta(VE::Vector2(0.0f, 0.0f));
    }

    void StaffSlot::Bind(mrt::ClassBuilder<StaffSlot>& c)
    {
        // Injected at run time and therefore kept out of the saved data. The occupied flag is not
        // bound at all: Awake derives it from the initial card.
        c.Field("container", &StaffSlot::container).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("emptyIndicator", &StaffSlot::emptyIndicator);
        c.Field("occupiedIndicator", &StaffSlot::occupiedIndicator);
        c.Field("initialCard", &StaffSlot::initialCard);
        c.Field("acceptsDrops", &StaffSlot::acceptsDrops)
            .Attr<VE::TooltipAttribute>(mrt::Str(u"Drops are refused, with a warning, when off."));
        c.Field("keepsOriginal", &StaffSlot::keepsOriginal)
            .Attr<VE::TooltipAttribute>(mrt::Str(
                u"Denote whether or not this slot is the one on the left hand side or the slot in the center. When dragging items from the left hand slots out, the original face remains in the slot, and a copy is dragged."));
        c.Field("anchor", &StaffSlot::anchor);
        c.Field("faceImage", &StaffSlot::faceImage);
        c.Field("dropHighlight", &StaffSlot::dropHighlight);
        c.Field("nameText", &StaffSlot::nameText);
        // The placed face and the slots a face names hold each other: bound
        // (never saved), they are let go when either's object goes, also
        // one that never woke (a row under a hidden area gets no OnDestroy).
        c.Field("face", &StaffSlot::face).NonSerialized();
        c.Method("Awake", &StaffSlot::Awake);
        c.Method("Start", &StaffSlot::Start);
        c.Method("OnDestroy", &StaffSlot::OnDestroy);
    }

    void DraggableFace::ShowWorkload(float fill)
    {
        // The engine's own truth test, false for a missing and for a destroyed image. A fill of
        // 0.25 shows a quarter of the bar.
        if (VE::Object::op_Implicit(workloadFill))
            workloadFill->set_fillAmount(fill);
    }

    void DraggableFace::Bind(mrt::ClassBuilder<DraggableFace>& c)
    {
        // The rect, canvas group and character id are not bound: Awake fetches the first two, and
        // the id is given through its setter.
        c.Field("director", &DraggableFace::director).Attr<injection::InjectAttribute>();
        c.Field("panelAnchor", &DraggableFace::panelAnchor);
        c.Field("highlight", &DraggableFace::highlight);
        c.Field("faceImage", &DraggableFace::faceImage);
        c.Field("workloadFill", &DraggableFace::workloadFill);
        c.Field("dragLayer", &DraggableFace::dragLayer);
        c.Field("slot", &DraggableFace::slot).NonSerialized();
        c.Field("homeSlot", &DraggableFace::homeSlot).NonSerialized();
        c.Method("Awake", &DraggableFace::Awake);
    }

    void RegisterDraggableFaceClasses(mrt::Assembly& a)
    {
        a.Register<StaffAssignmentHost>("Game", "StaffAssignmentHost");
        a.Register<StaffSlot>("Game", "StaffSlot");
        a.Register<DraggableFace>("Game", "DraggableFace");
    }
}
