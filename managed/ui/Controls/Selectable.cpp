/*
 * Keeps the interaction state of a UI element, shows it as a tint, sprite or animation, and finds
 * the neighbour that a move event should select. Pointer and selection handlers set three flags
 * and then call EvaluateAndTransitionToSelectionState, which derives one state from them and hands
 * it to DoStateTransition. Property setters skip the derivation and replay the stored state
 * through OnSetProperty. Enabled elements register in one shared list, which FindSelectable scans
 * for the best candidate in a direction. Subclasses hook in by overriding the handlers and the
 * four directional finders, which OnMove calls.
 */
#include "managed/ui/Controls/Selectable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/EngineTypes.h"
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/Utility/SetPropertyUtility.h"

namespace VezozEngine::UI
{
    namespace
    {
        const mrt::Ref<mrt::List<mrt::Ref<Selectable>>>& SelectableList()
        {
            // Created on first use and never freed, so the list stays usable for elements that are
            // disabled late, while static objects are being destroyed at exit.
            static mrt::Ref<mrt::List<mrt::Ref<Selectable>>>* s_List =
                new mrt::Ref<mrt::List<mrt::Ref<Selectable>>>(mrt::New<mrt::List<mrt::Ref<Selectable>>>());
            return *s_List;
        }

        // Null counts as empty, so callers need no separate check.
        bool IsEmpty(const mrt::Ref<mrt::String>& s) { return !s || s->Length() == 0; }
    }

    // Both objects are used without null checks: DoStateTransition reads the triggers in every
    // transition mode, and OnCanvasGroupChanged fills the cache list.
    Selectable::Selectable()
        : m_AnimationTriggers(mrt::New<AnimationTriggers>()), m_CanvasGroupCache(mrt::New<mrt::List<mrt::Ref<CanvasGroup>>>())
    {
    }

    Selectable::~Selectable() = default;

    const mrt::Ref<mrt::List<mrt::Ref<Selectable>>>& Selectable::get_allSelectables() { return SelectableList(); }

    void Selectable::set_navigation(const Navigation& value)
    {
        // Assigning an equal value stops here, so it does not restart a transition.
        if (!m_Navigation.Equals(value))
        {
            m_Navigation = value;
            OnSetProperty();
        }
    }

    void Selectable::set_transition(Transition value)
    {
        if (SetPropertyUtility::SetStruct(m_Transition, value))
            OnSetProperty();
    }

    void Selectable::set_colors(const ColorBlock& value)
    {
        if (SetPropertyUtility::SetStruct(m_Colors, value))
            OnSetProperty();
    }

    void Selectable::set_spriteState(const SpriteState& value)
    {
        if (!m_SpriteState.Equals(value))
        {
            m_SpriteState = value;
            OnSetProperty();
        }
    }

    void Selectable::set_animationTriggers(const mrt::Ref<AnimationTriggers>& value)
    {
        if (SetPropertyUtility::SetClass(m_AnimationTriggers, value))
            OnSetProperty();
    }

    mrt::Ref<Graphic> Selectable::get_targetGraphic() const { return m_TargetGraphic; }

    void Selectable::set_targetGraphic(const mrt::Ref<Graphic>& value)
    {
        if (SetPropertyUtility::SetClass(m_TargetGraphic, value))
            OnSetProperty();
    }

    void Selectable::set_interactable(bool value)
    {
        // Everything below runs only on a real change of the flag.
        if (!SetPropertyUtility::SetStruct(m_Interactable, value))
            return;
        if (!m_Interactable)
        {
            const mrt::Ref<EventSystem> system = EventSystem::get_current();
            // An element that can no longer be used gives up the selection, but only its own: the
            // comparison keeps it from clearing a selection held by another object.
            if (Alive(system) && SameObject(system->get_currentSelectedGameObject(), get_gameObject()))
                system->SetSelectedGameObject(nullptr);
        }
        if (m_Interactable)
            UpdateSelectionState(nullptr);
        // Comes last, so the transition shows the recomputed state.
        OnSetProperty();
    }

    // Gives null when the target graphic is not an Image; DoSpriteSwap relies on that to do
    // nothing.
    mrt::Ref<Image> Selectable::get_image() const { return mrt::As<Image>(m_TargetGraphic); }
    void Selectable::set_image(const mrt::Ref<Image>& value) { m_TargetGraphic = value; }

    // Both the element's own flag and the canvas groups above it must agree. The group part is
    // cached by OnCanvasGroupChanged, so this stays cheap enough to call for every candidate in
    // FindSelectable.
    bool Selectable::IsInteractable() { return m_GroupsAllowInteraction && m_Interactable; }

    // Needs the pointer inside as well as down, so dragging out while holding ends the pressed
    // state and dragging back in restores it.
    bool Selectable::IsPressed() { return IsActive() && m_IsPointerInside && m_IsPointerDown; }

    bool Selectable::IsPressed(const mrt::Ref<BaseEventData>&) { return IsPressed(); }

    bool Selectable::IsHighlighted(const mrt::Ref<BaseEventData>& eventData)
    {
        // Pressed and highlighted exclude each other, and pressed wins.
        if (!IsActive() || IsPressed())
            return false;
        if (const mrt::Ref<PointerEventData> pointer = mrt::As<PointerEventData>(eventData))
        {
            if (m_HasSelection)
                return true;
            const mrt::Ref<GameObject> pressed = pointer->get_pointerPress();
            const bool pressedHere = SameObject(pressed, get_gameObject());
            // With a pointer event, three cases highlight: the press began here and is held
            // outside, the press object is this one and the pointer hovers after release, or the
            // pointer hovers with nothing pressed. Hovering while another object is being pressed
            // therefore does not highlight, so dragging from one button across others leaves them
            // normal.
            return (m_IsPointerDown && !m_IsPointerInside && pressedHere) || (!m_IsPointerDown && m_IsPointerInside && pressedHere) ||
                   (!m_IsPointerDown && m_IsPointerInside && !Alive(pressed));
        }
        // Without a pointer event there is no press to compare with, so selection or hovering
        // alone is enough.
        return m_HasSelection || m_IsPointerInside;
    }

    void Selectable::UpdateSelectionState(const mrt::Ref<BaseEventData>& eventData)
    {
        if (IsPressed())
            m_CurrentSelectionState = SelectionState::Pressed;
        else if (IsHighlighted(eventData))
            m_CurrentSelectionState = SelectionState::Highlighted;
        else
            m_CurrentSelectionState = SelectionState::Normal;
    }

    void Selectable::EvaluateAndTransitionToSelectionState(const mrt::Ref<BaseEventData>& eventData)
    {
        // An inactive or non-interactable element keeps its stored state untouched; the flags set
        // by the handlers still count the next time the state is derived.
        if (!IsActive() || !IsInteractable())
            return;
        UpdateSelectionState(eventData);
        InternalEvaluateAndTransitionToSelectionState(false);
    }

    void Selectable::InternalEvaluateAndTransitionToSelectionState(bool instant)
    {
        // Disabled is decided here on a local copy and is never written to
        // m_CurrentSelectionState, so the state underneath survives until the element becomes
        // interactable again.
        SelectionState state = m_CurrentSelectionState;
        if (IsActive() && !IsInteractable())
            state = SelectionState::Disabled;
        DoStateTransition(state, instant);
    }

    void Selectable::OnSetProperty() { InternalEvaluateAndTransitionToSelectionState(false); }

    void Selectable::DoStateTransition(SelectionState state, bool instant)
    {
        Color tintColor(0.0f, 0.0f, 0.0f, 1.0f);
        mrt::Ref<Sprite> transitionSprite;
        mrt::Ref<mrt::String> triggerName = mrt::String::Empty();
        switch (state)
        {
            // Normal leaves transitionSprite null, which makes a sprite swap remove the override
            // and show the image's own sprite again.
            case SelectionState::Normal:
                tintColor = m_Colors.get_normalColor();
                triggerName = m_AnimationTriggers->get_normalTrigger();
                break;
            case SelectionState::Highlighted:
                tintColor = m_Colors.get_highlightedColor();
                transitionSprite = m_SpriteState.get_highlightedSprite();
                triggerName = m_AnimationTriggers->get_highlightedTrigger();
                break;
            case SelectionState::Pressed:
                tintColor = m_Colors.get_pressedColor();
                transitionSprite = m_SpriteState.get_pressedSprite();
                triggerName = m_AnimationTriggers->get_pressedTrigger();
                break;
            case SelectionState::Disabled:
                tintColor = m_Colors.get_disabledColor();
                transitionSprite = m_SpriteState.get_disabledSprite();
                triggerName = m_AnimationTriggers->get_disabledTrigger();
                break;
        }
        // On an inactive object no tween, swap or trigger is started; OnEnable applies the state
        // when the object comes back.
        if (!get_gameObject()->get_activeInHierarchy())
            return;
        switch (m_Transition)
        {
            case Transition::ColorTint:
                StartColorTween(tintColor * m_Colors.get_colorMultiplier(), instant);
                break;
            case Transition::SpriteSwap:
                DoSpriteSwap(transitionSprite);
                break;
            case Transition::Animation:
                TriggerAnimation(triggerName);
                break;
            case Transition::None:
                break;
        }
    }

    void Selectable::StartColorTween(Color targetColor, bool instant)
    {
        if (!m_TargetGraphic)
            return;
        // A duration of zero makes the change immediate, which OnEnable and InstantClearState use
        // to avoid a visible fade.
        m_TargetGraphic->CrossFadeColor(targetColor, instant ? 0.0f : m_Colors.get_fadeDuration(), true, true);
    }

    void Selectable::DoSpriteSwap(const mrt::Ref<Sprite>& newSprite)
    {
        const mrt::Ref<Image> image = get_image();
        if (!image)
            return;
        image->set_overrideSprite(newSprite);
    }

    void Selectable::TriggerAnimation(const mrt::Ref<mrt::String>& triggername)
    {
        if (m_Transition != Transition::Animation)
            return;
        const mrt::Ref<VezozEngine::Animator> animator = get_animator();
        // A trigger can only be set on an animator that exists, is enabled and has something bound
        // to play. An empty trigger name is a way to leave a state without an animation.
        if (VezozEngine::Object::op_Equality(animator, nullptr) || !animator->get_isActiveAndEnabled() ||
            !animator->get_hasBoundPlayables() || IsEmpty(triggername))
            return;
        // An animator trigger stays set until a transition consumes it. Without these resets,
        // quick changes such as highlighted, pressed, normal could leave older triggers pending,
        // and they would fire after the newest one.
        animator->ResetTrigger(m_AnimationTriggers->get_normalTrigger());
        animator->ResetTrigger(m_AnimationTriggers->get_pressedTrigger());
        animator->ResetTrigger(m_AnimationTriggers->get_highlightedTrigger());
        animator->ResetTrigger(m_AnimationTriggers->get_disabledTrigger());
        animator->SetTrigger(triggername);
    }

    // Looked up on each call rather than cached, so an animator added or removed later is picked
    // up.
    mrt::Ref<VezozEngine::Animator> Selectable::get_animator() { return GetComponent<VezozEngine::Animator>(); }

    void Selectable::InstantClearState()
    {
        const mrt::Ref<mrt::String> triggerName = m_AnimationTriggers->get_normalTrigger();
        // Cleared because a disabled element cannot count on getting the matching release, exit or
        // deselect, and a flag left over would distort the next state.
        m_IsPointerInside = false;
        m_IsPointerDown = false;
        m_HasSelection = false;
        switch (m_Transition)
        {
            case Transition::ColorTint:
                // White is the neutral tint, so the graphic is left in its own colours whatever
                // the normal colour is set to.
                StartColorTween(Color::get_white(), true);
                break;
            case Transition::SpriteSwap:
                DoSpriteSwap(nullptr);
                break;
            case Transition::Animation:
                TriggerAnimation(triggerName);
                break;
            case Transition::None:
                break;
        }
    }

    void Selectable::OnCanvasGroupChanged()
    {
        // Walks from this object up through its parents. A group that is not interactable settles
        // the answer as false and ends the walk; a group that ignores its parents ends it too, so
        // a blocking group further up has no effect. With no groups at all the answer stays true.
        bool groupAllowInteraction = true;
        mrt::Ref<Transform> t = get_transform();
        while (t)
        {
            // Refills the one cached list for each level instead of allocating a new one.
            t->GetComponents<CanvasGroup>(m_CanvasGroupCache);
            bool shouldBreak = false;
            for (int32_t i = 0; i < m_CanvasGroupCache->Count(); ++i)
            {
                const mrt::Ref<CanvasGroup>& group = (*m_CanvasGroupCache)[i];
                if (!group->get_interactable())
                {
                    groupAllowInteraction = false;
                    shouldBreak = true;
                }
                if (group->get_ignoreParentGroups())
                    shouldBreak = true;
            }
            // Checked after the inner loop, so all groups on the same object are looked at before
            // the walk stops.
            if (shouldBreak)
                break;
            t = t->get_parent();
        }
        // Only a changed result starts a transition, since group notifications can arrive without
        // altering the outcome for this element.
        if (groupAllowInteraction != m_GroupsAllowInteraction)
        {
            m_GroupsAllowInteraction = groupAllowInteraction;
            OnSetProperty();
        }
    }

    mrt::Ref<Selectable> Selectable::FindSelectableOnLeft()
    {
        // Explicit mode returns the assigned neighbour even when it is null; there is no fallback
        // to a search.
        if (m_Navigation.get_mode() == Navigation::Mode::Explicit)
            return m_Navigation.get_selectOnLeft();
        // Bit 1 of the mode enables the search to the left and right, bit 2 the search up and
        // down, so a mode with both bits, 3, searches in all four directions. The vector is turned
        // by the element's rotation: on an element rotated by 90 degrees, left means its own left
        // and not that of the screen.
        if ((static_cast<int32_t>(m_Navigation.get_mode()) & 1) != 0)
            return FindSelectable(get_transform()->get_rotation() * Vector3(-1.0f, 0.0f, 0.0f));
        return nullptr;
    }

    mrt::Ref<Selectable> Selectable::FindSelectableOnRight()
    {
        if (m_Navigation.get_mode() == Navigation::Mode::Explicit)
            return m_Navigation.get_selectOnRight();
        if ((static_cast<int32_t>(m_Navigation.get_mode()) & 1) != 0)
            return FindSelectable(get_transform()->get_rotation() * Vector3(1.0f, 0.0f, 0.0f));
        return nullptr;
    }

    mrt::Ref<Selectable> Selectable::FindSelectableOnUp()
    {
        if (m_Navigation.get_mode() == Navigation::Mode::Explicit)
            return m_Navigation.get_selectOnUp();
        if ((static_cast<int32_t>(m_Navigation.get_mode()) & 2) != 0)
            return FindSelectable(get_transform()->get_rotation() * Vector3(0.0f, 1.0f, 0.0f));
        return nullptr;
    }

    mrt::Ref<Selectable> Selectable::FindSelectableOnDown()
    {
        if (m_Navigation.get_mode() == Navigation::Mode::Explicit)
            return m_Navigation.get_selectOnDown();
        if ((static_cast<int32_t>(m_Navigation.get_mode()) & 2) != 0)
            return FindSelectable(get_transform()->get_rotation() * Vector3(0.0f, -1.0f, 0.0f));
        return nullptr;
    }

    mrt::Ref<Selectable> Selectable::FindSelectable(Vector3 dir)
    {
        // Unit length keeps the dot products below comparable as distances along the direction.
        dir = dir.get_normalized();
        const mrt::Ref<Transform> self = get_transform();
        // The edge point is found in the element's local space, so the world direction is rotated
        // back first and the point is transformed to world space afterwards. Starting at the edge
        // rather than the centre keeps a large element from distorting distances to its
        // neighbours.
        const Vector3 localDir = Quaternion::Inverse(self->get_rotation()) * dir;
        const Vector3 pos =
            self->TransformPoint(GetPointOnRectEdge(mrt::As<RectTransform>(self), Vector2(localDir.x, localDir.y)));
        // Lower than any real score, so the first acceptable candidate is always taken.
        float maxScore = -std::numeric_limits<float>::infinity();
        mrt::Ref<Selectable> bestPick;
        const mrt::Ref<mrt::List<mrt::Ref<Selectable>>>& list = SelectableList();
        // The count is read at every step: a candidate's code may change the list.
        for (int32_t i = 0; i < list->Count(); ++i)
        {
            // Copied out of the list, because the calls on the candidate may change the list while
            // it is in use.
            const mrt::Ref<Selectable> sel = (*list)[i];
            if (sel.Get() == this || !Alive(sel))
                continue;
            // A candidate that has navigation switched off is not found by others either.
            if (!sel->IsInteractable() || sel->get_navigation().get_mode() == Navigation::Mode::None)
                continue;
            const mrt::Ref<Transform> selTransform = sel->get_transform();
            const mrt::Ref<RectTransform> selRect = mrt::As<RectTransform>(selTransform);
            // Distances are measured to the centre of the candidate's rectangle, or to its origin
            // when it has no rect transform.
            const Vector3 selCenter = selRect ? Vector3(selRect->get_rect().get_center().x, selRect->get_rect().get_center().y, 0.0f)
                                              : Vector3(0.0f, 0.0f, 0.0f);
            const Vector3 myVector = selTransform->TransformPoint(selCenter) - pos;
            const float dot = Vector3::Dot(dir, myVector);
            // Drops candidates behind or exactly sideways. It also drops one lying exactly on the
            // start point, so the division below never has a zero divisor.
            if (dot <= 0.0f)
                continue;
            // Dividing by the squared distance rewards being both near and well aligned. Looking
            // right, a candidate 50 units straight ahead scores 50 / 2500 = 0.02, one at 100 units
            // scores 0.01, and one at 50 across and 50 up scores 50 / 5000 = 0.01 as well.
            const float score = dot / myVector.get_sqrMagnitude();
            // Strictly greater, so of two equal scores the element that comes earlier in the list
            // wins.
            if (score > maxScore)
            {
                maxScore = score;
                bestPick = sel;
            }
        }
        return bestPick;
    }

    Vector3 Selectable::GetPointOnRectEdge(const mrt::Ref<RectTransform>& rect, Vector2 dir)
    {
        if (!rect)
            return Vector3(0.0f, 0.0f, 0.0f);
        // A zero direction is left alone, since scaling it would divide zero by zero; the result
        // is then the rectangle's centre.
        if (!(dir == Vector2(0.0f, 0.0f)))
        {
            // Scales the longer component to 1 so that the point lands on the border of the
            // rectangle and not on a circle inside it. For a size of 100 by 40 and direction (0.6,
            // 0.8) the scaled direction is (0.75, 1), which is 37.5 across and 20 up from the
            // centre.
            const float longer = std::max(std::fabs(dir.x), std::fabs(dir.y));
            dir = Vector2(dir.x / longer, dir.y / longer);
        }
        const Rect r = rect->get_rect();
        const Vector2 center = r.get_center();
        const Vector2 size = r.get_size();
        return Vector3(center.x + size.x * dir.x * 0.5f, center.y + size.y * dir.y * 0.5f, 0.0f);
    }

    void Selectable::Navigate(const mrt::Ref<AxisEventData>& eventData, const mrt::Ref<Selectable>& sel)
    {
        // Without a live, active target the selection stays where it is, so a move towards nothing
        // does not deselect the current element.
        if (Alive(sel) && sel->IsActive())
            eventData->set_selectedObject(sel->get_gameObject());
    }

    void Selectable::OnMove(const mrt::Ref<AxisEventData>& eventData)
    {
        // The finders are virtual, so a subclass can hold back a direction by returning null, as
        // Scrollbar does along its own axis.
        switch (eventData->get_moveDir())
        {
            case MoveDirection::Left:
                Navigate(eventData, FindSelectableOnLeft());
                break;
            case MoveDirection::Up:
                Navigate(eventData, FindSelectableOnUp());
                break;
            case MoveDirection::Right:
                Navigate(eventData, FindSelectableOnRight());
                break;
            case MoveDirection::Down:
                Navigate(eventData, FindSelectableOnDown());
                break;
            default:
                break;
        }
    }

    void Selectable::Select()
    {
        const mrt::Ref<EventSystem> system = EventSystem::get_current();
        // Returning while a selection change is already in progress keeps a handler of that change
        // from starting a nested one.
        if (!Alive(system) || system->get_alreadySelecting())
            return;
        system->SetSelectedGameObject(get_gameObject());
    }

    void Selectable::OnPointerDown(const mrt::Ref<PointerEventData>& eventData)
    {
        if (eventData->button != PointerEventData::InputButton::Left)
            return;
        // Pressing also selects, but only an interactable element that takes part in navigation.
        // The event is passed along with the selection.
        if (IsInteractable() && m_Navigation.get_mode() != Navigation::Mode::None)
            if (const mrt::Ref<EventSystem> system = EventSystem::get_current(); Alive(system))
                system->SetSelectedGameObject(get_gameObject(), eventData);
        // Recorded even when the element is not interactable, so that enabling it during a held
        // press can show it as pressed.
        m_IsPointerDown = true;
        EvaluateAndTransitionToSelectionState(eventData);
    }

    void Selectable::OnPointerUp(const mrt::Ref<PointerEventData>& eventData)
    {
        if (eventData->button != PointerEventData::InputButton::Left)
            return;
        // Cleared wherever the release happens, inside or outside the element.
        m_IsPointerDown = false;
        EvaluateAndTransitionToSelectionState(eventData);
    }

    void Selectable::OnPointerEnter(const mrt::Ref<PointerEventData>& eventData)
    {
        m_IsPointerInside = true;
        EvaluateAndTransitionToSelectionState(eventData);
    }

    void Selectable::OnPointerExit(const mrt::Ref<PointerEventData>& eventData)
    {
        m_IsPointerInside = false;
        EvaluateAndTransitionToSelectionState(eventData);
    }

    void Selectable::OnSelect(const mrt::Ref<BaseEventData>& eventData)
    {
        m_HasSelection = true;
        EvaluateAndTransitionToSelectionState(eventData);
    }

    void Selectable::OnDeselect(const mrt::Ref<BaseEventData>& eventData)
    {
        m_HasSelection = false;
        EvaluateAndTransitionToSelectionState(eventData);
    }

    void Selectable::Awake()
    {
        // Only fills a gap: a graphic that was assigned beforehand is kept.
        if (!Alive(m_TargetGraphic))
            m_TargetGraphic = GetComponent<Graphic>();
    }

    void Selectable::OnEnable()
    {
        UIBehaviour::OnEnable();
        // From here on other elements can find this one in FindSelectable; OnDisable has to take
        // it out again.
        SelectableList()->Add(mrt::RefTo(this));
        // Derived from the selection alone and not from the pointer flags. The transition is
        // instant, so an element does not fade in from an old look when it appears.
        m_CurrentSelectionState = m_HasSelection ? SelectionState::Highlighted : SelectionState::Normal;
        InternalEvaluateAndTransitionToSelectionState(true);
    }

    void Selectable::OnDisable()
    {
        // An erase, not a swap: the order of the others decides navigation ties.
        SelectableList()->Remove(mrt::RefTo(this));
        // Runs after the removal from the list and before the base class is told, so the look is
        // reset while the element is still being taken down.
        InstantClearState();
        UIBehaviour::OnDisable();
    }

    void Selectable::OnDestroy()
    {
        // Drops the explicit links so that a destroyed element no longer refers to its neighbours,
        // which may in turn link back to it.
        m_Navigation.m_SelectOnUp = nullptr;
        m_Navigation.m_SelectOnDown = nullptr;
        m_Navigation.m_SelectOnLeft = nullptr;
        m_Navigation.m_SelectOnRight = nullptr;
        UIBehaviour::OnDestroy();
    }

    void Selectable::OnTransformParentChanged()
    {
        UIBehaviour::OnTransformParentChanged();
        // A new parent can bring different canvas groups, so the cached permission has to be
        // worked out again.
        OnCanvasGroupChanged();
    }

    // An animation writes the fields directly and passes by the setters, so the stored state is
    // replayed here to make the new values visible.
    void Selectable::OnDidApplyAnimationProperties() { OnSetProperty(); }

    void Selectable::Bind(mrt::ClassBuilder<Selectable>& c)
    {
        using Former = Serialization::FormerlySerializedAsAttribute;
        // Two of these on one object would each keep their own state and compete over the same
        // look.
        c.Attr<DisallowMultipleComponent>();
        // The former names let data saved under them still load into the renamed fields, so
        // dropping one would lose those saved values.
        c.Field("m_Navigation", &Selectable::m_Navigation).Private().Attr<SerializeField>().Attr<Former>(mrt::Str("navigation"));
        c.Field("m_Transition", &Selectable::m_Transition).Private().Attr<SerializeField>().Attr<Former>(mrt::Str("transition"));
        c.Field("m_Colors", &Selectable::m_Colors).Private().Attr<SerializeField>().Attr<Former>(mrt::Str("colors"));
        c.Field("m_SpriteState", &Selectable::m_SpriteState).Private().Attr<SerializeField>().Attr<Former>(mrt::Str("spriteState"));
        c.Field("m_AnimationTriggers", &Selectable::m_AnimationTriggers)
            .Private()
            .Attr<SerializeField>()
            .Attr<Former>(mrt::Str("animationTriggers"));
        c.Field("m_Interactable", &Selectable::m_Interactable)
            .Private()
            .Attr<SerializeField>()
            .Attr<TooltipAttribute>(mrt::Str("Can the Selectable be interacted with?"));
        // This field has had two earlier names, and both are still accepted.
        c.Field("m_TargetGraphic", &Selectable::m_TargetGraphic)
            .Private()
            .Attr<SerializeField>()
            .Attr<Former>(mrt::Str("highlightGraphic"))
            .Attr<Former>(mrt::Str("m_HighlightGraphic"));
        c.Method("Select", &Selectable::Select);
        c.Method("IsInteractable", &Selectable::IsInteractable);
    }
}
