#pragma once

// The base of every interactive control. It folds three input flags
// (pointer inside, pointer down, selected), its interactable flag and the
// canvas groups above it into one selection state, shows that state on a
// target graphic (colour tint, sprite swap or animation trigger) and finds
// its neighbours for keyboard and pad navigation. Main thread only.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Controls/AnimationTriggers.h"
#include "managed/ui/Controls/ColorBlock.h"
#include "managed/ui/Controls/Navigation.h"
#include "managed/ui/Controls/SpriteState.h"
#include "managed/ui/EventSystems/EventData.h"
#include "managed/ui/EventSystems/EventInterfaces.h"
#include "managed/ui/EventSystems/UIBehaviour.h"

namespace VezozEngine
{
    class Animator;
}

namespace VezozEngine::UI
{
    class Graphic;
    class Image;

    class Selectable : public UIBehaviour,
                       public IMoveHandler,
                       public IPointerDownHandler,
                       public IPointerUpHandler,
                       public IPointerEnterHandler,
                       public IPointerExitHandler,
                       public ISelectHandler,
                       public IDeselectHandler
    {
        MRT_CLASS(Selectable, UIBehaviour)
    public:
        enum class Transition : int32_t
        {
            None = 0,
            ColorTint = 1,
            SpriteSwap = 2,
            Animation = 3,
        };

        // Selection shows as Highlighted: there is no state of its own.
        enum class SelectionState : int32_t
        {
            Normal = 0,
            Highlighted = 1,
            Pressed = 2,
            Disabled = 3,
        };

        Selectable();
        ~Selectable() override;

        // The live list of enabled selectables, in the order they were enabled.
        static const mrt::Ref<mrt::List<mrt::Ref<Selectable>>>& get_allSelectables();

        Navigation get_navigation() const { return m_Navigation; }
        void set_navigation(const Navigation& value);
        Transition get_transition() const { return m_Transition; }
        void set_transition(Transition value);
        ColorBlock get_colors() const { return m_Colors; }
        void set_colors(const ColorBlock& value);
        SpriteState get_spriteState() const { return m_SpriteState; }
        void set_spriteState(const SpriteState& value);
        mrt::Ref<AnimationTriggers> get_animationTriggers() const { return m_AnimationTriggers; }
        // The first animator of the game object, looked up on every read.
        mrt::Ref<VezozEngine::Animator> get_animator();
        void set_animationTriggers(const mrt::Ref<AnimationTriggers>& value);
        mrt::Ref<Graphic> get_targetGraphic() const;
        void set_targetGraphic(const mrt::Ref<Graphic>& value);
        bool get_interactable() const { return m_Interactable; }
        void set_interactable(bool value);
        bool get_isPointerInside() const { return m_IsPointerInside; }
        void set_isPointerInside(bool value) { m_IsPointerInside = value; }
        bool get_isPointerDown() const { return m_IsPointerDown; }
        void set_isPointerDown(bool value) { m_IsPointerDown = value; }
        bool get_hasSelection() const { return m_HasSelection; }
        void set_hasSelection(bool value) { m_HasSelection = value; }
        // The target graphic when it is an image.
        mrt::Ref<Image> get_image() const;
        void set_image(const mrt::Ref<Image>& value);
        SelectionState get_currentSelectionState() const { return m_CurrentSelectionState; }

        virtual bool IsInteractable();
        bool IsPressed();
        [[deprecated("Is Pressed no longer requires eventData")]] bool IsPressed(const mrt::Ref<BaseEventData>& eventData);
        bool IsHighlighted(const mrt::Ref<BaseEventData>& eventData);

        virtual mrt::Ref<Selectable> FindSelectableOnLeft();
        virtual mrt::Ref<Selectable> FindSelectableOnRight();
        virtual mrt::Ref<Selectable> FindSelectableOnUp();
        virtual mrt::Ref<Selectable> FindSelectableOnDown();
        mrt::Ref<Selectable> FindSelectable(Vector3 dir);
        // A point on the rectangle's border in its local space; the centre
        // for a zero direction.
        static Vector3 GetPointOnRectEdge(const mrt::Ref<RectTransform>& rect, Vector2 dir);

        virtual void Select();

        void OnMove(const mrt::Ref<AxisEventData>& eventData) override;
        void OnPointerDown(const mrt::Ref<PointerEventData>& eventData) override;
        void OnPointerUp(const mrt::Ref<PointerEventData>& eventData) override;
        void OnPointerEnter(const mrt::Ref<PointerEventData>& eventData) override;
        void OnPointerExit(const mrt::Ref<PointerEventData>& eventData) override;
        void OnSelect(const mrt::Ref<BaseEventData>& eventData) override;
        void OnDeselect(const mrt::Ref<BaseEventData>& eventData) override;

        void Awake() override;
        void OnEnable() override;
        void OnDisable() override;
        // References are counted here, not traced: a control that is gone lets
        // go of its navigation targets, so neighbours that name each other
        // cannot keep each other alive.
        void OnDestroy() override;
        void OnTransformParentChanged() override;
        void OnDidApplyAnimationProperties() override;
        void OnCanvasGroupChanged() override;

        static void Bind(mrt::ClassBuilder<Selectable>& c);

    protected:
        virtual void InstantClearState();
        virtual void DoStateTransition(SelectionState state, bool instant);
        void UpdateSelectionState(const mrt::Ref<BaseEventData>& eventData);
        void EvaluateAndTransitionToSelectionState(const mrt::Ref<BaseEventData>& eventData);
        void InternalEvaluateAndTransitionToSelectionState(bool instant);
        void OnSetProperty();
        void Navigate(const mrt::Ref<AxisEventData>& eventData, const mrt::Ref<Selectable>& sel);

    private:
        void StartColorTween(Color targetColor, bool instant);
        void DoSpriteSwap(const mrt::Ref<Sprite>& newSprite);
        void TriggerAnimation(const mrt::Ref<mrt::String>& triggername);

        // Serialized.
        Navigation m_Navigation = Navigation::get_defaultNavigation();
        Transition m_Transition = Transition::ColorTint;
        ColorBlock m_Colors = ColorBlock::get_defaultColorBlock();
        SpriteState m_SpriteState;
        mrt::Ref<AnimationTriggers> m_AnimationTriggers;
        bool m_Interactable = true;
        mrt::Ref<Graphic> m_TargetGraphic;

        bool m_GroupsAllowInteraction = true;
        SelectionState m_CurrentSelectionState = SelectionState::Normal;
        bool m_IsPointerInside = false;
        bool m_IsPointerDown = false;
        bool m_HasSelection = false;
        mrt::Ref<mrt::List<mrt::Ref<CanvasGroup>>> m_CanvasGroupCache;
    };
}
