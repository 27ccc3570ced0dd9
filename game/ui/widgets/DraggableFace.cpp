#include "game/ui/widgets/DraggableFace.h"

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "Platform/Injection/Injectable.h"
#include "game/flow/GameDirector.h"
#include "game/foundation/core/CoroutineKitRunner.h"
#include "game/model/company/Company.h"
#include "game/model/staff/Character.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/ui/EventSystems/EventData.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        template <class T> bool IsLive(const mrt::Ref<T>& o) { return VE::Object::op_Implicit(mrt::Ref<VE::Object>(o)); }

        // One frame, then the face goes back to its slot.
        class SettleRoutine final : public corokit::ICoroutine
        {
        public:
            explicit SettleRoutine(mrt::Ref<DraggableFace> face) : face(std::move(face)) {}
            bool MoveNext() override
            {
                if (step++ == 0)
                    return true;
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

        bool SecondFinger(const mrt::Ref<VE::UI::PointerEventData>& eventData) { return eventData && eventData->pointerId > 0; }
    }

    // StaffSlot

    void StaffSlot::Start()
    {
        mrt::WeakRef<StaffSlot> weak{mrt::Ref<StaffSlot>(this)};
        startedHandler = mrt::Action<>::FromCallable([weak] {
            if (mrt::Ref<StaffSlot> self = weak.Lock(); self && IsLive(self))
                self->ShowDropHighlight(true);
        });
        endedHandler = mrt::Action<>::FromCallable([weak] {
            if (mrt::Ref<StaffSlot> self = weak.Lock(); self && IsLive(self))
                self->ShowDropHighlight(false);
        });
        DraggableFace::add_DragStarted(startedHandler);
        DraggableFace::add_DragEnded(endedHandler);
    }

    void StaffSlot::OnDestroy()
    {
        DraggableFace::remove_DragStarted(startedHandler);
        DraggableFace::remove_DragEnded(endedHandler);
    }

    void StaffSlot::ShowDropHighlight(bool on)
    {
        if (IsLive(dropHighlight))
            dropHighlight->SetActive(on);
    }

    void StaffSlot::Place(const mrt::Ref<DraggableFace>& placed, bool animate)
    {
        if (!IsLive(placed))
            return;
        face = placed;
        mrt::Ref<VE::RectTransform> at = IsLive(anchor) ? anchor : get_CachedRectTransform();
        mrt::Ref<VE::RectTransform> faceRect = placed->get_Rect() ? placed->get_Rect() : mrt::As<VE::RectTransform>(placed->get_transform());
        faceRect->SetParent(get_transform(), true);
        placed->SetBlocksRaycasts(true);
        faceRect->set_position(at->get_position());
        placed->PlaceInSlot(mrt::Ref<StaffSlot>(this), animate);
    }

    void StaffSlot::OnDrop(const mrt::Ref<VE::UI::PointerEventData>& eventData)
    {
        mrt::Ref<DraggableFace> dragged = DraggableFace::get_Current();
        if (!dragged || SecondFinger(eventData))
            return;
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
        characterId = id;
        if (s_FaceSprites == nullptr || !IsLive(faceImage))
            return;
        mrt::Ref<Character> member = get_Character();
        faceImage->set_sprite(s_FaceSprites(member.Get()));
    }

    mrt::Ref<Character> DraggableFace::get_Character()
    {
        if (!director || !director->Company || !director->Company->staff)
            return nullptr;
        for (const mrt::Ref<Character>& member : *director->Company->staff)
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
        corokit::CoroutineScheduler::StopByTag(kSettleTag);
        if (IsLive(panelAnchor))
        {
            if (mrt::Ref<StaffAssignmentHost> host = panelAnchor->GetComponentInParent<StaffAssignmentHost>())
                host->RefreshAssignment(animate);
        }
        rect->set_sizeDelta(VE::Vector2(0.0f, 0.0f));
    }

    void DraggableFace::Settle()
    {
        if (IsLive(slot))
            slot->Place(mrt::Ref<DraggableFace>(this), true);
        rect->set_sizeDelta(VE::Vector2(0.0f, 0.0f));
    }

    void DraggableFace::OnBeginDrag(const mrt::Ref<VE::UI::PointerEventData>& eventData)
    {
        if (SecondFinger(eventData) || s_Current)
            return;
        s_Current = mrt::Ref<DraggableFace>(this);
        TallowinCommonCore::CommonUtils::SafeInvoke(s_DragStarted.Handlers());
        SetBlocksRaycasts(false);
        if (dragLayer)
            get_transform()->SetParent(dragLayer->get_transform(), true);
        SetHighlight(true);
    }

    void DraggableFace::OnDrag(const mrt::Ref<VE::UI::PointerEventData>& eventData)
    {
        if (SecondFinger(eventData) || !eventData)
            return;
        get_transform()->set_position(VE::Vector3(eventData->position.x, eventData->position.y, 0.0f));
    }

    void DraggableFace::OnEndDrag(const mrt::Ref<VE::UI::PointerEventData>& eventData)
    {
        if (SecondFinger(eventData))
            return;
        if (VE::Object::op_Equality(mrt::Ref<VE::Object>(slot), mrt::Ref<VE::Object>(homeSlot)))
        {
            // A copy dragged back where it came from: the slot keeps its own.
            VE::Object::Destroy(get_gameObject());
            return;
        }
        SetBlocksRaycasts(true);
        CoroutineKitRunner::Install();
        corokit::CoroutineScheduler::Run(std::make_shared<SettleRoutine>(mrt::Ref<DraggableFace>(this)), std::string(kSettleTag));
        s_Current = nullptr;
        SetHighlight(false);
        TallowinCommonCore::CommonUtils::SafeInvoke(s_DragEnded.Handlers());
        rect->set_sizeDelta(VE::Vector2(0.0f, 0.0f));
    }

    void StaffSlot::Bind(mrt::ClassBuilder<StaffSlot>& c)
    {
        c.Field("anchor", &StaffSlot::anchor);
        c.Field("dropHighlight", &StaffSlot::dropHighlight);
        c.Method("Start", &StaffSlot::Start);
        c.Method("OnDestroy", &StaffSlot::OnDestroy);
    }

    void DraggableFace::Bind(mrt::ClassBuilder<DraggableFace>& c)
    {
        c.Field("director", &DraggableFace::director).Attr<injection::InjectAttribute>();
        c.Field("panelAnchor", &DraggableFace::panelAnchor);
        c.Field("highlight", &DraggableFace::highlight);
        c.Field("faceImage", &DraggableFace::faceImage);
        c.Field("dragLayer", &DraggableFace::dragLayer);
        c.Method("Awake", &DraggableFace::Awake);
    }

    void RegisterDraggableFaceClasses(mrt::Assembly& a)
    {
        a.Register<StaffAssignmentHost>("Game", "StaffAssignmentHost");
        a.Register<StaffSlot>("Game", "StaffSlot");
        a.Register<DraggableFace>("Game", "DraggableFace");
    }
}
