/*
 * Ties a screen element to the states of a machine and lets it look up engine objects by name.
 * BindToState collects the states and runs the setup once; EnterState later picks the state that
 * matches the machine's current name, shows the game object and calls the hooks. Requests to
 * change state go the other way, through RequireMachine to the bound machine, so they need a
 * binding first. On Awake the element also destroys the objects its tag filters rule out, before
 * the subclass's own awake hook.
 */
#include "managed/common-framework/Flow/CommonUIElement.h"

#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Flow/AppState.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/engine/Application/Time.h"

namespace TallowinCommonCore
{
    namespace
    {
        Logger& ListLog()
        {
            static const mrt::Ref<Logger> s_Logger = mrt::New<Logger>(mrt::TypeOf<NamedObjectList>::Get()->GetTypeObject());
            return *s_Logger;
        }

        bool IsNull(const mrt::Ref<VezozEngine::Object>& object) { return VezozEngine::Object::op_Equality(object, nullptr); }
    }

    // NamedObjectList

    NamedObjectList::NamedObjectList() : objects(mrt::New<mrt::List<mrt::Ref<VezozEngine::Object>>>()) {}

    void NamedObjectList::AddUnique(const mrt::Ref<VezozEngine::Object>& object)
    {
        if (!objects->Contains(object))
            objects->Add(object);
    }

    // The first match wins, and null entries are skipped before their name is read. A miss returns
    // null and is logged unless quiet is set.
    mrt::Ref<VezozEngine::Object> NamedObjectList::FindByName(const mrt::Ref<mrt::String>& name, bool quiet)
    {
        for (const mrt::Ref<VezozEngine::Object>& object : *objects)
            if (!IsNull(object) && mrt::String::Equals(object->get_name(), name))
                return object;
        if (!quiet)
            ListLog().Error(mrt::Format(u"No object named '{0}' in the list.", name));
        return nullptr;
    }

    void NamedObjectList::Assign(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Object>& target)
    {
        IObjectSlot* slot = dynamic_cast<IObjectSlot*>(target.Get());
        if (slot == nullptr)
        {
            ListLog().Error(mrt::Str(u"Assign needs a target to write the object into."));
            return;
        }
        // A miss is normal at this point, so the look is quiet. It still writes null into the
        // slot, and reading that null back is what starts the coroutine.
        slot->set_Value(FindByName(name, true));
        if (IsNull(slot->get_Value()))
            StartCoroutine(AssignWhenFound(name, target));
    }

    // The target is held by value for the whole wait, which keeps the raw slot pointer valid
    // between frames. Each failed look logs an error, since quiet is false here.
    mrt::Enumerator NamedObjectList::AssignWhenFound(mrt::Ref<mrt::String> name, mrt::Ref<mrt::Object> target)
    {
        IObjectSlot* slot = dynamic_cast<IObjectSlot*>(target.Get());
        for (;;)
        {
            slot->set_Value(FindByName(name, false));
            if (!IsNull(slot->get_Value()))
                co_return;
            co_yield nullptr;
        }
    }

    void NamedObjectList::Bind(mrt::ClassBuilder<NamedObjectList>& c)
    {
        c.Field("objects", &NamedObjectList::objects);
    }

    void TaggedObjectFilter::Bind(mrt::ClassBuilder<TaggedObjectFilter>& c)
    {
        c.Serializable();
        c.Field("tags", &TaggedObjectFilter::tags);
        c.Field("keepOnlyIfListed", &TaggedObjectFilter::keepOnlyIfListed);
        c.Field("objects", &TaggedObjectFilter::objects);
    }

    // CommonUIElement

    CommonUIElement::CommonUIElement() : m_Logger(mrt::New<Logger>(mrt::TypeOf<CommonUIElement>::Get()->GetTypeObject())) {}

    mrt::Ref<AppStateMachine> CommonUIElement::get_StateMachine() const { return m_StateMachine.Lock(); }

    void CommonUIElement::set_StateMachine(const mrt::Ref<AppStateMachine>& value) { m_StateMachine = value; }

    // The forwarders below go through this: an element that was never bound, or whose machine is
    // gone, throws a null reference.
    AppStateMachine& CommonUIElement::RequireMachine() const
    {
        mrt::Ref<AppStateMachine> machine = m_StateMachine.Lock();
        if (!machine)
            mrt::ThrowNullReference();
        return *machine;
    }

    // Called once for each state that uses the element. Bound to Menu and then to Shop, it lists
    // both, runs OnSetup once and OnAddedToState twice, and has Shop as its current state until
    // EnterState corrects that. A different machine is reported as an error, but the new binding
    // still replaces the old one.
    void CommonUIElement::BindToState(const mrt::Ref<AppStateMachine>& machine, bool autoActivate, const mrt::Ref<AppState>& state)
    {
        m_AutoActivate = autoActivate;
        mrt::Ref<AppStateMachine> bound = m_StateMachine.Lock();
        if (!IsNull(bound) && VezozEngine::Object::op_Inequality(bound, machine))
            m_Logger->Error(mrt::Str(u"The element is already bound to another state machine."));
        m_StateMachine = machine;
        if (!m_States)
            m_States = mrt::New<mrt::List<mrt::Ref<AppState>>>();
        m_States->Add(state);
        m_CurrentState = state;
        if (m_AutoActivate)
            get_gameObject()->SetActive(false);
        if (!m_SetupDone)
        {
            OnSetup();
            m_SetupDone = true;
        }
        OnAddedToState(state);
    }

    void CommonUIElement::EnterState(const mrt::Ref<mrt::Object>& data)
    {
        const mrt::Ref<mrt::String> current = RequireMachine().get_CurrentStateName();
        // Cleared first, so that entering a state the element is not bound to leaves no current
        // state; both time getters then return 0.
        m_CurrentState = nullptr;
        if (m_States)
            for (const mrt::Ref<AppState>& state : *m_States)
                if (mrt::String::Equals(state->get_Name(), current))
                {
                    m_CurrentState = state;
                    break;
                }
        if (m_AutoActivate)
            get_gameObject()->SetActive(true);
        OnStateEnter(data);
        OnShown(data);
    }

    float CommonUIElement::get_TimeInState() { return m_CurrentState ? m_CurrentState->get_TimeInState() : 0.0f; }

    // Measured on the real-time clock from the moment the state recorded on entry: entered at 10.0
    // and asked at 12.5, it gives 2.5.
    float CommonUIElement::get_RealTimeInState()
    {
        return m_CurrentState ? VezozEngine::Time::get_realtimeSinceStartup() - m_CurrentState->get_EnterRealtime() : 0.0f;
    }

    mrt::Ref<VezozEngine::Canvas> CommonUIElement::get_Canvas()
    {
        // A null result is not remembered: the next call looks again, so a canvas added later is
        // found.
        if (IsNull(m_CanvasCache))
            m_CanvasCache = GetComponent<VezozEngine::Canvas>();
        return m_CanvasCache;
    }

    mrt::Ref<VezozEngine::RectTransform> CommonUIElement::get_RectTransform()
    {
        if (IsNull(m_RectTransformCache))
            m_RectTransformCache = GetComponent<VezozEngine::RectTransform>();
        return m_RectTransformCache;
    }

    void CommonUIElement::Awake()
    {
        ApplyObjectFilters();
        OnElementAwake();
    }

    void CommonUIElement::Start() { OnElementStart(); }

    // The weak m_StateMachine needs no clearing, as it keeps nothing alive.
    void CommonUIElement::OnDestroy()
    {
        // Each state lists its elements and an element its states: a
        // destroyed element lets go of them, or the two keep each other.
        m_CurrentState = nullptr;
        m_States = nullptr;
    }

    // Without the persistent root the result is null, which makes ApplyObjectFilters return before
    // it destroys anything.
    mrt::Ref<mrt::String> CommonUIElement::CurrentApplicationTag()
    {
        return VezozEngine::Object::op_Implicit(PersistentRoot::get_Instance()) ? ApplicationTag : nullptr;
    }

    void CommonUIElement::ApplyObjectFilters()
    {
        const mrt::Ref<mrt::String> current = CurrentApplicationTag();
        if (mrt::String::IsNullOrEmpty(current))
            return;
        if (!objectFilters)
            mrt::ThrowNullReference();
        for (const auto items = objectFilters->ToArray(); const mrt::Ref<TaggedObjectFilter>& filter : *items)
        {
            bool listed = false;
            if (!mrt::String::IsNullOrEmpty(filter->tags))
            {
                // Both separators become ';' and the result is stored back in the filter:
                // "menu,shop;intro" splits into menu, shop and intro. Spaces are not trimmed, so "
                // shop" does not match "shop".
                filter->tags = filter->tags->Replace(u',', u';');
                for (const mrt::Ref<mrt::String>& tag : filter->tags->Split(u';'))
                    listed = listed || mrt::String::Equals(tag, current);
            }
            // Equal flags mean keep. If the tag is listed, the objects stay when keepOnlyIfListed
            // is true and go when it is false; if it is not listed, the reverse holds. Empty tags
            // count as not listed.
            if (listed == filter->keepOnlyIfListed)
                continue;
            if (!filter->objects)
                mrt::ThrowNullReference();
            for (const auto targets = filter->objects->ToArray(); const mrt::Ref<VezozEngine::Object>& object : *targets)
                VezozEngine::Object::Destroy(object);
        }
    }

    void CommonUIElement::SetGameObjectActive(bool active) { get_gameObject()->SetActive(active); }

    bool CommonUIElement::IsTransitionPlaying() { return RequireMachine().IsTransitionPlaying(); }

    // This only files a request: the machine switches in its LateUpdate, and drops the request if
    // a transition is playing.
    void CommonUIElement::ChangeState(const mrt::Ref<mrt::String>& name) { RequireMachine().ChangeState(name, nullptr); }

    void CommonUIElement::ChangeState(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Object>& data)
    {
        RequireMachine().ChangeState(name, data);
    }

    void CommonUIElement::ChangeStateWithTransition(const mrt::Ref<mrt::String>& name)
    {
        AppStateMachine& machine = RequireMachine();
        machine.ChangeStateWithTransition(name, machine.get_DefaultTransition(), nullptr);
    }

    void CommonUIElement::ChangeStateWithTransition(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& transition)
    {
        RequireMachine().ChangeStateWithTransition(name, transition, nullptr);
    }

    void CommonUIElement::ChangeStateWithTransition(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& transition,
                                                    const mrt::Ref<mrt::Object>& data)
    {
        RequireMachine().ChangeStateWithTransition(name, transition, data);
    }

    void CommonUIElement::RunScreenTransition(const mrt::Ref<mrt::String>& screenName)
    {
        AppStateMachine& machine = RequireMachine();
        // Tested first because the call below starts a coroutine on the machine; the other
        // forwarders make no such check.
        if (!machine.get_isActiveAndEnabled())
        {
            machine.ClassLogger().Warning(mrt::Format(u"The state machine cannot run the transition to '{0}' now.", screenName));
            return;
        }
        machine.ChangeStateWithTransition(screenName, machine.get_DefaultTransition(), nullptr);
    }

    void CommonUIElement::Bind(mrt::ClassBuilder<CommonUIElement>& c)
    {
        c.Field("objectFilters", &CommonUIElement::objectFilters);
        // Reflected (never serialized) so that an element destroyed before
        // it woke, which gets no OnDestroy, still lets its states go when
        // its host does: each state lists the element back.
        c.Field("m_CurrentState", &CommonUIElement::m_CurrentState).Private().NonSerialized();
        c.Field("m_States", &CommonUIElement::m_States).Private().NonSerialized();
        c.Method("Awake", &CommonUIElement::Awake);
        c.Method("Start", &CommonUIElement::Start);
        c.Method("OnDestroy", &CommonUIElement::OnDestroy);
    }
}
