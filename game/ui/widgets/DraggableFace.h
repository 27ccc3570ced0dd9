#pragma once

// The staff assignment screens' drag and drop: a staff member's face dragged
// from slot to slot. One face is dragged at a time (Current); the start and
// end of every drag are announced to the slots, which highlight themselves.
// A face that is dropped on no other slot settles back into its slot one
// frame later.

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/EventSystems/EventInterfaces.h"

namespace injection
{
    class Container;
}
namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace Game
{
    class Character;
    class DraggableFace;
    class IGameSession;

    // The panel that owns the slots: it lays out who sits where again after a
    // face was placed.
    class StaffAssignmentHost : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(StaffAssignmentHost, TallowinCommonCore::CommonBehaviour)
    public:
        virtual void RefreshAssignment(bool animate) { (void)animate; }
    };

    // A place a face can be dropped on. Source slots (keepsOriginal) keep
    // their face and hand out copies; other slots take the dropped face and
    // give theirs to the slot the dropped one came from, so the two swap, or
    // drop it when that slot is a source. Only the first finger counts.
    class StaffSlot : public TallowinCommonCore::CommonBehaviour,
                      public VezozEngine::UI::IDropHandler,
                      public VezozEngine::UI::IPointerEnterHandler,
                      public VezozEngine::UI::IPointerExitHandler
    {
        MRT_CLASS(StaffSlot, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr const char16_t* kRefusedDrop = u": this slot takes no staff member.";

        // Injects the copies a source slot hands out.
        mrt::Ref<injection::Container> container;
        // Active while the slot is empty, and while it holds a face.
        mrt::Ref<VezozEngine::Component> emptyIndicator;
        mrt::Ref<VezozEngine::GameObject> occupiedIndicator;
        // The face placed in the scene; the first among the children when unset.
        mrt::Ref<DraggableFace> initialCard;
        bool acceptsDrops = true;
        bool keepsOriginal = false;
        // Where a placed face sits; the slot itself without one.
        mrt::Ref<VezozEngine::RectTransform> anchor;
        mrt::Ref<VezozEngine::UI::Image> faceImage;
        // Shown while a dragged face hovers over the slot.
        mrt::Ref<VezozEngine::GameObject> dropHighlight;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        mrt::Ref<DraggableFace> face;
        bool isOccupied = false;
        // The owning panel's; the slot never reads it.
        mrt::Ref<mrt::Object> attachment;

        bool IsOccupied() const { return isOccupied; }
        const mrt::Ref<DraggableFace>& CurrentCard() const { return face; }
        bool KeepsOriginal() const { return keepsOriginal; }

        void Awake();
        // Listens to the drags once the slot runs.
        void Start();
        void OnDestroy();
        void SetOccupied(bool occupied);
        // Holds the face: under the slot, on its anchor, blocking raycasts.
        virtual void Place(const mrt::Ref<DraggableFace>& placed, bool animate);
        void ClearSlot();
        // The member's face and name, or nothing without a face in the slot.
        void ShowStaff(Character* staff);
        void HideHighlight();
        void OnDrop(const mrt::Ref<VezozEngine::UI::PointerEventData>& eventData) override;
        void OnPointerEnter(const mrt::Ref<VezozEngine::UI::PointerEventData>& eventData) override;
        void OnPointerExit(const mrt::Ref<VezozEngine::UI::PointerEventData>& eventData) override;

        static void Bind(mrt::ClassBuilder<StaffSlot>& c);

    private:
        void OnDragStarted();
        mrt::Ref<DraggableFace> CreateCopy();
        mrt::Ref<mrt::Action<>> startedHandler;
        mrt::Ref<mrt::Action<>> endedHandler;
    };

    class DraggableFace final : public VezozEngine::MonoBehaviour,
                                public VezozEngine::UI::IBeginDragHandler,
                                public VezozEngine::UI::IDragHandler,
                                public VezozEngine::UI::IEndDragHandler
    {
        MRT_CLASS(DraggableFace, VezozEngine::MonoBehaviour)
    public:
        static constexpr const char* kSettleTag = "DraggableFace.Settle";
        // The face sprite of a staff member: the settings' portraits, given
        // by the layer that holds them; without one the prefab's face stays.
        using FaceSpriteSource = mrt::Ref<VezozEngine::Sprite> (*)(Character* member);

        mrt::Ref<IGameSession> director;
        mrt::Ref<VezozEngine::Component> panelAnchor;
        mrt::Ref<VezozEngine::RectTransform> rect;
        mrt::Ref<VezozEngine::CanvasGroup> canvasGroup;
        mrt::Ref<VezozEngine::GameObject> highlight;
        mrt::Ref<VezozEngine::UI::Image> faceImage;
        // The member's workload as a filled bar; none on a face without one.
        mrt::Ref<VezozEngine::UI::Image> workloadFill;
        mrt::Ref<VezozEngine::Component> dragLayer;
        mrt::Ref<StaffSlot> slot;
        mrt::Ref<StaffSlot> homeSlot;
        mrt::Ref<mrt::String> characterId;

        static mrt::Ref<DraggableFace> get_Current() { return s_Current; }
        static void set_Current(const mrt::Ref<DraggableFace>& face) { s_Current = face; }
        static void add_DragStarted(const mrt::Ref<mrt::Action<>>& handler) { s_DragStarted.Add(handler); }
        static void remove_DragStarted(const mrt::Ref<mrt::Action<>>& handler) { s_DragStarted.Remove(handler); }
        static void add_DragEnded(const mrt::Ref<mrt::Action<>>& handler) { s_DragEnded.Add(handler); }
        static void remove_DragEnded(const mrt::Ref<mrt::Action<>>& handler) { s_DragEnded.Remove(handler); }
        static void SetFaceSpriteSource(FaceSpriteSource source) { s_FaceSprites = source; }

        const mrt::Ref<VezozEngine::RectTransform>& get_Rect() const { return rect; }
        const mrt::Ref<mrt::String>& get_CharacterId() const { return characterId; }
        void set_CharacterId(const mrt::Ref<mrt::String>& id);
        mrt::Ref<Character> get_Character();

        void Awake();
        // The workload bar's fill (0 empty, 1 full).
        void ShowWorkload(float fill);
        void SetBlocksRaycasts(bool on);
        void SetHighlight(bool on);
        void HideHighlight() { SetHighlight(false); }
        void ReturnHome();
        void PlaceInSlot(const mrt::Ref<StaffSlot>& target, bool animate);
        // The settle's second step: back into the slot it belongs to.
        void Settle();

        void OnBeginDrag(const mrt::Ref<VezozEngine::UI::PointerEventData>& eventData) override;
        void OnDrag(const mrt::Ref<VezozEngine::UI::PointerEventData>& eventData) override;
        void OnEndDrag(const mrt::Ref<VezozEngine::UI::PointerEventData>& eventData) override;

        static void Bind(mrt::ClassBuilder<DraggableFace>& c);

    private:
        static inline mrt::Ref<DraggableFace> s_Current;
        static inline mrt::Event<void()> s_DragStarted;
        static inline mrt::Event<void()> s_DragEnded;
        static inline FaceSpriteSource s_FaceSprites = nullptr;
    };

    void RegisterDraggableFaceClasses(mrt::Assembly& assembly);
}
