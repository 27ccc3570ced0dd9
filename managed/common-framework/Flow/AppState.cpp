/*
 * Runs the life of one application state: it binds the state's UI elements, passes enter, frame
 * and exit calls to them before its own hook, and forwards state changes and coroutines to the
 * owning machine. Initialize has to come first, as it drops destroyed elements and sets the owner.
 * The owner is held weakly, so forwarded calls raise a null reference once it is gone. Elements
 * are called from a snapshot of the list, so their handlers may change the list itself.
 */
#include "managed/common-framework/Flow/AppState.h"

#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/common-framework/Flow/CommonUIElement.h"
#include "managed/engine/Application/Time.h"

namespace TallowinCommonCore
{
    namespace
    {
        Logger& ClassLog()
        {
            // Created on first use, so that no type object is asked for during static
            // initialisation.
            static const mrt::Ref<Logger> s_Logger = mrt::New<Logger>(mrt::TypeOf<AppState>::Get()->GetTypeObject());
            return *s_Logger;
        }

        bool IsDestroyed(const mrt::Ref<CommonUIElement>& element)
        {
            // The engine's equality also treats a destroyed object as null, which a plain test of
            // the reference would miss.
            return VezozEngine::Object::op_Equality(element, nullptr);
        }
    }

    AppState::AppState(const mrt::Ref<mrt::String>& name)
        : m_Name(name), m_Elements(mrt::New<mrt::List<mrt::Ref<CommonUIElement>>>()),
          m_RequiredElementTypes(mrt::New<mrt::List<mrt::Ref<mrt::Type>>>())
    {
    }

    mrt::Ref<AppStateMachine> AppState::get_Owner() const { return m_Owner.Lock(); }

    void AppState::set_Owner(const mrt::Ref<AppStateMachine>& value) { m_Owner = value; }

    AppStateMachine& AppState::RequireOwner() const
    {
        mrt::Ref<AppStateMachine> owner = m_Owner.Lock();
        if (!owner)
            mrt::ThrowNullReference();
        return *owner;
    }

    // Measured from a time stamp and so independent of the time scale, unlike m_TimeInState, which
    // adds up frame deltas. After Initialize and before the first Enter the stamp is 0, and the
    // result is the time since startup.
    float AppState::get_RealTimeInState() const { return VezozEngine::Time::get_realtimeSinceStartup() - m_EnterRealtime; }

    // The match is by name, not by object, and it needs a live owner.
    bool AppState::get_IsCurrent() const { return mrt::String::Equals(RequireOwner().get_CurrentStateName(), m_Name); }

    void AppState::Initialize(const mrt::Ref<AppStateMachine>& machine)
    {
        m_Owner = machine;
        int32_t removed = 0;
        // Walks backwards because RemoveAt shifts the later entries down. With A, x, y, B and both
        // x and y destroyed, index 2 goes first, then index 1, and no entry is skipped.
        for (int32_t i = m_Elements->Count(); i-- > 0;)
            if (IsDestroyed((*m_Elements)[i]))
            {
                m_Elements->RemoveAt(i);
                ++removed;
            }
        if (removed > 0)
            ClassLog().Warning(mrt::Format(u"Removed {0} missing elements from state '{1}'.", removed, m_Name));
        // A copy: a binding hook may change the list.
        for (const auto items = m_Elements->ToArray(); const mrt::Ref<CommonUIElement>& element : *items)
            element->BindToState(machine, true, mrt::RefTo(this));
        m_UseGUILayout = true;
        m_EnterRealtime = 0.0f;
        // Comes last, so the hook finds the destroyed elements gone and the others bound.
        OnInitialize();
    }

    void AppState::Enter(const mrt::Ref<mrt::Object>& data)
    {
        // Both clocks restart before the elements are told, so their enter handlers already read
        // times counted from this entry.
        m_TimeInState = 0.0f;
        m_EnterRealtime = VezozEngine::Time::get_realtimeSinceStartup();
        // An element added by one of these handlers is not entered in this pass, and one removed
        // by them still is.
        for (const auto items = m_Elements->ToArray(); const mrt::Ref<CommonUIElement>& element : *items)
            element->EnterState(data);
        OnEnter(data);
    }

    // Calls f for the elements as the list stood at the start, without allocating in the usual
    // frame. Up to four go on the stack, more go into a list kept for reuse, and a nested call
    // gets an array of its own.
    template <class F> void AppState::ForEachElementNow(F f)
    {
        if (!m_Elements)
            mrt::ThrowNullReference();
        // The few elements of a state are copied onto the stack.
        constexpr int32_t kOnStack = 4;
        if (const int32_t count = m_Elements->Count(); count <= kOnStack)
        {
            // These references keep an element alive until the calls are done, even if a handler
            // takes it out of the state.
            mrt::Ref<CommonUIElement> now[kOnStack];
            for (int32_t i = 0; i < count; ++i)
                now[i] = (*m_Elements)[i];
            for (int32_t i = 0; i < count; ++i)
                f(now[i]);
            return;
        }
        // Reached when f leads back into this method, such as a handler in DoUpdate that triggers
        // DoGUI. The outer call is still walking the kept list, so filling and clearing it here
        // would spoil that walk.
        if (m_ElementsNowInUse)
        {
            for (const auto items = m_Elements->ToArray(); const mrt::Ref<CommonUIElement>& element : *items)
                f(element);
            return;
        }
        if (!m_ElementsNow)
            m_ElementsNow = mrt::New<mrt::List<mrt::Ref<CommonUIElement>>>();
        // Emptied however the calls end, keeping its storage.
        struct Use
        {
            AppState& state;
            // Runs also when f throws. Otherwise the flag would stay set, sending later calls with
            // more than four elements to the allocating path, and the list would go on holding its
            // elements.
            ~Use()
            {
                state.m_ElementsNow->Clear();
                state.m_ElementsNowInUse = false;
            }
        } use{*this};
        m_ElementsNowInUse = true;
        for (const mrt::Ref<CommonUIElement>& element : *m_Elements)
            m_ElementsNow->Add(element);
        // The copy is complete before the first call of f, and nested calls leave it alone while
        // the flag is set, so its count is stable here.
        for (int32_t i = 0; i < m_ElementsNow->Count(); ++i)
            f((*m_ElementsNow)[i]);
    }

    void AppState::DoUpdate()
    {
        // Advanced first, so the elements and OnUpdate see a time that includes this frame.
        m_TimeInState += VezozEngine::Time::get_deltaTime();
        ForEachElementNow([](const mrt::Ref<CommonUIElement>& element) { element->OnStateUpdate(); });
        OnUpdate();
    }

    void AppState::DoLateUpdate()
    {
        ForEachElementNow([](const mrt::Ref<CommonUIElement>& element) { element->OnStateLateUpdate(); });
        OnLateUpdate();
    }

    void AppState::DoGUI()
    {
        ForEachElementNow([](const mrt::Ref<CommonUIElement>& element) { element->OnStateGUI(); });
        OnGUI();
    }

    void AppState::Exit(const mrt::Ref<mrt::List<mrt::Ref<CommonUIElement>>>& /*nextElements*/)
    {
        // Every element leaves, also one the next state shares: that one is
        // shown again when the next state enters.
        for (const auto items = m_Elements->ToArray(); const mrt::Ref<CommonUIElement>& element : *items)
        {
            // The object is switched off before OnStateExit and OnHidden, so those hooks run on an
            // inactive object. An element without AutoActivate keeps its active state.
            if (element->get_AutoActivate())
                element->get_gameObject()->SetActive(false);
            element->OnStateExit();
            element->OnHidden();
        }
        OnExit();
    }

    // Restarts both clocks as Enter does, but calls no element and no hook.
    void AppState::ResetTime()
    {
        m_TimeInState = 0.0f;
        m_EnterRealtime = VezozEngine::Time::get_realtimeSinceStartup();
    }

    void AppState::ChangeState(const mrt::Ref<mrt::String>& name) { RequireOwner().ChangeState(name, nullptr); }

    void AppState::ChangeState(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Object>& data)
    {
        RequireOwner().ChangeState(name, data);
    }

    void AppState::ChangeStateWithTransition(const mrt::Ref<mrt::String>& name)
    {
        AppStateMachine& owner = RequireOwner();
        owner.ChangeStateWithTransition(name, owner.get_DefaultTransition(), nullptr);
    }

    void AppState::ChangeStateWithTransition(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& transition)
    {
        RequireOwner().ChangeStateWithTransition(name, transition, nullptr);
    }

    void AppState::ChangeStateWithTransition(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& transition,
                                             const mrt::Ref<mrt::Object>& data)
    {
        RequireOwner().ChangeStateWithTransition(name, transition, data);
    }

    void AppState::NextState(const mrt::Ref<mrt::Object>& data) { RequireOwner().NextState(data); }

    void AppState::PreviousState()
    {
        AppStateMachine& owner = RequireOwner();
        // The name is read before the change starts. The return carries no data and uses no
        // transition.
        owner.ChangeState(owner.get_PreviousStateName(), nullptr);
    }

    mrt::Ref<VezozEngine::Coroutine> AppState::StartCoroutine(const mrt::Ref<mrt::IEnumerator>& routine)
    {
        // The coroutine belongs to the owning machine, and Exit itself makes no call to stop it.
        return RequireOwner().StartCoroutine(routine);
    }

    mrt::Ref<VezozEngine::Coroutine> AppState::StartCoroutine(const mrt::Ref<mrt::String>& methodName)
    {
        return RequireOwner().StartCoroutine(methodName, nullptr);
    }

    void AppState::StopCoroutine(const mrt::Ref<mrt::String>& methodName) { RequireOwner().StopCoroutine(methodName); }

    void AppState::StopCoroutine(const mrt::Ref<mrt::IEnumerator>& routine) { RequireOwner().StopCoroutine(routine); }

    // Reaches beyond this state: coroutines that other states started on the same machine stop as
    // well.
    void AppState::StopAllCoroutines() { RequireOwner().StopAllCoroutines(); }

    // Compares the class itself, so an element of a derived class does not match. The first match
    // in list order is returned and null entries are skipped; without a match an error is logged
    // and the result is null.
    mrt::Ref<CommonUIElement> AppState::FindElementOfExactType(mrt::ClassInfo* type)
    {
        for (const mrt::Ref<CommonUIElement>& element : *m_Elements)
            if (element && element->GetClass() == type)
                return element;
        ClassLog().ErrorCategory8(mrt::Format(u"No element of type {0} in state '{1}'.", type->GetTypeObject(), m_Name));
        return nullptr;
    }

    void AppState::Bind(mrt::ClassBuilder<AppState>& c)
    {
        c.Method("get_Name", &AppState::get_Name);
        c.Method("get_TimeInState", &AppState::get_TimeInState);
        c.Method("get_RealTimeInState", &AppState::get_RealTimeInState);
        c.Method("get_IsCurrent", &AppState::get_IsCurrent);
    }
}
