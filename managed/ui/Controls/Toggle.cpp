/*
 * Every value change, whether from a click, a submit, an animation or a script, goes through Set,
 * which stores the value, lets the group settle it, fades the check mark and invokes the event. A
 * group works by calling set_isOn(false) on its other members, so Set runs nested inside the Set
 * of the toggle that was turned on. Only active toggles are registered with their group: OnEnable
 * adds them and OnDisable takes them out, while the toggle's own reference to the group stays.
 */
#include "managed/ui/Controls/Toggle.h"

#include "managed/engine/Math/Mathf.h"
#include "managed/engine/EngineTypes.h"
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/Graphic.h"

namespace VezozEngine::UI
{
    namespace
    {
        // Not the colour block's fade: a check mark always fades this long.
        constexpr float kCheckMarkFadeDuration = 0.1f;
    }

    // The event exists before any base code could reach it.
    Toggle::Toggle() : onValueChanged(mrt::New<ToggleEvent>()) {}
    Toggle::~Toggle() = default;

    mrt::Ref<ToggleGroup> Toggle::get_group() const { return m_Group; }

    void Toggle::set_group(const mrt::Ref<ToggleGroup>& value)
    {
        SetToggleGroup(value, true);
        PlayEffect(true);
    }

    // Moves the registration from the current group to newGroup. OnEnable and OnDisable pass false
    // for setMemberValue, so that only the registration changes and m_Group still names the group
    // to rejoin.
    void Toggle::SetToggleGroup(const mrt::Ref<ToggleGroup>& newGroup, bool setMemberValue)
    {
        // Copied before m_Group is overwritten, because the last step compares the old group with
        // the new one.
        const mrt::Ref<ToggleGroup> oldGroup = m_Group;
        if (Alive(m_Group))
            m_Group->UnregisterToggle(mrt::RefTo(this));
        if (setMemberValue)
            m_Group = newGroup;
        if (Alive(newGroup) && IsActive())
            newGroup->RegisterToggle(mrt::RefTo(this));
        // Registration must come before this call, since NotifyToggleOn throws for a toggle that
        // is not in its list. OnEnable passes the group already held, so this step runs only for a
        // real change of group.
        if (Alive(newGroup) && !SameObject(newGroup, oldGroup) && m_IsOn && IsActive())
            newGroup->NotifyToggleOn(mrt::RefTo(this));
    }

    void Toggle::Set(bool value, bool sendCallback)
    {
        // An unchanged value has no effect and raises no event. This also ends the nested calls a
        // group makes on members that are already off.
        if (m_IsOn == value)
            return;
        // Stored before the group is told, because the group reads it back. Example: A is on and B
        // is clicked. B becomes true, the group turns A off, and A's nested Set finds B on through
        // AnyTogglesOn, so A stays off. A reports false before B reports true.
        m_IsOn = value;
        if (Alive(m_Group) && IsActive())
        {
            if (m_IsOn)
                m_Group->NotifyToggleOn(mrt::RefTo(this));
            else if (!m_Group->AnyTogglesOn() && !m_Group->get_allowSwitchOff())
            {
                // The last toggle that is on may not go off when the group forbids it: the value
                // returns to true, and the steps below use that.
                m_IsOn = true;
                m_Group->NotifyToggleOn(mrt::RefTo(this));
            }
        }
        PlayEffect(toggleTransition == ToggleTransition::None);
        if (sendCallback)
        {
            UISystemProfilerApi::AddMarker(mrt::Str("Toggle.value"), mrt::RefTo<Object>(this));
            // Passes m_IsOn and not value, since the group may have overruled the request.
            onValueChanged->Invoke(m_IsOn);
        }
    }

    void Toggle::PlayEffect(bool instant)
    {
        if (!Alive(graphic))
            return;
        graphic->CrossFadeAlpha(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : kCheckMarkFadeDuration, true);
    }

    void Toggle::InternalToggle()
    {
        // This check holds for clicks and submits only; set_isOn works on an inactive or
        // non-interactable toggle too.
        if (!IsActive() || !IsInteractable())
            return;
        set_isOn(!m_IsOn);
    }

    void Toggle::OnPointerClick(const mrt::Ref<PointerEventData>& eventData)
    {
        if (eventData->button != PointerEventData::InputButton::Left)
            return;
        InternalToggle();
    }

    void Toggle::OnSubmit(const mrt::Ref<BaseEventData>&) { InternalToggle(); }

    void Toggle::OnEnable()
    {
        Selectable::OnEnable();
        // Comes after the base call and uses the kept m_Group, so a toggle that was disabled joins
        // its group again.
        SetToggleGroup(m_Group, false);
        PlayEffect(true);
    }

    void Toggle::OnDisable()
    {
        SetToggleGroup(nullptr, false);
        Selectable::OnDisable();
    }

    void Toggle::Start() { PlayEffect(true); }

    void Toggle::OnDidApplyAnimationProperties()
    {
        if (Alive(graphic))
        {
            // The animated alpha decides the value; Set then applies it
            // as a real change, with group handling, effect and event.
            const bool shown = !Mathf::Approximately(graphic->get_canvasRenderer()->GetColor().a, 0.0f);
            // An alpha close to zero means off and any other alpha means on, so 0.3 already counts
            // as on.
            if (m_IsOn != shown)
                Set(shown, true);
        }
        Selectable::OnDidApplyAnimationProperties();
    }

    void Toggle::Bind(mrt::ClassBuilder<Toggle>& c)
    {
        c.Attr<RequiredComponentsAttribute>(mrt::TypeOf<RectTransform>::Get()->GetTypeObject());
        c.Field("toggleTransition", &Toggle::toggleTransition);
        c.Field("graphic", &Toggle::graphic);
        c.Field("m_Group", &Toggle::m_Group).Private().Attr<SerializeField>();
        c.Field("onValueChanged", &Toggle::onValueChanged);
        c.Field("m_IsOn", &Toggle::m_IsOn)
            .Private()
            .Attr<SerializeField>()
            .Attr<TooltipAttribute>(mrt::Str("Is the toggle currently on or off?"));
    }

    ToggleGroup::ToggleGroup() : m_Toggles(mrt::New<mrt::List<mrt::Ref<Toggle>>>()) {}

    void ToggleGroup::ValidateToggleIsInGroup(const mrt::Ref<Toggle>& toggle)
    {
        if (!Alive(toggle) || !m_Toggles->Contains(toggle))
            mrt::Throw<mrt::ArgumentException>(
                mrt::Format(u"Toggle {0} is not part of ToggleGroup {1}", mrt::Ref<mrt::Object>(toggle), mrt::Ref<mrt::Object>(mrt::RefTo(this))));
    }

    void ToggleGroup::NotifyToggleOn(const mrt::Ref<Toggle>& toggle)
    {
        ValidateToggleIsInGroup(toggle);
        // Count is read again on each round, because set_isOn runs listeners that may register
        // further toggles.
        for (int32_t i = 0; i < m_Toggles->Count(); ++i)
        {
            // Holds its own reference, so the toggle stays alive while its listeners run.
            const mrt::Ref<Toggle> other = (*m_Toggles)[i];
            if (SameObject(other, toggle))
                continue;
            other->set_isOn(false);
        }
    }

    // A toggle that is not in the list is ignored, as when set_group is called on an inactive
    // toggle that never registered.
    void ToggleGroup::UnregisterToggle(const mrt::Ref<Toggle>& toggle)
    {
        if (m_Toggles->Contains(toggle))
            m_Toggles->Remove(toggle);
    }

    void ToggleGroup::RegisterToggle(const mrt::Ref<Toggle>& toggle)
    {
        if (!m_Toggles->Contains(toggle))
            m_Toggles->Add(toggle);
    }

    bool ToggleGroup::AnyTogglesOn()
    {
        for (int32_t i = 0; i < m_Toggles->Count(); ++i)
            if ((*m_Toggles)[i]->get_isOn())
                return Alive((*m_Toggles)[i]);
        return false;
    }

    mrt::Enumerator ToggleGroup::ActiveToggles()
    {
        for (int32_t i = 0; i < m_Toggles->Count(); ++i)
            if ((*m_Toggles)[i]->get_isOn())
                co_yield mrt::Ref<mrt::Object>((*m_Toggles)[i]);
    }

    void ToggleGroup::SetAllTogglesOff()
    {
        // Without this, the last toggle that is on would find no other on and Set would turn it
        // back on.
        const bool oldAllowSwitchOff = m_AllowSwitchOff;
        m_AllowSwitchOff = true;
        for (int32_t i = 0; i < m_Toggles->Count(); ++i)
            (*m_Toggles)[i]->set_isOn(false);
        m_AllowSwitchOff = oldAllowSwitchOff;
    }

    void ToggleGroup::OnDestroy()
    {
        // A toggle leaves no destroyed group, and each member holds its
        // group: the members go with the group so neither keeps the other.
        m_Toggles->Clear();
        UIBehaviour::OnDestroy();
    }

    void ToggleGroup::Bind(mrt::ClassBuilder<ToggleGroup>& c)
    {
        c.Attr<DisallowMultipleComponent>();
        c.Field("m_AllowSwitchOff", &ToggleGroup::m_AllowSwitchOff).Private().Attr<SerializeField>();
    }
}
